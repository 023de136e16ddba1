#include "platform/posixfilesystem.h"
#include "platform/namecodec.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <linux/magic.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

// A temporary folder reached as drive D:, with helpers that work on raw
// host paths so the code under test is not used to set up or check.
class PosixFileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // getcwd reports the resolved path, so map the resolved one.
        root = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
        fs = std::make_unique<PosixFileSystem>(
            DriveTable({{u'C', DriveType::Fixed, "/"}, {u'D', DriveType::Removable, root}}));
    }

    // QDir cannot remove names that are not valid UTF-8.
    void TearDown() override {
        ::nftw(
            root.constData(),
            [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
            16, FTW_DEPTH | FTW_PHYS);
    }

    QByteArray host(const QByteArray& relative) const { return root + '/' + relative; }

    void makeFile(const QByteArray& relative, const QByteArray& content = {}) {
        const int fd = ::open(host(relative).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << relative.constData();
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
    }
    void makeDir(const QByteArray& relative) {
        ASSERT_EQ(::mkdir(host(relative).constData(), 0755), 0) << relative.constData();
    }
    bool exists(const QByteArray& relative) const {
        struct stat st;
        return ::lstat(host(relative).constData(), &st) == 0;
    }
    QByteArray content(const QByteArray& relative) const {
        const int fd = ::open(host(relative).constData(), O_RDONLY);
        if (fd < 0)
            return "<missing>";
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        return QByteArray(buffer, n < 0 ? 0 : qsizetype(n));
    }

    void makeSocket(const QByteArray& relative) {
        const QByteArray path = host(relative);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(size_t(path.size()), sizeof address.sun_path) << path.constData();
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);  // the socket file stays
    }

    // Every entry of a directory in the order given.
    std::vector<DirEntry> list(const QString& dir, EntryDetail detail = EntryDetail::Full) {
        std::vector<DirEntry> entries;
        auto reader = fs->openDirectory(dir, detail);
        EXPECT_NE(reader, nullptr) << dir.toStdString();
        if (!reader)
            return entries;
        DirEntry entry;
        while (reader->next(entry))
            entries.push_back(entry);
        return entries;
    }
    std::map<QString, DirEntry> byName(const QString& dir, EntryDetail detail = EntryDetail::Full) {
        std::map<QString, DirEntry> result;
        for (const DirEntry& e : list(dir, detail))
            result[e.name] = e;
        return result;
    }

    QTemporaryDir tmp;
    QByteArray root;
    std::unique_ptr<PosixFileSystem> fs;
};

TEST_F(PosixFileSystemTest, AttributeWords) {
    makeDir("sub");
    makeDir("rodir");
    makeDir(".hiddendir");
    makeFile("f.txt", "hello");
    makeFile("ro.txt", "abc");
    makeFile(".x", "12");
    ASSERT_EQ(::chmod(host("ro.txt").constData(), 0444), 0);
    ASSERT_EQ(::chmod(host("rodir").constData(), 0555), 0);
    ASSERT_EQ(::mkfifo(host("pipe").constData(), 0644), 0);
    ASSERT_EQ(::symlink("nowhere", host("dangling").constData()), 0);
    ASSERT_EQ(::symlink("sub", host("linkdir").constData()), 0);
    ASSERT_EQ(::symlink("f.txt", host("linkfile").constData()), 0);
    ASSERT_EQ(::symlink("loop", host("loop").constData()), 0);

    const struct {
        QString name;
        quint32 attributes;
        qint64 size;
    } expected[] = {
        {u"sub"_s, 16, 0},
        {u"rodir"_s, 17, 0},
        {u".hiddendir"_s, 18, 0},
        {u"f.txt"_s, 32, 5},
        {u"ro.txt"_s, 33, 3},
        {u".x"_s, 34, 2},
        // Links carry 1024 beside their target's word, so walks can pass them by.
        {u"pipe"_s, 4, 0},
        {u"dangling"_s, 1028, 0},
        {u"linkdir"_s, 1040, 0},
        {u"linkfile"_s, 1056, 5},
        {u"loop"_s, 1028, 0},
    };
    const auto entries = byName(u"D:"_s);
    EXPECT_EQ(entries.size(), std::size(expected));  // and no "." or ".." at a drive root
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name.toStdString());
        auto it = entries.find(e.name);
        ASSERT_NE(it, entries.end());
        EXPECT_EQ(it->second.attributes, e.attributes);
        EXPECT_EQ(it->second.size, e.size);
    }
}

TEST_F(PosixFileSystemTest, DotsComeFirstBelowARoot) {
    makeDir("sub");
    makeDir("sub/inner");
    makeFile("sub/a.txt");
    ASSERT_EQ(::chmod(host("sub/inner").constData(), 0555), 0);

    for (const QString& dir : {u"D:\\sub"_s, u"D:\\sub\\"_s}) {
        SCOPED_TRACE(dir.toStdString());
        const auto entries = list(dir);
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_EQ(entries[0].name, u"."_s);
        EXPECT_EQ(entries[0].attributes, 16u);
        EXPECT_EQ(entries[1].name, u".."_s);
        EXPECT_EQ(entries[1].attributes, 16u);
    }
    // The dots carry the directory's own word and its parent's.
    const auto inner = list(u"D:\\sub\\inner"_s);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0].attributes, 17u);
    EXPECT_EQ(inner[1].attributes, 16u);

    for (const QString& dir : {u"D:"_s, u"D:\\"_s, u"D:\\sub\\.."_s, u"C:"_s}) {
        SCOPED_TRACE(dir.toStdString());
        for (const DirEntry& e : list(dir))
            EXPECT_TRUE(e.name != u"."_s && e.name != u".."_s);
    }
}

