#pragma once
#include "support/memoryfilesystem.h"

#include <QStringList>

namespace nw::test {

// The names of every path below dir (given with its trailing backslash),
// relative to it, sorted: what a test compares after a batch.
inline QStringList namesBelow(const MemoryFileSystem& fs, const QString& dir) {
    QStringList names;
    for (const QString& p : fs.paths()) {
        if (p.startsWith(dir)) {
            names << p.mid(dir.size());
        }
    }
    return names;
}

}  // namespace nw::test
