#include "selection/recursive.h"

#include "platform/enumeration.h"
#include "platform/stringpool.h"
#include "platform/winpath.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace nw {

namespace {

// A link to a directory is never gone down: it may lead out of the chosen
// tree (and a batch would then change what the user never chose), into a
// cycle, or to a directory the walk lists by its real path anyway.
bool isWalkedDirectory(const DirEntry& entry) {
    return (entry.attributes & AttrDirectory) && !(entry.attributes & AttrReparsePoint) &&
           !entry.name.startsWith(QLatin1Char('.'));
}

// a + b (+ c) in a block of just their size: a million selected paths
// would otherwise each take the next power of two.
QString joined(QStringView a, QStringView b, QStringView c = {}) {
    QString path;
    path.reserve(a.size() + b.size() + c.size());
    path.append(a).append(b).append(c);
    return path;
}

// Directories still to visit, first one last, and those already entered.
class Walk {
  public:
    void push(QString dir) { pending_.push_back(std::move(dir)); }
    // Children found in one directory, pushed so the first is visited next,
    // the order a recursive walk would take.
    void pushChildren(std::vector<QString>& children) {
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending_.push_back(std::move(*it));
        children.clear();
    }
    bool next(QString& dir) {
        if (pending_.empty())
            return false;
        dir = std::move(pending_.back());
        pending_.pop_back();
        return true;
    }
    // True the first time a directory is entered. Its identity is asked of
    // the open directory, so links that lead back into the tree are caught
    // however they are spelt; where the file system cannot tell one, the path
    // stands in (such a file system has no other way to reach a directory
    // twice).
    // A directory of a made-up file system (proc, sysfs, ...) holds no
    // user's files and is neither entered nor listed.
    bool enter(const EnumerateEntries& entries, const QString& dir) {
        if (entries.onPseudoFileSystem())
            return false;
        if (const std::optional<DirectoryIdentity> id = entries.identity())
            return entered_.insert(*id).second;
        return enteredPaths_.insert(dir).second;
    }

  private:
    std::vector<QString> pending_;
    std::unordered_set<DirectoryIdentity, DirectoryIdentityHash> entered_;
    std::unordered_set<QString> enteredPaths_;
};

}  // namespace

QStringList CollectSubdirectories(FileSystem& fs, const QString& directory,
                                  WalkObserver* observer) {
    QString start = directory;
    if (start.endsWith(QLatin1Char('\\')))
        start.chop(1);
    QStringList found;
    Walk walk;
    walk.push(start);
    std::vector<QString> children;
    QString dir;
    bool first = true;
    while (walk.next(dir)) {
        const bool isStart = first;
        first = false;
        bool listed = false;
        {
            // The walk needs no sizes; "." keeps its full word for the test below.
            EnumerateEntries entries(fs, dir + QStringLiteral("\\*.*"), AttrDirectory,
                                     EntryDetail::TypeOnly);
            if (!walk.enter(entries, dir))
                continue;
            DirEntry entry;
            bool firstEntry = true;
            while (entries.next(entry)) {
                if (firstEntry && entry.name == u".")
                    listed = !isStart && (entry.attributes == AttrDirectory ||
                                          entry.attributes == (AttrDirectory | AttrReadOnly));
                firstEntry = false;
                if (isWalkedDirectory(entry))
                    children.push_back(joined(dir, u"\\", entry.name));
            }
        }  // ended before the walk goes down
        if (listed)
            found.append(dir);
        walk.pushChildren(children);
        if (observer != nullptr && !observer->directoryRead(found.size()))
            break;
    }
    return found;
}

CollectedFiles CollectFiles(FileSystem& fs, const QString& searchPattern, WalkObserver* observer) {
    CollectedFiles result;
    const qsizetype slash = lastBackslash(searchPattern);
    if (slash < 0)
        return result;
    const QString namePattern = searchPattern.mid(slash + 1);
    Walk walk;
    walk.push(searchPattern.left(slash + 1));
    std::vector<QString> children;
    QString dir;
    // A walk may find a million files: their paths share blocks.
    StringPool pool;
    // One enumeration per directory instead of one for files (mask 35) and
    // one for subdirectories (mask 16): asking with their union yields every
    // entry of both, and each is told apart by its own attributes.
    constexpr quint32 kFileMask = AttrReadOnly | AttrHidden | AttrArchive;
    constexpr quint32 kUnion = kFileMask | AttrDirectory;
    while (walk.next(dir)) {
        {
            // Read-only never excludes and sizes are not needed: readdir's
            // types suffice for nearly every entry.
            EnumerateEntries entries(fs, dir + QStringLiteral("*.*"), kUnion,
                                     EntryDetail::TypeOnly);
            if (!walk.enter(entries, dir))
                continue;
            DirEntry entry;
            while (entries.next(entry)) {
                if (!(entry.attributes & AttrDirectory)) {
                    if (matchesNamePattern(entry.name, namePattern)) {
                        result.paths.append(pool.make({dir, entry.name}));
                        ++result.foundFileCount;
                    }
                } else if (!(entry.attributes & AttrHidden) && isWalkedDirectory(entry)) {
                    children.push_back(joined(dir, entry.name, u"\\"));
                }
            }
        }
        walk.pushChildren(children);
        if (observer != nullptr && !observer->directoryRead(result.foundFileCount))
            break;
    }
    return result;
}

QString AllFilesPattern(const QString& directory) {
    QString pattern = directory;
    if (!pattern.endsWith(QLatin1Char('\\')))
        pattern += QLatin1Char('\\');
    return pattern + QStringLiteral("*.*");
}

}  // namespace nw