// The walks ask for types only: every word a mask or a walk decides on must
// come out as with full detail; only read-only and the size may be left out,
// and links are still followed to what they lead to.
TEST_F(PosixFileSystemTest, TypeOnlyDetailKeepsWhatMasksDecideOn) {
    makeDir("d");
    makeDir("d/sub");
    makeDir("d/rodir");
    makeDir("d/.hiddendir");
    makeFile("d/f.txt", "hello");
    makeFile("d/ro.txt", "abc");
    makeFile("d/.x", "12");
    ASSERT_EQ(::chmod(host("d/ro.txt").constData(), 0444), 0);
    ASSERT_EQ(::chmod(host("d/rodir").constData(), 0555), 0);
    ASSERT_EQ(::mkfifo(host("d/pipe").constData(), 0644), 0);
    makeSocket("d/sock");
    ASSERT_EQ(::symlink("nowhere", host("d/dangling").constData()), 0);
    ASSERT_EQ(::symlink("sub", host("d/linkdir").constData()), 0);
    ASSERT_EQ(::symlink("rodir", host("d/.linkrodir").constData()), 0);
    ASSERT_EQ(::symlink("f.txt", host("d/linkfile").constData()), 0);
    ASSERT_EQ(::symlink("loop", host("d/loop").constData()), 0);

    // Local Linux file systems report each entry's type, so regular files and
    // directories are never looked up with TypeOnly: no read-only bit.
    const struct {
        QString name;
        quint32 full;
        qint64 size;
        quint32 typeOnly;
    } expected[] = {
        {u"sub"_s, 16, 0, 16},
        {u"rodir"_s, 17, 0, 16},
        {u".hiddendir"_s, 18, 0, 18},
        {u"f.txt"_s, 32, 5, 32},
        {u"ro.txt"_s, 33, 3, 32},
        {u".x"_s, 34, 2, 34},
        {u"pipe"_s, 4, 0, 4},
        {u"sock"_s, 4, 0, 4},
        {u"dangling"_s, 1028, 0, 1028},
        {u"linkdir"_s, 1040, 0, 1040},
        {u".linkrodir"_s, 1043, 0, 1043},
        {u"linkfile"_s, 1056, 5, 1056},
        {u"loop"_s, 1028, 0, 1028},
    };
    for (const QString& dir : {u"D:\\d"_s, u"D:\\d\\rodir"_s}) {
        SCOPED_TRACE(dir.toStdString());
        const auto full = list(dir, EntryDetail::Full);
        const auto typeOnly = list(dir, EntryDetail::TypeOnly);
        ASSERT_EQ(full.size(), typeOnly.size());
        ASSERT_GE(full.size(), 2u);
        // The dots carry their whole words either way ("." of rodir is 17).
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(typeOnly[i].name, full[i].name);
            EXPECT_EQ(typeOnly[i].attributes, full[i].attributes) << full[i].name.toStdString();
        }
        for (size_t i = 2; i < full.size(); ++i) {
            SCOPED_TRACE(full[i].name.toStdString());
            EXPECT_EQ(typeOnly[i].name, full[i].name);  // same order too
            EXPECT_EQ(typeOnly[i].attributes & ~quint32(AttrReadOnly),
                      full[i].attributes & ~quint32(AttrReadOnly));
        }
    }
    EXPECT_EQ(list(u"D:\\d\\rodir"_s, EntryDetail::TypeOnly)[0].attributes, 17u);

    const auto full = byName(u"D:\\d"_s, EntryDetail::Full);
    const auto typeOnly = byName(u"D:\\d"_s, EntryDetail::TypeOnly);
    EXPECT_EQ(full.size(), std::size(expected) + 2);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name.toStdString());
        ASSERT_TRUE(full.count(e.name) && typeOnly.count(e.name));
        EXPECT_EQ(full.at(e.name).attributes, e.full);
        EXPECT_EQ(full.at(e.name).size, e.size);
        EXPECT_EQ(typeOnly.at(e.name).attributes, e.typeOnly);
    }
}

// The walks' guard against entering a directory twice: the identity is the
// directory's own, however the path reaches it.
TEST_F(PosixFileSystemTest, DirectoryIdentityIsTheHostsDeviceAndInode) {
    makeDir("a");
    makeDir("a/b");
    makeDir("c");
    ASSERT_EQ(::symlink("../a", host("c/zu_a").constData()), 0);
    ASSERT_EQ(::symlink(host("a/b").constData(), host("tief").constData()), 0);
    const auto hostIdentity = [this](const QByteArray& relative) {
        struct stat st {};
        EXPECT_EQ(::stat(host(relative).constData(), &st), 0) << relative.constData();
        return DirectoryIdentity{quint64(st.st_dev), quint64(st.st_ino)};
    };
    const struct {
        QString dir;
        QByteArray host;
    } cases[] = {
        {u"D:"_s, ""},           {u"D:\\a"_s, "a"},      {u"D:\\a\\b\\"_s, "a/b"},
        {u"D:\\c\\zu_a"_s, "a"}, {u"D:\\tief"_s, "a/b"}, {u"D:\\a\\b\\.."_s, "a"},
        {u"D:\\c"_s, "c"},
    };
    for (const auto& c : cases) {
        for (const EntryDetail detail : {EntryDetail::Full, EntryDetail::TypeOnly}) {
            SCOPED_TRACE(c.dir.toStdString());
            auto reader = fs->openDirectory(c.dir, detail);
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(reader->identity(), hostIdentity(c.host));
        }
    }
    EXPECT_NE(fs->openDirectory(u"D:\\a"_s)->identity(), fs->openDirectory(u"D:\\c"_s)->identity());
}

TEST_F(PosixFileSystemTest, NamesWithABackslashAreNotListed) {
    makeFile("a\\b");
    makeFile("plain");
    const auto entries = list(u"D:"_s);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, u"plain"_s);
}

TEST_F(PosixFileSystemTest, DirectoriesThatCannotBeOpened) {
    makeFile("file");
    for (const QString& dir : {u"D:\\missing"_s, u"D:\\file"_s, u"Q:\\"_s, u"D:\\a\\\\b"_s}) {
        SCOPED_TRACE(dir.toStdString());
        EXPECT_EQ(fs->openDirectory(dir), nullptr);
    }
}

