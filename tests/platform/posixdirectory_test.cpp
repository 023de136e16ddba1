/*
 * Checks the POSIX file system against real entries on disk. The fixture makes files in a host
 * folder that appears as D:, with host() giving the real path and list() and byName() reading it
 * back through the drive path. The tests look at attribute words, dot entries, the cheaper
 * TypeOnly detail, directory identity and unopenable paths; the last test needs no fixture folder
 * and looks at file systems mounted by the kernel. Modes, pipes and links are set by direct system
 * calls, asserted so that a failed setup does not look like a wrong result.
 */
#include "posixfixture.h"

#include <sys/statfs.h>
#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

// The words are sums: 16 for a directory, 32 for a regular file, 4 for anything else, plus 1 for
// read-only and 2 for a name that starts with a dot. rodir is 16 + 1 = 17 and .x is 32 + 2 = 34. A
// link adds 1024 to its target's word, so linkfile is 1024 + 32 = 1056.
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
    // A link to itself can never be resolved, so it is expected to look just like the dangling
    // one: 1024 + 4 = 1028.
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
    // The host returns entries in no set order, so they are looked up by name and not by position.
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
    // Makes inner read-only while its parent stays writable, so that "." and ".." of inner must
    // differ: 17 and 16.
    ASSERT_EQ(::chmod(host("sub/inner").constData(), 0555), 0);

    for (const QString& dir : {u"D:\\sub"_s, u"D:\\sub\\"_s}) {
        SCOPED_TRACE(dir.toStdString());
        const auto entries = list(dir);
        // The two dots, inner and a.txt. The order of the last two is up to the host and is not
        // checked.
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

    // D:\sub\.. resolves to the drive root, so it has to list without dots like the root itself.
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
    // The link's word draws on both ends: hidden comes from its own dotted name, read-only and
    // directory from rodir, so 1024 + 16 + 2 + 1 = 1043. Following a link needs a lookup, so
    // read-only is there with TypeOnly as well.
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
    // rodir is empty, so its listing holds the dots alone; it is here for a "." that is read-only.
    for (const QString& dir : {u"D:\\d"_s, u"D:\\d\\rodir"_s}) {
        SCOPED_TRACE(dir.toStdString());
        const auto full = list(dir, EntryDetail::Full);
        const auto typeOnly = list(dir, EntryDetail::TypeOnly);
        // The loops below use one index for both lists, so their lengths must agree first.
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
            // Read-only is cleared on both sides because it is the one bit TypeOnly may leave out:
            // ro.txt is 33 in full and 32 here.
            EXPECT_EQ(typeOnly[i].attributes & ~quint32(AttrReadOnly),
                      full[i].attributes & ~quint32(AttrReadOnly));
        }
    }
    // The same directory shows as 16 in its parent's TypeOnly listing but as 17 in its own "."
    // entry.
    EXPECT_EQ(list(u"D:\\d\\rodir"_s, EntryDetail::TypeOnly)[0].attributes, 17u);

    const auto full = byName(u"D:\\d"_s, EntryDetail::Full);
    const auto typeOnly = byName(u"D:\\d"_s, EntryDetail::TypeOnly);
    // The table leaves out "." and "..", which are listed because D:\d lies below the root.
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
    // The first link has a relative target, resolved from the folder c that holds it; the second
    // has an absolute one and skips a level.
    ASSERT_EQ(::symlink("../a", host("c/zu_a").constData()), 0);
    ASSERT_EQ(::symlink(host("a/b").constData(), host("tief").constData()), 0);
    // ::stat follows links, so for a linked path this is the device and inode of the target, the
    // same directory the reader ends up in.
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
        // Walks may open with either level of detail, and the identity must not depend on it.
        for (const EntryDetail detail : {EntryDetail::Full, EntryDetail::TypeOnly}) {
            SCOPED_TRACE(c.dir.toStdString());
            auto reader = fs->openDirectory(c.dir, detail);
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(reader->identity(), hostIdentity(c.host));
        }
    }
    // Two directories on one device differ by inode alone, so an identity made from the device
    // only would fail here.
    EXPECT_NE(fs->openDirectory(u"D:\\a"_s)->identity(), fs->openDirectory(u"D:\\c"_s)->identity());
}

// The first file has one real backslash in its name. As a drive path it would read as b inside a,
// so it is skipped and the listing goes on with the rest.
TEST_F(PosixFileSystemTest, NamesWithABackslashAreNotListed) {
    makeFile("a\\b");
    makeFile("plain");
    const auto entries = list(u"D:"_s);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, u"plain"_s);
}

TEST_F(PosixFileSystemTest, DirectoriesThatCannotBeOpened) {
    makeFile("file");
    // Besides a missing name and a plain file, this covers a letter without a drive and an empty
    // inner name, which has no host path at all.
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

TEST_F(PosixFileSystemTest, StartDirectoryIsTheWorkingDirectoryAsADrivePath) {
    makeDir("start here");
    // The working directory belongs to the whole process. It is saved here and restored before the
    // result is checked, so a wrong result cannot leave later tests in the wrong folder.
    const QByteArray previous = QFile::encodeName(QDir::currentPath());
    ASSERT_EQ(::chdir(host("start here").constData()), 0);
    const QString start = fs->startDirectory();
    ASSERT_EQ(::chdir(previous.constData()), 0);
    EXPECT_EQ(start, u"D:\\start here"_s);
}

// proc, sysfs and devpts are made up by the kernel; a temporary folder is not.
TEST(PosixPseudoFileSystems, AreToldByTheirFileSystemType) {
    // A table with only C: at the host root reaches any absolute host path, so the fixture's
    // folder is not needed.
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
        // A failed statfs leaves info unset; the test order ensures f_type is read only after
        // success. A path of another type is skipped, since a container may lack these mounts.
        if (::statfs(p.host, &info) != 0 || long(info.f_type) != p.magic)
            continue;  // not mounted on this machine
        auto reader = fs.openDirectory(p.path);
        ASSERT_NE(reader, nullptr);
        EXPECT_TRUE(reader->onPseudoFileSystem());
        ++checked;
    }
    // If all rows were skipped, the loop would have proved nothing, so at least one must have been
    // checked.
    EXPECT_GT(checked, 0);
    QTemporaryDir tmp;
    // The temporary path is resolved through links first, then turned into a drive path, since
    // openDirectory takes no host path.
    const std::optional<QString> path =
        fs.driveTable().fromHost(QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath()));
    ASSERT_TRUE(path.has_value());
    auto reader = fs.openDirectory(*path);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->onPseudoFileSystem());
}

}  // namespace
}  // namespace nw
