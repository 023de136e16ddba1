/*
 * Simulates a file system for tests as a sorted map from path to node, so code that reads, renames
 * or stamps entries can run without a disk. normalise turns a path into its map key. The tree is
 * stored twice: by the keys, and by the list of names each node keeps of its children, in the
 * order they were added. openDirectory and readNames go by that list and look up the nodes from
 * it, so adding, renaming and removing have to change both together. Drives come first through
 * addDrive, then parents before their children.
 */
#include "support/memoryfilesystem.h"

#include "platform/winpath.h"

#include <QDebug>
#include <algorithm>

namespace nw {

namespace {

class MemoryDirectoryReader : public DirectoryReader {
  public:
    MemoryDirectoryReader(std::vector<DirEntry> entries, quint64 id, bool pseudo)
        : entries_(std::move(entries)), id_(id), pseudo_(pseudo) {}
    // entries_ is a copy taken when the directory was opened, so changes to the tree during a walk
    // do not reach a reader already in use. At the end, entry is left untouched.
    bool next(DirEntry& entry) override {
        if (next_ >= entries_.size())
            return false;
        entry = entries_[next_++];
        return true;
    }
    std::optional<DirectoryIdentity> identity() const override { return DirectoryIdentity{0, id_}; }
    bool onPseudoFileSystem() const override { return pseudo_; }

