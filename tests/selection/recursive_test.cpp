/*
 * Runs CollectSubdirectories and CollectFiles over small trees and compares what they list with
 * the exact paths expected. SubdirectoriesTest and FilesTest build their tree in a
 * MemoryFileSystem, where attribute words and failures can be set at will; DiskTreeTest makes real
 * entries in a temporary folder, since links and pipes need a disk. Lists of several paths go
 * through depthOrdered or sorted before they are compared, so the order in which a walk meets
 * directories does not matter. Each test gets a fixture of its own, and parents have to be created
 * before what lies in them.
 */
#include "selection/recursive.h"

#include "platform/posixfilesystem.h"
#include "selection/selectionlist.h"
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

// Orders by number of levels first and by German collation within a level. The locale is fixed so
// that the expected lists hold whatever the machine's own locale is.
QStringList depthOrdered(const QStringList& paths) {
    SelectionList list{QLocale(QLocale::German, QLocale::Germany)};
    list.assignInDepthOrder(paths);
    return list.paths();
}

// Orders by whole path, ignoring case. SelectionList keeps duplicates, so a path that a walk
// returned twice would still show up and fail the comparison.
QStringList sorted(const QStringList& paths) {
    SelectionList list{QLocale(QLocale::German, QLocale::Germany)};
    list.assign(paths);
    return list.paths();
}

class SubdirectoriesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs.addDrive(u'D', DriveType::Fixed);
        fs.addDrive(u'E', DriveType::Fixed);
        fs.addDirectory(u"D:\\Daten"_s);
        // Added out of name order: the depth order sorts within a level.
        fs.addDirectory(u"D:\\Daten\\Bilder"_s);
        fs.addDirectory(u"D:\\Daten\\Bilder\\Urlaub"_s);
        fs.addDirectory(u"D:\\Daten\\Bilder\\Urlaub\\Strand"_s);
        fs.addDirectory(u"D:\\Daten\\Alt"_s);
        fs.addDirectory(u"D:\\Daten\\Alt\\2001"_s);
        // The leading dot alone shuts the directory out, as it is added with the same attributes
        // as Alt: neither .cache nor tmp below it is expected in a result.
        fs.addDirectory(u"D:\\Daten\\.cache"_s);
        fs.addDirectory(u"D:\\Daten\\.cache\\tmp"_s);
        fs.addDirectory(u"D:\\Daten\\Privat"_s, AttrDirectory | AttrHidden);
        fs.addDirectory(u"D:\\Daten\\Privat\\Innen"_s);
        fs.addDirectory(u"D:\\Daten\\Neu"_s, AttrDirectory | AttrArchive);
        fs.addDirectory(u"D:\\Daten\\Neu\\Tief"_s);
        fs.addFile(u"D:\\Daten\\Brief.txt"_s);
        fs.addDirectory(u"D:\\Leer"_s);
        fs.addFile(u"D:\\Leer\\nur.txt"_s);
    }
    MemoryFileSystem fs;
};

TEST_F(SubdirectoriesTest, ListsQualifyingDirectoriesInDepthOrder) {
    EXPECT_EQ(depthOrdered(CollectSubdirectories(fs, u"D:\\Daten"_s)),
              (QStringList{u"D:\\Daten\\Alt"_s, u"D:\\Daten\\Bilder"_s, u"D:\\Daten\\Alt\\2001"_s,
                           u"D:\\Daten\\Bilder\\Urlaub"_s, u"D:\\Daten\\Neu\\Tief"_s,
                           u"D:\\Daten\\Bilder\\Urlaub\\Strand"_s}));
}

