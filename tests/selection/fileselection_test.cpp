/*
 * Checks the steps from selected rows of a file list to full paths, and the texts that report how
 * many were selected. Cyclic selection yields row positions, which are then turned into paths; the
 * dot entries take up positions but yield no path, so the two counts can differ. The caption
 * therefore has to use the number of paths. The counter example is tested apart from this, as a
 * function of its present text and a file count.
 */
#include "selection/fileselection.h"
#include "selection/texts.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

// Paths come from what a row is, not from what it shows: a file called
// "[alt]" keeps its brackets and never names the file alt.
TEST(FileListEntryPath, BuildsPathsFromRows) {
    const struct {
        QString dir;
        FileListRow row;
        std::optional<QString> path;
    } cases[] = {
        {u"D:\\Daten"_s, {u"."_s, true}, std::nullopt},
        {u"D:\\Daten"_s, {u".."_s, true}, std::nullopt},
        {u"D:\\Daten"_s, {u"Alt"_s, true}, u"D:\\Daten\\Alt"_s},
        {u"D:\\Daten"_s, {u"[alt]"_s, false}, u"D:\\Daten\\[alt]"_s},
        {u"D:\\Daten"_s, {u"[Ordner]"_s, true}, u"D:\\Daten\\[Ordner]"_s},
        {u"D:\\Daten"_s, {u"..."_s, false}, u"D:\\Daten\\..."_s},
        {u"E:"_s, {u"Brief.txt"_s, false}, u"E:\\Brief.txt"_s},
    };
    for (const auto& c : cases) {
        // An empty optional marks the dot entries, while a name of three dots is an ordinary file.
        // For the bare drive E: the separator is put in as for any directory, giving E:\Brief.txt.
        EXPECT_EQ(FileListEntryPath(c.dir, c.row), c.path) << c.row.name.toStdString();
    }
    const std::vector<FileListRow> rows{
        {u"."_s, true}, {u".."_s, true}, {u"[alt]"_s, false}, {u"alt"_s, true}, {u"b"_s, false}};
    const int selected[] = {1, 2, 3};
    // Three rows are selected but row 1 is the parent entry, so two paths remain, in row order.
    EXPECT_EQ(FileListEntryPaths(u"D:\\Daten"_s, rows, selected),
              (QStringList{u"D:\\Daten\\[alt]"_s, u"D:\\Daten\\alt"_s}));
    // Without a selection all rows are taken: five less the two dot entries.
    EXPECT_EQ(FileListEntryPaths(u"D:\\Daten"_s, rows).size(), 3);
}

TEST(CyclicSelection, SelectsEveryNthRow) {
    struct Case {
        int step;
        int count;
        std::vector<int> rows;
    };
    // Positions start at 0 and go up by the step while they stay below the count: 3 over 10 ends
    // at 9, since 12 is past the end. A step of zero would never advance, so it has to give an
    // empty result, as a negative one does.
    const Case cases[] = {
        {3, 10, {0, 3, 6, 9}},
        {1, 4, {0, 1, 2, 3}},
        {10, 10, {0}},  // a step at or above the count: the first row only
        {25, 10, {0}},
        {2, 1, {0}},
        {0, 10, {}},
        {-3, 10, {}},
        {3, 0, {}},
        {1000000000, 2000000000, {0, 1000000000}},  // no overflow past the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CyclicPositions(c.step, c.count), c.rows) << c.step << " over " << c.count;
    }
}

TEST(CyclicSelection, DotEntriesCountAsPositionsButGiveNoPath) {
    std::vector<FileListRow> entries{{u"."_s, true}, {u".."_s, true}};
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        entries.push_back({QLatin1String(name) + u".txt"_s, false});
    }
    // Ten rows with step 3 give positions 0, 3, 6 and 9. Position 0 is the dot entry, so the paths
    // are those of b, e and h, and the caption says 3 rather than 4.
    const std::vector<int> rows = CyclicPositions(3, int(entries.size()));
    const QStringList paths = FileListEntryPaths(u"D:\\X"_s, entries, rows);
    EXPECT_EQ(paths, (QStringList{u"D:\\X\\b.txt"_s, u"D:\\X\\e.txt"_s, u"D:\\X\\h.txt"_s}));
    EXPECT_EQ(CyclicCountCaption(paths.size()),
              u"Wobs' Namwandel 0.2.3 --- 3 Dateien markiert ---"_s);
}

