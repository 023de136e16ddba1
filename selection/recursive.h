#pragma once
// The two walks over the whole tree below a directory: all subdirectories,
// and all files. Both go down only into entries an enumeration with the mask
// 16 yields as directories whose names do not begin with a full stop, so
// hidden, system and dot directories are never entered. They keep their
// place in the tree on a heap-allocated stack (any depth), hold one
// enumeration open at a time, and never go down a link to a directory nor
// into a file system the kernel makes up (proc, sysfs and the like). A
// directory that cannot be read contributes nothing.
#include "platform/filesystem.h"

#include <QString>
#include <QStringList>

namespace nw {

// Told of a walk's progress once per directory it reads, with the number of
// entries found so far; returning false ends the walk there, keeping what it
// has found.
class WalkObserver {
  public:
    virtual ~WalkObserver() = default;
    virtual bool directoryRead(qint64 found) = 0;
};

// The subdirectories of `directory` at any depth, in walk order, without a
// trailing backslash. A directory is listed when the word of its own entry
// "." is exactly 16 or 17; one with another word (48, say) is not listed but
// is walked. The starting directory is never listed; a drive alone ("E:")
// stands for its root. Put them in depth order with
// SelectionList::assignInDepthOrder.
QStringList CollectSubdirectories(FileSystem& fs, const QString& directory,
                                  WalkObserver* observer = nullptr);

struct CollectedFiles {
    QStringList paths;          // in walk order; the selection list sorts them
    qint64 foundFileCount = 0;  // one per path added
};

// Every file (hidden and read-only ones included; no system files, no
// directories) matching the name pattern of searchPattern, in its directory
// and every subdirectory below. searchPattern is a directory with a trailing
// backslash followed by a name pattern, such as "E:\*.*".
CollectedFiles CollectFiles(FileSystem& fs, const QString& searchPattern,
                            WalkObserver* observer = nullptr);

// The search pattern the file command starts from: the directory, a
// backslash unless it ends in one, and "*.*".
QString AllFilesPattern(const QString& directory);

}  // namespace nw