// A directory is listed when its attribute word is exactly 16 (directory) or 17 (directory and
// read-only). Nur and Archiv\Drin have 17 and appear; Archiv has 16 + 32 = 48 and serves just as a
// way to Drin.
TEST_F(SubdirectoriesTest, WordsOtherThan16And17AreWalkedButNotListed) {
    fs.addDirectory(u"E:\\Nur"_s, AttrDirectory | AttrReadOnly);
    fs.addDirectory(u"E:\\Archiv"_s, AttrDirectory | AttrArchive);
    fs.addDirectory(u"E:\\Archiv\\Drin"_s, AttrDirectory | AttrReadOnly);
    fs.addDirectory(u"E:\\Komprimiert"_s, AttrDirectory | 2048);
    // Unlike the archive bit, the system bit stops the walk: Drin below has the default attributes
    // that get Alt listed in the other tests, yet it is not expected.
    fs.addDirectory(u"E:\\Sys"_s, AttrDirectory | AttrSystem);
    fs.addDirectory(u"E:\\Sys\\Drin"_s);
    // The drive alone stands for its root, which is not listed itself.
    for (const QString& start : {u"E:"_s, u"E:\\"_s}) {
        EXPECT_EQ(depthOrdered(CollectSubdirectories(fs, start)),
                  (QStringList{u"E:\\Nur"_s, u"E:\\Archiv\\Drin"_s}))
            << start.toStdString();
    }
}

TEST_F(SubdirectoriesTest, NothingToListGivesAnEmptyList) {
    EXPECT_TRUE(CollectSubdirectories(fs, u"D:\\Leer"_s).isEmpty());
    EXPECT_TRUE(CollectSubdirectories(fs, u"D:\\Fehlt"_s).isEmpty());
    // Bilder cannot be opened now. It drops out together with Urlaub and Strand although its own
    // attributes still qualify, and the walk goes on with its siblings.
    fs.setUnreadable(u"D:\\Daten\\Bilder"_s);
    EXPECT_EQ(
        sorted(CollectSubdirectories(fs, u"D:\\Daten"_s)),
        (QStringList{u"D:\\Daten\\Alt"_s, u"D:\\Daten\\Alt\\2001"_s, u"D:\\Daten\\Neu\\Tief"_s}));
}

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs.addDrive(u'D', DriveType::Fixed);
        fs.addDirectory(u"D:\\Post"_s);
        fs.addFile(u"D:\\Post\\h.txt"_s, AttrArchive | AttrHidden);
        fs.addFile(u"D:\\Post\\s.sys"_s, AttrArchive | AttrSystem);
        fs.addFile(u"D:\\Post\\a.txt"_s);
        fs.addDirectory(u"D:\\Post\\Alt"_s);
        fs.addFile(u"D:\\Post\\Alt\\b.txt"_s);
        fs.addDirectory(u"D:\\Post\\.cache"_s);
        fs.addFile(u"D:\\Post\\.cache\\c.txt"_s);
        fs.addDirectory(u"D:\\Post\\Privat"_s, AttrDirectory | AttrHidden);
        fs.addFile(u"D:\\Post\\Privat\\d.txt"_s);
    }
    MemoryFileSystem fs;
};

TEST_F(FilesTest, ListsVisibleTreeFilesHiddenOnesIncluded) {
    // Six files are in the tree and three are found: s.sys falls to its system bit, c.txt and
    // d.txt to the directories they lie in. The hidden bit shuts out a directory with its
    // contents, but not a file.
    const CollectedFiles found = CollectFiles(fs, AllFilesPattern(u"D:\\Post"_s));
    EXPECT_EQ(sorted(found.paths),
              (QStringList{u"D:\\Post\\a.txt"_s, u"D:\\Post\\Alt\\b.txt"_s, u"D:\\Post\\h.txt"_s}));
    EXPECT_EQ(found.foundFileCount, 3);
}

