#pragma once
#include "platform/filesystem.h"

#include <map>
#include <optional>

namespace nw {

// A file system held in memory, for tests that need what Linux cannot give:
// system files, volume labels, directories with unusual attribute words,
// unreadable folders, any drive type. Names compare exactly (case-sensitive).
// Paths are drive-letter paths; parents must exist before children are added
// (an entry without its parent is not added, and a warning is logged).
// Every node has an identity of its own from its creation on, kept across
// renames, so the walks' guard against entering a directory twice works here
// as on a real disk.
class MemoryFileSystem : public FileSystem {
  public:
    void addDrive(QChar letter, DriveType type);
    // attributes must include AttrDirectory for a directory.
    void addDirectory(const QString& path, quint32 attributes = AttrDirectory);
    void addFile(const QString& path, quint32 attributes = AttrArchive, qint64 size = 0);
    void setUnreadable(const QString& dir, bool unreadable = true);
    // Marks a directory as one of a made-up file system (like proc).
    void setPseudoFileSystem(const QString& dir, bool pseudo = true);
    void remove(const QString& path);  // with everything below it

    bool exists(const QString& path) const;
    std::optional<qint64> lastWriteTime(const QString& path) const;
    // Every path held, sorted (drive roots included).
    std::vector<QString> paths() const;
    // Every rename call but those with an unchanged path, failed ones included.
    // An unchanged path only checks that the entry exists.
    int renameCalls() const { return renameCalls_; }

    std::vector<Drive> drives() const override;
    std::unique_ptr<DirectoryReader> openDirectory(const QString& dir,
                                                   EntryDetail detail = EntryDetail::Full) override;
    RenameResult renameEntry(const QString& oldPath, const QString& newPath) override;
    bool setLastWriteTime(const QString& path, qint64 msecsSinceEpochUtc) override;
    bool setLastWriteTimeExact(const QString& path, qint64 msecsSinceEpochUtc,
                               qint32 nanos) override;
    QString startDirectory() const override { return startDirectory_; }
    void setStartDirectory(const QString& dir) { startDirectory_ = dir; }
    std::optional<NameList> readNames(const QString& dir) override;
    std::optional<EntryState> entryState(const QString& path) override;
    // Device 1, the node's number, and its birth: a counter of creations.
    std::optional<EntryIdentity> identity(const QString& path) override;
    // Sets a node's last-write time whatever its attributes (test setup).
    void setTime(const QString& path, qint64 msecsSinceEpochUtc, qint32 nanos = 0);
    // Gives a node the number of another, as a disk hands the number of a
    // removed file to a new one; its birth stays its own (test setup).
    void setId(const QString& path, quint64 id);

  private:
    struct Node {
        quint32 attributes = 0;
        qint64 size = 0;
        qint64 lastWrite = 0;
        qint32 lastWriteNanos = 0;
        qint64 born = 0;
        bool unreadable = false;
        bool pseudo = false;
        quint64 id = 0;
        std::vector<QString> children;  // names, in insertion order (the "disk order")
    };
    static QString normalise(const QString& path);
    using NodeRange =
        std::pair<std::map<QString, Node>::iterator, std::map<QString, Node>::iterator>;
    NodeRange descendants(const QString& key);  // every node below key, not key itself
    std::map<QChar, DriveType> drives_;
    std::map<QString, Node> nodes_;  // key: normalised path; drive roots are "C:"
    QString startDirectory_;
    int renameCalls_ = 0;
    quint64 nextId_ = 0;
};

}  // namespace nw
