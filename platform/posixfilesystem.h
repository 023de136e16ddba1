#pragma once
#include "platform/drivetable.h"
#include "platform/filesystem.h"

namespace nw {

// The real file system of this machine, reached through a drive table.
//
// Attribute words: 16 directory (a link to a directory counts as one),
// 1 read-only when the owner lacks write permission, 2 hidden for names
// starting with a full stop (not "." and ".."), 32 archive for regular files,
// 4 system for anything else (devices, pipes, sockets, dangling links).
// Names holding a backslash are not listed: no path of the program can name them.
class PosixFileSystem : public FileSystem {
  public:
    explicit PosixFileSystem(DriveTable table = DriveTable::fromSystem());

    std::vector<Drive> drives() const override;
    // With EntryDetail::TypeOnly, regular files, directories and special
    // files are told by readdir's type alone; only links and entries of an
    // unreported type are looked up.
    std::unique_ptr<DirectoryReader> openDirectory(const QString& dir,
                                                   EntryDetail detail = EntryDetail::Full) override;
    bool rename(const QString& oldPath, const QString& newPath) override;
    bool setLastWriteTime(const QString& path, qint64 msecsSinceEpochUtc) override;
    QString startDirectory() const override;
    // Makes hostDir (an absolute host path) the start directory in place of
    // the working directory. False, and nothing changes, when no drive-letter
    // path can name it.
    bool setStartDirectory(const QByteArray& hostDir);

    const DriveTable& driveTable() const { return table_; }

  private:
    DriveTable table_;
    QString cachedDir_;
    QByteArray cachedHostDir_;
    std::optional<QString> startDirectory_;
};

}  // namespace nw
