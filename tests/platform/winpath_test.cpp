/*
 * Checks the functions that take Windows paths apart and judge names as plain text, without
 * touching a file system. Each test runs a table of inputs with their expected results, and the
 * trace names the failing row. Splitting rests on one index: the directory part runs up to and
 * including the last backslash, the name is what follows.
 */
#include "platform/winpath.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

TEST(WinPath, SplitsAtTheLastBackslash) {
    const struct {
        QString path;
        qsizetype slash;
        QString directory;
        QString name;
    } cases[] = {
        {u"C:\\a\\b.txt"_s, 4, u"C:\\a\\"_s, u"b.txt"_s},
        {u"C:\\b.txt"_s, 2, u"C:\\"_s, u"b.txt"_s},
        {u"C:\\a\\"_s, 4, u"C:\\a\\"_s, u""_s},
        {u"b.txt"_s, -1, u""_s, u"b.txt"_s},
        {u"C:"_s, -1, u""_s, u"C:"_s},
        {u""_s, -1, u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // In C:\a\b.txt the backslashes stand at 2 and 4, so the directory is the first five
        // characters and the name starts at 5. An index of -1 leaves the directory empty and makes
        // the whole text the name, even for C: alone.
        EXPECT_EQ(lastBackslash(c.path), c.slash);
        EXPECT_EQ(directoryPart(c.path), c.directory);
        EXPECT_EQ(namePart(c.path), c.name);
    }
}

TEST(WinPath, ValidEntryNames) {
    const struct {
        QString name;
        bool valid;
    } cases[] = {
        {u"a"_s, true},
        {u"bild 1.jpg"_s, true},
        {u"..."_s, true},
        {u".hidden"_s, true},
        {u"a.."_s, true},
        {u""_s, false},
        {u"."_s, false},
        {u".."_s, false},
        {u"a\\b"_s, false},
        {u"a/b"_s, false},
        {u"/"_s, false},
        {u"a"_s + QChar(0), false},
        // Control characters a directory can hold: undo gives them back
        // (the batches never make such names).
        {u"a\nb"_s, true},
        {u"\tab"_s, true},
        {u"a"_s + QChar(127), true},
        // The first printable characters and those beyond 127 stay allowed.
        {u" a~"_s, true},
        {u"\u00e4\u00a0x"_s, true},
        {u"a"_s + QChar(0x80), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(isValidEntryName(c.name), c.valid);
    }
}

TEST(WinPath, DriveLetters) {
    const struct {
        QString path;
        bool drive;
    } cases[] = {
        {u"C:"_s, true},        {u"c:"_s, true},    {u"Z:\\"_s, true}, {u"a:\\x\\y"_s, true},
        {u"C"_s, false},        {u"CC:"_s, false},  {u"1:"_s, false},  {u"C:x"_s, false},
        {u"\\\\s\\x"_s, false}, {u"Ä:\\"_s, false}, {u"@:"_s, false},  {u"[:"_s, false},
        {u""_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The colon must end the text or be followed by a backslash, which rules out C:x. The
        // characters @ and [ are the direct neighbours of A and Z, so they catch a letter range
        // that is one too wide.
        EXPECT_EQ(hasDriveLetter(c.path), c.drive);
    }
}

}  // namespace
}  // namespace nw
