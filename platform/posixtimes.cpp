// Times and identities: the state of one entry, its last-write time set to
// the nanosecond and read back where a file system may clamp it, its
// identity from statx, and the entry batch that keeps a folder open for a run.
#include "platform/posixfilesystem.h"

#include "platform/namecodec.h"
#include "platform/posixinternal.h"
#include "platform/winpath.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <ctime>

namespace nw {

namespace {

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

// A file system clamps a time it cannot store (ext4 keeps 1901 to 2446)
// and reports success, so a time is read back where it may have been. Less
// than two seconds off is the file system's coarser clock (FAT counts in
// steps of two), not a clamp.
bool storedAsAsked(qint64 storedSecs, long storedNanos, qint64 msecs) {
    const qint64 stored = storedSecs * 1000 + storedNanos / 1000000;
    return stored <= msecs + 1999 && stored >= msecs - 1999;
}

// Sets the time of a file opened for writing whose fstat gave opened.
// readBack false: the file system is known to store this time.
bool setTimeOfOpenFile(HostCalls& calls, int fd, const struct stat& opened, qint64 msecs,
                       bool readBack = true, qint32 nanos = 0) {
    if (calls.setModificationTime(fd, toTimespec(msecs, nanos)) != 0)
        return false;
    if (!readBack)
        return true;
    // Where the time is not the one asked for, the old one goes back and
    // the file counts as skipped.
    struct stat written;
    if (fstat(fd, &written) == 0 &&
        !storedAsAsked(qint64(written.st_mtim.tv_sec), written.st_mtim.tv_nsec, msecs)) {
        calls.setModificationTime(fd, opened.st_mtim);
        return false;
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
        // Two calls by name, no descriptor: a look that it is still the
        // regular file the plan saw (same device and inode, no link), then
        // the time without following a link. Whatever takes the entry's
        // place between the two is at worst given the time itself: a link
        // planted there is not followed, and a FIFO or device is never
        // opened.
        struct statx seen;
        if (statx(dirFd_, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                  STATX_TYPE | STATX_MODE | STATX_INO | STATX_MTIME, &seen) != 0 ||
            !S_ISREG(seen.stx_mode) ||
            makedev(seen.stx_dev_major, seen.stx_dev_minor) != dirDevice_ ||
            seen.stx_ino != expectedId) {
            // Not the file the plan saw: decide as without a plan.
            return fs_.setLastWriteTime(path, msecs);
        }
        if (!(seen.stx_mode & S_IWUSR))
            return false;
        if (calls_.setModificationTimeAt(dirFd_, name, toTimespec(msecs)) != 0)
            return false;
        if (storesExactly(msecs))
            return true;
        // Read back as for an open file; the old time goes back to the same
        // file only.
        struct statx written;
        if (statx(dirFd_, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_INO | STATX_MTIME,
                  &written) == 0 &&
            written.stx_ino == seen.stx_ino &&
            !storedAsAsked(written.stx_mtime.tv_sec, long(written.stx_mtime.tv_nsec), msecs)) {
            calls_.setModificationTimeAt(
                dirFd_, name,
                timespec{time_t(seen.stx_mtime.tv_sec), long(seen.stx_mtime.tv_nsec)});
            return false;
        }
        return true;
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

}  // namespace nw
