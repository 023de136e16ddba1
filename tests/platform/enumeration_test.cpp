/*
 * Checks wildcard enumeration in layers: matching a name against a pattern, testing attributes
 * against a mask, and EnumerateEntries, which applies both to one directory of an in-memory file
 * system. A walk takes a full path whose last part is the pattern, and next fills an entry until
 * it returns false. A directory that cannot be opened gives no error from next, only an immediate
 * end, so callers who care must ask opened().
 */
#include "platform/enumeration.h"
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

// The pattern has to cover the whole name, and case is ignored beyond ASCII as well. A star may
// stand for nothing, so a** matches a. For abcbc against *bc, the first bc at index 1 leaves text
// over, so the star has to grow to abc before the match succeeds.
TEST(NamePattern, Matches) {
    const struct {
        QString name;
        QString pattern;
        bool match;
    } cases[] = {
        {u"a.jpg"_s, u"*.*"_s, true},
        {u"noext"_s, u"*.*"_s, true},  // no dot needed
        {u"."_s, u"*.*"_s, true},
        {u".."_s, u"*"_s, true},
        {u"a.JPG"_s, u"*.jpg"_s, true},
        {u"Ä.txt"_s, u"ä.TXT"_s, true},
        {u"a.jpg.txt"_s, u"*.jpg"_s, false},
        {u"a.jpeg"_s, u"*.jpg"_s, false},
        {u"bild1.jpg"_s, u"bild?.jpg"_s, true},
        {u"bild.jpg"_s, u"bild?.jpg"_s, false},
        {u"bild12.jpg"_s, u"bild?.jpg"_s, false},
        {u"abc"_s, u"a*b*c"_s, true},
        {u"aXbYc"_s, u"a*b*c"_s, true},
        {u"aXbYcZ"_s, u"a*b*c"_s, false},
        {u"abcbc"_s, u"*bc"_s, true},  // needs a backtrack
        {u"mississippi"_s, u"*sip*i"_s, true},
        {u"mississippi"_s, u"*sip*x"_s, false},
        {u"a"_s, u"a**"_s, true},
        {u"a"_s, u"?*"_s, true},
        {u"a"_s, u"??"_s, false},
        {u"readme"_s, u"README"_s, true},
        {u"readme"_s, u"readm"_s, false},
        {u"readm"_s, u"readme"_s, false},
        {u"x\U0001F600y"_s, u"x?y"_s, true},  // '?' is one character, not one code unit
        {u"x\U0001F600y"_s, u"x??y"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.name + u" ~ "_s + c.pattern).toStdString());
        EXPECT_EQ(matchesNamePattern(c.name, c.pattern), c.match);
    }
}

// The mask permits, it does not demand: a plain file passes under an empty mask. An entry passes
// when attributes & ~mask holds none of the hidden, system, volume label and directory bits. A
// hidden directory (16 + 2) under mask 16 leaves 2 over and is excluded.
TEST(AttributeMask, ExcludesOnlyHiddenSystemVolumeAndDirectory) {
    const struct {
        const char* what;
        quint32 attributes;
        quint32 mask;
        bool passes;
    } cases[] = {
        {"plain file, empty mask", AttrArchive, 0, true},
        {"read-only never excludes", AttrReadOnly | AttrArchive, 0, true},
        {"no attributes", 0, 0, true},
        {"hidden without 2", AttrHidden | AttrArchive, AttrSystem | AttrDirectory, false},
        {"hidden with 2", AttrHidden | AttrArchive, AttrHidden, true},
        {"system without 4", AttrSystem, AttrHidden, false},
        {"system with 4", AttrSystem, AttrSystem, true},
        {"volume label without 8", AttrVolumeLabel, 0, false},
        {"directory without 16", AttrDirectory, AttrHidden | AttrSystem, false},
        {"directory with 16", AttrDirectory, AttrDirectory, true},
        {"hidden directory, only 16", AttrDirectory | AttrHidden, AttrDirectory, false},
        {"hidden directory, 16 and 2", AttrDirectory | AttrHidden, AttrDirectory | AttrHidden,
         true},
        {"read-only directory with 16", AttrDirectory | AttrReadOnly, AttrDirectory, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(passesAttributeMask(c.attributes, c.mask), c.passes);
    }
}

// One folder whose entries differ in case, extension, hidden, read-only and directory bits, so
// that pattern and mask each have something to reject.
class EnumerateEntriesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Parents come before their children, because the in-memory file system does not add an
        // entry whose parent is absent.
        fs.addDrive(u'C', DriveType::Fixed);
        fs.addDirectory(u"C:\\fotos"_s);
        fs.addFile(u"C:\\fotos\\b.JPG"_s);
        fs.addFile(u"C:\\fotos\\.a.jpg"_s, AttrArchive | AttrHidden);
        // A directory with a .jpg name: the pattern accepts it, so only the mask can keep it out.
        fs.addDirectory(u"C:\\fotos\\sub.jpg"_s);
        fs.addFile(u"C:\\fotos\\c.png"_s);
        fs.addFile(u"C:\\fotos\\d.jpg"_s, AttrArchive | AttrReadOnly);
        fs.addFile(u"C:\\top.txt"_s);
    }

    // Collects the names in the order the walk yields them. One entry is reused for all steps. A
    // directory that fails to open gives the same empty list as one without matches, which is why
    // UnopenableDirectories builds its walk itself.
    std::vector<QString> names(const QString& pattern, quint32 mask) {
        EnumerateEntries walk(fs, pattern, mask);
        std::vector<QString> result;
        DirEntry entry;
        while (walk.next(entry))
            result.push_back(entry.name);
        return result;
    }

    MemoryFileSystem fs;
};

