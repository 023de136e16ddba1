/*
 * Checks the string functions behind counted file names: parsing a start number, formatting a
 * counter, choosing an extension and stepping a letter counter. No file system takes part. The
 * tables hold plain UTF-8 text that is converted for each call, and a failing row prints its
 * input. The tests share no state, so they can run in any order.
 */
#include "batch/rules/sequential.h"

#include "common/printers.h"

#include <gtest/gtest.h>

namespace nw {
namespace {

TEST(SequentialNames, NumericCounters) {
    struct Case {
        const char* example;
        int count;
        QStringList expected;
    };
    // The example's length is the minimum width: 0098 plus 2 is 100 and is padded to 0100. A minus
    // sign counts towards that width, so -2 plus 2 gives 00. The row starting at 2147483647 goes
    // one past the 32-bit range, where the counter must not wrap.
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
        // Ends the whole test on failure, because the loop below dereferences n.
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
    // The accepted range is exactly that of qint32: one past the maximum gives no value instead of
    // wrapping. Surrounding blanks are not trimmed.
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
    // An empty field keeps the entry's own extension, taken from its last full stop. A typed field
    // replaces it and gets the full stop put in front.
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
    // A z turns to a and carries left. At three characters a leading z has nothing to carry into
    // and steps to the next code, so zzz becomes {aa. Shorter examples grow instead: zz becomes
    // aaa.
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
    // Starting from a, step 26 gives aa and step 702 gives aaa, so the run covers lengths one to
    // three.
    for (int i = 0; i < 2000; ++i) {
        advanceAlphabeticCounter(example);
        for (QChar c : example) {
            ASSERT_FALSE(c.unicode() < 32 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                << i << " " << example.toStdString();
        }
    }
}

}  // namespace
}  // namespace nw