TEST(CounterExample, WidensOnlyToTheWidthTheCountNeeds) {
    struct Case {
        QString example;
        qsizetype count;
        QString widened;
    };
    // The zeros added are the smaller of two numbers: the digits of the count beyond four, and the
    // digits the example still lacks. For 00001 at 150000 these are 2 and 1, so one zero is added;
    // for 1 they are 2 and 5, so two are. The second number is what makes a repeated call
    // harmless. Counts below 10000 or from 1000000 up change nothing.
    const Case cases[] = {
        {u"0001"_s, 9999, u"0001"_s},
        {u"0001"_s, 10000, u"00001"_s},
        {u"0001"_s, 12000, u"00001"_s},
        {u"0001"_s, 99999, u"00001"_s},
        {u"0001"_s, 100000, u"000001"_s},
        {u"0001"_s, 150000, u"000001"_s},
        {u"0001"_s, 999999, u"000001"_s},
        {u"0001"_s, 1000000, u"0001"_s},
        {u"0001"_s, 0, u"0001"_s},
        // Already widened by an earlier rebuild: not again.
        {u"00001"_s, 12000, u"00001"_s},
        {u"00001"_s, 150000, u"000001"_s},
        {u"000001"_s, 150000, u"000001"_s},
        {u"000001"_s, 12000, u"000001"_s},
        // Made longer or shorter by the user: never more zeros than the
        // four-digit default would get.
        {u"0000001"_s, 150000, u"0000001"_s},
        {u"1"_s, 12000, u"01"_s},
        {u"1"_s, 150000, u"001"_s},
        {u"aaa"_s, 12000, u"0aaa"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WidenCounterExample(c.example, c.count), c.widened)
            << c.example.toStdString() << " at " << c.count;
    }
}

TEST(CountTexts, SingularOnlyWhereTheTextHasOne) {
    EXPECT_EQ(SelectionCountText(0), u" --- 0 Dateien markiert ---"_s);
    // The singular text also lacks the leading space that the plural texts have, so the two are
    // not built from one pattern.
    EXPECT_EQ(SelectionCountText(1), u"--- 1 Datei markiert ---"_s);
    EXPECT_EQ(SelectionCountText(2), u" --- 2 Dateien markiert ---"_s);
    EXPECT_EQ(SelectionCountText(150000), u" --- 150000 Dateien markiert ---"_s);
    EXPECT_EQ(CyclicCountCaption(1), u"Wobs' Namwandel 0.2.3 --- 1 Datei markiert ---"_s);
    EXPECT_EQ(CyclicCountCaption(4), u"Wobs' Namwandel 0.2.3 --- 4 Dateien markiert ---"_s);
    // This caption and the one for found files keep the plural even for 1; a shared singular rule
    // would break these expectations.
    EXPECT_EQ(SubdirectoryCountCaption(1),
              u"Wobs' Namwandel 0.2.3 --- 1 Verzeichnisse markiert ---"_s);
    EXPECT_EQ(SubdirectoryCountCaption(6),
              u"Wobs' Namwandel 0.2.3 --- 6 Verzeichnisse markiert ---"_s);
    EXPECT_EQ(FoundFilesCaption(1), u"Wobs' Namwandel 0.2.3 --- 1 Dateien markiert ---"_s);
    EXPECT_EQ(FoundFilesCaption(0), u"Wobs' Namwandel 0.2.3 --- 0 Dateien markiert ---"_s);
}

}  // namespace
}  // namespace nw
