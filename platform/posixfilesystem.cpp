#include "platform/posixfilesystem.h"

#include "platform/namecodec.h"
#include "platform/winpath.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace nw {

namespace {

quint32 readOnlyBit(const struct stat& st) {
    return (st.st_mode & S_IWUSR) ? 0u : quint32(AttrReadOnly);
}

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
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (!table.open(QIODevice::ReadOnly))
            return found;
        // "id parent major:minor root mountpoint options... - type source options"
        for (const QByteArray& line : table.readAll().split('\n')) {
            const qsizetype dash = line.indexOf(" - ");
            if (dash < 0 || !line.mid(dash + 3).startsWith("devtmpfs "))
                continue;
            const QList<QByteArray> fields = line.left(dash).split(' ');
            if (fields.size() < 3)
                continue;
            const QList<QByteArray> numbers = fields[2].split(':');
            if (numbers.size() == 2)
                found.push_back(makedev(numbers[0].toUInt(), numbers[1].toUInt()));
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

QByteArray parentOf(const QByteArray& hostPath) {
    return hostPath.left(hostPath.lastIndexOf('/') + 1);
}

// Whether the folder-renaming of the file system on device is known to lose
// what the folder holds: fusefat's rename of a folder leaves it empty (its
// entries and their data are gone). Read from the mount table each time:
// only folders on file systems without the no-replace flag get here.
bool losesFolderContents(dev_t device) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // "id parent major:minor root mountpoint options... - type source options"
    const QByteArray wanted =
        QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = line.indexOf(" - ");
        if (fields.size() > 2 && fields[2] == wanted && dash >= 0 &&
            line.mid(dash + 3).startsWith("fuse.fusefat "))
            return true;
    }
    return false;
}

// What the claim showed when it was made.
struct Claim {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;  // type and permission bits
    timespec changed{};
};

// Whether path still holds the claim made here: the same identity, the same
// type, permission bits and change time, and, for a file, nothing written
// into it. Where a file system keeps the 0 bits the claim was made with,
// nobody else makes such an entry; where it shows fixed bits for every entry
// (FAT and exFAT through FUSE, NTFS) they say nothing, and the identity
// carries the check. A removed entry's inode number may come back at once
// (ext4, tmpfs), but not with the same change time.
bool stillClaimed(HostCalls& calls, const char* path, const Claim& claim) {
    struct stat st;
    return calls.lookUp(path, st) == 0 && st.st_dev == claim.device && st.st_ino == claim.inode &&
           st.st_mode == claim.mode && st.st_ctim.tv_sec == claim.changed.tv_sec &&
           st.st_ctim.tv_nsec == claim.changed.tv_nsec &&
           (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && st.st_size == 0));
}

// Takes back a claim, and only the claim: whatever another program put in
// its place stays. True when the claim is gone.
bool dropClaim(HostCalls& calls, const char* path, const Claim& claim) {
    if (!stillClaimed(calls, path, claim))
        return false;
    return (S_ISDIR(claim.mode) ? calls.removeDirectory(path) : calls.removeFile(path)) == 0;
}

// Claims the name `to` with an entry nobody else can create again (mkdir, an
// exclusive create), made without any permission, and records its identity.
// False with errno set when the name cannot be claimed.
bool makeClaim(HostCalls& calls, const char* to, bool directory, Claim& claim) {
    struct stat made;
    if (directory) {
        if (calls.makeDirectory(to, 0) != 0)
            return false;
        // mkdir gives no handle: the identity is that of the next look, one
        // call later.
        if (calls.lookUp(to, made) != 0 || !S_ISDIR(made.st_mode)) {
            errno = EEXIST;  // gone or replaced at once: not ours to touch
            return false;
        }
    } else {
        const int fd = calls.createExclusive(to, 0);
        if (fd < 0)
            return false;
        // The identity of what was created, not of whatever the name holds by now.
        const bool known = calls.describeOpen(fd, made) == 0;
        close(fd);
        if (!known) {
            errno = EIO;
            return false;
        }
    }
    claim = {made.st_dev, made.st_ino, made.st_mode, made.st_ctim};
    return true;
}