TEST_F(EnumerateEntriesTest, FiltersByPatternAndMaskInDiskOrder) {
    using V = std::vector<QString>;
    // b.JPG matches despite its case and d.jpg passes although read-only. With mask 0, .a.jpg
    // falls to its hidden bit and sub.jpg to its directory bit; the wider mask below brings both
    // back in insertion order, not sorted.
    EXPECT_EQ(names(u"C:\\fotos\\*.jpg"_s, 0), (V{u"b.JPG"_s, u"d.jpg"_s}));
    EXPECT_EQ(names(u"C:\\fotos\\*.jpg"_s, AttrHidden | AttrDirectory),
              (V{u"b.JPG"_s, u".a.jpg"_s, u"sub.jpg"_s, u"d.jpg"_s}));
    EXPECT_EQ(names(u"C:\\fotos\\?.*"_s, 0), (V{u"b.JPG"_s, u"c.png"_s, u"d.jpg"_s}));
}

TEST_F(EnumerateEntriesTest, DotsComeFirstAndOnlyBelowTheRoot) {
    using V = std::vector<QString>;
    // The dots are filtered like other entries: they appear because *.* matches them and the mask
    // allows directories. The *.jpg listing above allows directories too, but has no dots.
    EXPECT_EQ(names(u"C:\\fotos\\*.*"_s, AttrDirectory),
              (V{u"."_s, u".."_s, u"b.JPG"_s, u"sub.jpg"_s, u"c.png"_s, u"d.jpg"_s}));
    EXPECT_EQ(names(u"C:\\*.*"_s, AttrDirectory), (V{u"fotos"_s, u"top.txt"_s}));
}

TEST_F(EnumerateEntriesTest, UnopenableDirectories) {
    // The four patterns fail for different reasons: an unreadable directory, a missing one, a file
    // used as a directory, and a pattern without a drive.
    fs.setUnreadable(u"C:\\fotos"_s);
    for (const QString& pattern :
         {u"C:\\fotos\\*.*"_s, u"C:\\missing\\*.*"_s, u"C:\\top.txt\\*.*"_s, u"*.*"_s}) {
        SCOPED_TRACE(pattern.toStdString());
        EnumerateEntries walk(fs, pattern, AttrDirectory);
        EXPECT_FALSE(walk.opened());
        EXPECT_FALSE(walk.identity().has_value());
        DirEntry entry;
        EXPECT_FALSE(walk.next(entry));
    }
}

TEST_F(EnumerateEntriesTest, TellsTheIdentityOfTheOpenDirectory) {
    for (const QString& dir : {u"C:"_s, u"C:\\fotos"_s, u"C:\\fotos\\sub.jpg"_s}) {
        SCOPED_TRACE(dir.toStdString());
        const auto id = fs.openDirectory(dir)->identity();
        // Without this check two empty optionals would compare equal, and the comparisons below
        // would pass without testing anything.
        ASSERT_TRUE(id.has_value());
        // Whatever the pattern, mask or detail: it is the directory's.
        EXPECT_EQ(EnumerateEntries(fs, dir + u"\\*.*"_s, 0).identity(), id);
        EXPECT_EQ(
            EnumerateEntries(fs, dir + u"\\x?"_s, AttrDirectory, EntryDetail::TypeOnly).identity(),
            id);
    }
    // Guards against an identity that is the same for all directories, which the loop above would
    // not notice.
    EXPECT_NE(EnumerateEntries(fs, u"C:\\*.*"_s, 0).identity(),
              EnumerateEntries(fs, u"C:\\fotos\\*.*"_s, 0).identity());
}

}  // namespace
}  // namespace nw
