/*
 * Runs whole numeric and alphabetic renaming batches against an in-memory file system and compares
 * the names left behind. The helpers turn entries and naming settings into a plan request, run it
 * in list order and hand back the result, while the recording reporter collects positions, count
 * texts and failed paths. Fixture tests add their files first, because the run works on paths that
 * must already exist. The last test sets up its own drive and checks that the previewed name is
 * the one a run produces.
 */
#include "batch/rules/sequential.h"
#include "batch/plan/makeplan.h"

#include "common/fsnames.h"
#include "common/recordingreporter.h"
#include "common/runbatch.h"
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>

namespace nw {
namespace {

using test::RecordingReporter;

// These runs were written for the list order and no journal.
BatchResult runNumeric(FileSystem& fs, const QStringList& entries, const NamingSettings& settings,
                       BatchReporter& reporter) {
    PlanRequest request = test::namingRequest(BatchKind::Numeric, entries, settings);
    return test::runBatch(fs, request, reporter, {.resolveChains = false}).result;
}

// Leaves settings.example holding the counter after the last entry, as the
// window's example field does.
BatchResult runAlphabetic(FileSystem& fs, const QStringList& entries, NamingSettings& settings,
                          BatchReporter& reporter) {
    PlanRequest request = test::namingRequest(BatchKind::Alphabetic, entries, settings);
    const test::BatchRun run = test::runBatch(fs, request, reporter, {.resolveChains = false});
    // The caller's settings change here, so a second run with the same object goes on where the
    // first one ended. A test that needs the old example must build new settings.
    settings.example = run.plan.exampleAfter;
    return run.result;
}

// GoogleTest builds a new fixture for each test, so the drive and the reporter start empty. Within
// one test the reporter keeps collecting over several runs, and some checks below rely on that.
class RenameRun : public ::testing::Test {
  protected:
    void SetUp() override {
        fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("C:\\F"));
    }
    QStringList addFiles(const QStringList& names) {
        QStringList paths;
        for (const QString& name : names) {
            paths << QStringLiteral("C:\\F\\") + name;
            fs.addFile(paths.last());
        }
        return paths;
    }
    QStringList namesInF() { return test::namesBelow(fs, QStringLiteral("C:\\F\\")); }
    MemoryFileSystem fs;
    RecordingReporter reporter;
};

TEST_F(RenameRun, NumericKeepsLowerCasedExtensionsInListOrder) {
    // The order of the selection: A.JPG, b.jpg, c.png.
    const QStringList entries = addFiles({"A.JPG", "b.jpg", "c.png"});
    const BatchResult r = runNumeric(fs, entries, {"0001", "", ""}, reporter);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.renamed, 3);
    EXPECT_EQ(namesInF(), (QStringList{"0001.jpg", "0002.jpg", "0003.png"}));
    EXPECT_EQ(reporter.countTexts, (QStringList{"", "", ""}));
}

TEST_F(RenameRun, NumericWithAdditionAndExtension) {
    const QStringList entries = addFiles({"x.jpg", "y.gif"});
    runNumeric(fs, entries, {"0001", "Urlaub ", "txt"}, reporter);
    EXPECT_EQ(namesInF(), (QStringList{"Urlaub 0001.txt", "Urlaub 0002.txt"}));
}

TEST_F(RenameRun, GaugePositionsAndMaximum) {
    const QStringList entries = addFiles({"1", "2", "3", "4", "5"});
    runNumeric(fs, entries, {"10", "n", ""}, reporter);
    EXPECT_EQ(reporter.positions, (std::vector<int>{1, 2, 3, 4, 5}));
    // The parentheses matter: this is five reports of the value 4, one less than the number of
    // entries, whereas braces would make a list of 5 and 4. Positions count from 1, so the last
    // one is 5.
    EXPECT_EQ(reporter.maximums, (std::vector<int>(5, 4)));
}

// The number belongs to the place in the list, not to the successes: b.txt uses up n2 by failing,
// and c.txt still becomes n3. The failed entry also reports its count text, hence three of them.
TEST_F(RenameRun, FailedRenameReportsOldPathAndGoesOn) {
    // The second entry's new name is taken by an untouched file.
    const QStringList entries = addFiles({"a.txt", "b.txt", "c.txt"});
    fs.addFile(QStringLiteral("C:\\F\\n2.txt"), AttrArchive, 77);
    const BatchResult r = runNumeric(fs, entries, {"1", "n", ""}, reporter);
    EXPECT_EQ(reporter.failures, QStringList{"C:\\F\\b.txt"});
    EXPECT_EQ(r.renamed, 2);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(namesInF(), (QStringList{"b.txt", "n1.txt", "n2.txt", "n3.txt"}));
    EXPECT_EQ(reporter.countTexts.size(), 3);
}

TEST_F(RenameRun, ConversionErrorStopsBeforeAnyRename) {
    const QStringList entries = addFiles({"a.txt", "b.txt"});
    for (const char* example : {"", "12a", "99999999999"}) {
        // A new reporter for each example, since a shared one would gather position 1 three times.
        // The files can be reused because no run gets as far as renaming.
        RecordingReporter rep;
        const BatchResult r = runNumeric(fs, entries, {example, "", ""}, rep);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.message, invalidIntegerMessage(QString::fromUtf8(example)));
        EXPECT_EQ(rep.positions, std::vector<int>{1});
        EXPECT_TRUE(rep.failures.isEmpty());
    }
    EXPECT_EQ(fs.renameCalls(), 0);
    EXPECT_EQ(namesInF(), (QStringList{"a.txt", "b.txt"}));
}

