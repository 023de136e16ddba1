#include "batch/sequential.h"

#include "common/fsnames.h"
#include "common/recordingreporter.h"
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>

namespace nw {
namespace {

using test::RecordingReporter;

TEST(SequentialNames, NumericCounters) {
    struct Case {
        const char* example;
        int count;
        QStringList expected;
    };
    const Case cases[] = {
        {"0001", 3, {"0001", "0002", "0003"}},
        {"9", 3, {"9", "10", "11"}},
        {"0098", 4, {"0098", "0099", "0100", "0101"}},
        {"007", 2, {"007", "008"}},
        {"99999", 2, {"99999", "100000"}},  // a longer result is not cut
        {"2147483647", 2, {"2147483647", "2147483648"}},
        {"-2", 3, {"-2", "-1", "00"}},
    };
    for (const Case& c : cases) {
        const QString example = QString::fromUtf8(c.example);
        const auto n = parseWholeNumber(example);
        ASSERT_TRUE(n.has_value()) << c.example;
        QStringList got;
        for (int i = 0; i < c.count; ++i) {
            got << numericCounter(*n, i, example.size());
        }
        EXPECT_EQ(got, c.expected) << c.example;
    }
}

TEST(SequentialNames, WholeNumberParsing) {
    struct Case {
        const char* text;
        std::optional<qint32> value;
    };
    const Case cases[] = {
        {"0001", 1},
        {"+5", 5},
        {"-12", -12},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"12a", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"١", std::nullopt},  // digits of other scripts are not decimal here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseWholeNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    }
    EXPECT_EQ(invalidIntegerMessage(QStringLiteral("12a")),
              QStringLiteral("'12a' ist kein gültiger Integerwert."));
}

TEST(SequentialNames, Extensions) {
    struct Case {
        const char* entry;
        const char* field;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\F\\A.JPG", "", ".jpg"},
        {"C:\\F\\b.Tar.GZ", "", ".gz"},
        {"C:\\F\\.profile", "", ".profile"},
        {"C:\\F\\README", "", ""},
        {"C:\\F.d\\README", "", ""},  // the full stop belongs to the directory
        {"C:\\F\\x.ÄB", "", ".Äb"},   // only A to Z change case
        {"C:\\F\\a.jpg", "txt", ".txt"},
        {"C:\\F\\a.jpg", "TXT", ".TXT"},  // a typed extension stays as typed
        {"C:\\F\\noext", "md", ".md"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(newExtension(QString::fromUtf8(c.entry), QString::fromUtf8(c.field)),
                  QString::fromUtf8(c.expected))
            << c.entry;
    }
}

TEST(SequentialNames, AlphabeticSteps) {
    struct Case {
        const char* example;
        QStringList sequence;  // the example, then after each step
    };
    const Case cases[] = {
        {"aaaa", {"aaaa", "aaab", "aaac", "aaad", "aaae", "aaaf"}},
        {"aaay", {"aaay", "aaaz", "aaba", "aabb", "aabc"}},
        {"aazy", {"aazy", "aazz", "abaa"}},
        {"azz", {"azz", "baa"}},
        {"zzz", {"zzz", "{aa", "{ab"}},
        {"xAAZ", {"xAAZ", "xAA["}},  // only lower-case z carries
        {"Ferien-aaz", {"Ferien-aaz", "Ferien-aba"}},
        // One or two characters: a missing position appears as a when reached.
        {"y", {"y", "z", "aa", "ab"}},
        {"zz", {"zz", "aaa", "aab"}},
        {"az", {"az", "ba"}},
        {"~", {"~", "\u00A0"}},  // short examples never step onto a control character
    };
    for (const Case& c : cases) {
        QString example = QString::fromUtf8(c.example);
        QStringList got{example};
        for (int i = 1; i < c.sequence.size(); ++i) {
            advanceAlphabeticCounter(example);
            got << example;
        }
        EXPECT_EQ(got, c.sequence) << c.example;
    }
}

TEST(SequentialNames, OneCharacterExampleNeverHoldsControlOrNul) {
    QString example = QStringLiteral("a");
    for (int i = 0; i < 2000; ++i) {
        advanceAlphabeticCounter(example);
        for (QChar c : example) {
            ASSERT_FALSE(c.unicode() < 32 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                << i << " " << example.toStdString();
        }
    }
}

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
    const BatchResult r = renameNumeric(fs, entries, {"0001", "", ""}, reporter);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.renamed, 3);
    EXPECT_EQ(namesInF(), (QStringList{"0001.jpg", "0002.jpg", "0003.png"}));
    EXPECT_EQ(reporter.countTexts, (QStringList{"", "", ""}));
}

TEST_F(RenameRun, NumericWithAdditionAndExtension) {
    const QStringList entries = addFiles({"x.jpg", "y.gif"});
    renameNumeric(fs, entries, {"0001", "Urlaub ", "txt"}, reporter);
    EXPECT_EQ(namesInF(), (QStringList{"Urlaub 0001.txt", "Urlaub 0002.txt"}));
}

TEST_F(RenameRun, GaugePositionsAndMaximum) {
    const QStringList entries = addFiles({"1", "2", "3", "4", "5"});
    renameNumeric(fs, entries, {"10", "n", ""}, reporter);
    EXPECT_EQ(reporter.positions, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(reporter.maximums, (std::vector<int>(5, 4)));
}

TEST_F(RenameRun, FailedRenameReportsOldPathAndGoesOn) {
    // The second entry's new name is taken by an untouched file.
    const QStringList entries = addFiles({"a.txt", "b.txt", "c.txt"});
    fs.addFile(QStringLiteral("C:\\F\\n2.txt"), AttrArchive, 77);
    const BatchResult r = renameNumeric(fs, entries, {"1", "n", ""}, reporter);
    EXPECT_EQ(reporter.failures, QStringList{"C:\\F\\b.txt"});
    EXPECT_EQ(r.renamed, 2);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(namesInF(), (QStringList{"b.txt", "n1.txt", "n2.txt", "n3.txt"}));
    EXPECT_EQ(reporter.countTexts.size(), 3);
}

TEST_F(RenameRun, ConversionErrorStopsBeforeAnyRename) {
    const QStringList entries = addFiles({"a.txt", "b.txt"});
    for (const char* example : {"", "12a", "99999999999"}) {
        RecordingReporter rep;
        const BatchResult r = renameNumeric(fs, entries, {example, "", ""}, rep);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.message, invalidIntegerMessage(QString::fromUtf8(example)));
        EXPECT_EQ(rep.positions, std::vector<int>{1});
        EXPECT_TRUE(rep.failures.isEmpty());
    }
    EXPECT_EQ(fs.renameCalls(), 0);
    EXPECT_EQ(namesInF(), (QStringList{"a.txt", "b.txt"}));
}

TEST_F(RenameRun, NamesThatWouldLeaveTheDirectoryFail) {
    fs.addDirectory(QStringLiteral("C:\\F\\sub"));
    const QStringList entries = addFiles({"a.txt", "b.txt", "c.txt"});
    // Pasted separators in the addition, the extension and the example.
    renameNumeric(fs, {entries[0]}, {"1", "sub\\x", ""}, reporter);
    renameNumeric(fs, {entries[1]}, {"1", "", "t/x"}, reporter);
    NamingSettings alpha{"..\\a", "", ""};
    renameAlphabetic(fs, {entries[2]}, alpha, reporter);
    EXPECT_EQ(reporter.failures, entries);
    EXPECT_EQ(namesInF(), (QStringList{"a.txt", "b.txt", "c.txt", "sub"}));
}

TEST_F(RenameRun, AlphabeticRunsAndLeavesNextCounter) {
    const QStringList entries = addFiles({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
    NamingSettings s{"aaaa", "", ""};
    renameAlphabetic(fs, entries, s, reporter);
    EXPECT_EQ(namesInF(),
              (QStringList{"aaaa.jpg", "aaab.jpg", "aaac.jpg", "aaad.jpg", "aaae.jpg"}));
    EXPECT_EQ(s.example, QStringLiteral("aaaf"));
}

TEST_F(RenameRun, AlphabeticCounterAdvancesPastFailures) {
    const QStringList entries = addFiles({"1", "2", "3"});
    fs.addFile(QStringLiteral("C:\\F\\aaab"));
    NamingSettings s{"aaaa", "", ""};
    renameAlphabetic(fs, entries, s, reporter);
    EXPECT_EQ(reporter.failures, QStringList{"C:\\F\\2"});
    EXPECT_EQ(namesInF(), (QStringList{"2", "aaaa", "aaab", "aaac"}));
    EXPECT_EQ(s.example, QStringLiteral("aaad"));
}

TEST_F(RenameRun, AlphabeticLimitsAndEmptyExample) {
    QStringList names;
    for (int i = 0; i < 28; ++i) {
        names << QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    const QStringList entries = addFiles(names);

    NamingSettings empty{"", "", ""};
    renameAlphabetic(fs, entries, empty, reporter);
    NamingSettings one{"a", "", ""};
    renameAlphabetic(fs, entries, one, reporter);  // 28 entries: refused
    EXPECT_EQ(fs.renameCalls(), 0);
    EXPECT_EQ(one.example, QStringLiteral("a"));

    renameAlphabetic(fs, entries.mid(0, 27), one, reporter);  // 27: runs
    EXPECT_TRUE(reporter.failures.isEmpty());
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\z")));
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\aa")));
    EXPECT_EQ(one.example, QStringLiteral("ab"));
}

TEST_F(RenameRun, EntryBelowRenamedDirectoryFails) {
    fs.addDirectory(QStringLiteral("C:\\F\\d"));
    fs.addFile(QStringLiteral("C:\\F\\d\\in.txt"));
    const QStringList entries{"C:\\F\\d", "C:\\F\\d\\in.txt"};
    renameNumeric(fs, entries, {"1", "x", ""}, reporter);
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
    renameNumeric(fs, {"C:\\IMG.JPG"}, s, reporter);
    EXPECT_TRUE(fs.exists(*preview));
    EXPECT_FALSE(firstSequentialName(QStringLiteral("C:\\a"), false, {"x", "", ""}).has_value());
    EXPECT_EQ(firstSequentialName(QStringLiteral("C:\\a.b"), true, {"qq", "", ""}),
              QStringLiteral("C:\\qq.b"));
}

}  // namespace
}  // namespace nw
