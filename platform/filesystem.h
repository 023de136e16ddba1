#pragma once
// The file system as the program sees it: drive-letter paths, attribute
// words and a rename that never replaces. Two implementations: the POSIX one
// the program uses and an in-memory one for tests (tests/support).
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>
#include <algorithm>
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
// The name is a view into the NameList that holds it.
struct NamedEntry {
    QStringView name;
    quint64 id = 0;
};

// The names of one directory in the order a pass over it gives them. The
// names and their records are kept in blocks of a fixed size: a folder of a
// million names is a few hundred blocks, not a million, nothing is copied
// as the list grows and no room is left over beyond the last block, and
// the blocks of one list freed are the right size for the next.
class NameList {
  public:
    void reserve(size_t names, size_t chars) {
        items_.reserve((names + kItemsPerBlock - 1) / kItemsPerBlock);
        chars_.reserve((chars + kCharsPerBlock - 1) / kCharsPerBlock);
    }
    void append(QStringView name, quint64 id) {
        char16_t* out = prepare(size_t(name.size()));
        std::copy(name.utf16(), name.utf16() + name.size(), out);
        commit(size_t(name.size()), id);
    }
    // Room for a name of up to length code units at the end; finish with
    // commit(written, id). Lets a reader decode straight into the buffer.
    char16_t* prepare(size_t length) {
        if (chars_.empty() || used_ + length > chars_.back().size()) {
            // A name longer than a block gets a block of its own.
            chars_.emplace_back(std::max(length, kCharsPerBlock));
            used_ = 0;
        }
        return chars_.back().data() + used_;
    }
    void commit(size_t written, quint64 id) {
        if (size_ % kItemsPerBlock == 0) {
            items_.emplace_back();
            items_.back().reserve(kItemsPerBlock);
        }
        items_.back().push_back(
            {quint32(((chars_.size() - 1) << kPosBits) | used_), quint32(written), id});
        used_ += written;
        ++size_;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    QStringView name(size_t i) const {
        const Item& item = itemAt(i);
        const char16_t* block = chars_[item.at >> kPosBits].data();
        return QStringView(block + (item.at & ((1u << kPosBits) - 1)), qsizetype(item.length));
    }
    quint64 id(size_t i) const { return itemAt(i).id; }
    // Asks the cache for what name(i) reads first, ahead of a look at it.
    void prefetch(size_t i) const { __builtin_prefetch(&itemAt(i)); }
    NamedEntry operator[](size_t i) const { return {name(i), id(i)}; }

    class const_iterator {
      public:
        const_iterator(const NameList* list, size_t i) : list_(list), i_(i) {}
        NamedEntry operator*() const { return (*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

      private:
        const NameList* list_;
        size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

  private:
    // 64 KiB each: below the size the allocator maps apart, so a block
    // freed is reused without asking the kernel again.
    static constexpr size_t kCharsPerBlock = 32768;
    static constexpr size_t kItemsPerBlock = 4096;
    static constexpr int kPosBits = 16;  // a name starts below kCharsPerBlock
    struct Item {
        quint32 at;  // block << kPosBits | position in the block
        quint32 length;
        quint64 id;
    };
    const Item& itemAt(size_t i) const { return items_[i / kItemsPerBlock][i % kItemsPerBlock]; }
    std::vector<std::vector<char16_t>> chars_;
    std::vector<std::vector<Item>> items_;
    size_t used_ = 0;  // code units taken in the last block
    size_t size_ = 0;
};

// What one look at an entry tells: its attribute word and last-write time.
struct EntryState {
    quint32 attributes = 0;
    qint64 lastWriteMsecs = 0;  // milliseconds since 1970-01-01 UTC
    // What the file system keeps below the millisecond (0 to 999,999 ns):
    // undo gives a time back as it was, not rounded.
    qint32 lastWriteNanos = 0;
    // The identity of the entry itself (its inode) where it is no link and
    // the file system tells one; 0 otherwise. A later time change may go
    // straight to the entry when it still has this identity.
    quint64 id = 0;
};

// Who an entry is, beyond its inode number, which the file system hands to
// a new file once the old one is gone. The stamp tells them apart: the
// birth time where the file system keeps one, else the change time (which
// a rename moves on, so it only serves compared with when the batch ran).
struct EntryIdentity {
    enum class Stamp : std::uint8_t { None, Birth, Change };
    quint64 device = 0;
    quint64 inode = 0;
    Stamp stamp = Stamp::None;
    qint64 stampNanos = 0;  // nanoseconds since 1970-01-01 UTC
    friend bool operator==(const EntryIdentity&, const EntryIdentity&) = default;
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
    // As FileSystem::identity.
    virtual std::optional<EntryIdentity> identity(const QString& path) = 0;
    // As FileSystem::setLastWriteTimeExact.
    virtual bool setLastWriteTimeExact(const QString& path, qint64 msecsSinceEpochUtc,
                                       qint32 nanos) = 0;
    // A batch of its own for another thread, so that many looks can be
    // shared out; nullptr where looks must all come from one thread.
    virtual std::unique_ptr<EntryBatch> forAnotherThread() { return nullptr; }
};

enum class RenameResult {
    Done,
    TargetExists,  // newPath names another entry; nothing changed
    Failed,        // anything else; nothing changed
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
    bool rename(const QString& oldPath, const QString& newPath) {
        return renameEntry(oldPath, newPath) == RenameResult::Done;
    }
    // The same rename, telling why it failed: TargetExists only when newPath
    // names another entry, so a caller looking for a free name knows whether
    // another name can help.
    virtual RenameResult renameEntry(const QString& oldPath, const QString& newPath) = 0;

    // Sets the last-write time (milliseconds since 1970-01-01 UTC) of an
    // existing writable regular file and leaves its access time alone.
    // Directories, read-only files and missing files give false.
    virtual bool setLastWriteTime(const QString& path, qint64 msecsSinceEpochUtc) = 0;
    // The same with nanoseconds below the millisecond (0 to 999,999), where
    // the file system keeps them: undo puts back the time a file had.
    virtual bool setLastWriteTimeExact(const QString& path, qint64 msecsSinceEpochUtc,
                                       qint32 nanos) = 0;

    // The directory the program was started in, as a drive-letter path.
    virtual QString startDirectory() const = 0;

    // The names of one directory ("." and ".." left out) with their
    // identities, from one pass over the directory without looking at the
    // entries themselves. nullopt when the directory cannot be read. A batch
    // plan classifies a whole folder from this one read.
    virtual std::optional<NameList> readNames(const QString& dir) = 0;
    // True where readNames may run on another thread while this thread goes
    // on using the object (it keeps no state for it).
    virtual bool readsNamesFromAnyThread() const { return false; }

    // The attribute word (as an enumeration gives it) and last-write time of
    // the entry at path, following a link; nullopt when it is missing.
    virtual std::optional<EntryState> entryState(const QString& path) = 0;

    // The identity of the entry at path itself (a link is not followed: a
    // rename moves the link); nullopt when it is missing or the file system
    // tells none.
    virtual std::optional<EntryIdentity> identity(const QString& path) = 0;

    // One batch run's access to entries; by default the calls above.
    virtual std::unique_ptr<EntryBatch> entryBatch();

    // How many bytes the path takes where the system names it, and how many
    // it allows; 0 where the file system sets no such limit.
    virtual qsizetype pathBytes(const QString& path) const {
        (void)path;
        return 0;
    }
    static constexpr qsizetype kMaxPathBytes = 4095;

    // The host path of a directory, for watching it for changes made by
    // others; nullopt where it has none (a file system kept in memory).
    virtual std::optional<QString> hostDirectory(const QString& dir) const {
        (void)dir;
        return std::nullopt;
    }
    // The bytes the system names the entry at path by, exactly (a name that
    // is no valid UTF-8 included), for libraries that open files by their
    // own path; nullopt where it has none (a file system kept in memory).
    virtual std::optional<QByteArray> hostPath(const QString& path) const {
        (void)path;
        return std::nullopt;
    }
};

// Checks shared by every implementation before a rename touches anything:
// same directory part, a valid new name. Returns false when they fail.
bool renameStaysInDirectory(const QString& oldPath, const QString& newPath);

}  // namespace nw