TEST_F(PosixFileSystemTest, ListsDrivesInLetterOrder) {
    const auto drives = fs->drives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, QChar(u'C'));
    EXPECT_EQ(drives[0].type, DriveType::Fixed);
    EXPECT_EQ(drives[1].letter, QChar(u'D'));
    EXPECT_EQ(drives[1].type, DriveType::Removable);
}

TEST_F(PosixFileSystemTest, RenamesAFileAndADirectory) {
    makeFile("a.txt", "A");
    makeDir("dir");
    makeFile("dir/inside", "I");

    EXPECT_TRUE(fs->rename(u"D:\\a.txt"_s, u"D:\\b.txt"_s));
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_EQ(content("b.txt"), "A");

    EXPECT_TRUE(fs->rename(u"D:\\dir"_s, u"D:\\Ordner 2"_s));
    EXPECT_FALSE(exists("dir"));
    EXPECT_EQ(content("Ordner 2/inside"), "I");
}

TEST_F(PosixFileSystemTest, RenameNeverReplaces) {
    makeFile("a.txt", "A");
    makeFile("b.txt", "B");
    makeDir("d1");
    makeDir("d2");
    ASSERT_EQ(::link(host("a.txt").constData(), host("hard").constData()), 0);
    ASSERT_EQ(::symlink("nowhere", host("dangling").constData()), 0);

    const struct {
        QString from, to;
    } cases[] = {
        {u"D:\\a.txt"_s, u"D:\\b.txt"_s},    {u"D:\\d1"_s, u"D:\\d2"_s},
        {u"D:\\a.txt"_s, u"D:\\d1"_s},       {u"D:\\d1"_s, u"D:\\a.txt"_s},
        {u"D:\\a.txt"_s, u"D:\\hard"_s},      // the same file under another name
        {u"D:\\b.txt"_s, u"D:\\dangling"_s},  // a link counts even if it leads nowhere
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.from + u" -> "_s + c.to).toStdString());
        EXPECT_FALSE(fs->rename(c.from, c.to));
    }
    EXPECT_EQ(content("a.txt"), "A");
    EXPECT_EQ(content("b.txt"), "B");
    EXPECT_EQ(content("hard"), "A");
    EXPECT_TRUE(exists("d1") && exists("d2") && exists("dangling"));
    // Nothing else appeared (no temporary names left behind).
    EXPECT_EQ(list(u"D:"_s).size(), 6u);
}

TEST_F(PosixFileSystemTest, ChangesLetterCaseAlone) {
    makeFile("a.txt", "A");
    EXPECT_TRUE(fs->rename(u"D:\\a.txt"_s, u"D:\\A.TXT"_s));
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_EQ(content("A.TXT"), "A");
}

// An unchanged name renames nothing, but the entry must still be there: one
// that vanished since it was selected fails like any other rename.
TEST_F(PosixFileSystemTest, UnchangedNameRenamesNothingButNeedsTheEntry) {
    makeFile("a.txt", "A");
    makeDir("dir");
    ASSERT_EQ(::symlink("nowhere", host("dangling").constData()), 0);
    EXPECT_TRUE(fs->rename(u"D:\\a.txt"_s, u"D:\\a.txt"_s));
    EXPECT_TRUE(fs->rename(u"D:\\dir"_s, u"D:\\dir"_s));
    EXPECT_TRUE(fs->rename(u"D:\\dangling"_s, u"D:\\dangling"_s));  // the link itself is there
    EXPECT_EQ(content("a.txt"), "A");
    EXPECT_FALSE(fs->rename(u"D:\\missing"_s, u"D:\\missing"_s));
    EXPECT_FALSE(exists("missing"));
    ASSERT_EQ(::unlink(host("a.txt").constData()), 0);
    EXPECT_FALSE(fs->rename(u"D:\\a.txt"_s, u"D:\\a.txt"_s));
}

// The file system names whatever a directory can hold: undo gives back a
// name with a line break. Making such names is refused by the batches.
TEST_F(PosixFileSystemTest, NamesWithControlCharactersCanBeGivenBack) {
    makeFile("zeile\n2", "Z");
    EXPECT_TRUE(fs->rename(u"D:\\zeile\n2"_s, u"D:\\zeile 2"_s));
    EXPECT_EQ(content("zeile 2"), "Z");
    EXPECT_TRUE(fs->rename(u"D:\\zeile 2"_s, u"D:\\zeile\n2"_s));
    EXPECT_EQ(content("zeile\n2"), "Z");
}

TEST_F(PosixFileSystemTest, RefusesNamesThatLeaveTheDirectory) {
    makeFile("a.txt", "A");
    makeDir("sub");
    const QString refused[] = {
        u"D:\\sub\\a.txt"_s, u"D:\\sub/a.txt"_s, u"D:\\..\\a.txt"_s,
        u"D:\\.."_s,         u"D:\\."_s,         u"D:\\"_s,
        u"C:\\a.txt"_s,      u"D:\\a\\\\b"_s,    u"D:\\a"_s + QChar(0),
    };
    for (const QString& to : refused) {
        SCOPED_TRACE(to.toStdString());
        EXPECT_FALSE(fs->rename(u"D:\\a.txt"_s, to));
    }
    EXPECT_EQ(content("a.txt"), "A");
    EXPECT_FALSE(exists("sub/a.txt"));
    EXPECT_FALSE(fs->rename(u"D:\\sub\\.."_s, u"D:\\sub\\x"_s));  // would move D: itself
    EXPECT_TRUE(exists("sub"));
}

TEST_F(PosixFileSystemTest, MissingSourceFails) {
    EXPECT_FALSE(fs->rename(u"D:\\missing"_s, u"D:\\other"_s));
    EXPECT_FALSE(exists("other"));
}

