#pragma once
#include "platform/drivetable.h"
#include "platform/filesystem.h"
#include "platform/posixhostcalls.h"

#include <memory>

namespace nw {

// The real file system of this machine, reached through a drive table.
//
// Attribute words: 16 directory (a link to a directory counts as one),
// 1 read-only when the owner lacks write permission, 2 hidden for names
// starting with a full stop (not "." and ".."), 32 archive for regular files,
// 4 system for anything else (devices, pipes, sockets, dangling links).
// Names holding a backslash are not listed: no path of the program can name them.
// A symbolic link also carries AttrReparsePoint.
//
// The members live by seam: posixdirectory.cpp reads directories,
// posixrename.cpp renames, posixtimes.cpp looks at entries and sets times,
// posixfilesystem.cpp holds the rest.
class PosixFileSystem : public FileSystem {
  public:
    explicit PosixFileSystem(DriveTable table = DriveTable::fromSystem(),
                             std::shared_ptr<HostCalls> calls = std::make_shared<HostCalls>());

    std::vector<Drive> drives() const override;
    // With EntryDetail::TypeOnly, regular files, directories and special
    // files are told by readdir's type alone; only links and entries of an
    // unreported type are looked up.
    std::unique_ptr<DirectoryReader> openDirectory(const QString& dir,
                                                   EntryDetail detail = EntryDetail::Full) override;
    RenameResult renameEntry(const QString& oldPath, const QString& newPath) override;
    bool setLastWriteTime(const QString& path, qint64 msecsSinceEpochUtc) override;
    bool setLastWriteTimeExact(const QString& path, qint64 msecsSinceEpochUtc,
                               qint32 nanos) override;
    // statx: device, inode and birth time (change time where the file system
    // keeps no birth time).
    std::optional<EntryIdentity> identity(const QString& path) override;
    QString startDirectory() const override;
    // Makes hostDir (an absolute host path) the start directory in place of
    // the working directory. False, and nothing changes, when no drive-letter
    // path can name it.
    bool setStartDirectory(const QByteArray& hostDir);

    const DriveTable& driveTable() const { return table_; }

    // Both only read and keep no state, so a worker thread may call them
    // while the window uses the same object.
    std::optional<NameList> readNames(const QString& dir) override;
    bool readsNamesFromAnyThread() const override { return true; }
    std::optional<EntryState> entryState(const QString& path) override;
    // Keeps one folder open at a time, for the run it is made for.
    std::unique_ptr<EntryBatch> entryBatch() override;
    qsizetype pathBytes(const QString& path) const override;
    std::optional<QString> hostDirectory(const QString& dir) const override;
    std::optional<QByteArray> hostPath(const QString& path) const override;

  private:
    DriveTable table_;
    std::shared_ptr<HostCalls> calls_;
    QString cachedDir_;
    QByteArray cachedHostDir_;
    QByteArray fromBuffer_;
    QByteArray toBuffer_;
    std::optional<QString> startDirectory_;
};

}  // namespace nw
