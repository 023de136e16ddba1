// Directory reading: the attribute words of entries, the open directory with
// its "." and "..", and the one-pass name list a plan reads a folder with.
#include "platform/posixfilesystem.h"

#include "platform/namecodec.h"
#include "platform/posixinternal.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace nw {

namespace {

// The attribute word and size of one entry, looked up relative to the open
// directory so a large directory costs one system call per entry.
bool describeEntry(int dirFd, const char* name, unsigned char dType, DirEntry& entry) {
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return false;  // removed since readdir
        // Not allowed to look (a directory without search permission): the
        // type readdir gave is all there is.
        entry.attributes = dType == DT_DIR   ? quint32(AttrDirectory)
                           : dType == DT_REG ? quint32(AttrArchive)
                           : dType == DT_LNK ? quint32(AttrSystem | AttrReparsePoint)
                                             : quint32(AttrSystem);
        entry.size = 0;
        return true;
    }
    quint32 link = 0;
    if (S_ISLNK(st.st_mode)) {
        link = AttrReparsePoint;
        struct stat target;
        if (fstatat(dirFd, name, &target, 0) != 0) {
            entry.attributes = AttrSystem | link;  // dangling or a loop
            entry.size = 0;
            return true;
        }
        st = target;
    }
    if (S_ISDIR(st.st_mode)) {
        entry.attributes = AttrDirectory | readOnlyBit(st) | link;
        entry.size = 0;
    } else if (S_ISREG(st.st_mode)) {
        entry.attributes = AttrArchive | readOnlyBit(st) | link;
        entry.size = st.st_size;
    } else {
        entry.attributes = AttrSystem | readOnlyBit(st) | link;
        entry.size = 0;
    }
    return true;
}

// The devices of devtmpfs mounts. devtmpfs reports the magic number of
// tmpfs, which also holds users' files, so the mount table tells them apart.
// devtmpfs has one instance for the whole system, so reading it once is enough.
const std::vector<dev_t>& devtmpfsDevices() {
    static const std::vector<dev_t> devices = [] {
        std::vector<dev_t> found;
        for (const MountEntry& mount : readMountTable()) {
            if (mount.type == "devtmpfs")
                found.push_back(mount.device);
        }
        return found;
    }();
    return devices;
}

// File systems the kernel makes up: their entries are processes, devices
// and settings, never a user's files, and some of them are huge or endless.
bool isPseudoFileSystem(int fd, dev_t device) {
    struct statfs info;
    if (fstatfs(fd, &info) != 0)
        return false;
    constexpr unsigned long kConfigFs = 0x62656570, kFuseCtl = 0x65735543, kMqueue = 0x19800202;
    switch (static_cast<unsigned long>(info.f_type)) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEVPTS_SUPER_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC:
        case PSTOREFS_MAGIC:
        case BPF_FS_MAGIC:
        case kConfigFs:
        case kFuseCtl:
        case kMqueue:
        case HUGETLBFS_MAGIC:
        case AUTOFS_SUPER_MAGIC:
        case BINFMTFS_MAGIC:
            return true;
        case TMPFS_MAGIC: {
            const std::vector<dev_t>& devtmpfs = devtmpfsDevices();
            return std::find(devtmpfs.begin(), devtmpfs.end(), device) != devtmpfs.end();
        }
        default:
            return false;
    }
}

// What readdir's type alone tells: enough for every decision an
// enumeration mask or a walk makes, when the entry is neither a link (whose
// target decides) nor of a type the file system did not report.
bool describeFromType(unsigned char dType, DirEntry& entry) {
    switch (dType) {
        case DT_REG:
            entry.attributes = AttrArchive;
            break;
        case DT_DIR:
            entry.attributes = AttrDirectory;
            break;
        case DT_FIFO:
        case DT_CHR:
        case DT_BLK:
        case DT_SOCK:
            entry.attributes = AttrSystem;
            break;
        default:
            return false;
    }
    entry.size = 0;
    return true;
}

class PosixDirectoryReader : public DirectoryReader {
  public:
    PosixDirectoryReader(DIR* dir, bool isRoot, EntryDetail detail)
        : dir_(dir), typeOnly_(detail == EntryDetail::TypeOnly) {
        struct stat st;
        const int fd = dirfd(dir_);
        if (fstat(fd, &st) != 0)
            return;
        identity_ = DirectoryIdentity{quint64(st.st_dev), quint64(st.st_ino)};
        pseudo_ = isPseudoFileSystem(fd, st.st_dev);
        if (isRoot)
            return;
        dots_.push_back({QStringLiteral("."), AttrDirectory | readOnlyBit(st), 0});
        if (fstatat(fd, "..", &st, 0) == 0)
            dots_.push_back({QStringLiteral(".."), AttrDirectory | readOnlyBit(st), 0});
    }
    ~PosixDirectoryReader() override { closedir(dir_); }
    PosixDirectoryReader(const PosixDirectoryReader&) = delete;
    PosixDirectoryReader& operator=(const PosixDirectoryReader&) = delete;

    bool next(DirEntry& entry) override {
        if (nextDot_ < dots_.size()) {
            entry = dots_[nextDot_++];
            return true;
        }
        const int fd = dirfd(dir_);
        while (const dirent* e = readdir(dir_)) {
            const char* name = e->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if (std::strchr(name, '\\'))
                continue;  // no path of the program can name it
            if (!(typeOnly_ && describeFromType(e->d_type, entry)) &&
                !describeEntry(fd, name, e->d_type, entry))
                continue;
            if (name[0] == '.')
                entry.attributes |= AttrHidden;
            entry.name = decodeName(name, qsizetype(std::strlen(name)));
            return true;
        }
        return false;
    }

    std::optional<DirectoryIdentity> identity() const override { return identity_; }
    bool onPseudoFileSystem() const override { return pseudo_; }

  private:
    DIR* dir_;
    bool typeOnly_;
    bool pseudo_ = false;
    std::optional<DirectoryIdentity> identity_;
    std::vector<DirEntry> dots_;
    size_t nextDot_ = 0;
};

}  // namespace

std::unique_ptr<DirectoryReader> PosixFileSystem::openDirectory(const QString& dir,
                                                                EntryDetail detail) {
    const std::optional<QByteArray> host = table_.toHost(dir);
    if (!host)
        return nullptr;
    DIR* d = opendir(host->constData());
    if (!d)
        return nullptr;
    // A root is where the path resolves to its own drive's root, so
    // "C:\a\.." is a root too.
    const DriveMapping* drive = table_.find(dir[0]);
    return std::make_unique<PosixDirectoryReader>(d, *host == drive->hostRoot, detail);
}

std::optional<NameList> PosixFileSystem::readNames(const QString& dir) {
    const std::optional<QByteArray> host = table_.toHost(dir);
    if (!host)
        return std::nullopt;
    DIR* d = opendir(host->constData());
    if (!d)
        return std::nullopt;
    NameList names;
    while (const dirent* e = readdir(d)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        const size_t length = std::strlen(name);
        if (std::memchr(name, '\\', length))
            continue;  // no path of the program can name it
        char16_t* out = names.prepare(length);
        names.commit(size_t(decodeNameInto(out, name, qsizetype(length))), quint64(e->d_ino));
    }
    closedir(d);
    return names;
}

}  // namespace nw
