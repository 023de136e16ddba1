/*
 * Checks the in-memory file system that other tests build on, so that its listing, renaming,
 * removal and timestamps can be relied on there. Entries are reached by full path, while each node
 * keeps its own attributes, size, write time, unreadable flag and identity. Two orders matter:
 * openDirectory lists children in insertion order, whereas paths() returns all keys sorted.
 * Renames move nodes with their contents, and renameCalls() counts the attempts.
 */
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

class MemoryFileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs.addDrive(u'C', DriveType::Fixed);
        // The extra archive bit makes this directory's word differ from the root's, so the listing
        // test can tell which of them "." and ".." carry.
        fs.addDirectory(u"C:\\a"_s, AttrDirectory | AttrArchive);
        fs.addDirectory(u"C:\\a\\b"_s);
        fs.addFile(u"C:\\a\\b\\c.txt"_s, AttrArchive, 7);
        // z.txt is added before m.txt, so insertion order and sorted order differ and a listing
        // that sorts would be caught.
        fs.addFile(u"C:\\a\\z.txt"_s);
        fs.addFile(u"C:\\a\\m.txt"_s, AttrArchive | AttrHidden, 3);
        // Siblings whose keys sort between "C:\a" and the keys below it.
        fs.addFile(u"C:\\a.txt"_s);
        // Space (0x20) and dot (0x2E) both sort before the backslash (0x5C), so these keys fall
        // between C:\a and C:\a\b. Code that takes a subtree as one unbroken run of keys after its
        // directory would go wrong here.
        fs.addFile(u"C:\\a b"_s);
    }

    // Reads a directory to its end. ASSERT_NE cannot be used in a function that returns a value,
    // so a failed open is recorded with EXPECT_NE and the explicit check avoids the null reader.
    std::vector<DirEntry> list(const QString& dir) {
        std::vector<DirEntry> entries;
        auto reader = fs.openDirectory(dir);
        EXPECT_NE(reader, nullptr) << dir.toStdString();
        if (!reader)
            return entries;
        DirEntry entry;
        while (reader->next(entry))
            entries.push_back(entry);
        return entries;
    }
    static std::vector<QString> names(const std::vector<DirEntry>& entries) {
        std::vector<QString> result;
        for (const DirEntry& e : entries)
            result.push_back(e.name);
        return result;
    }

    MemoryFileSystem fs;
};

using Names = std::vector<QString>;

TEST_F(MemoryFileSystemTest, ListsInInsertionOrderWithDotsBelowTheRoot) {
    const auto entries = list(u"C:\\a"_s);
    EXPECT_EQ(names(entries), (Names{u"."_s, u".."_s, u"b"_s, u"z.txt"_s, u"m.txt"_s}));
    // The lines below index up to 4, so a short list must stop the test first.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].attributes, quint32(AttrDirectory | AttrArchive));  // its own word
    EXPECT_EQ(entries[1].attributes, quint32(AttrDirectory));                // the root's
    EXPECT_EQ(entries[4].attributes, quint32(AttrArchive | AttrHidden));
    EXPECT_EQ(entries[4].size, 3);

    // The root opens with or without its backslash and in either case of the letter. It has no dot
    // entries.
    for (const QString& root : {u"C:"_s, u"C:\\"_s, u"c:"_s}) {
        SCOPED_TRACE(root.toStdString());
        EXPECT_EQ(names(list(root)), (Names{u"a"_s, u"a.txt"_s, u"a b"_s}));
    }
    EXPECT_EQ(names(list(u"C:\\a\\b\\"_s)), (Names{u"."_s, u".."_s, u"c.txt"_s}));
}

TEST_F(MemoryFileSystemTest, DirectoriesThatCannotBeOpened) {
    fs.setUnreadable(u"C:\\a\\b"_s);
    // After the unreadable directory come a missing path, a file, and a drive that was never
    // added.
    for (const QString& dir : {u"C:\\a\\b"_s, u"C:\\missing"_s, u"C:\\a.txt"_s, u"D:"_s}) {
        SCOPED_TRACE(dir.toStdString());
        EXPECT_EQ(fs.openDirectory(dir), nullptr);
    }
    // The flag can be taken back, and the directory then opens again.
    fs.setUnreadable(u"C:\\a\\b"_s, false);
    EXPECT_NE(fs.openDirectory(u"C:\\a\\b"_s), nullptr);
}