TEST_F(FilesTest, PatternsDirectoriesAndOddAttributes) {
    fs.addFile(u"D:\\Post\\Alt\\nur.TXT"_s, AttrReadOnly);
    fs.addFile(u"D:\\Post\\Alt\\bild.jpg"_s);
    // The word is 16 + 32 + 1 = 49. That is not one CollectSubdirectories lists, but for files it
    // is enough that the walk enters the directory, so e.txt is found.
    fs.addDirectory(u"D:\\Post\\Alt\\Neu"_s, AttrDirectory | AttrArchive | AttrReadOnly);
    fs.addFile(u"D:\\Post\\Alt\\Neu\\e.txt"_s);
    fs.addFile(u"D:\\Post\\Alt\\Neu\\label"_s, AttrVolumeLabel);
    fs.addDirectory(u"D:\\Post\\Weg"_s);
    fs.addFile(u"D:\\Post\\Weg\\f.txt"_s);
    fs.setUnreadable(u"D:\\Post\\Weg"_s);

    const CollectedFiles txt = CollectFiles(fs, u"D:\\Post\\*.txt"_s);
    EXPECT_EQ(sorted(txt.paths), (QStringList{u"D:\\Post\\a.txt"_s, u"D:\\Post\\Alt\\b.txt"_s,
                                              u"D:\\Post\\Alt\\Neu\\e.txt"_s,
                                              u"D:\\Post\\Alt\\nur.TXT"_s, u"D:\\Post\\h.txt"_s}));
    EXPECT_EQ(txt.foundFileCount, 5);

    // A drive root, with or without its backslash.
    fs.addDrive(u'E', DriveType::Fixed);
    fs.addFile(u"E:\\eins.txt"_s);
    fs.addDirectory(u"E:\\Leer"_s);
    for (const QString& start : {u"E:"_s, u"E:\\"_s}) {
        const CollectedFiles root = CollectFiles(fs, AllFilesPattern(start));
        EXPECT_EQ(root.paths, (QStringList{u"E:\\eins.txt"_s})) << start.toStdString();
        EXPECT_EQ(root.foundFileCount, 1);
    }
    EXPECT_EQ(CollectFiles(fs, u"D:\\Fehlt\\*.*"_s).foundFileCount, 0);
    EXPECT_EQ(CollectFiles(fs, u"kein Muster"_s).foundFileCount, 0);
}

// Runs f on a thread with a small stack: a walk that recursed once per level
// would overflow it long before the bottom of the tree.
template <typename F>
void onSmallStack(F f) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 262144 bytes shared among the 3000 levels of the test below leave about 87 bytes for each,
    // less than a call per level would need.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* arg) -> void* {
                      (*static_cast<F*>(arg))();
                      return nullptr;
                  },
                  &f),
              0);
    // f is a local of this function and the thread uses it by address, so the join has to come
    // before the return. It also makes the results written by f visible to the caller.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(RecursiveWalks, DeepTreesDoNotExhaustTheStack) {
    MemoryFileSystem fs;
    fs.addDrive(u'D', DriveType::Fixed);
    QString dir = u"D:"_s;
    constexpr int kDepth = 3000;
    for (int i = 0; i < kDepth; ++i) {
        dir += u"\\d"_s;
        fs.addDirectory(dir);
    }
    fs.addFile(dir + u"\\unten.txt"_s);
    qsizetype subdirectories = 0;
    CollectedFiles files;
    onSmallStack([&] {
        subdirectories = CollectSubdirectories(fs, u"D:"_s).size();
        files = CollectFiles(fs, u"D:\\*.*"_s);
    });
    EXPECT_EQ(subdirectories, kDepth);
    EXPECT_EQ(files.paths, (QStringList{dir + u"\\unten.txt"_s}));
}