// The folder sub exists, so sub\x1.txt would have a real parent; the entry has to fail because of
// the separator itself. Each run takes one entry, and the shared reporter gathers the failures in
// order, which is why they can be compared with the whole entry list.
TEST_F(RenameRun, NamesThatWouldLeaveTheDirectoryFail) {
    fs.addDirectory(QStringLiteral("C:\\F\\sub"));
    const QStringList entries = addFiles({"a.txt", "b.txt", "c.txt"});
    // Pasted separators in the addition, the extension and the example.
    runNumeric(fs, {entries[0]}, {"1", "sub\\x", ""}, reporter);
    runNumeric(fs, {entries[1]}, {"1", "", "t/x"}, reporter);
    NamingSettings alpha{"..\\a", "", ""};
    runAlphabetic(fs, {entries[2]}, alpha, reporter);
    EXPECT_EQ(reporter.failures, entries);
    EXPECT_EQ(namesInF(), (QStringList{"a.txt", "b.txt", "c.txt", "sub"}));
}

TEST_F(RenameRun, AlphabeticRunsAndLeavesNextCounter) {
    const QStringList entries = addFiles({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
    NamingSettings s{"aaaa", "", ""};
    runAlphabetic(fs, entries, s, reporter);
    EXPECT_EQ(namesInF(),
              (QStringList{"aaaa.jpg", "aaab.jpg", "aaac.jpg", "aaad.jpg", "aaae.jpg"}));
    EXPECT_EQ(s.example, QStringLiteral("aaaf"));
}

// The second entry fails on the existing aaab, yet the counter still moves on: the third gets aaac
// and aaad is left for the next run.
TEST_F(RenameRun, AlphabeticCounterAdvancesPastFailures) {
    const QStringList entries = addFiles({"1", "2", "3"});
    fs.addFile(QStringLiteral("C:\\F\\aaab"));
    NamingSettings s{"aaaa", "", ""};
    runAlphabetic(fs, entries, s, reporter);
    EXPECT_EQ(reporter.failures, QStringList{"C:\\F\\2"});
    EXPECT_EQ(namesInF(), (QStringList{"2", "aaaa", "aaab", "aaac"}));
    EXPECT_EQ(s.example, QStringLiteral("aaad"));
}

// A one-letter example allows 27 entries: a to z make 26 names and aa is the last. With 28 the run
// is refused before any rename and the example stays a, so the same settings can be used again for
// the run of 27, which leaves ab.
TEST_F(RenameRun, AlphabeticLimitsAndEmptyExample) {
    QStringList names;
    for (int i = 0; i < 28; ++i) {
        names << QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    const QStringList entries = addFiles(names);

    NamingSettings empty{"", "", ""};
    runAlphabetic(fs, entries, empty, reporter);
    NamingSettings one{"a", "", ""};
    runAlphabetic(fs, entries, one, reporter);  // 28 entries: refused
    // Covers both runs above, the one with the empty example and the one with too many entries.
    EXPECT_EQ(fs.renameCalls(), 0);
    EXPECT_EQ(one.example, QStringLiteral("a"));

    runAlphabetic(fs, entries.mid(0, 27), one, reporter);  // 27: runs
    EXPECT_TRUE(reporter.failures.isEmpty());
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\z")));
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\aa")));
    EXPECT_EQ(one.example, QStringLiteral("ab"));
}

// List order decides this case. The folder is renamed first and takes in.txt along to x1, so the
// second entry's listed path no longer exists when its turn comes. It fails under that old path,
// although the file itself is kept.
TEST_F(RenameRun, EntryBelowRenamedDirectoryFails) {
    fs.addDirectory(QStringLiteral("C:\\F\\d"));
    fs.addFile(QStringLiteral("C:\\F\\d\\in.txt"));
    const QStringList entries{"C:\\F\\d", "C:\\F\\d\\in.txt"};
    runNumeric(fs, entries, {"1", "x", ""}, reporter);
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\x1\\in.txt")));
    EXPECT_EQ(reporter.failures, QStringList{"C:\\F\\d\\in.txt"});
}

TEST(SequentialPreview, FirstNameMatchesTheRun) {
    MemoryFileSystem fs;
    fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
    fs.addFile(QStringLiteral("C:\\IMG.JPG"));
    RecordingReporter reporter;
    const NamingSettings s{"0042", "Urlaub ", ""};
    const auto preview = firstSequentialName(QStringLiteral("C:\\IMG.JPG"), false, s);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(*preview, QStringLiteral("C:\\Urlaub 0042.jpg"));
    runNumeric(fs, {"C:\\IMG.JPG"}, s, reporter);
    EXPECT_TRUE(fs.exists(*preview));
    // With false the example has to be a whole number, so x gives no preview. With true it is used
    // as letters, and qq takes over the entry's extension. Neither path was added to the file
    // system, as the preview works from the path text alone.
    EXPECT_FALSE(firstSequentialName(QStringLiteral("C:\\a"), false, {"x", "", ""}).has_value());
    EXPECT_EQ(firstSequentialName(QStringLiteral("C:\\a.b"), true, {"qq", "", ""}),
              QStringLiteral("C:\\qq.b"));
}

}  // namespace
}  // namespace nw
