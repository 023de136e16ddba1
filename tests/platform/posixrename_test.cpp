#include "posixfixture.h"

#include "platform/namecodec.h"

#include <QDir>
#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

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

}  // namespace
}  // namespace nw
