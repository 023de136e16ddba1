/*
 * Forwards each operation to one system call, fixing the flags and base directory here, so that an
 * override can replace a single step. Except in fileSystemType, a failure returns -1 with errno as
 * the call left it; the rename code reads errno straight afterwards to choose between giving up
 * and a fallback.
 */
#include "platform/posixhostcalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <cstdio>  // renameat2, rename

namespace nw {

int HostCalls::renameNoReplace(const char* from, const char* to) {
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int HostCalls::renameReplacing(const char* from, const char* to) {
    return ::rename(from, to);
}

int HostCalls::lookUp(const char* path, struct stat& st) {
    return ::lstat(path, &st);
}

int HostCalls::describeOpen(int fd, struct stat& st) {
    return ::fstat(fd, &st);
}

int HostCalls::removeFile(const char* path) {
    return ::unlink(path);
}

int HostCalls::removeDirectory(const char* path) {
    return ::rmdir(path);
}

int HostCalls::hardLink(const char* from, const char* to) {
    return ::link(from, to);
}

int HostCalls::makeDirectory(const char* path, unsigned mode) {
    return ::mkdir(path, mode_t(mode));
}

int HostCalls::createExclusive(const char* path, unsigned mode) {
    // Mode 0 still yields a writable descriptor, because the permission bits govern later opens,
    // not this one.
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_t(mode));
}

int HostCalls::setModificationTime(int fd, const timespec& time) {
    timespec times[2];
    times[0].tv_sec = 0;
    // Slot 0 is the access time; with UTIME_OMIT the kernel ignores its tv_sec, so the 0 is never
    // stored.
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = time;
    return futimens(fd, times);
}

int HostCalls::setModificationTimeAt(int dirFd, const char* name, const timespec& time) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = time;
    return utimensat(dirFd, name, times, AT_SYMLINK_NOFOLLOW);
}

long HostCalls::fileSystemType(int fd) {
    struct statfs info;
    return fstatfs(fd, &info) == 0 ? long(info.f_type) : 0;
}

}  // namespace nw