// Links exist only on the real file system: a temporary folder as drive D:.
class DiskTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // The canonical path has the links in the temporary folder's own path resolved, so the
        // links met on the way are just those a test makes. It is encoded to bytes because the
        // system calls take those.
        root = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
        fs = std::make_unique<PosixFileSystem>(DriveTable({{u'D', DriveType::Fixed, root}}));
    }
    void makeDir(const char* relative) {
        ASSERT_EQ(::mkdir((root + '/' + relative).constData(), 0755), 0) << relative;
    }
    void makeFile(const char* relative) {
        const int fd = ::open((root + '/' + relative).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << relative;
        ::close(fd);
    }
    // The target is stored as written and read relative to the directory that holds the link, so
    // "../a" in c means the a beside c. It need not exist.
    void link(const char* target, const char* relative) {
        ASSERT_EQ(::symlink(target, (root + '/' + relative).constData()), 0) << relative;
    }
    // Declared before fs and therefore destroyed after it; the destructor removes the folder with
    // its contents.
    QTemporaryDir tmp;
    QByteArray root;
    std::unique_ptr<PosixFileSystem> fs;
};

TEST_F(DiskTreeTest, EveryDirectoryIsEnteredOnce) {
    makeDir("a");
    makeDir("a/b");
    makeFile("a/b/x.txt");
    link("..", "a/b/zurueck");                       // back to a: a cycle
    link((root + "/a").constData(), "a/b/absolut");  // the same, by an absolute path
    link(".", "a/b/hier");                           // b itself

    // Following one of the three links would bring back a or b under a longer path such as
    // D:\a\b\zurueck\b, so a single entry in each list shows that none was followed.
    EXPECT_EQ(CollectSubdirectories(*fs, u"D:\\a"_s), (QStringList{u"D:\\a\\b"_s}));
    EXPECT_EQ(CollectFiles(*fs, u"D:\\a\\*.*"_s).paths, (QStringList{u"D:\\a\\b\\x.txt"_s}));
}

// A link to a directory is never gone down: the walks list the real
// directories and nothing reached through a link, inside the tree or out.
TEST_F(DiskTreeTest, LinksToDirectoriesAreNeverEntered) {
    makeDir("a");
    makeDir("a/b");
    makeFile("a/b/x.txt");
    makeDir("c");
    link("../a", "c/nach_a");  // into a tree the walk also reaches directly
    makeDir("aussen");
    makeDir("aussen/tief");
    makeFile("aussen/fremd.txt");
    makeDir("start");
    makeDir("start/echt");
    makeFile("start/echt/e.txt");
    link("../aussen", "start/raus");  // out of the chosen tree
    link("echt", "start/B");          // B before echt in any order: echt is still listed
    link("echt/e.txt", "start/datei.txt");

    EXPECT_EQ(sorted(CollectSubdirectories(*fs, u"D:"_s)),
              (QStringList{u"D:\\a"_s, u"D:\\a\\b"_s, u"D:\\aussen"_s, u"D:\\aussen\\tief"_s,
                           u"D:\\c"_s, u"D:\\start"_s, u"D:\\start\\echt"_s}));
    EXPECT_EQ(CollectSubdirectories(*fs, u"D:\\start"_s), (QStringList{u"D:\\start\\echt"_s}));
    // A link to a file is a file of its own and listed as such.
    const CollectedFiles files = CollectFiles(*fs, u"D:\\start\\*.*"_s);
    EXPECT_EQ(sorted(files.paths),
              (QStringList{u"D:\\start\\datei.txt"_s, u"D:\\start\\echt\\e.txt"_s}));
    EXPECT_EQ(files.foundFileCount, 2);
    // c holds nothing but the link to a; entering it would turn up x.txt and make the count 1.
    EXPECT_EQ(CollectFiles(*fs, u"D:\\c\\*.*"_s).foundFileCount, 0);
}

