#pragma once
// The file system as the program sees it: drive-letter paths, attribute
// words and a rename that never replaces. Two implementations: the POSIX one
// the program uses and an in-memory one for tests.
#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nw {

enum Attribute : quint32 {
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrSystem = 4,
    AttrVolumeLabel = 8,
    AttrDirectory = 16,
    AttrArchive = 32,
    // A symbolic link (what the file system reports beside the target's
    // type): the walks never go down one.
    AttrReparsePoint = 1024,
};

struct DirEntry {
    QString name;
    quint32 attributes = 0;
    qint64 size = 0;
};

enum class DriveType {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

struct Drive {
    QChar letter;  // 'A' to 'Z'
    DriveType type = DriveType::Unknown;
};

// Which directory an open directory is, however it was reached: equal for
// two paths that lead to the same directory through links.
struct DirectoryIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const DirectoryIdentity&, const DirectoryIdentity&) = default;
};

struct DirectoryIdentityHash {
    size_t operator()(const DirectoryIdentity& id) const noexcept {
        return size_t(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};

// How much an enumeration must tell of each entry. TypeOnly gives what the
// enumeration masks and the walks decide on (directory, archive, system,
// hidden) and may leave out the read-only bit and the size, which lets a
// file system answer from the directory itself without looking at every
// entry. "." and ".." carry their full words either way.
enum class EntryDetail { Full, TypeOnly };

// One open directory. Yields "." and ".." first unless the directory is a
// drive root, then the other entries in the order the file system gives.
class DirectoryReader {
  public:
    virtual ~DirectoryReader() = default;
    virtual bool next(DirEntry& entry) = 0;
    // The directory's identity, or nullopt where the file system cannot
    // tell one.
    virtual std::optional<DirectoryIdentity> identity() const { return std::nullopt; }
    // True for a directory of a file system the kernel makes up (proc, sysfs
    // and the like): nothing there is a user's file.
    virtual bool onPseudoFileSystem() const { return false; }
};

// One name of a directory with the identity of the entry it names (the
// inode on a real disk), as a single pass over the directory gives them.
struct NamedEntry {
    QString name;
    quint64 id = 0;
};

// What one look at an entry tells: its attribute word and last-write time.
struct EntryState {
    quint32 attributes = 0;
    qint64 lastWriteMsecs = 0;  // milliseconds since 1970-01-01 UTC
    // The identity of the entry itself (its inode) where it is no link and
    // the file system tells one; 0 otherwise. A later time change may go
    // straight to the entry when it still has this identity.
    quint64 id = 0;
};

// Many looks at entries and changes of their times within one batch run.
// An implementation may keep the folder it last used at hand between calls,
// so it lives no longer than the run: make one per run, never keep it.
class EntryBatch {
  public:
    virtual ~EntryBatch() = default;
    // As FileSystem::entryState.
    virtual std::optional<EntryState> entryState(const QString& path) = 0;
    // As FileSystem::setLastWriteTime. expectedId is what entryState gave
    // for the entry when the batch was planned (0 when unknown); it only
    // lets the call skip looking the entry up when it is still that entry.
    virtual bool setLastWriteTime(const QString& path, qint64 msecsSinceEpochUtc,
                                  quint64 expectedId) = 0;
    // A batch of its own for another thread, so that many looks can be
    // shared out; nullptr where looks must all come from one thread.
    virtual std::unique_ptr<EntryBatch> forAnotherThread() { return nullptr; }
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // The drives in letter order.
    virtual std::vector<Drive> drives() const = 0;

    // dir is "C:" for a drive root or "C:\a\b" (a trailing backslash is
    // allowed). Returns nullptr when the directory cannot be read.
    virtual std::unique_ptr<DirectoryReader> openDirectory(
        const QString& dir, EntryDetail detail = EntryDetail::Full) = 0;

    // Renames oldPath to newPath. Fails when newPath exists (nothing is ever
    // replaced), when oldPath is gone, when the new name is not allowed or
    // would leave the directory, or when access is refused. An unchanged path
    // renames nothing but succeeds only while the entry exists.
    virtual bool rename(const QString& oldPath, const QString& newPath) = 0;

    // Sets the last-write time (milliseconds since 1970-01-01 UTC) of an
    // existing writable regular file and leaves its access time alone.
    // Directories, read-only files and missing files give false.
    virtual bool setLastWriteTime(const QString& path, qint64 msecsSinceEpochUtc) = 0;

    // The directory the program was started in, as a drive-letter path.
    virtual QString startDirectory() const = 0;

    // The names of one directory ("." and ".." left out) with their
    // identities, from one pass over the directory without looking at the
    // entries themselves. nullopt when the directory cannot be read. A batch
    // plan classifies a whole folder from this one read.
    virtual std::optional<std::vector<NamedEntry>> readNames(const QString& dir) = 0;

    // The attribute word (as an enumeration gives it) and last-write time of
    // the entry at path, following a link; nullopt when it is missing.
    virtual std::optional<EntryState> entryState(const QString& path) = 0;

    // One batch run's access to entries; by default the two calls above.
    virtual std::unique_ptr<EntryBatch> entryBatch();
};

// Checks shared by every implementation before a rename touches anything:
// same directory part, a valid new name. Returns false when they fail.
bool renameStaysInDirectory(const QString& oldPath, const QString& newPath);

}  // namespace nw