TEST_F(MemoryFileSystemTest, RenameMovesTheWholeSubtreeAndKeepsItsPlace) {
    ASSERT_TRUE(fs.setLastWriteTime(u"C:\\a\\b\\c.txt"_s, 42));
    fs.setUnreadable(u"C:\\a\\b"_s);
    EXPECT_TRUE(fs.rename(u"C:\\a"_s, u"C:\\Neu"_s));
    // These are sorted keys, so m.txt comes before z.txt, and Neu before the lower-case names
    // because N has the smaller code.
    EXPECT_EQ(fs.paths(),
              (Names{u"C:"_s, u"C:\\Neu"_s, u"C:\\Neu\\b"_s, u"C:\\Neu\\b\\c.txt"_s,
                     u"C:\\Neu\\m.txt"_s, u"C:\\Neu\\z.txt"_s, u"C:\\a b"_s, u"C:\\a.txt"_s}));
    // The listing keeps the renamed directory first, where it was inserted, although its name
    // changed.
    EXPECT_EQ(names(list(u"C:"_s)), (Names{u"Neu"_s, u"a.txt"_s, u"a b"_s}));
    // The nodes moved with everything they held.
    EXPECT_EQ(fs.lastWriteTime(u"C:\\Neu\\b\\c.txt"_s), 42);
    // The unreadable flag was set under the old path; it holds under the new one because it
    // belongs to the node.
    EXPECT_EQ(fs.openDirectory(u"C:\\Neu\\b"_s), nullptr);
    fs.setUnreadable(u"C:\\Neu\\b"_s, false);
    EXPECT_EQ(names(list(u"C:\\Neu\\b"_s)), (Names{u"."_s, u".."_s, u"c.txt"_s}));
    // Moving the directory and all that lies below it counts as a single call.
    EXPECT_EQ(fs.renameCalls(), 1);
}

// The walks tell directories apart by identity, so it must be one per node
// and follow a node through renames of itself or of a directory above it.
TEST_F(MemoryFileSystemTest, EachDirectoryHasAnIdentityThatRenamesKeep) {
    // Gives nullopt both when the directory does not open and when its reader has no identity, so
    // callers check the value before using it.
    const auto identity = [this](const QString& dir) -> std::optional<DirectoryIdentity> {
        auto reader = fs.openDirectory(dir);
        if (!reader)
            return std::nullopt;
        return reader->identity();
    };
    fs.addDirectory(u"C:\\a\\b\\b"_s);  // same name, other node
    const Names dirs{u"C:"_s, u"C:\\a"_s, u"C:\\a\\b"_s, u"C:\\a\\b\\b"_s};
    std::vector<DirectoryIdentity> before;
    for (const QString& dir : dirs) {
        const auto id = identity(dir);
        // Stopping here also keeps before[i] in step with dirs[i], which the index checks further
        // down depend on.
        ASSERT_TRUE(id.has_value()) << dir.toStdString();
        for (const DirectoryIdentity& other : before)
            EXPECT_NE(*id, other) << dir.toStdString();
        before.push_back(*id);
    }
    // Spelling does not matter, the node does.
    EXPECT_EQ(identity(u"c:\\a\\"_s), before[1]);

    // First a directory above is renamed, then the innermost one itself, so the identity in
    // before[3] has to survive both kinds of rename.
    ASSERT_TRUE(fs.rename(u"C:\\a"_s, u"C:\\x"_s));
    ASSERT_TRUE(fs.rename(u"C:\\x\\b\\b"_s, u"C:\\x\\b\\y"_s));
    EXPECT_EQ(identity(u"C:\\x"_s), before[1]);
    EXPECT_EQ(identity(u"C:\\x\\b"_s), before[2]);
    EXPECT_EQ(identity(u"C:\\x\\b\\y"_s), before[3]);

    // A directory made where another was is another directory.
    fs.remove(u"C:\\x\\b\\y"_s);
    // The path is the same as before, so an identity derived from the path would repeat here.
    fs.addDirectory(u"C:\\x\\b\\y"_s);
    EXPECT_NE(identity(u"C:\\x\\b\\y"_s), before[3]);
}