// Folders of made-up file systems (proc, sysfs, ...) are neither entered nor
// listed, and neither is anything below them.
TEST_F(SubdirectoriesTest, PseudoFileSystemsAreNeitherEnteredNorListed) {
    fs.addDirectory(u"D:\\Daten\\proc"_s);
    fs.addDirectory(u"D:\\Daten\\proc\\1"_s);
    fs.addFile(u"D:\\Daten\\proc\\status"_s);
    fs.addFile(u"D:\\Daten\\proc\\1\\status"_s);
    // The mark applies to one node and is not handed down, so the subdirectory needs its own.
    fs.setPseudoFileSystem(u"D:\\Daten\\proc"_s);
    fs.setPseudoFileSystem(u"D:\\Daten\\proc\\1"_s);
    const QStringList dirs = CollectSubdirectories(fs, u"D:\\Daten"_s);
    EXPECT_FALSE(dirs.contains(u"D:\\Daten\\proc"_s));
    EXPECT_FALSE(dirs.contains(u"D:\\Daten\\proc\\1"_s));
    EXPECT_EQ(dirs.size(), 6);
    const CollectedFiles files = CollectFiles(fs, u"D:\\Daten\\*.*"_s);
    EXPECT_EQ(files.paths, QStringList{u"D:\\Daten\\Brief.txt"_s});
    // Started on one, a walk finds nothing.
    EXPECT_TRUE(CollectSubdirectories(fs, u"D:\\Daten\\proc"_s).isEmpty());
    EXPECT_EQ(CollectFiles(fs, u"D:\\Daten\\proc\\*.*"_s).foundFileCount, 0);
}

// The same on this machine: from the root, /proc and /sys are passed by.
TEST(RecursiveWalksOnThisMachine, PassBySystemFileSystems) {
    PosixFileSystem fs(DriveTable({{u'C', DriveType::Fixed, "/"}}));
    for (const QString& dir : {u"C:\\proc"_s, u"C:\\sys"_s}) {
        SCOPED_TRACE(dir.toStdString());
        auto reader = fs.openDirectory(dir);
        // Without such a mount the directory is missing or an ordinary one, for which an empty
        // result is not promised.
        if (!reader || !reader->onPseudoFileSystem()) {
            continue;  // not mounted here
        }
        EXPECT_TRUE(CollectSubdirectories(fs, dir).isEmpty());
        EXPECT_EQ(CollectFiles(fs, dir + u"\\*.*"_s).foundFileCount, 0);
    }
}

// The walks read types alone on a real disk: files of every kind but system
// ones are found, read-only and hidden ones included, links to files too.
TEST_F(DiskTreeTest, FilesAndDirectoriesAreToldApartByTheirTypes) {
    makeDir("a");
    makeDir("a/Unter");
    makeFile("a/Unter/r.txt");
    makeDir("a/.versteckt");
    makeFile("a/.versteckt/v.txt");
    makeFile("a/x.txt");
    makeFile("a/.h.txt");
    makeFile("a/nur.txt");
    ASSERT_EQ(::chmod((root + "/a/nur.txt").constData(), 0444), 0);
    ASSERT_EQ(::mkfifo((root + "/a/rohr.txt").constData(), 0644), 0);
    link("x.txt", "a/verweis.txt");
    // symlink accepts a target that does not exist. With no file behind it the link is not listed,
    // unlike verweis.txt, which leads to x.txt.
    link("nirgends.txt", "a/kaputt.txt");

    const QStringList expected{u"D:\\a\\.h.txt"_s, u"D:\\a\\nur.txt"_s, u"D:\\a\\Unter\\r.txt"_s,
                               u"D:\\a\\verweis.txt"_s, u"D:\\a\\x.txt"_s};
    for (const QString& pattern : {u"D:\\a\\*.*"_s, u"D:\\a\\*.TXT"_s}) {
        SCOPED_TRACE(pattern.toStdString());
        const CollectedFiles files = CollectFiles(*fs, pattern);
        EXPECT_EQ(sorted(files.paths), expected);
        EXPECT_EQ(files.foundFileCount, expected.size());
    }
    // The leading dot keeps .versteckt off this list and v.txt out of the files above, while
    // .h.txt is found: the dot shuts out directories, not files.
    EXPECT_EQ(CollectSubdirectories(*fs, u"D:\\a"_s), (QStringList{u"D:\\a\\Unter"_s}));
}

}  // namespace
}  // namespace nw