// For file systems without RENAME_NOREPLACE (NFS, FUSE): a hard link fails
// rather than replace. Where that is not possible (directories, file systems
// without hard links) the new name is claimed first and then renamed over: a
// plain rename replaces only an empty directory or a file, and the claim is
// checked to be the one made here, untouched, right before. Another program
// that puts something in its place in the gap makes the rename fail instead
// of losing its entry. The claim never outlives the call unless it became
// the entry.
RenameResult renameWithoutNoReplace(HostCalls& calls, const char* from, const char* to) {
    struct stat st;
    if (calls.lookUp(from, st) != 0)
        return RenameResult::Failed;
    const bool directory = S_ISDIR(st.st_mode);
    if (directory && losesFolderContents(st.st_dev))
        return RenameResult::Failed;
    if (!directory) {
        if (calls.hardLink(from, to) == 0) {
            if (calls.removeFile(from) == 0)
                return RenameResult::Done;
            calls.removeFile(to);
            return RenameResult::Failed;
        }
        if (errno == EEXIST)
            return RenameResult::TargetExists;
        // No hard links here either (or not allowed): claim, then rename.
    }
    Claim claim;
    if (!makeClaim(calls, to, directory, claim))
        return errno == EEXIST ? RenameResult::TargetExists : RenameResult::Failed;
    if (!stillClaimed(calls, to, claim))
        return RenameResult::TargetExists;  // another program's entry holds the name now
    if (calls.renameReplacing(from, to) == 0)
        return RenameResult::Done;
    const int refused = errno;
    if (!dropClaim(calls, to, claim))
        return RenameResult::Failed;
    // Some file systems never rename a folder over another one, not even an
    // empty one (FAT through fusefat), so the claim is of no use there. The
    // kernel lets a folder replace nothing but a folder, and the file system
    // has just refused that: with the claim gone, a plain rename replaces
    // nothing.
    if (directory && (refused == EPERM || refused == EEXIST)) {
        if (calls.renameReplacing(from, to) == 0)
            return RenameResult::Done;
        struct stat there;
        return calls.lookUp(to, there) == 0 ? RenameResult::TargetExists : RenameResult::Failed;
    }
    return RenameResult::Failed;
}

// One rename that never replaces, with the fallback where the flag is missing.
RenameResult renameNoReplace(HostCalls& calls, const char* from, const char* to) {
    if (calls.renameNoReplace(from, to) == 0)
        return RenameResult::Done;
    switch (errno) {
        case EINVAL:
        case ENOSYS:
        case EOPNOTSUPP:
            return renameWithoutNoReplace(calls, from, to);
        case EEXIST:
            return RenameResult::TargetExists;
        default:
            return RenameResult::Failed;
    }
}

// Whether the existing `to`, whose name differs from `from`'s in letter case
// alone, may be `from` itself on a file system that folds case. The same
// identity says so. A FUSE file system may number an entry once per spelling
// of its name, so differing numbers do not rule it out; a different type,
// size or time does.
bool maybeSameEntry(HostCalls& calls, const char* from, const char* to) {
    struct stat a, b;
    if (calls.lookUp(from, a) != 0 || calls.lookUp(to, b) != 0)
        return false;
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return true;
    return a.st_dev == b.st_dev && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) &&
           (S_ISDIR(a.st_mode) || a.st_size == b.st_size) && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// A change of letter case alone on a file system that folds case: both names
// find the same entry, so go through a free temporary name of the same
// folder. Each step is a rename that never replaces, so where `to` is
// another entry after all, the second step finds it and the entry goes back.
RenameResult renameThroughTemporaryName(HostCalls& calls, const QByteArray& from,
                                        const QByteArray& to) {
    static std::atomic<unsigned> counter{0};
    const QByteArray dir = parentOf(from);
    QByteArray temp;
    RenameResult moved = RenameResult::TargetExists;
    // Another name helps only where this one is taken.
    for (int attempt = 0; attempt < 16 && moved == RenameResult::TargetExists; ++attempt) {
        temp = dir + ".namwandel-" + QByteArray::number(qint64(getpid())) + '-' +
               QByteArray::number(counter++);
        moved = renameNoReplace(calls, from.constData(), temp.constData());
    }
    if (moved != RenameResult::Done)
        return RenameResult::Failed;
    const RenameResult result = renameNoReplace(calls, temp.constData(), to.constData());
    if (result != RenameResult::Done)
        renameNoReplace(calls, temp.constData(), from.constData());
    return result;
}