TEST_F(MemoryFileSystemTest, RenameFailsWithoutChangingAnything) {
    const struct {
        QString from, to;
    } cases[] = {
        {u"C:\\a\\z.txt"_s, u"C:\\a\\m.txt"_s},     // exists
        {u"C:\\a\\z.txt"_s, u"C:\\a\\b"_s},         // a directory exists
        {u"C:\\a\\gone"_s, u"C:\\a\\new"_s},        // missing
        {u"C:\\a\\z.txt"_s, u"C:\\a\\b\\z.txt"_s},  // leaves the directory
        {u"C:\\a\\z.txt"_s, u"C:\\a\\x/y"_s},      {u"C:\\a\\z.txt"_s, u"C:\\a\\.."_s},
        {u"C:\\a\\z.txt"_s, u"C:\\a\\"_s},
    };
    // The whole key list is compared afterwards, so a rename that fails halfway and leaves a trace
    // is noticed.
    const auto before = fs.paths();
    for (const auto& c : cases) {
        SCOPED_TRACE((c.from + u" -> "_s + c.to).toStdString());
        EXPECT_FALSE(fs.rename(c.from, c.to));
    }
    EXPECT_EQ(fs.paths(), before);
    // Refused renames are counted as well: seven rows give seven calls.
    EXPECT_EQ(fs.renameCalls(), int(std::size(cases)));
}

// Only the drive letter ignores case; names do not. Z.TXT is therefore a free name next to z.txt,
// and a change of case alone is a real rename that is counted.
TEST_F(MemoryFileSystemTest, NamesCompareExactly) {
    EXPECT_TRUE(fs.rename(u"C:\\a\\z.txt"_s, u"C:\\a\\Z.TXT"_s));
    EXPECT_TRUE(fs.exists(u"C:\\a\\Z.TXT"_s));
    EXPECT_FALSE(fs.exists(u"C:\\a\\z.txt"_s));
    EXPECT_TRUE(fs.rename(u"C:\\a\\Z.TXT"_s, u"C:\\a\\Z.TXT"_s));  // unchanged: not counted
    EXPECT_EQ(fs.renameCalls(), 1);
    // Unchanged, but gone: fails all the same.
    EXPECT_FALSE(fs.rename(u"C:\\a\\z.txt"_s, u"C:\\a\\z.txt"_s));
    EXPECT_EQ(fs.renameCalls(), 1);
}

// C:\a b and C:\a.txt begin with the text C:\a but are not below it, so removal has to respect the
// separator and not just the prefix.
TEST_F(MemoryFileSystemTest, RemoveTakesTheSubtreeOnly) {
    fs.remove(u"C:\\a"_s);
    EXPECT_EQ(fs.paths(), (Names{u"C:"_s, u"C:\\a b"_s, u"C:\\a.txt"_s}));
    EXPECT_EQ(names(list(u"C:"_s)), (Names{u"a.txt"_s, u"a b"_s}));
}

// Setting a time works for files without the read-only bit and is refused for directories,
// read-only files and missing paths. The time -5 shows that negative values are stored as they
// are.
TEST_F(MemoryFileSystemTest, LastWriteTime) {
    fs.addFile(u"C:\\a\\ro.txt"_s, AttrArchive | AttrReadOnly);
    const struct {
        QString path;
        bool set;
    } cases[] = {
        {u"C:\\a\\z.txt"_s, true}, {u"C:\\a\\m.txt"_s, true},  // hidden does not matter
        {u"C:\\a"_s, false},       {u"C:\\a\\ro.txt"_s, false}, {u"C:\\a\\gone"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto before = fs.lastWriteTime(c.path);
        EXPECT_EQ(fs.setLastWriteTime(c.path, -5), c.set);
        // After a refusal the value must equal the one read beforehand; for the missing path that
        // comparison is between two empty results.
        EXPECT_EQ(fs.lastWriteTime(c.path), c.set ? std::optional<qint64>(-5) : before);
    }
}

TEST_F(MemoryFileSystemTest, DrivesAndEntriesWithoutAParent) {
    // The letter is given in lower case and is expected back as E.
    fs.addDrive(u'e', DriveType::CdRom);
    fs.addFile(u"E:\\x\\y.txt"_s);  // no E:\x: not added
    const auto drives = fs.drives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[1].letter, QChar(u'E'));
    EXPECT_EQ(drives[1].type, DriveType::CdRom);
    EXPECT_TRUE(fs.exists(u"E:\\"_s));
    EXPECT_FALSE(fs.exists(u"E:\\x\\y.txt"_s));
    EXPECT_TRUE(names(list(u"E:"_s)).empty());
}

}  // namespace
}  // namespace nw
