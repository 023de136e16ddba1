/*
 * Exercises reading and setting last-write times and entry identities through the Windows-style
 * paths of `fs`, and checks each outcome on the host with plain `stat` calls. Single calls come
 * first; then an `EntryBatch` is held to the same results, with an entry's look giving the id that
 * its later `setLastWriteTime` takes. Conditions a real disk rarely offers come from `HostCalls`
 * subclasses that act just before a time is set or clamp what is stored, and a test using one
 * first replaces `fs` with a `PosixFileSystem` built on it. Calls that fail must also leave the
 * old time in place and create nothing.
 */
#include "posixfixture.h"

#include <linux/magic.h>
#include <sys/statfs.h>
#include <algorithm>
#include <functional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

// The access time is first set to a known value with a fractional part, so the loop can show that
// setting the write time leaves it alone to the nanosecond.
TEST_F(PosixFileSystemTest, SetsTheLastWriteTimeExactly) {
    makeFile("f.txt", "x");
    const timespec atime{1'000'000'000, 250'000'000};
    // UTIME_OMIT in the second slot leaves the modification time as it is; only the access time is
    // set here.
    const timespec keep[2] = {atime, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, host("f.txt").constData(), keep, 0), 0);

    // Nanoseconds must lie in 0..999'999'999, so times before 1970 round the seconds down, not
    // towards zero: -1'500 ms is -2 s plus 500'000'000 ns, and -1 ms is -1 s plus 999'000'000 ns.
    // An exact -1'000 ms must stay at -1 s with no remainder.
    const struct {
        qint64 msecs;
        time_t seconds;
        long nanoseconds;
    } cases[] = {
        {1'700'000'000'123, 1'700'000'000, 123'000'000},
        {0, 0, 0},
        {999, 0, 999'000'000},
        {-1'500, -2, 500'000'000},
        {-1'000, -1, 0},
        {-1, -1, 999'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msecs);
        ASSERT_TRUE(fs->setLastWriteTime(u"D:\\f.txt"_s, c.msecs));
        struct stat st;
        ASSERT_EQ(::stat(host("f.txt").constData(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, c.seconds);
        EXPECT_EQ(st.st_mtim.tv_nsec, c.nanoseconds);
        EXPECT_EQ(st.st_atim.tv_sec, atime.tv_sec);
        EXPECT_EQ(st.st_atim.tv_nsec, atime.tv_nsec);
    }
}

// A folder, a file without write permission, a missing name, a FIFO and a path on another drive
// letter must each give false. For the folder and the read-only file the old time is compared as
// well.
TEST_F(PosixFileSystemTest, LastWriteTimeSkipsWhatItMustNotTouch) {
    makeDir("dir");
    makeFile("ro.txt");
    ASSERT_EQ(::chmod(host("ro.txt").constData(), 0444), 0);
    // Nothing reads from this FIFO, and a plain blocking open for writing waits for a reader, so
    // code that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(host("pipe").constData(), 0644), 0);
    struct stat before[2];
    ASSERT_EQ(::stat(host("dir").constData(), &before[0]), 0);
    ASSERT_EQ(::stat(host("ro.txt").constData(), &before[1]), 0);

    for (const QString& path :
         {u"D:\\dir"_s, u"D:\\ro.txt"_s, u"D:\\missing"_s, u"D:\\pipe"_s, u"Q:\\x"_s}) {
        SCOPED_TRACE(path.toStdString());
        // 86'400'000 ms is one day after the epoch, far from the time of the entries just made, so
        // comparing whole seconds below is enough to notice a change.
        EXPECT_FALSE(fs->setLastWriteTime(path, 86'400'000));
    }
    struct stat after[2];
    ASSERT_EQ(::stat(host("dir").constData(), &after[0]), 0);
    ASSERT_EQ(::stat(host("ro.txt").constData(), &after[1]), 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(after[i].st_mtim.tv_sec, before[i].st_mtim.tv_sec);
}

// Setting a time must not create the file, as an open with O_CREAT or a `touch` would.
TEST_F(PosixFileSystemTest, LastWriteTimeOfAVanishedFileFailsWithoutMakingIt) {
    makeFile("gone.txt");
    ASSERT_EQ(::unlink(host("gone.txt").constData()), 0);
    EXPECT_FALSE(fs->setLastWriteTime(u"D:\\gone.txt"_s, 86'400'000));
    EXPECT_FALSE(exists("gone.txt"));
}

// The time lands on the file a link leads to. A link that leads nowhere fails, and its target must
// not come into being.
TEST_F(PosixFileSystemTest, LastWriteTimeGoesThroughLinksToFiles) {
    makeFile("target.txt");
    ASSERT_EQ(::symlink("target.txt", host("link.txt").constData()), 0);
    ASSERT_EQ(::symlink("nowhere.txt", host("dangling.txt").constData()), 0);
    EXPECT_TRUE(fs->setLastWriteTime(u"D:\\link.txt"_s, 1'589'666'400'000));
    struct stat st;
    // `stat` is asked about the target's own name, so this proves that the target changed and not
    // merely the link.
    ASSERT_EQ(::stat(host("target.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'589'666'400);
    EXPECT_FALSE(fs->setLastWriteTime(u"D:\\dangling.txt"_s, 1'589'666'400'000));
    EXPECT_FALSE(exists("nowhere.txt"));
}

// The one file handle is closed before the next entry, whether the time
// was set or not.
TEST_F(PosixFileSystemTest, LastWriteTimeLeavesNoDescriptorOpen) {
    makeFile("f.txt");
    makeFile("ro.txt");
    ASSERT_EQ(::chmod(host("ro.txt").constData(), 0444), 0);
    // A descriptor the listing itself needs is open during both counts, so it cancels out when
    // they are compared.
    auto openDescriptors = [] {
        return QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
    };
    const qsizetype before = openDescriptors();
    // Each round takes both the successful and the refused path. One descriptor leaked per call on
    // either path would raise the count by 50, so a small leak cannot hide.
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(fs->setLastWriteTime(u"D:\\f.txt"_s, 1'000 * i));
        EXPECT_FALSE(fs->setLastWriteTime(u"D:\\ro.txt"_s, 1'000 * i));
    }
    EXPECT_EQ(openDescriptors(), before);
}

// A batch's looks give what the single calls give, and its identities only
// for regular files reached without a link.
TEST_F(PosixFileSystemTest, AnEntryBatchLooksAsTheSingleCallsDo) {
    makeDir("a");
    makeFile("a/f.txt");
    makeFile("a/.hidden");
    makeFile("a/ro.txt");
    ASSERT_EQ(::chmod(host("a/ro.txt").constData(), 0444), 0);
    makeDir("a/dir");
    ASSERT_EQ(::mkfifo(host("a/pipe").constData(), 0644), 0);
    ASSERT_EQ(::symlink("f.txt", host("a/link.txt").constData()), 0);
    ASSERT_EQ(::symlink("nowhere", host("a/dangling").constData()), 0);
    makeDir("b");
    makeFile("b/g.txt");
    const std::unique_ptr<EntryBatch> batch = fs->entryBatch();
    struct stat st;
    ASSERT_EQ(::stat(host("a/f.txt").constData(), &st), 0);
    // The paths move from folder a to b and back, and the first one returns at the end, so an
    // answer that depended on the previously visited folder would show. A path through `..` still
    // reaches a regular file and has an id, while `a\.` and `a` are folders and have none.
    const struct {
        QString path;
        bool hasId;
    } cases[] = {
        {u"D:\\a\\f.txt"_s, true},     {u"D:\\b\\g.txt"_s, true},
        {u"D:\\a\\.hidden"_s, true},   {u"D:\\a\\ro.txt"_s, true},
        {u"D:\\a\\dir"_s, false},      {u"D:\\a\\pipe"_s, false},
        {u"D:\\a\\link.txt"_s, false}, {u"D:\\a\\dangling"_s, false},
        {u"D:\\a\\missing"_s, false},  {u"D:\\b\\..\\a\\f.txt"_s, true},
        {u"D:\\a\\."_s, false},        {u"D:\\a"_s, false},
        {u"D:\\a\\f.txt"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::optional<EntryState> single = fs->entryState(c.path);
        const std::optional<EntryState> looked = batch->entryState(c.path);
        // This has to be an ASSERT: the lines below dereference both optionals, and only `single`
        // is tested for being empty.
        ASSERT_EQ(looked.has_value(), single.has_value());
        if (!single)
            continue;
        EXPECT_EQ(looked->attributes, single->attributes);
        EXPECT_EQ(looked->lastWriteMsecs, single->lastWriteMsecs);
        // An id of 0 stands for no identity, which is also what `setLastWriteTime` callers in the
        // later tests rule out before passing an id on.
        EXPECT_EQ(looked->id != 0, c.hasId);
    }
    // The id is the inode number, checked here against the host's own answer.
    EXPECT_EQ(batch->entryState(u"D:\\a\\f.txt"_s)->id, quint64(st.st_ino));
}

// Between the plan's look and the run another program may change an entry:
// the run then does exactly what the single call does, never opens anything
// but the regular file it saw, and leaves no descriptor behind.
TEST_F(PosixFileSystemTest, AnEntryBatchChangesTimesAsTheSingleCallDoes) {
    auto openDescriptors = [] {
        return QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
    };
    // Counted before either batch exists. Both batches live in inner scopes and are destroyed
    // before the final count, so only descriptors that outlive their batch make a difference.
    const qsizetype before = openDescriptors();
    makeDir("a");
    makeDir("b");
    constexpr qint64 kTime = 1'589'666'400'000;
    // The planned id does not decide success. A swapped regular file has another inode and still
    // gets the time, and a link put in place is followed to its target, because the single call
    // would do both. A FIFO, a vanished name and a file without write permission fail.
    const struct {
        const char* name;
        std::function<void(const QByteArray& path)> meanwhile;
        bool ok;
        const char* carries;  // the file that has the new time afterwards
    } cases[] = {
        {"a/same.txt", nullptr, true, "a/same.txt"},
        {"b/other.txt", nullptr, true, "b/other.txt"},
        {"a/swapped.txt",
         [](const QByteArray& p) {
             // The new file is made while the old one still exists, so the two cannot share an
             // inode number. Unlinking first could let the number be reused, and the swap would go
             // unnoticed.
             const QByteArray fresh = p + ".new";
             ::close(::open(fresh.constData(), O_WRONLY | O_CREAT, 0644));
             ::rename(fresh.constData(), p.constData());
         },
         true, "a/swapped.txt"},
        {"a/piped",
         [](const QByteArray& p) {
             ::unlink(p.constData());
             ::mkfifo(p.constData(), 0644);
         },
         false, nullptr},
        {"b/linked.txt",
         [this](const QByteArray& p) {
             makeFile("b/target.txt");
             ::unlink(p.constData());
             ::symlink("target.txt", p.constData());
         },
         true, "b/target.txt"},
        {"a/gone.txt", [](const QByteArray& p) { ::unlink(p.constData()); }, false, nullptr},
        {"b/locked.txt", [](const QByteArray& p) { ::chmod(p.constData(), 0444); }, false, nullptr},
    };
    // Runs parallel to `cases`: entry i holds the path and id of case i, and the run below relies
    // on that order.
    std::vector<std::pair<QString, quint64>> planned;
    {
        const std::unique_ptr<EntryBatch> look = fs->entryBatch();
        for (const auto& c : cases) {
            makeFile(c.name);
            const QString path = u"D:\\"_s + QString::fromUtf8(c.name).replace(u'/', u'\\');
            const std::optional<EntryState> state = look->entryState(path);
            // Every case starts as a regular file reached without a link, so a non-zero id is
            // certain to be expected at this point.
            ASSERT_TRUE(state && state->id != 0) << c.name;
            planned.emplace_back(path, state->id);
        }
    }
    // All changes are made after the planning batch is gone and before the run's batch is created,
    // so the ids in `planned` are stale for the replaced entries.
    for (const auto& c : cases) {
        if (c.meanwhile)
            c.meanwhile(host(c.name));
    }
    {
        const std::unique_ptr<EntryBatch> run = fs->entryBatch();
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].name);
            EXPECT_EQ(run->setLastWriteTime(planned[i].first, kTime, planned[i].second),
                      cases[i].ok);
            struct stat st;
            // With a carrier, the new time must be on that file. Otherwise whatever still bears
            // the name is looked at with `lstat`, and it must not have the new time; a vanished
            // name has nothing to compare.
            if (cases[i].carries) {
                ASSERT_EQ(::stat(host(cases[i].carries).constData(), &st), 0);
                EXPECT_EQ(st.st_mtim.tv_sec, kTime / 1000);
            } else if (::lstat(host(cases[i].name).constData(), &st) == 0) {
                EXPECT_NE(st.st_mtim.tv_sec, kTime / 1000);
            }
        }
    }
    EXPECT_FALSE(exists("a/gone.txt"));
    EXPECT_EQ(openDescriptors(), before);
}

// Another program acts in the instant between the run's look at an entry
// and the change of its time: whatever it puts there, nothing beyond the
// entry's own name is touched, no link is followed and no FIFO opened.
class ActsBeforeTheTime : public HostCalls {
  public:
    std::function<void()> meanwhile;
    int setModificationTimeAt(int dirFd, const char* name, const timespec& time) override {
        // Emptying `meanwhile` before running it makes the action happen once, and lets the test
        // see afterwards that it ran. The real call follows, on whatever now bears the name.
        if (meanwhile)
            std::exchange(meanwhile, nullptr)();
        return HostCalls::setModificationTimeAt(dirFd, name, time);
    }
};

TEST_F(PosixFileSystemTest, AnEntryBatchFollowsNothingPutInTheEntrysPlaceAtTheLastInstant) {
    auto calls = std::make_shared<ActsBeforeTheTime>();
    fs = std::make_unique<PosixFileSystem>(DriveTable({{u'D', DriveType::Removable, root}}), calls);
    constexpr qint64 kTime = 1'589'666'400'000;
    makeFile("target.txt");
    // Gives the target a known old time that differs from `kTime`, so a followed link would show
    // up as a change.
    const timespec old[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, host("target.txt").constData(), old, 0), 0);
    const struct {
        const char* name;
        std::function<void(const QByteArray& path)> meanwhile;
    } cases[] = {
        {"linked.txt",
         [this](const QByteArray& p) {
             ::unlink(p.constData());
             ::symlink(host("target.txt").constData(), p.constData());
         }},
        {"piped",
         [](const QByteArray& p) {
             ::unlink(p.constData());
             ::mkfifo(p.constData(), 0644);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeFile(c.name);
        const QString path = u"D:\\"_s + QString::fromUtf8(c.name);
        const std::unique_ptr<EntryBatch> batch = fs->entryBatch();
        const std::optional<EntryState> state = batch->entryState(path);
        ASSERT_TRUE(state && state->id != 0);
        const QByteArray p = host(c.name);
        // Armed only after the look has returned an id for the regular file, so the swap falls
        // between the batch's checks and the host call. The captured `p` and `c` outlive the call.
        calls->meanwhile = [&] { c.meanwhile(p); };
        // The result is deliberately left unchecked: what matters is that the call returns without
        // blocking on the FIFO and that the link's target keeps its time.
        batch->setLastWriteTime(path, kTime, state->id);
        EXPECT_FALSE(calls->meanwhile);  // the change came after the look
        struct stat st;
        ASSERT_EQ(::stat(host("target.txt").constData(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000'000);
        ::unlink(p.constData());
    }
}

// A file system that keeps what fits its clock and range and reports success.
class ClampingTimes : public HostCalls {
  public:
    // The default bounds are those of a signed 32-bit count of seconds, which runs from December
    // 1901 to January 2038.
    qint64 lowest = INT32_MIN, highest = INT32_MAX;  // seconds
    long step = 1;                                   // nanoseconds
    long type = 0;  // the file system type it reports; 0 when it cannot tell
    // Both setters store the altered time and pass on the real call's result, so a clamp is
    // reported as success and only reading the time back reveals it.
    int setModificationTime(int fd, const timespec& time) override {
        return HostCalls::setModificationTime(fd, kept(time));
    }
    int setModificationTimeAt(int dirFd, const char* name, const timespec& time) override {
        return HostCalls::setModificationTimeAt(dirFd, name, kept(time));
    }
    // Seconds are clamped and nanoseconds rounded down to a multiple of `step`. By default
    // 253'402'214'400 s becomes 2'147'483'647 s; with a step of 1'000'000'000, a fraction of
    // 500'000'000 ns becomes 0. The explicit `qint64` is needed because `time_t` and `qint64` can
    // be different types, which `std::clamp` could not deduce as one.
    timespec kept(const timespec& time) const {
        timespec k = time;
        k.tv_sec = std::clamp<qint64>(time.tv_sec, lowest, highest);
        k.tv_nsec = time.tv_nsec - time.tv_nsec % step;
        return k;
    }
    long fileSystemType(int) override { return type; }
};

TEST_F(PosixFileSystemTest, ATimeTheFileSystemClampsIsPutBackAndSkipped) {
    auto calls = std::make_shared<ClampingTimes>();
    fs = std::make_unique<PosixFileSystem>(DriveTable({{u'D', DriveType::Removable, root}}), calls);
    makeFile("f.txt");
    constexpr qint64 kOld = 1'000'000'000'000;
    ASSERT_TRUE(fs->setLastWriteTime(u"D:\\f.txt"_s, kOld));
    // Uses EXPECT because GoogleTest's ASSERT macros return without a value and do not compile in
    // a lambda that returns one.
    auto modified = [&] {
        struct stat st;
        EXPECT_EQ(::stat(host("f.txt").constData(), &st), 0);
        return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    };
    // 9999-12-31 and a date before 1901 lie outside, 2030 inside.
    EXPECT_FALSE(fs->setLastWriteTime(u"D:\\f.txt"_s, 253'402'214'400'000));
    // Returning false is not enough. The clamped time has already reached the disk by then, so the
    // old one must have been written back.
    EXPECT_EQ(modified(), kOld);
    EXPECT_FALSE(fs->setLastWriteTime(u"D:\\f.txt"_s, -11'644'473'600'000));
    EXPECT_EQ(modified(), kOld);
    EXPECT_TRUE(fs->setLastWriteTime(u"D:\\f.txt"_s, 1'900'000'000'500));
    EXPECT_EQ(modified(), 1'900'000'000'500);
    // A coarser clock is no clamp: whole seconds kept, the time counts as set.
    calls->step = 1'000'000'000;
    // Here 1'600'000'000'500 ms is stored as 1'600'000'000'000 ms. The loss of 500 ms is less than
    // a second and must count as success, or coarse clocks would refuse most times.
    EXPECT_TRUE(fs->setLastWriteTime(u"D:\\f.txt"_s, 1'600'000'000'500));
    EXPECT_EQ(modified(), 1'600'000'000'000);
}

// A batch's run trusts the file systems known to keep every time from
// 1980-01-02 to 2038-01-18 with such a time; anywhere else it reads the time
// back. A stand-in clamp to 2010..2030 shows which: only a read-back sees it.
TEST_F(PosixFileSystemTest, AnEntryBatchReadsBackOnlyTimesAFileSystemMayClamp) {
    auto calls = std::make_shared<ClampingTimes>();
    calls->lowest = 1'262'304'000;   // 2010-01-01
    calls->highest = 1'893'456'000;  // 2030-01-01
    fs = std::make_unique<PosixFileSystem>(DriveTable({{u'D', DriveType::Removable, root}}), calls);
    makeFile("f.txt");
    const QString path = u"D:\\f.txt"_s;
    constexpr qint64 kOld = 1'600'000'000'000;
    constexpr qint64 k2035 = 2'051'222'400'000;
    constexpr qint64 kFirst = 315'619'200'000;   // 1980-01-02 00:00 UTC
    constexpr qint64 kLast = 2'147'385'600'000;  // 2038-01-18 00:00 UTC
    // Every asked time lies outside the bounds set above, so a read-back always finds a mismatch.
    // `kFirst` and `kLast` themselves still go without one, while a millisecond beyond either end
    // brings it back, even on ext4. A type of 0, meaning unknown, is read back too.
    const struct {
        long type;
        qint64 asked;
        bool readBack;
    } cases[] = {
        {EXT4_SUPER_MAGIC, k2035, false},
        {TMPFS_MAGIC, kFirst, false},
        {MSDOS_SUPER_MAGIC, kLast, false},
        {BTRFS_SUPER_MAGIC, k2035, false},
        {EXT4_SUPER_MAGIC, kLast + 1, true},
        {EXT4_SUPER_MAGIC, kFirst - 1, true},
        {FUSE_SUPER_MAGIC, k2035, true},
        {NFS_SUPER_MAGIC, kFirst, true},
        {0, k2035, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.type << std::dec << " " << c.asked);
        // Set directly on the host, bypassing the clamping calls, so each case starts from `kOld`
        // whatever the previous one stored.
        const timespec old[2] = {{0, UTIME_OMIT}, {kOld / 1000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, host("f.txt").constData(), old, 0), 0);
        // The type is set before the batch is created, and each case gets a new batch, so no
        // answer about the file system carries over from the previous case.
        calls->type = c.type;
        const std::unique_ptr<EntryBatch> batch = fs->entryBatch();
        const std::optional<EntryState> state = batch->entryState(path);
        ASSERT_TRUE(state && state->id != 0);
        // Without a read-back the clamp passes unnoticed and the call reports success; with one it
        // fails and `kOld` is restored.
        EXPECT_EQ(batch->setLastWriteTime(path, c.asked, state->id), !c.readBack);
        struct stat st;
        ASSERT_EQ(::stat(host("f.txt").constData(), &st), 0);
        // On ext4, for example, `k2035` asks for 2'051'222'400 s, and 1'893'456'000 s is what
        // stays on disk.
        const qint64 clamped =
            std::clamp<qint64>(c.asked / 1000, calls->lowest, calls->highest) * 1000;
        EXPECT_EQ(qint64(st.st_mtim.tv_sec) * 1000, c.readBack ? kOld : clamped);
    }
}

// On the real disk: either the time was stored as asked, or nothing changed.
TEST_F(PosixFileSystemTest, ATimeIsEitherStoredOrLeftAlone) {
    makeFile("f.txt");
    constexpr qint64 kOld = 1'000'000'000'000;
    ASSERT_TRUE(fs->setLastWriteTime(u"D:\\f.txt"_s, kOld));
    // Which of these times can be stored depends on the disk the test runs on, so the result of
    // the call selects the expected value.
    for (const qint64 asked :
         {253'402'214'400'000LL, -11'644'473'600'000LL, -2'208'988'800'000LL}) {
        SCOPED_TRACE(asked);
        const bool set = fs->setLastWriteTime(u"D:\\f.txt"_s, asked);
        struct stat st;
        ASSERT_EQ(::stat(host("f.txt").constData(), &st), 0);
        const qint64 stored = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
        EXPECT_EQ(stored, set ? asked : kOld);
        // Puts the old time back, since the next round expects `kOld` if its own time is refused.
        if (set) {
            ASSERT_TRUE(fs->setLastWriteTime(u"D:\\f.txt"_s, kOld));
        }
    }
}

// An entry's identity goes with it through a rename; a file made later
// under the same name is another one, and a link is itself, not its target.
TEST_F(PosixFileSystemTest, IdentityFollowsTheEntryNotTheName) {
    makeFile("a");
    const std::optional<EntryIdentity> a = fs->identity(QStringLiteral("D:\\a"));
    ASSERT_TRUE(a);
    struct stat st;
    ASSERT_EQ(::stat(host("a").constData(), &st), 0);
    EXPECT_EQ(a->inode, quint64(st.st_ino));
    EXPECT_EQ(a->device, quint64(st.st_dev));
    EXPECT_NE(a->stamp, EntryIdentity::Stamp::None);

    ASSERT_TRUE(fs->rename(QStringLiteral("D:\\a"), QStringLiteral("D:\\b")));
    const std::unique_ptr<EntryBatch> looks = fs->entryBatch();
    const std::optional<EntryIdentity> b = looks->identity(QStringLiteral("D:\\b"));
    ASSERT_TRUE(b);
    // Equality is required only for a birth stamp; for another kind of stamp the test makes no
    // claim across a rename.
    if (a->stamp == EntryIdentity::Stamp::Birth) {
        EXPECT_EQ(*b, *a);  // a rename keeps the birth time
    }
    ASSERT_EQ(::unlink(host("b").constData()), 0);
    makeFile("b");
    // The same batch already looked at this name, so it must look again and not repeat its earlier
    // answer.
    const std::optional<EntryIdentity> other = looks->identity(QStringLiteral("D:\\b"));
    ASSERT_TRUE(other);
    // The freed inode number may be given to the new file at once, so the number alone proves
    // nothing. It is enough that the inode, the kind of stamp or its value differs.
    EXPECT_FALSE(other->inode == a->inode && other->stamp == a->stamp &&
                 other->stampNanos == a->stampNanos);

    ASSERT_EQ(::symlink("b", host("link").constData()), 0);
    const std::optional<EntryIdentity> link = fs->identity(QStringLiteral("D:\\link"));
    ASSERT_TRUE(link);
    // Both entries exist at the same moment, so different inode numbers show that the link itself
    // was examined and not `b`.
    EXPECT_NE(link->inode, other->inode);
    EXPECT_FALSE(fs->identity(QStringLiteral("D:\\missing")).has_value());
}

// Last-write times are read and set to the nanosecond.
TEST_F(PosixFileSystemTest, TimesToTheNanosecond) {
    makeFile("f");
    // The last argument adds nanoseconds below the millisecond: 123 ms and 456'789 ns together
    // make the 123'456'789 ns expected below.
    ASSERT_TRUE(fs->setLastWriteTimeExact(QStringLiteral("D:\\f"), 1'600'000'000'123, 456'789));
    struct stat st;
    ASSERT_EQ(::stat(host("f").constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'600'000'000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123'456'789);
    // The single look and the batch's look must split the stored time in the same way, into whole
    // milliseconds and the remaining nanoseconds.
    for (const bool batch : {false, true}) {
        const std::unique_ptr<EntryBatch> looks = fs->entryBatch();
        const std::optional<EntryState> state = batch ? looks->entryState(QStringLiteral("D:\\f"))
                                                      : fs->entryState(QStringLiteral("D:\\f"));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->lastWriteMsecs, 1'600'000'000'123);
        EXPECT_EQ(state->lastWriteNanos, 456'789);
    }
}

}  // namespace
}  // namespace nw
