#include "platform/posixfilesystem.h"

#include "platform/namecodec.h"
#include "platform/winpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
                                             : quint32(AttrSystem);
        entry.size = 0;
        return true;
    }
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        if (fstatat(dirFd, name, &target, 0) != 0) {
            entry.attributes = AttrSystem;  // dangling or a loop
            entry.size = 0;
            return true;
        }
        st = target;
    }
    if (S_ISDIR(st.st_mode)) {
        entry.attributes = AttrDirectory | readOnlyBit(st);
        entry.size = 0;
    } else if (S_ISREG(st.st_mode)) {
        entry.attributes = AttrArchive | readOnlyBit(st);
        entry.size = st.st_size;
    } else {
        entry.attributes = AttrSystem | readOnlyBit(st);
        entry.size = 0;
    }
    return true;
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

  private:
    DIR* dir_;
    bool typeOnly_;
    std::optional<DirectoryIdentity> identity_;
    std::vector<DirEntry> dots_;
    size_t nextDot_ = 0;
};

QByteArray parentOf(const QByteArray& hostPath) {
    return hostPath.left(hostPath.lastIndexOf('/') + 1);
}

bool sameInode(const char* a, const char* b) {
    struct stat sa, sb;
    return lstat(a, &sa) == 0 && lstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// For file systems without RENAME_NOREPLACE (NFS, some FUSE): a hard link
// fails rather than replace; directories cannot be linked, so they are checked
// first and renamed.
bool renameWithoutNoReplace(const char* from, const char* to) {
    struct stat st;
    if (lstat(from, &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        if (link(from, to) == 0) {
            if (unlink(from) == 0)
                return true;
            unlink(to);
            return false;
        }
        if (errno == EEXIST)
            return false;
        // No hard links here either (or not allowed): check, then rename.
    }
    struct stat existing;
    if (lstat(to, &existing) == 0 || errno != ENOENT)
        return false;
    return ::rename(from, to) == 0;
}

// A change of letter case alone on a file system that folds case: both names
// find the same entry, so go through a free temporary name.
bool renameCaseOnly(const QByteArray& from, const QByteArray& to) {
    static std::atomic<unsigned> counter{0};
    const QByteArray dir = parentOf(from);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray temp = dir + ".namwandel-" + QByteArray::number(qint64(getpid())) + '-' +
                                QByteArray::number(counter++);
        if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, temp.constData(), RENAME_NOREPLACE) !=
            0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, from.constData(), RENAME_NOREPLACE);
        return false;
    }
    return false;
}

timespec toTimespec(qint64 msecs) {
    qint64 seconds = msecs / 1000;
    qint64 rest = msecs % 1000;
    if (rest < 0) {  // round towards minus infinity
        rest += 1000;
        --seconds;
    }
    timespec ts{};
    ts.tv_sec = time_t(seconds);
    ts.tv_nsec = long(rest * 1000000);
    return ts;
}

}  // namespace

PosixFileSystem::PosixFileSystem(DriveTable table) : table_(std::move(table)) {}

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

bool PosixFileSystem::rename(const QString& oldPath, const QString& newPath) {
    if (oldPath == newPath)
        return true;
    if (!renameStaysInDirectory(oldPath, newPath))
        return false;
    const QStringView oldName = namePartView(oldPath);
    if (oldName == u"." || oldName == u".." || oldName.contains(u'/'))
        return false;
    // A batch renames many entries of one folder: map that folder once. The
    // mapping is lexical, so a cached result never goes stale.
    const QStringView dir = directoryPartView(oldPath);
    if (dir != cachedDir_) {
        const std::optional<QByteArray> host = table_.toHost(dir.toString());
        if (!host)
            return false;
        cachedDir_ = dir.toString();
        cachedHostDir_ = *host;
        if (!cachedHostDir_.endsWith('/'))
            cachedHostDir_.append('/');
    }
    QByteArray oldBytes;
    QByteArray newBytes;
    if (!encodeName(oldName, oldBytes) || !encodeName(namePartView(newPath), newBytes))
        return false;
    const QByteArray from = cachedHostDir_ + oldBytes;
    const QByteArray to = cachedHostDir_ + newBytes;

    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    switch (errno) {
        case EINVAL:
        case ENOSYS:
        case EOPNOTSUPP:
            return renameWithoutNoReplace(from.constData(), to.constData());
        case EEXIST:
            return sameInode(from.constData(), to.constData()) && renameCaseOnly(from, to);
        default:
            return false;
    }
}

bool PosixFileSystem::setLastWriteTime(const QString& path, qint64 msecsSinceEpochUtc) {
    const std::optional<QByteArray> host = table_.toHost(path);
    if (!host)
        return false;
    // Follows a link, like the listing that shows a link to a file as a file.
    struct stat st;
    if (stat(host->constData(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
        return false;
    const int fd = open(host->constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // The entry may have been swapped since stat: only touch that same file.
    struct stat opened;
    bool ok = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == st.st_dev &&
              opened.st_ino == st.st_ino;
    if (ok) {
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1] = toTimespec(msecsSinceEpochUtc);
        ok = futimens(fd, times) == 0;
    }
    close(fd);
    return ok;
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

}  // namespace nw
