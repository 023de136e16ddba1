#pragma once
// Maps drive letters to host folders. C: is the root of the Unix file system;
// mount points a user sees as media get the next free letters from D:.
#include "platform/filesystem.h"

#include <QByteArray>
#include <optional>

namespace nw {

struct DriveMapping {
    QChar letter;
    DriveType type = DriveType::Unknown;
    QByteArray hostRoot;  // absolute host path, "/" for C:
};

class DriveTable {
  public:
    DriveTable() = default;
    explicit DriveTable(std::vector<DriveMapping> drives);

    // The table of this machine, read from the mount table.
    static DriveTable fromSystem();
    // Builds the table from the text of a mount table (/proc/self/mounts format).
    static DriveTable fromMountTable(const QByteArray& mounts);
    // The drive type a file system type stands for.
    static DriveType typeOfFileSystem(const QByteArray& fsType, const QByteArray& device);

    const std::vector<DriveMapping>& drives() const { return drives_; }
    const DriveMapping* find(QChar letter) const;

    // "C:\a\b" -> "/a/b". "." and ".." are resolved without climbing above the
    // drive root. Fails for paths that are not drive-letter paths, unknown
    // drives, empty inner names, and names that cannot be encoded or hold a slash.
    std::optional<QByteArray> toHost(const QString& path) const;
    // The drive-letter path of an absolute host path (longest matching root).
    std::optional<QString> fromHost(const QByteArray& hostPath) const;
    // True when the path names a drive root ("C:" or "C:\").
    static bool isDriveRoot(const QString& path);

  private:
    std::vector<DriveMapping> drives_;
};

}  // namespace nw