// nanos: what lies below the millisecond (0 to 999,999).
timespec toTimespec(qint64 msecs, qint32 nanos = 0) {
    qint64 seconds = msecs / 1000;
    qint64 rest = msecs % 1000;
    if (rest < 0) {  // round towards minus infinity
        rest += 1000;
        --seconds;
    }
    timespec ts{};
    ts.tv_sec = time_t(seconds);
    ts.tv_nsec = long(rest * 1000000 + nanos);
    return ts;
}

}  // namespace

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
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_t(mode));
}

int HostCalls::setModificationTime(int fd, const timespec& time) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = time;
    return futimens(fd, times);
}

long HostCalls::fileSystemType(int fd) {
    struct statfs info;
    return fstatfs(fd, &info) == 0 ? long(info.f_type) : 0;
}

PosixFileSystem::PosixFileSystem(DriveTable table, std::shared_ptr<HostCalls> calls)
    : table_(std::move(table)), calls_(std::move(calls)) {}

std::vector<Drive> PosixFileSystem::drives() const {
    std::vector<Drive> result;
    for (const DriveMapping& d : table_.drives())
        result.push_back({d.letter, d.type});
    return result;
}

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

RenameResult PosixFileSystem::renameEntry(const QString& oldPath, const QString& newPath) {
    const bool unchanged = oldPath == newPath;
    // The checks of renameStaysInDirectory, with each path cut once.
    const qsizetype cut = oldPath.lastIndexOf(u'\\') + 1;
    const QStringView dir(oldPath.constData(), cut);
    const QStringView oldName = QStringView(oldPath).mid(cut);
    QStringView newName;
    if (!unchanged) {
        const qsizetype newCut = newPath.lastIndexOf(u'\\') + 1;
        newName = QStringView(newPath).mid(newCut);
        if (newCut != cut || QStringView(newPath.constData(), newCut) != dir ||
            !isValidEntryName(newName))
            return RenameResult::Failed;
    }
    if (oldName.isEmpty() || oldName == u"." || oldName == u".." || oldName.contains(u'/'))
        return RenameResult::Failed;
    // A batch renames many entries of one folder: map that folder once. The
    // mapping is lexical, so a cached result never goes stale.
    if (dir != cachedDir_) {
        const std::optional<QByteArray> host = table_.toHost(dir.toString());
        if (!host)
            return RenameResult::Failed;
        cachedDir_ = dir.toString();
        cachedHostDir_ = *host;
        if (!cachedHostDir_.endsWith('/'))
            cachedHostDir_.append('/');
    }
    // Both paths are built in buffers kept from the last call: a batch
    // renames thousands of entries, and the kernel's rename is all the work
    // there should be.
    auto build = [this](QByteArray& path, QStringView name) {
        const qsizetype n = cachedHostDir_.size();
        path.resize(n);
        std::memcpy(path.data(), cachedHostDir_.constData(), size_t(n));
        return appendEncodedName(name, path);
    };
    QByteArray& from = fromBuffer_;
    if (!build(from, oldName))
        return RenameResult::Failed;
    if (unchanged) {
        // Nothing to rename, but an entry that vanished since it was
        // selected is a failure like any other.
        struct stat st;
        return calls_->lookUp(from.constData(), st) == 0 ? RenameResult::Done
                                                         : RenameResult::Failed;
    }
    QByteArray& to = toBuffer_;
    if (!build(to, newName))
        return RenameResult::Failed;

    if (calls_->renameNoReplace(from.constData(), to.constData()) == 0)
        return RenameResult::Done;
    RenameResult result;
    switch (errno) {
        case EINVAL:
        case ENOSYS:
        case EOPNOTSUPP:
            result = renameWithoutNoReplace(*calls_, from.constData(), to.constData());
            break;
        case EEXIST:
            result = RenameResult::TargetExists;
            break;
        default:
            return RenameResult::Failed;
    }
    // On a file system that folds case the new spelling finds the entry itself.
    if (result == RenameResult::TargetExists &&
        oldName.compare(newName, Qt::CaseInsensitive) == 0 &&
        maybeSameEntry(*calls_, from.constData(), to.constData()))
        return renameThroughTemporaryName(*calls_, from, to);
    return result;
}

