/*
 * Checks how captureText fills the placeholders of a pattern from a date and a time, copying all
 * other characters as typed, and pins the default pattern.
 */
#include "batch/rules/capturepattern.h"

#include "common/texts.h"

#include <gtest/gtest.h>

namespace nw {
namespace {

using test::u;

TEST(CapturePattern, PlaceholdersAndLiteralText) {
    const QDate date(2024, 7, 4);
    const QTime time(9, 3, 5, 678);
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"JJJJ-MM-TT hh.mm.ss ", "2024-07-04 09.03.05 "},
        {"JJ", "24"},
        {"JJJ", "24J"},  // the longest placeholder first, the rest as typed
        {"JJJJJ", "2024J"},
        {"JJJJJJ", "202424"},
        {"MMmm", "0703"},  // month and minute differ by case alone
        {"tt.jj HH", "tt.jj HH"},
        {"M T h s", "M T h s"},
        {"Urlaub_", "Urlaub_"},
        {"", ""},
        {"ÄßTT€", "Äß04€"},
        {"TTTT", "0404"},
    };
    // Placeholders are taken from left to right: "JJJJJJ" gives 2024 for its first four letters
    // and 24 for the two left over.
    for (const auto& c : cases)
        EXPECT_EQ(captureText(u(c.pattern), date, time), u(c.expected)) << c.pattern;
    EXPECT_EQ(defaultCapturePattern(), u("JJJJ-MM-TT hh.mm.ss "));
}

TEST(CapturePattern, YearsAndTimesAtTheirEdges) {
    const QString all = u("JJJJ JJ MM TT hh mm ss");
    EXPECT_EQ(captureText(all, QDate(1999, 12, 31), QTime(23, 59, 59)),
              u("1999 99 12 31 23 59 59"));
    EXPECT_EQ(captureText(all, QDate(2000, 1, 1), QTime(0, 0)), u("2000 00 01 01 00 00 00"));
    // The year is padded to four digits, so 805 gives "0805" for JJJJ and its last two digits,
    // "05", for JJ.
    EXPECT_EQ(captureText(all, QDate(805, 3, 9), QTime(7, 8, 9)), u("0805 05 03 09 07 08 09"));
}

}  // namespace
}  // namespace nw