  private:
    std::vector<DirEntry> entries_;
    quint64 id_;
    bool pseudo_;
    size_t next_ = 0;
};

// The key of the parent directory; empty for a drive root.
QString parentKey(const QString& key) {
    // D:\Daten\Alt gives D:\Daten, D:\Daten gives D:, and D: gives an empty string, which is never
    // a key in the map.
    const qsizetype slash = lastBackslash(key);
    return slash < 0 ? QString() : key.left(slash);
}

}  // namespace

// The keys below a node are contiguous in the sorted map as they all start
// with its key and a backslash, but they need not follow the node itself: a
// sibling "a.txt" sorts between "a" and "a" + backslash + "b".
MemoryFileSystem::NodeRange MemoryFileSystem::descendants(const QString& key) {
    // The range leaves out the node itself and is empty for a leaf or an unknown key. The
    // backslash in the prefix keeps D:\Datenbank out of the range for D:\Daten.
    const QString prefix = key + u'\\';
    auto first = nodes_.lower_bound(prefix);
    auto last = first;
    while (last != nodes_.end() && last->first.startsWith(prefix))
        ++last;
    return {first, last};
}

QString MemoryFileSystem::normalise(const QString& path) {
    QString key = path;
    if (hasDriveLetter(key))
        key[0] = key[0].toUpper();
    if (key.size() > 2 && key.endsWith(u'\\'))
        key.chop(1);
    return key;
}

void MemoryFileSystem::addDrive(QChar letter, DriveType type) {
    letter = letter.toUpper();
    drives_[letter] = type;
    auto [root, inserted] = nodes_.try_emplace(QString(letter) + u':');
    root->second.attributes = AttrDirectory;
    if (inserted)
        root->second.id = ++nextId_;
}

void MemoryFileSystem::addDirectory(const QString& path, quint32 attributes) {
    addFile(path, attributes, 0);
}

void MemoryFileSystem::addFile(const QString& path, quint32 attributes, qint64 size) {
    const QString key = normalise(path);
    const QString parent = parentKey(key);
    auto parentNode = nodes_.find(parent);
    if (parent.isEmpty() || parentNode == nodes_.end()) {
        // A mistake in a test's setup; leave the tree as it is.
        qWarning() << "MemoryFileSystem: no parent directory for" << path;
        return;
    }
    auto [it, inserted] = nodes_.try_emplace(key);
    it->second.attributes = attributes;
    it->second.size = size;
    // An entry added again takes the new attributes and size but keeps its id and birth stamp. Its
    // name must not go into the parent's list twice, or it would be read twice.
    if (inserted) {
        it->second.id = ++nextId_;
        it->second.born = qint64(nextId_);
        parentNode->second.children.push_back(namePart(key));
    }
}

void MemoryFileSystem::setUnreadable(const QString& dir, bool unreadable) {
    auto it = nodes_.find(normalise(dir));
    if (it != nodes_.end())
        it->second.unreadable = unreadable;
}

void MemoryFileSystem::setPseudoFileSystem(const QString& dir, bool pseudo) {
    auto it = nodes_.find(normalise(dir));
    if (it != nodes_.end())
        it->second.pseudo = pseudo;
}

void MemoryFileSystem::remove(const QString& path) {
    const QString key = normalise(path);
    auto it = nodes_.find(key);
    if (it == nodes_.end())
        return;
    auto parent = nodes_.find(parentKey(key));
    if (parent != nodes_.end())
        std::erase(parent->second.children, namePart(key));
    else
        drives_.erase(key[0]);
    nodes_.erase(it);
    auto [first, last] = descendants(key);
    nodes_.erase(first, last);
}

bool MemoryFileSystem::exists(const QString& path) const {
    return nodes_.count(normalise(path)) != 0;
}

std::optional<qint64> MemoryFileSystem::lastWriteTime(const QString& path) const {
    auto it = nodes_.find(normalise(path));
    if (it == nodes_.end())
        return std::nullopt;
    return it->second.lastWrite;
}

std::vector<QString> MemoryFileSystem::paths() const {
    std::vector<QString> result;
    result.reserve(nodes_.size());
    for (const auto& [key, node] : nodes_)
        result.push_back(key);
    return result;
}

std::vector<Drive> MemoryFileSystem::drives() const {
    std::vector<Drive> result;
    for (const auto& [letter, type] : drives_)
        result.push_back({letter, type});
    return result;
}

// Every detail is at hand in memory, so TypeOnly gives the full words too.
std::unique_ptr<DirectoryReader> MemoryFileSystem::openDirectory(const QString& dir,
                                                                 EntryDetail /*detail*/) {
    const QString key = normalise(dir);
    auto it = nodes_.find(key);
    if (it == nodes_.end() || !(it->second.attributes & AttrDirectory) || it->second.unreadable)
        return nullptr;
    const Node& node = it->second;
    std::vector<DirEntry> entries;
    entries.reserve(node.children.size() + 2);
    const QString parent = parentKey(key);
    // Subdirectories report . and .. as a disk would, roots do not, so the walks have to pass
    // these two over. up needs no check: an entry cannot be added without its parent, and removing
    // a parent removes what is below it.
    if (!parent.isEmpty()) {
        entries.push_back({QStringLiteral("."), node.attributes, 0});
        auto up = nodes_.find(parent);
        entries.push_back({QStringLiteral(".."), up->second.attributes, 0});
    }
    for (const QString& name : node.children) {
        const Node& child = nodes_.at(key + u'\\' + name);
        entries.push_back({name, child.attributes, child.size});
    }
    return std::make_unique<MemoryDirectoryReader>(std::move(entries), node.id, node.pseudo);
}

RenameResult MemoryFileSystem::renameEntry(const QString& oldPath, const QString& newPath) {
    // The same path is answered before the call is counted or normalised, and nothing changes.
    // Failed attempts further down do count.
    if (oldPath == newPath)
        return !namePart(oldPath).isEmpty() && exists(oldPath) ? RenameResult::Done
                                                               : RenameResult::Failed;
    ++renameCalls_;
    if (!renameStaysInDirectory(oldPath, newPath))
        return RenameResult::Failed;
    const QString from = normalise(oldPath);
    const QString to = normalise(newPath);
    const QString parent = parentKey(from);
    auto parentNode = nodes_.find(parent);
    if (parent.isEmpty() || parentNode == nodes_.end() || !nodes_.count(from))
        return RenameResult::Failed;
    if (nodes_.count(to))
        return RenameResult::TargetExists;

    // Re-key the node and everything below it.
    auto node = nodes_.extract(from);
    node.key() = to;
    nodes_.insert(std::move(node));
    auto [first, last] = descendants(from);
    std::vector<std::pair<QString, Node>> moved;
    // With from D:\a and to D:\b, mid(4) of D:\a\x is \x and the new key D:\b\x. The nodes move
    // with their ids and stamps; their child lists hold bare names and stay right.
    for (auto i = first; i != last; ++i)
        moved.emplace_back(to + i->first.mid(from.size()), std::move(i->second));
    nodes_.erase(first, last);
    for (auto& [key, node] : moved)
        nodes_.emplace(std::move(key), std::move(node));

    auto& children = parentNode->second.children;
    std::replace(children.begin(), children.end(), namePart(from), namePart(to));
    return RenameResult::Done;
}

bool MemoryFileSystem::setLastWriteTime(const QString& path, qint64 msecsSinceEpochUtc) {
    auto it = nodes_.find(normalise(path));
    if (it == nodes_.end() || (it->second.attributes & (AttrDirectory | AttrReadOnly)))
        return false;
    it->second.lastWrite = msecsSinceEpochUtc;
    it->second.lastWriteNanos = 0;
    return true;
}

bool MemoryFileSystem::setLastWriteTimeExact(const QString& path, qint64 msecsSinceEpochUtc,
                                             qint32 nanos) {
    if (!setLastWriteTime(path, msecsSinceEpochUtc))
        return false;
    // Set last, because setLastWriteTime clears the nanoseconds. Directories and read-only entries
    // were refused there; setTime below skips that test.
    nodes_.find(normalise(path))->second.lastWriteNanos = nanos;
    return true;
}

std::optional<NameList> MemoryFileSystem::readNames(const QString& dir) {
    const QString key = normalise(dir);
    auto it = nodes_.find(key);
    if (it == nodes_.end() || !(it->second.attributes & AttrDirectory) || it->second.unreadable)
        return std::nullopt;
    NameList names;
    // There are no dot entries here, unlike in openDirectory. An empty directory gives an empty
    // list; nullopt means missing, unreadable or not a directory.
    for (const QString& name : it->second.children)
        names.append(name, nodes_.at(key + u'\\' + name).id);
    return names;
}

std::optional<EntryState> MemoryFileSystem::entryState(const QString& path) {
    auto it = nodes_.find(normalise(path));
    if (it == nodes_.end())
        return std::nullopt;
    return EntryState{it->second.attributes, it->second.lastWrite, it->second.lastWriteNanos,
                      it->second.id};
}

std::optional<EntryIdentity> MemoryFileSystem::identity(const QString& path) {
    auto it = nodes_.find(normalise(path));
    if (it == nodes_.end())
        return std::nullopt;
    // The birth stamp is the counter's value at creation. A rename keeps id and stamp; removing a
    // path and adding it again gives new ones, so the two cases can be told apart.
    return EntryIdentity{1, it->second.id, EntryIdentity::Stamp::Birth, it->second.born};
}

void MemoryFileSystem::setTime(const QString& path, qint64 msecsSinceEpochUtc, qint32 nanos) {
    auto it = nodes_.find(normalise(path));
    if (it != nodes_.end()) {
        it->second.lastWrite = msecsSinceEpochUtc;
        it->second.lastWriteNanos = nanos;
    }
}

// born and nextId_ stay as they are, so an id already in use can be given a second time with a
// different birth stamp.
void MemoryFileSystem::setId(const QString& path, quint64 id) {
    auto it = nodes_.find(normalise(path));
    if (it != nodes_.end())
        it->second.id = id;
}

}  // namespace nw
