// Renames on file systems without RENAME_NOREPLACE: a stand-in for the cycle's
// temporary names, and real FAT, exFAT and NTFS images mounted through FUSE
// where the machine allows it.
#include "batch/plan/classify.h"
#include "batch/plan/dateplans.h"
#include "batch/plan/makeplan.h"
#include "batch/plan/renameplans.h"
#include "batch/run/execute.h"
#include "platform/posixfilesystem.h"
#include "support/memoryfilesystem.h"

#include "common/recordingreporter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <thread>

extern char** environ;

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

using test::RecordingReporter;

// A rename plan built by hand: pairs of names in the folder dir.
BatchPlan handPlan(FileSystem& fs, const QString& dir,
                   const std::vector<std::pair<QString, QString>>& renames) {
    BatchPlan plan;
    plan.kind = BatchKind::Modification;
    for (const auto& [from, to] : renames) {
        PlanStep s;
        s.oldPath = dir + from;
        s.setNewPath(dir + to);
        plan.steps.push_back(s);
    }
    classifyRenames(fs, plan);
    return plan;
}

const ExecuteOptions kResolving{true, nullptr, nullptr};

// The entries of a host folder, sorted.
QStringList hostNames(const QByteArray& dir) {
    QStringList names =
        QDir(QFile::decodeName(dir))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QByteArray hostContent(const QByteArray& path) {
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeHostFile(const QByteArray& path, const QByteArray& text) {
    QFile f(QFile::decodeName(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.constData();
    f.write(text);
}

// Answers every rename to a temporary name of a chain with one result and
// counts them; all other renames go to the disk in memory.
class AnsweringTempNames : public MemoryFileSystem {
  public:
    RenameResult answer = RenameResult::Failed;
    int tempAttempts = 0;
    RenameResult renameEntry(const QString& from, const QString& to) override {
        if (to.contains(chainTempPrefix())) {
            ++tempAttempts;
            return answer;
        }
        return MemoryFileSystem::renameEntry(from, to);
    }
};

// A cycle tries another temporary name only where the last one was taken,
// and never more than a bounded number; any other failure ends it at once.
TEST(CycleTemporaryNames, AnotherNameOnlyWhereTheLastWasTaken) {
    const struct {
        RenameResult answer;
        int attempts;
    } cases[] = {{RenameResult::Failed, 1}, {RenameResult::TargetExists, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        AnsweringTempNames fs;
        fs.answer = c.answer;
        fs.addDrive(u'D', DriveType::Fixed);
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s})
            fs.addFile(u"D:\\"_s + name);
        const BatchPlan plan = handPlan(fs, u"D:\\"_s, {{"a", "b"}, {"b", "c"}, {"c", "a"}});
        RecordingReporter reporter;
        const BatchResult r = executePlan(fs, plan, reporter, kResolving);
        EXPECT_EQ(fs.tempAttempts, c.attempts);
        EXPECT_EQ(r.failed, 3);
        EXPECT_EQ(reporter.failures.size(), 3);
        EXPECT_EQ(fs.paths(), (std::vector<QString>{u"D:"_s, u"D:\\a"_s, u"D:\\b"_s, u"D:\\c"_s}));
    }
}

// A file system without the flag and without hard links that shows fixed
// permission bits and refuses every rename (a read-only FUSE mount).
class RefusingFixedBits : public HostCalls {
  public:
    int claims = 0;
    int renameNoReplace(const char*, const char*) override {
        errno = EINVAL;
        return -1;
    }
    int renameReplacing(const char*, const char*) override {
        errno = EACCES;
        return -1;
    }
    int hardLink(const char*, const char*) override {
        errno = EPERM;
        return -1;
    }
    int makeDirectory(const char* path, unsigned) override {
        ++claims;
        return HostCalls::makeDirectory(path, 0755);
    }
    int createExclusive(const char* path, unsigned) override {
        ++claims;
        return HostCalls::createExclusive(path, 0644);
    }
};

// A rotation on such a file system claims one temporary name, takes the
// claim back and stops: no hidden empty files are left in the folder.
TEST(CycleTemporaryNames, AFailedRotationLeavesNoTemporaryEntry) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray root = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
    auto calls = std::make_shared<RefusingFixedBits>();
    PosixFileSystem fs(DriveTable({{u'D', DriveType::Removable, root}}), calls);
    for (const char* name : {"a", "b", "c"})
        writeHostFile(root + '/' + name, name);
    ASSERT_EQ(::mkdir((root + "/d1").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/d2").constData(), 0755), 0);
    for (const auto& pairs :
         {std::vector<std::pair<QString, QString>>{{"a", "b"}, {"b", "c"}, {"c", "a"}},
          std::vector<std::pair<QString, QString>>{{"d1", "d2"}, {"d2", "d1"}}}) {
        calls->claims = 0;
        const BatchPlan plan = handPlan(fs, u"D:\\"_s, pairs);
        RecordingReporter reporter;
        const BatchResult r = executePlan(fs, plan, reporter, kResolving);
        EXPECT_EQ(r.failed, int(pairs.size()));
        EXPECT_EQ(calls->claims, 1);
    }
    EXPECT_EQ(hostNames(root), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d1"_s, u"d2"_s}));
    EXPECT_EQ(hostContent(root + "/a"), "a");
}

// Runs a program with a deadline, its output into log. The exit status, or
// -1 when it could not start or had to be killed.
int runTool(const QString& program, const QStringList& args, const QString& log,
            std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString& a : args)
        storage.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray logPath = QFile::encodeName(log);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.constData(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0)
            return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

QString findTool(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {u"/usr/sbin"_s, u"/sbin"_s});
    return found;
}

struct MountKind {
    const char* name;
    QString mkfs;
    QStringList mkfsArgs;  // the image's path follows
    QString mounter;
    QStringList mountOptions;  // before the image (or loop device) and the folder
    bool needsLoopDevice;      // exfat-fuse wants a block device
    bool listsLowerCase;       // lowntfs-3g with ignore_case
    bool renamesFolders;       // fusefat empties a folder it renames: refused there
};

void PrintTo(const MountKind& kind, std::ostream* os) {
    *os << kind.name;
}

// One image of a file system mounted through FUSE into a temporary folder,
// unmounted again in every case. Skips with the reason where the machine
// cannot mount it (no /dev/fuse, not root, a tool missing).
class RealMount : public ::testing::TestWithParam<MountKind> {
  protected:
    void SetUp() override {
        const MountKind& kind = GetParam();
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting an image through FUSE needs root";
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "no usable /dev/fuse";
        const QString mkfs = findTool(kind.mkfs), mounter = findTool(kind.mounter);
        fusermount_ = findTool(u"fusermount"_s);
        if (fusermount_.isEmpty())
            fusermount_ = findTool(u"fusermount3"_s);
        if (mkfs.isEmpty() || mounter.isEmpty())
            GTEST_SKIP() << "not installed: "
                         << (mkfs.isEmpty() ? kind.mkfs : kind.mounter).toStdString();
        ASSERT_TRUE(tmp_.isValid());
        log_ = tmp_.filePath(u"log"_s);
        const QString image = tmp_.filePath(u"image"_s);
        {
            QFile f(image);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(qint64(32) << 20));
        }
        ASSERT_EQ(runTool(mkfs, kind.mkfsArgs + QStringList{image}, log_), 0) << logText();
        QString device = image;
        if (kind.needsLoopDevice) {
            const QString losetup = findTool(u"losetup"_s);
            if (losetup.isEmpty())
                GTEST_SKIP() << "no losetup for the block device exfat-fuse wants";
            const QString out = tmp_.filePath(u"loop"_s);
            if (runTool(losetup, {u"-f"_s, u"--show"_s, image}, out) != 0)
                GTEST_SKIP() << "no free loop device: "
                             << hostContent(QFile::encodeName(out)).toStdString();
            loopDevice_ = QString::fromLocal8Bit(hostContent(QFile::encodeName(out))).trimmed();
            device = loopDevice_;
        }
        const QString mountPoint = tmp_.filePath(u"mnt"_s);
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        if (runTool(mounter, kind.mountOptions + QStringList{device, mountPoint}, log_) != 0)
            GTEST_SKIP() << kind.mounter.toStdString() << " could not mount: " << logText();
        mounted_ = mountPoint;
        mnt_ = QFile::encodeName(mountPoint);
        struct statfs info;
        ASSERT_EQ(::statfs(mnt_.constData(), &info), 0);
        ASSERT_EQ(static_cast<unsigned long>(info.f_type), FUSE_SUPER_MAGIC) << "not a FUSE mount";
    }

    void TearDown() override {
        if (!mounted_.isEmpty()) {
            const QString umount = findTool(u"umount"_s);
            if ((fusermount_.isEmpty() || runTool(fusermount_, {u"-u"_s, mounted_}, log_) != 0) &&
                runTool(umount, {mounted_}, log_) != 0)
                runTool(umount, {u"-l"_s, mounted_}, log_);
        }
        if (!loopDevice_.isEmpty())
            runTool(findTool(u"losetup"_s), {u"-d"_s, loopDevice_}, log_);
    }

    std::string logText() const { return hostContent(QFile::encodeName(log_)).toStdString(); }
    QByteArray host(const char* name) const { return mnt_ + '/' + name; }
    // The names on the mount; as lowntfs-3g lists them in lower case, in
    // lower case there.
    QStringList names() const {
        QStringList n = hostNames(mnt_);
        if (GetParam().listsLowerCase) {
            for (QString& s : n)
                s = s.toLower();
            n.sort();
        }
        return n;
    }

    QTemporaryDir tmp_;
    QString log_;
    QString fusermount_;
    QString loopDevice_;
    QString mounted_;
    QByteArray mnt_;
};

// Renames on the real file system: plain ones, a rotation of three through
// the executor, a change of letter case alone, and a rename onto a taken
// name, which fails and keeps both entries. Nothing is left behind.
TEST_P(RealMount, RenamesWithoutReplacingOrLeavingClaims) {
    PosixFileSystem fs(DriveTable({{u'D', DriveType::Removable, mnt_}}));
    writeHostFile(host("a.txt"), "A");
    writeHostFile(host("c.txt"), "C");
    ASSERT_EQ(::mkdir(host("d1").constData(), 0755), 0);
    writeHostFile(host("d1/inside"), "I");
    for (const char* name : {"r1", "r2", "r3"})
        writeHostFile(host(name), name);

    EXPECT_EQ(fs.renameEntry(u"D:\\a.txt"_s, u"D:\\b.txt"_s), RenameResult::Done);
    const bool folders = GetParam().renamesFolders;
    EXPECT_EQ(fs.renameEntry(u"D:\\d1"_s, u"D:\\Ordner"_s),
              folders ? RenameResult::Done : RenameResult::Failed);
    if (!folders) {
        // What a refused rename of the folder leaves, as the rest expects.
        EXPECT_EQ(hostContent(host("d1/inside")), "I");
        ASSERT_EQ(::mkdir(host("Ordner").constData(), 0755), 0);
        writeHostFile(host("Ordner/inside"), "I");
        ASSERT_EQ(::unlink(host("d1/inside").constData()), 0);
        ASSERT_EQ(::rmdir(host("d1").constData()), 0);
    }
    EXPECT_EQ(fs.renameEntry(u"D:\\b.txt"_s, u"D:\\c.txt"_s), RenameResult::TargetExists);
    EXPECT_EQ(fs.renameEntry(u"D:\\Ordner"_s, u"D:\\c.txt"_s), RenameResult::TargetExists);
    EXPECT_EQ(fs.renameEntry(u"D:\\c.txt"_s, u"D:\\Ordner"_s), RenameResult::TargetExists);
    EXPECT_EQ(hostContent(host("b.txt")), "A");
    EXPECT_EQ(hostContent(host("c.txt")), "C");
    EXPECT_EQ(hostContent(host("Ordner/inside")), "I");

    EXPECT_EQ(fs.renameEntry(u"D:\\b.txt"_s, u"D:\\B.TXT"_s), RenameResult::Done);
    EXPECT_EQ(hostContent(host("B.TXT")), "A");
    if (!GetParam().listsLowerCase) {
        EXPECT_TRUE(hostNames(mnt_).contains(u"B.TXT"_s));
    }

    const BatchPlan plan = handPlan(fs, u"D:\\"_s, {{"r1", "r2"}, {"r2", "r3"}, {"r3", "r1"}});
    RecordingReporter reporter;
    const BatchResult r = executePlan(fs, plan, reporter, kResolving);
    EXPECT_EQ(r.renamed, 3);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(hostContent(host("r1")), "r3");
    EXPECT_EQ(hostContent(host("r2")), "r1");
    EXPECT_EQ(hostContent(host("r3")), "r2");

    QStringList expected{u"B.TXT"_s, u"Ordner"_s, u"c.txt"_s, u"r1"_s, u"r2"_s, u"r3"_s};
    if (GetParam().listsLowerCase) {
        for (QString& s : expected)
            s = s.toLower();
    }
    expected.sort();
    EXPECT_EQ(names(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fuse, RealMount,
    ::testing::Values(
        MountKind{
            "vfat", u"mkfs.vfat"_s, {}, u"fusefat"_s, {u"-o"_s, u"rw+"_s}, false, false, false},
        MountKind{"exfat", u"mkfs.exfat"_s, {}, u"mount.exfat-fuse"_s, {}, true, false, true},
        MountKind{
            "ntfs", u"mkntfs"_s, {u"-F"_s, u"-f"_s, u"-q"_s}, u"ntfs-3g"_s, {}, false, false, true},
        MountKind{"ntfs_ignore_case",
                  u"mkntfs"_s,
                  {u"-F"_s, u"-f"_s, u"-q"_s},
                  u"lowntfs-3g"_s,
                  {u"-o"_s, u"ignore_case"_s},
                  false,
                  true,
                  true}),
    [](const ::testing::TestParamInfo<MountKind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nw
