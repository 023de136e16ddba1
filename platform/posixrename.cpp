// The rename that never replaces: RENAME_NOREPLACE where the file system has
// it, else a hard link or a claim on the new name; and a change of letter
// case alone on a file system that folds case.
#include "platform/posixfilesystem.h"

#include "platform/namecodec.h"
#include "platform/posixinternal.h"
#include "platform/winpath.h"

#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace nw {

namespace {

// Whether the folder-renaming of the file system on device is known to lose
// what the folder holds: fusefat's rename of a folder leaves it empty (its
// entries and their data are gone). Read from the mount table each time:
// only folders on file systems without the no-replace flag get here.
bool losesFolderContents(dev_t device) {
    for (const MountEntry& mount : readMountTable()) {
        if (mount.device == device && mount.type == "fuse.fusefat")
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

QByteArray parentOf(const QByteArray& hostPath) {
    return hostPath.left(hostPath.lastIndexOf('/') + 1);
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

}  // namespace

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

    const RenameResult result = renameNoReplace(*calls_, from.constData(), to.constData());
    // On a file system that folds case the new spelling finds the entry itself.
    if (result == RenameResult::TargetExists &&
        oldName.compare(newName, Qt::CaseInsensitive) == 0 &&
        maybeSameEntry(*calls_, from.constData(), to.constData()))
        return renameThroughTemporaryName(*calls_, from, to);
    return result;
}

}  // namespace nw
