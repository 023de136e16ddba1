#pragma once
#include <sys/stat.h>
#include <ctime>

namespace nw {

// The system calls whose outcome depends on the file system below: a test
// stands in for one that lacks RENAME_NOREPLACE or hard links, clamps times,
// or has another program act between two calls. Each returns what the system
// call returns and sets errno the same way.
class HostCalls {
  public:
    virtual ~HostCalls() = default;
    // renameat2 with RENAME_NOREPLACE.
    virtual int renameNoReplace(const char* from, const char* to);
    // Plain rename, which replaces an empty directory or a file at `to`.
    virtual int renameReplacing(const char* from, const char* to);
    // lstat and fstat.
    virtual int lookUp(const char* path, struct stat& st);
    virtual int describeOpen(int fd, struct stat& st);
    // unlink and rmdir.
    virtual int removeFile(const char* path);
    virtual int removeDirectory(const char* path);
    virtual int hardLink(const char* from, const char* to);
    // mkdir with the given mode.
    virtual int makeDirectory(const char* path, unsigned mode);
    // open with O_CREAT | O_EXCL: a descriptor, or -1.
    virtual int createExclusive(const char* path, unsigned mode);
    // futimens that sets the modification time and leaves the access time.
    virtual int setModificationTime(int fd, const timespec& time);
    // The same by name in an open folder (utimensat with
    // AT_SYMLINK_NOFOLLOW): a link at name gets the time itself.
    virtual int setModificationTimeAt(int dirFd, const char* name, const timespec& time);
    // The type of the file system that holds fd (statfs's f_type), or 0
    // when it cannot be told.
    virtual long fileSystemType(int fd);
};

}  // namespace nw