namespace {

// File systems that store every time from 1980-01-02 to 2038-01-18 to
// within two seconds: 32-bit seconds reach into 2038, FAT and exFAT count
// local time from 1980-01-01 (a day of margin covers any zone) in steps of
// at most two seconds, the others hold far more. A time they are given in
// that range needs no reading back.
bool keepsTimesOfTheseYears(long type) {
    constexpr unsigned long kNtfs3 = 0x7366746e;
    switch (static_cast<unsigned long>(type)) {
        case EXT4_SUPER_MAGIC:  // also ext2 and ext3
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case F2FS_SUPER_MAGIC:
        case MSDOS_SUPER_MAGIC:  // vfat and msdos
        case EXFAT_SUPER_MAGIC:
        case kNtfs3:
            return true;
        default:
            return false;
    }
}

bool inTheYearsKeptEverywhere(qint64 msecs) {
    constexpr qint64 kFrom = 315'619'200'000;  // 1980-01-02 00:00 UTC
    constexpr qint64 kTo = 2'147'385'600'000;  // 2038-01-18 00:00 UTC
    return msecs >= kFrom && msecs <= kTo;
}

// Sets the time of a file opened for writing whose fstat gave opened.
// readBack false: the file system is known to store this time.
bool setTimeOfOpenFile(HostCalls& calls, int fd, const struct stat& opened, qint64 msecs,
                       bool readBack = true, qint32 nanos = 0) {
    if (calls.setModificationTime(fd, toTimespec(msecs, nanos)) != 0)
        return false;
    if (!readBack)
        return true;
    // A file system clamps a time it cannot store (ext4 keeps 1901 to 2446)
    // and reports success: read it back, and where it is not the time asked
    // for, put the old one back and count the file as skipped. Less than two
    // seconds off is the file system's coarser clock (FAT counts in steps of
    // two), not a clamp.
    struct stat written;
    if (fstat(fd, &written) == 0) {
        const qint64 stored =
            qint64(written.st_mtim.tv_sec) * 1000 + qint64(written.st_mtim.tv_nsec) / 1000000;
        if (stored > msecs + 1999 || stored < msecs - 1999) {
            calls.setModificationTime(fd, opened.st_mtim);
            return false;
        }
    }
    return true;
}

bool setLastWriteTimeAt(HostCalls& calls, const char* host, qint64 msecs, qint32 nanos = 0) {
    // Follows a link, like the listing that shows a link to a file as a file.
    struct stat st;
    if (stat(host, &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
        return false;
    const int fd = open(host, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // The entry may have been swapped since stat: only touch that same file.
    struct stat opened;
    const bool ok = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                    opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
                    setTimeOfOpenFile(calls, fd, opened, msecs, true, nanos);
    close(fd);
    return ok;
}

EntryState stateOf(const struct stat& st, QStringView name) {
    EntryState state;
    if (S_ISDIR(st.st_mode))
        state.attributes = AttrDirectory;
    else if (S_ISREG(st.st_mode))
        state.attributes = AttrArchive;
    else
        state.attributes = AttrSystem;
    state.attributes |= readOnlyBit(st);
    if (name.startsWith(u'.') && name != u"." && name != u"..")
        state.attributes |= AttrHidden;
    state.lastWriteMsecs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    state.lastWriteNanos = qint32(st.st_mtim.tv_nsec % 1000000);
    return state;
}

// One statx of the entry itself; the birth time where the file system
// keeps one, else the change time.
std::optional<EntryIdentity> identityAt(int dirFd, const char* name) {
    struct statx sx;
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_INO | STATX_BTIME | STATX_CTIME, &sx) != 0)
        return std::nullopt;
    EntryIdentity id;
    id.device = quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    id.inode = sx.stx_ino;
    const auto nanos = [](const statx_timestamp& t) {
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    if (sx.stx_mask & STATX_BTIME) {
        id.stamp = EntryIdentity::Stamp::Birth;
        id.stampNanos = nanos(sx.stx_btime);
    } else if (sx.stx_mask & STATX_CTIME) {
        id.stamp = EntryIdentity::Stamp::Change;
        id.stampNanos = nanos(sx.stx_ctime);
    }
    return id;
}

// Keeps the folder of the last entry open, so each entry costs a lookup of
// its own name only, and goes straight to a file the plan saw as a regular
// file (no link) when it is still that file. Anything else takes the path
// of the file system's own calls.
class PosixEntryBatch : public EntryBatch {
  public:
    PosixEntryBatch(PosixFileSystem& fs, HostCalls& calls) : fs_(fs), calls_(calls) {}
    ~PosixEntryBatch() override {
        if (dirFd_ >= 0)
            close(dirFd_);
    }
    PosixEntryBatch(const PosixEntryBatch&) = delete;
    PosixEntryBatch& operator=(const PosixEntryBatch&) = delete;

    std::optional<EntryState> entryState(const QString& path) override {
        const char* name = nameIn(path);
        if (!name) {
            // As below: only a regular file keeps its identity here.
            std::optional<EntryState> state = fs_.entryState(path);
            if (state && !(state->attributes & AttrArchive))
                state->id = 0;
            return state;
        }
        struct stat st;
        if (fstatat(dirFd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        // Only a regular file may later be opened for writing by its
        // identity; a link's target may change, and a device or a FIFO is
        // never opened.
        const quint64 id = S_ISREG(st.st_mode) ? quint64(st.st_ino) : 0;
        if (S_ISLNK(st.st_mode)) {
            if (fstatat(dirFd_, name, &st, 0) != 0)
                return EntryState{quint32(AttrSystem), 0, 0, 0};  // a dangling link
        }
        EntryState state = stateOf(st, QStringView(path).mid(cut_));
        state.id = id;
        return state;
    }

    bool setLastWriteTime(const QString& path, qint64 msecs, quint64 expectedId) override {
        const char* name = expectedId != 0 ? nameIn(path) : nullptr;
        if (!name)
            return fs_.setLastWriteTime(path, msecs);
        // O_NOFOLLOW: a link put in its place is not followed here, and a
        // FIFO without a reader fails at once (O_NONBLOCK).
        const int fd =
            openat(dirFd_, name, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
        if (fd < 0)
            return fs_.setLastWriteTime(path, msecs);
        struct stat opened;
        if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != dirDevice_ ||
            quint64(opened.st_ino) != expectedId) {
            // Not the file the plan saw: decide as without a plan.
            close(fd);
            return fs_.setLastWriteTime(path, msecs);
        }
        const bool ok = (opened.st_mode & S_IWUSR) &&
                        setTimeOfOpenFile(calls_, fd, opened, msecs, !storesExactly(msecs));
        close(fd);
        return ok;
    }

    std::optional<EntryIdentity> identity(const QString& path) override {
        const char* name = nameIn(path);
        if (!name)
            return fs_.identity(path);
        return identityAt(dirFd_, name);
    }

    bool setLastWriteTimeExact(const QString& path, qint64 msecs, qint32 nanos) override {
        return fs_.setLastWriteTimeExact(path, msecs, nanos);
    }

    std::unique_ptr<EntryBatch> forAnotherThread() override {
        return std::make_unique<PosixEntryBatch>(fs_, calls_);
    }

  private:
    // Whether the open folder's file system is known to store msecs; its
    // type is asked once per folder, and only by a run.
    bool storesExactly(qint64 msecs) {
        if (!inTheYearsKeptEverywhere(msecs))
            return false;
        if (!dirKeepsTimes_)
            dirKeepsTimes_ = keepsTimesOfTheseYears(calls_.fileSystemType(dirFd_));
        return *dirKeepsTimes_;
    }

    // The encoded name of path's last part with its folder open in dirFd_;
    // nullptr where only the full path lookup gives the right answer ("."
    // and "..", separators, names no path can give).
    const char* nameIn(const QString& path) {
        // A plain scan: this runs twice for every entry of a batch.
        const char16_t* const begin = QStringView(path).utf16();
        const char16_t* p = begin + path.size();
        while (p != begin && p[-1] != u'\\')
            --p;
        const qsizetype cut = p - begin;
        cut_ = cut;
        const QStringView name = QStringView(path).mid(cut);
        if (cut < 3 || name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
            return nullptr;
        const QStringView dir(path.constData(), cut);
        if (dir != dir_) {
            if (dirFd_ >= 0)
                close(dirFd_);
            dirFd_ = -1;
            dirKeepsTimes_.reset();
            dir_ = dir.toString();
            const std::optional<QByteArray> host = fs_.driveTable().toHost(dir_);
            if (host)
                dirFd_ = open(host->constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            struct stat st;
            if (dirFd_ >= 0 && fstat(dirFd_, &st) == 0) {
                dirDevice_ = st.st_dev;
            } else if (dirFd_ >= 0) {
                close(dirFd_);
                dirFd_ = -1;
            }
        }
        if (dirFd_ < 0 || !encodeName(name, name_))
            return nullptr;
        return name_.constData();
    }

    PosixFileSystem& fs_;
    HostCalls& calls_;
    QString dir_;
    int dirFd_ = -1;
    dev_t dirDevice_ = 0;
    std::optional<bool> dirKeepsTimes_;
    QByteArray name_;
    qsizetype cut_ = 0;  // where the last name given to nameIn starts
};

}  // namespace

bool PosixFileSystem::setLastWriteTime(const QString& path, qint64 msecsSinceEpochUtc) {
    const std::optional<QByteArray> host = table_.toHost(path);
    if (!host)
        return false;
    return setLastWriteTimeAt(*calls_, host->constData(), msecsSinceEpochUtc);
}

bool PosixFileSystem::setLastWriteTimeExact(const QString& path, qint64 msecsSinceEpochUtc,
                                            qint32 nanos) {
    const std::optional<QByteArray> host = table_.toHost(path);
    if (!host)
        return false;
    return setLastWriteTimeAt(*calls_, host->constData(), msecsSinceEpochUtc, nanos);
}

std::optional<EntryIdentity> PosixFileSystem::identity(const QString& path) {
    const std::optional<QByteArray> host = table_.toHost(path);
    if (!host)
        return std::nullopt;
    return identityAt(AT_FDCWD, host->constData());
}

std::unique_ptr<EntryBatch> PosixFileSystem::entryBatch() {
    return std::make_unique<PosixEntryBatch>(*this, *calls_);
}

bool PosixFileSystem::setStartDirectory(const QByteArray& hostDir) {
    std::optional<QString> path = table_.fromHost(hostDir);
    if (!path)
        return false;
    startDirectory_ = std::move(path);
    return true;
}

QString PosixFileSystem::startDirectory() const {
    if (startDirectory_)
        return *startDirectory_;
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        return QStringLiteral("C:");
    const std::optional<QString> path = table_.fromHost(QByteArray(cwd));
    std::free(cwd);
    return path.value_or(QStringLiteral("C:"));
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

std::optional<EntryState> PosixFileSystem::entryState(const QString& path) {
    const std::optional<QByteArray> host = table_.toHost(path);
    if (!host)
        return std::nullopt;
    struct stat st;
    if (lstat(host->constData(), &st) != 0)
        return std::nullopt;
    if (!S_ISLNK(st.st_mode)) {
        EntryState state = stateOf(st, namePartView(path));
        state.id = quint64(st.st_ino);
        return state;
    }
    if (stat(host->constData(), &st) != 0)
        return EntryState{quint32(AttrSystem), 0, 0, 0};  // a dangling link
    return stateOf(st, namePartView(path));
}

qsizetype PosixFileSystem::pathBytes(const QString& path) const {
    const std::optional<QByteArray> host = table_.toHost(path);
    return host ? host->size() : 0;
}

std::optional<QString> PosixFileSystem::hostDirectory(const QString& dir) const {
    const std::optional<QByteArray> host = table_.toHost(dir);
    if (!host)
        return std::nullopt;
    return QFile::decodeName(*host);
}

}  // namespace nw
