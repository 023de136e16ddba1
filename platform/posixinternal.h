#pragma once
// What the parts of the POSIX file system share (posixfilesystem.cpp,
// posixdirectory.cpp, posixrename.cpp, posixtimes.cpp). Not for use outside
// platform/.
#include "platform/filesystem.h"

#include <QByteArray>

#include <sys/stat.h>
#include <vector>

namespace nw {

inline quint32 readOnlyBit(const struct stat& st) {
    return (st.st_mode & S_IWUSR) ? 0u : quint32(AttrReadOnly);
}

// One line of the mount table: the device a mount shows and its file system
// type as the kernel names it ("ext4", "devtmpfs", "fuse.fusefat").
struct MountEntry {
    dev_t device = 0;
    QByteArray type;
};

// The mounts of this process's mount table as it is now; empty when it
// cannot be read.
std::vector<MountEntry> readMountTable();

}  // namespace nw