TEST_F(PosixFileSystemTest, NamesThatAreNotUtf8SurviveByteForByte) {
    makeFile("caf\xE9.txt", "latin");
    const auto entries = list(u"D:"_s);
    ASSERT_EQ(entries.size(), 1u);
    const QString name = entries[0].name;
    EXPECT_EQ(name, u"caf"_s + QChar(0xDCE9) + u".txt"_s);

    const QString stem = name.left(name.size() - 4);
    EXPECT_TRUE(fs->rename(u"D:\\"_s + name, u"D:\\"_s + stem + u"x.txt"_s));
    EXPECT_EQ(content("caf\xE9x.txt"), "latin");
    EXPECT_FALSE(exists("caf\xE9.txt"));
}

TEST_F(PosixFileSystemTest, SetsTheLastWriteTimeExactly) {
    makeFile("f.txt", "x");
    const timespec atime{1'000'000'000, 250'000'000};
    const timespec keep[2] = {atime, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, host("f.txt").constData(), keep, 0), 0);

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

TEST_F(PosixFileSystemTest, LastWriteTimeSkipsWhatItMustNotTouch) {
    makeDir("dir");
    makeFile("ro.txt");
    ASSERT_EQ(::chmod(host("ro.txt").constData(), 0444), 0);
    ASSERT_EQ(::mkfifo(host("pipe").constData(), 0644), 0);
    struct stat before[2];
    ASSERT_EQ(::stat(host("dir").constData(), &before[0]), 0);
    ASSERT_EQ(::stat(host("ro.txt").constData(), &before[1]), 0);

    for (const QString& path :
         {u"D:\\dir"_s, u"D:\\ro.txt"_s, u"D:\\missing"_s, u"D:\\pipe"_s, u"Q:\\x"_s}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(fs->setLastWriteTime(path, 86'400'000));
    }
    struct stat after[2];
    ASSERT_EQ(::stat(host("dir").constData(), &after[0]), 0);
    ASSERT_EQ(::stat(host("ro.txt").constData(), &after[1]), 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(after[i].st_mtim.tv_sec, before[i].st_mtim.tv_sec);
}

TEST_F(PosixFileSystemTest, LastWriteTimeOfAVanishedFileFailsWithoutMakingIt) {
    makeFile("gone.txt");
    ASSERT_EQ(::unlink(host("gone.txt").constData()), 0);
    EXPECT_FALSE(fs->setLastWriteTime(u"D:\\gone.txt"_s, 86'400'000));
    EXPECT_FALSE(exists("gone.txt"));
}

TEST_F(PosixFileSystemTest, LastWriteTimeGoesThroughLinksToFiles) {
    makeFile("target.txt");
    ASSERT_EQ(::symlink("target.txt", host("link.txt").constData()), 0);
    ASSERT_EQ(::symlink("nowhere.txt", host("dangling.txt").constData()), 0);
    EXPECT_TRUE(fs->setLastWriteTime(u"D:\\link.txt"_s, 1'589'666'400'000));
    struct stat st;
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
    auto openDescriptors = [] {
        return QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
    };
    const qsizetype before = openDescriptors();
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(fs->setLastWriteTime(u"D:\\f.txt"_s, 1'000 * i));
        EXPECT_FALSE(fs->setLastWriteTime(u"D:\\ro.txt"_s, 1'000 * i));
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(PosixFileSystemTest, StartDirectoryIsTheWorkingDirectoryAsADrivePath) {
    makeDir("start here");
    const QByteArray previous = QFile::encodeName(QDir::currentPath());
    ASSERT_EQ(::chdir(host("start here").constData()), 0);
    const QString start = fs->startDirectory();
    ASSERT_EQ(::chdir(previous.constData()), 0);
    EXPECT_EQ(start, u"D:\\start here"_s);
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
        ASSERT_EQ(looked.has_value(), single.has_value());
        if (!single)
            continue;
        EXPECT_EQ(looked->attributes, single->attributes);
        EXPECT_EQ(looked->lastWriteMsecs, single->lastWriteMsecs);
        EXPECT_EQ(looked->id != 0, c.hasId);
    }
    EXPECT_EQ(batch->entryState(u"D:\\a\\f.txt"_s)->id, quint64(st.st_ino));
}

// Between the plan's look and the run another program may change an entry:
// the run then does exactly what the single call does, never opens anything
// but the regular file it saw, and leaves no descriptor behind.
TEST_F(PosixFileSystemTest, AnEntryBatchChangesTimesAsTheSingleCallDoes) {
    auto openDescriptors = [] {
        return QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
    };
    const qsizetype before = openDescriptors();
    makeDir("a");
    makeDir("b");
    constexpr qint64 kTime = 1'589'666'400'000;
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
    std::vector<std::pair<QString, quint64>> planned;
    {
        const std::unique_ptr<EntryBatch> look = fs->entryBatch();
        for (const auto& c : cases) {
            makeFile(c.name);
            const QString path = u"D:\\"_s + QString::fromUtf8(c.name).replace(u'/', u'\\');
            const std::optional<EntryState> state = look->entryState(path);
            ASSERT_TRUE(state && state->id != 0) << c.name;
            planned.emplace_back(path, state->id);
        }
    }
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

// A file system that lacks RENAME_NOREPLACE (and, if asked, hard links), on
// which another program can act between two calls of the rename. Asked, it
// also shows fixed permission bits whatever an entry is made with (FAT and
// exFAT through FUSE), refuses plain renames, or folds letter case: a name
// then finds the entry of any spelling, as on FAT or NTFS with ignore_case,
// and, with numbersPerSpelling, a spelling other than the entry's own gets
// another inode number (a FUSE layer that numbers the names it is asked for).
class LacksNoReplace : public HostCalls {
  public:
    bool hardLinks = true;
    bool fixedModes = false;
    bool refuseRenames = false;
    bool refuseFolderOverFolder = false;  // as fusefat does, even over an empty one
    bool foldCase = false;
    bool numbersPerSpelling = false;
    // Runs once the claim has been made and its identity taken, before the
    // rename looks at it again.
    std::function<void(const char* claimed)> inTheGap;
    int claims = 0;

    int renameNoReplace(const char*, const char* to) override {
        // As the kernel does for such a file system: a target it finds is
        // refused before the file system is asked.
        errno = foldCase && !entryOf(to).isEmpty() ? EEXIST : EINVAL;
        return -1;
    }
    int renameReplacing(const char* from, const char* to) override {
        if (refuseRenames) {
            errno = EACCES;
            return -1;
        }
        struct stat st;
        if (refuseFolderOverFolder && lookUp(to, st) == 0 && S_ISDIR(st.st_mode)) {
            errno = EPERM;
            return -1;
        }
        if (!foldCase)
            return HostCalls::renameReplacing(from, to);
        const QByteArray source = entryOf(from), target = entryOf(to);
        if (source.isEmpty()) {
            errno = ENOENT;
            return -1;
        }
        if (target.isEmpty() || target == source || target == to)
            return HostCalls::renameReplacing(source.constData(), to);
        // Replaces the entry of the other spelling, which takes the new one.
        if (HostCalls::renameReplacing(source.constData(), target.constData()) != 0)
            return -1;
        return HostCalls::renameReplacing(target.constData(), to);
    }
    int hardLink(const char* from, const char* to) override {
        if (!hardLinks) {
            errno = EPERM;
            return -1;
        }
        if (taken(to))
            return -1;
        return HostCalls::hardLink(entryOf(from).constData(), to);
    }
    int makeDirectory(const char* path, unsigned mode) override {
        if (taken(path))
            return -1;
        const int result = HostCalls::makeDirectory(path, fixedModes ? 0700 : mode);
        if (result == 0) {
            ++claims;
            gapAt_ = path;
            gapArmed_ = false;  // a folder's identity comes from the next look
        }
        return result;
    }
    int createExclusive(const char* path, unsigned mode) override {
        if (taken(path))
            return -1;
        const int fd = HostCalls::createExclusive(path, fixedModes ? 0700 : mode);
        if (fd >= 0) {
            ++claims;
            gapAt_ = path;
            gapArmed_ = false;
        }
        return fd;
    }
    int describeOpen(int fd, struct stat& st) override {
        gapArmed_ = true;  // a file's identity comes from its descriptor
        return HostCalls::describeOpen(fd, st);
    }
    int lookUp(const char* path, struct stat& st) override {
        if (!gapAt_.isEmpty() && gapAt_ == path) {
            if (gapArmed_) {
                gapAt_.clear();
                if (inTheGap)
                    inTheGap(path);
            } else {
                gapArmed_ = true;
            }
        }
        const QByteArray entry = foldCase ? entryOf(path) : QByteArray(path);
        if (entry.isEmpty()) {
            errno = ENOENT;
            return -1;
        }
        const int result = HostCalls::lookUp(entry.constData(), st);
        if (result == 0 && numbersPerSpelling && entry != path)
            st.st_ino += 1'000'000 + qHash(QByteArray(path)) % 1'000'000;
        return result;
    }
    int removeFile(const char* path) override {
        return HostCalls::removeFile(foldCase ? entryOf(path).constData() : path);
    }
    int removeDirectory(const char* path) override {
        return HostCalls::removeDirectory(foldCase ? entryOf(path).constData() : path);
    }

  private:
    QByteArray gapAt_;
    bool gapArmed_ = false;

    // The host path of the entry a name finds: itself, or with foldCase the
    // one name of its folder that differs in letter case alone; empty when
    // there is none.
    QByteArray entryOf(const char* path) const {
        struct stat st;
        if (::lstat(path, &st) == 0)
            return path;
        if (!foldCase)
            return {};
        const QByteArray full(path);
        const qsizetype slash = full.lastIndexOf('/');
        const QByteArray dir = full.left(slash), name = full.mid(slash + 1);
        for (const QString& other : QDir(QFile::decodeName(dir))
                                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot)) {
            if (QFile::encodeName(other).compare(name, Qt::CaseInsensitive) == 0)
                return dir + '/' + QFile::encodeName(other);
        }
        return {};
    }
    bool taken(const char* path) {
        if (entryOf(path).isEmpty())
            return false;
        errno = EEXIST;
        return true;
    }
};

class FallbackRenameTest : public PosixFileSystemTest {
  protected:
    void SetUp() override {
        PosixFileSystemTest::SetUp();
        calls = std::make_shared<LacksNoReplace>();
        fs = std::make_unique<PosixFileSystem>(DriveTable({{u'D', DriveType::Removable, root}}),
                                               calls);
    }
    std::shared_ptr<LacksNoReplace> calls;
};

TEST_F(FallbackRenameTest, RenamesWithoutReplacingAndLeavesNoClaimBehind) {
    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "with hard links" : "without hard links");
        calls->hardLinks = hardLinks;
        const QByteArray w = hardLinks ? "links/" : "nolinks/";
        const QString d = hardLinks ? u"D:\\links\\"_s : u"D:\\nolinks\\"_s;
        makeDir(w.chopped(1));
        makeFile(w + "a.txt", "A");
        makeFile(w + "b.txt", "B");
        makeDir(w + "d1");
        makeFile(w + "d1/inside", "I");
        makeDir(w + "d2");
        ASSERT_EQ(::symlink("nowhere", host(w + "dangling").constData()), 0);

        const std::pair<const char*, const char*> refused[] = {
            {"a.txt", "b.txt"}, {"a.txt", "d2"},       {"d1", "d2"},       {"d1", "a.txt"},
            {"d1", "dangling"}, {"b.txt", "dangling"}, {"missing", "new"},
        };
        for (const auto& [from, to] : refused) {
            SCOPED_TRACE(std::string(from) + " -> " + to);
            EXPECT_FALSE(fs->rename(d + QLatin1String(from), d + QLatin1String(to)));
        }
        EXPECT_EQ(content(w + "a.txt"), "A");
        EXPECT_EQ(content(w + "b.txt"), "B");
        EXPECT_EQ(content(w + "d1/inside"), "I");
        EXPECT_EQ(list(d.chopped(1)).size(), 7u);  // dots and five entries: no claim left

        EXPECT_TRUE(fs->rename(d + u"a.txt"_s, d + u"c.txt"_s));
        EXPECT_TRUE(fs->rename(d + u"d1"_s, d + u"Ordner"_s));
        EXPECT_EQ(content(w + "c.txt"), "A");
        EXPECT_EQ(content(w + "Ordner/inside"), "I");
        EXPECT_FALSE(exists(w + "a.txt") || exists(w + "d1"));
        struct stat st;
        ASSERT_EQ(::lstat(host(w + "c.txt").constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(st.st_mode & 07777, 0644u);  // the file's own, not the claim's
    }
}

// Another program creates the new name in the gap between the claim and the
// rename: its entry survives and the rename fails.
TEST_F(FallbackRenameTest, WhatAnotherProgramPutsInTheGapSurvives) {
    calls->hardLinks = false;
    makeDir("dir");
    makeFile("dir/inside", "I");
    makeFile("f.txt", "F");
    int gaps = 0;

    // Into the claimed directory it puts a file of its own (making room first).
    calls->inTheGap = [&](const char* claimed) {
        ++gaps;
        ASSERT_EQ(::chmod(claimed, 0755), 0);
        const int fd = ::open((QByteArray(claimed) + "/theirs").constData(),
                              O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    };
    EXPECT_FALSE(fs->rename(u"D:\\dir"_s, u"D:\\neu"_s));
    EXPECT_TRUE(exists("neu/theirs"));
    EXPECT_EQ(content("dir/inside"), "I");

    // In place of the claimed file it puts a file of its own.
    calls->inTheGap = [&](const char* claimed) {
        ++gaps;
        ASSERT_EQ(::unlink(claimed), 0);
        const int fd = ::open(claimed, O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "T", 1), 1);
        ::close(fd);
    };
    EXPECT_FALSE(fs->rename(u"D:\\f.txt"_s, u"D:\\g.txt"_s));
    EXPECT_EQ(content("g.txt"), "T");
    EXPECT_EQ(content("f.txt"), "F");

    // In place of the claimed directory it puts an empty one of its own.
    calls->inTheGap = [&](const char* claimed) {
        ++gaps;
        ASSERT_EQ(::rmdir(claimed), 0);
        ASSERT_EQ(::mkdir(claimed, 0755), 0);
    };
    EXPECT_FALSE(fs->rename(u"D:\\dir"_s, u"D:\\leer"_s));
    EXPECT_TRUE(exists("leer"));
    EXPECT_EQ(content("dir/inside"), "I");
    EXPECT_EQ(gaps, 3);
}

// Where every entry shows the same permission bits, the claim is known by its
// identity: renames go through, and a name that is taken is refused with
// nothing left behind.
TEST_F(FallbackRenameTest, ClaimsAreKnownByIdentityWhereModesAreFixed) {
    calls->fixedModes = true;
    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "with hard links" : "without hard links");
        calls->hardLinks = hardLinks;
        const QByteArray w = hardLinks ? "links/" : "nolinks/";
        const QString d = QString::fromLatin1(w).chopped(1).prepend(u"D:\\"_s) + u'\\';
        makeDir(w.chopped(1));
        makeFile(w + "a.txt", "A");
        makeFile(w + "b.txt", "B");
        makeDir(w + "d1");
        makeFile(w + "d1/inside", "I");

        EXPECT_EQ(fs->renameEntry(d + u"a.txt"_s, d + u"b.txt"_s), RenameResult::TargetExists);
        EXPECT_EQ(fs->renameEntry(d + u"d1"_s, d + u"a.txt"_s), RenameResult::TargetExists);
        EXPECT_EQ(fs->renameEntry(d + u"a.txt"_s, d + u"c.txt"_s), RenameResult::Done);
        EXPECT_EQ(fs->renameEntry(d + u"d1"_s, d + u"Ordner"_s), RenameResult::Done);
        EXPECT_EQ(content(w + "b.txt"), "B");
        EXPECT_EQ(content(w + "c.txt"), "A");
        EXPECT_EQ(content(w + "Ordner/inside"), "I");
        QStringList names;
        for (const DirEntry& e : list(d.chopped(1)))
            names << e.name;
        names.sort();
        EXPECT_EQ(names, (QStringList{u"."_s, u".."_s, u"Ordner"_s, u"b.txt"_s, u"c.txt"_s}));
    }
    EXPECT_GE(calls->claims, 2);  // the claim path was taken
}

// A rename that fails after the claim was made takes the claim back, with
// permission bits kept or fixed: no empty entry is left under the new name.
TEST_F(FallbackRenameTest, NoClaimOutlivesAFailedRename) {
    calls->hardLinks = false;
    calls->refuseRenames = true;
    makeFile("f.txt", "F");
    makeDir("dir");
    for (const bool fixedModes : {false, true}) {
        SCOPED_TRACE(fixedModes ? "fixed bits" : "bits kept");
        calls->fixedModes = fixedModes;
        calls->claims = 0;
        EXPECT_EQ(fs->renameEntry(u"D:\\f.txt"_s, u"D:\\g.txt"_s), RenameResult::Failed);
        EXPECT_EQ(fs->renameEntry(u"D:\\dir"_s, u"D:\\neu"_s), RenameResult::Failed);
        EXPECT_EQ(calls->claims, 2);
        EXPECT_FALSE(exists("g.txt") || exists("neu"));
        EXPECT_EQ(content("f.txt"), "F");
        EXPECT_TRUE(exists("dir"));
        EXPECT_EQ(list(u"D:"_s).size(), 2u);
    }
}

// Where a folder is never renamed over another folder, not even the empty
// claim, the claim is taken back and the folder renamed into the free name;
// a taken name stays refused.
TEST_F(FallbackRenameTest, FoldersMoveWhereNoFolderReplacesAnother) {
    calls->refuseFolderOverFolder = true;
    calls->fixedModes = true;
    makeDir("d1");
    makeFile("d1/inside", "I");
    makeDir("d2");
    makeFile("f.txt", "F");
    EXPECT_EQ(fs->renameEntry(u"D:\\d1"_s, u"D:\\d2"_s), RenameResult::TargetExists);
    EXPECT_EQ(fs->renameEntry(u"D:\\d1"_s, u"D:\\f.txt"_s), RenameResult::TargetExists);
    EXPECT_EQ(fs->renameEntry(u"D:\\d1"_s, u"D:\\Ordner"_s), RenameResult::Done);
    EXPECT_EQ(content("Ordner/inside"), "I");
    EXPECT_EQ(content("f.txt"), "F");
    EXPECT_FALSE(exists("d1"));
    EXPECT_TRUE(exists("d2"));
    EXPECT_EQ(list(u"D:"_s).size(), 3u);
}

// With fixed bits, what another program puts in place of the claim is told
// apart by its identity or by what it holds, never renamed over and never
// taken back.
TEST_F(FallbackRenameTest, WhatTakesTheClaimsPlaceSurvivesWhereModesAreFixed) {
    calls->hardLinks = false;
    calls->fixedModes = true;
    makeFile("f.txt", "F");
    makeDir("dir");
    makeFile("dir/inside", "I");
    const struct {
        const char* what;
        QString from, to;
        std::function<void(const char* claimed)> meanwhile;
        const char* theirs;  // what they left at the new name: a file's text, or "<dir>"
    } cases[] = {
        {"writes into the claimed file", u"D:\\f.txt"_s, u"D:\\g.txt"_s,
         [](const char* claimed) {
             const int fd = ::open(claimed, O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, "T", 1), 1);
             ::close(fd);
         },
         "T"},
        {"puts an empty file of its own there", u"D:\\f.txt"_s, u"D:\\h.txt"_s,
         [](const char* claimed) {
             ASSERT_EQ(::rename(claimed, (QByteArray(claimed) + ".aside").constData()), 0);
             const int fd = ::open(claimed, O_WRONLY | O_CREAT | O_EXCL, 0700);
             ASSERT_GE(fd, 0);
             ::close(fd);
         },
         ""},
        {"puts an empty folder of its own there", u"D:\\dir"_s, u"D:\\leer"_s,
         [](const char* claimed) {
             ASSERT_EQ(::rename(claimed, (QByteArray(claimed) + ".aside").constData()), 0);
             ASSERT_EQ(::mkdir(claimed, 0700), 0);
         },
         "<dir>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls->inTheGap = c.meanwhile;
        EXPECT_EQ(fs->renameEntry(c.from, c.to), RenameResult::TargetExists);
        const QByteArray to = c.to.mid(3).toLatin1();
        struct stat st;
        ASSERT_EQ(::lstat(host(to).constData(), &st), 0);
        if (QByteArray(c.theirs) == "<dir>")
            EXPECT_TRUE(S_ISDIR(st.st_mode));
        else
            EXPECT_EQ(content(to), c.theirs);
    }
    EXPECT_EQ(content("f.txt"), "F");
    EXPECT_EQ(content("dir/inside"), "I");
}

// A change of letter case alone on a file system that folds case and lacks
// the flag: the new spelling finds the entry itself, also where it gets
// another inode number. The rename goes through a temporary name, leaves
// none behind, and never takes the name of another entry.
TEST_F(FallbackRenameTest, ChangesLetterCaseAloneWhereCaseFolds) {
    calls->foldCase = true;
    calls->fixedModes = true;
    int round = 0;
    for (const bool numbersPerSpelling : {false, true}) {
        for (const bool hardLinks : {true, false}) {
            SCOPED_TRACE(testing::Message() << "numbers per spelling " << numbersPerSpelling
                                            << ", hard links " << hardLinks);
            calls->numbersPerSpelling = numbersPerSpelling;
            calls->hardLinks = hardLinks;
            const QByteArray w = "r" + QByteArray::number(++round);
            const QString d = u"D:\\"_s + QString::fromLatin1(w) + u'\\';
            makeDir(w);
            makeFile(w + "/a.txt", "A");
            makeFile(w + "/b.txt", "B");
            makeDir(w + "/ordner");
            makeFile(w + "/ordner/inside", "I");

            EXPECT_EQ(fs->renameEntry(d + u"a.txt"_s, d + u"A.TXT"_s), RenameResult::Done);
            EXPECT_EQ(fs->renameEntry(d + u"ordner"_s, d + u"Ordner"_s), RenameResult::Done);
            // Another entry's name in another spelling stays taken.
            EXPECT_EQ(fs->renameEntry(d + u"A.TXT"_s, d + u"B.txt"_s), RenameResult::TargetExists);
            EXPECT_EQ(fs->renameEntry(d + u"Ordner"_s, d + u"B.TXT"_s), RenameResult::TargetExists);
            QStringList names;
            for (const DirEntry& e : list(d.chopped(1)))
                names << e.name;
            names.sort();
            EXPECT_EQ(names, (QStringList{u"."_s, u".."_s, u"A.TXT"_s, u"Ordner"_s, u"b.txt"_s}));
            EXPECT_EQ(content(w + "/A.TXT"), "A");
            EXPECT_EQ(content(w + "/b.txt"), "B");
            EXPECT_EQ(content(w + "/Ordner/inside"), "I");
        }
    }
}

// A file system that keeps what fits its clock and range and reports success.
class ClampingTimes : public HostCalls {
  public:
    qint64 lowest = INT32_MIN, highest = INT32_MAX;  // seconds
    long step = 1;                                   // nanoseconds
    long type = 0;  // the file system type it reports; 0 when it cannot tell
    int setModificationTime(int fd, const timespec& time) override {
        timespec kept = time;
        kept.tv_sec = std::clamp<qint64>(time.tv_sec, lowest, highest);
        kept.tv_nsec = time.tv_nsec - time.tv_nsec % step;
        return HostCalls::setModificationTime(fd, kept);
    }
    long fileSystemType(int) override { return type; }
};

TEST_F(PosixFileSystemTest, ATimeTheFileSystemClampsIsPutBackAndSkipped) {
    auto calls = std::make_shared<ClampingTimes>();
    fs = std::make_unique<PosixFileSystem>(DriveTable({{u'D', DriveType::Removable, root}}), calls);
    makeFile("f.txt");
    constexpr qint64 kOld = 1'000'000'000'000;
    ASSERT_TRUE(fs->setLastWriteTime(u"D:\\f.txt"_s, kOld));
    auto modified = [&] {
        struct stat st;
        EXPECT_EQ(::stat(host("f.txt").constData(), &st), 0);
        return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    };
    // 9999-12-31 and a date before 1901 lie outside, 2030 inside.
    EXPECT_FALSE(fs->setLastWriteTime(u"D:\\f.txt"_s, 253'402'214'400'000));
    EXPECT_EQ(modified(), kOld);
    EXPECT_FALSE(fs->setLastWriteTime(u"D:\\f.txt"_s, -11'644'473'600'000));
    EXPECT_EQ(modified(), kOld);
    EXPECT_TRUE(fs->setLastWriteTime(u"D:\\f.txt"_s, 1'900'000'000'500));
    EXPECT_EQ(modified(), 1'900'000'000'500);
    // A coarser clock is no clamp: whole seconds kept, the time counts as set.
    calls->step = 1'000'000'000;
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
        const timespec old[2] = {{0, UTIME_OMIT}, {kOld / 1000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, host("f.txt").constData(), old, 0), 0);
        calls->type = c.type;
        const std::unique_ptr<EntryBatch> batch = fs->entryBatch();
        const std::optional<EntryState> state = batch->entryState(path);
        ASSERT_TRUE(state && state->id != 0);
        EXPECT_EQ(batch->setLastWriteTime(path, c.asked, state->id), !c.readBack);
        struct stat st;
        ASSERT_EQ(::stat(host("f.txt").constData(), &st), 0);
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
    for (const qint64 asked :
         {253'402'214'400'000LL, -11'644'473'600'000LL, -2'208'988'800'000LL}) {
        SCOPED_TRACE(asked);
        const bool set = fs->setLastWriteTime(u"D:\\f.txt"_s, asked);
        struct stat st;
        ASSERT_EQ(::stat(host("f.txt").constData(), &st), 0);
        const qint64 stored = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
        EXPECT_EQ(stored, set ? asked : kOld);
        if (set) {
            ASSERT_TRUE(fs->setLastWriteTime(u"D:\\f.txt"_s, kOld));
        }
    }
}

// proc, sysfs and devpts are made up by the kernel; a temporary folder is not.
TEST(PosixPseudoFileSystems, AreToldByTheirFileSystemType) {
    PosixFileSystem fs(DriveTable({{u'C', DriveType::Fixed, "/"}}));
    const struct {
        const char* host;
        QString path;
        long magic;
    } pseudo[] = {{"/proc", u"C:\\proc"_s, 0x9fa0},
                  {"/proc/self", u"C:\\proc\\self"_s, 0x9fa0},
                  {"/sys", u"C:\\sys"_s, 0x62656572},
                  {"/dev/pts", u"C:\\dev\\pts"_s, 0x1cd1}};
    int checked = 0;
    for (const auto& p : pseudo) {
        SCOPED_TRACE(p.host);
        struct statfs info;
        if (::statfs(p.host, &info) != 0 || long(info.f_type) != p.magic)
            continue;  // not mounted on this machine
        auto reader = fs.openDirectory(p.path);
        ASSERT_NE(reader, nullptr);
        EXPECT_TRUE(reader->onPseudoFileSystem());
        ++checked;
    }
    EXPECT_GT(checked, 0);
    QTemporaryDir tmp;
    const std::optional<QString> path =
        fs.driveTable().fromHost(QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath()));
    ASSERT_TRUE(path.has_value());
    auto reader = fs.openDirectory(*path);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->onPseudoFileSystem());
}

}  // namespace
}  // namespace nw

namespace nw {
namespace {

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
    if (a->stamp == EntryIdentity::Stamp::Birth) {
        EXPECT_EQ(*b, *a);  // a rename keeps the birth time
    }
    ASSERT_EQ(::unlink(host("b").constData()), 0);
    makeFile("b");
    const std::optional<EntryIdentity> other = looks->identity(QStringLiteral("D:\\b"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->inode == a->inode && other->stamp == a->stamp &&
                 other->stampNanos == a->stampNanos);

    ASSERT_EQ(::symlink("b", host("link").constData()), 0);
    const std::optional<EntryIdentity> link = fs->identity(QStringLiteral("D:\\link"));
    ASSERT_TRUE(link);
    EXPECT_NE(link->inode, other->inode);
    EXPECT_FALSE(fs->identity(QStringLiteral("D:\\missing")).has_value());
}

// Last-write times are read and set to the nanosecond.
TEST_F(PosixFileSystemTest, TimesToTheNanosecond) {
    makeFile("f");
    ASSERT_TRUE(fs->setLastWriteTimeExact(QStringLiteral("D:\\f"), 1'600'000'000'123, 456'789));
    struct stat st;
    ASSERT_EQ(::stat(host("f").constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'600'000'000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123'456'789);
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
