/*
 * Checks the text modifications of the batch: their names and lookup, replacing, deleting and
 * inserting, shortening, letter case, umlauts, trimming and random names. The functions take a
 * name and return the changed one, so most tests run a table of names through them and compare.
 * Many tables mix in emoji, lone surrogates and stray bytes, because positions count characters
 * and units that are no letter have to survive. The random names are drawn from one alphabet whose
 * order is pinned here too.
 */
#include "batch/rules/modifications.h"

#include "batch/rules/codepoints.h"
#include "common/printers.h"
#include "common/texts.h"

#include <gtest/gtest.h>

namespace nw {
namespace {

using test::german;
using test::u;

const QString kReplace = u("Ausdruck ersetzen");
const QString kDelete = u("Ausdruck löschen");
const QString kInsert = u("Ausdruck einfügen");
const QString kShorten = u("Dateinamen kürzen");
const QString kUpper = u("Alles groß schreiben");
const QString kLower = u("Alles klein schreiben");
const QString kInvert = u("Groß- / Kleinschreibung umkehren");
const QString kWordsLower = u("Wortanfänge groß, Rest klein");
const QString kWordsKept = u("Wortanfänge groß, Rest egal");
const QString kTrim = u("Leerzeichen am Anf./Ende entfernen");
const QString kUmlauts = u("Umlaute durch ue, oe, ae ersetzen");
const QString kRandom = u("zufällige Dateinamen vergeben");
const QString kInsertCapture = u("Aufnahmedatum einfügen");
const QString kRegex = u("Regulären Ausdruck ersetzen");
const QString kCounter = u("Zähler einfügen");

TEST(ModificationChoice, ExactNamesInListOrder) {
    const QStringList expected = {kReplace, kDelete, kInsert,        kShorten,   kUpper,
                                  kLower,   kInvert, kWordsLower,    kWordsKept, kTrim,
                                  kUmlauts, kRandom, kInsertCapture, kRegex,     kCounter};
    EXPECT_EQ(modificationNames(), expected);
    // The position in the list doubles as the value of the enumeration, so a name added or moved
    // in one of the two but not in the other fails here.
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(modificationByName(expected[i]), static_cast<Modification>(i)) << i;
    }
    // The lookup takes exact names only: another letter case, a trailing blank, an empty text or a
    // similar name find nothing.
    for (const char* other :
         {"ausdruck ersetzen", "Ausdruck ersetzen ", "", "Wortanfänge groß schreiben"}) {
        EXPECT_EQ(modificationByName(u(other)), std::nullopt) << other;
    }
}

TEST(ModificationLetters, ClassesHoldExactlyTheirLetters) {
    const QString upper = u("ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜ");
    const QString lower = u("abcdefghijklmnopqrstuvwxyzäöü");
    // Every character of Windows-1252 and a few beyond it.
    std::u32string all;
    for (char32_t c = 0; c < 0x180; ++c) {
        all.push_back(c);
    }
    all += U"€ŠšŽžŒœŸẞΣσ😀";
    all.push_back(0xDCC4);  // the stray byte 0xC4, not Ä
    // The two lists are the whole definition of a letter. Characters such as É, Š and ß are in
    // neither, so both checks have to deny them, although Unicode gives them a case.
    const std::u32string upperPoints = toCodePoints(upper);
    const std::u32string lowerPoints = toCodePoints(lower);
    for (char32_t c : all) {
        EXPECT_EQ(isUpperLetter(c), upperPoints.find(c) != std::u32string::npos) << unsigned(c);
        EXPECT_EQ(isLowerLetter(c), lowerPoints.find(c) != std::u32string::npos) << unsigned(c);
    }
}

// The name has to contain the old expression in its typed case; only then are its other spellings
// replaced as well. "URLAUB" does not contain "Urlaub" and gives no result, while "😀Urlaub😀URLAUB"
// does and loses both. An empty old expression gives no result either.
TEST(ModificationText, CaseInsensitiveReplace) {
    const LocaleFormats locale = german();
    struct Case {
        const char* name;
        const char* oldExpr;
        const char* newExpr;
        const char* expected;  // nullptr: the name lacks oldExpr in its typed case
    };
    const Case cases[] = {
        {"aaa", "aa", "X", "Xa"},                        // no overlapping matches
        {"ab", "a", "aa", "aab"},                        // inserted text is not searched again
        {"café CAFÉ cafe", "café", "X", "X X cafe"},     // accented letters fold, é is not e
        {"STRASSE straße", "straße", "X", "STRASSE X"},  // ß never becomes SS
        {"STRASSE", "SS", "ß", "STRAßE"},
        {"😀Urlaub😀URLAUB", "Urlaub", "Ferien", "😀Ferien😀Ferien"},
        {"x😀y😀", "😀", "-", "x-y-"},
        {"ÄÖÜ äöü", "äöü", "", " "},  // both spellings of the umlauts go
        {"Urlaub", "", "X", nullptr},
        {"URLAUB", "Urlaub", "X", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> expected =
            c.expected ? std::optional<QString>(u(c.expected)) : std::nullopt;
        EXPECT_EQ(replaceExpression(u(c.name), u(c.oldExpr), u(c.newExpr), locale), expected)
            << c.name;
    }
    // A stray byte matches only itself, and a non-BMP character is one unit of the scan.
    const QString stray = QString(QChar(char16_t(0xDCE4)));
    EXPECT_EQ(replaceExpression(stray + u("ä") + stray, stray, u("b"), locale), u("bäb"));
    // "_Alt" occurs once as typed, which is enough for "_ALT" and "_alt" to be deleted along with
    // it.
    EXPECT_EQ(deleteExpression(u("Brief_ALT_alt_Alt.doc"), u("_Alt"), locale), u("Brief.doc"));
}

TEST(ModificationText, PositionsCountCharacters) {
    const QString stray = QString(QChar(char16_t(0xDC80)));
    struct Case {
        const char* name;
        qint32 n;
        const char* insertX;  // name with "X" inserted at n
        const char* shortened;
    };
    // Both functions get the same n. At 1, "😀😀b.TXT" takes the X behind the first emoji, which is
    // two UTF-16 units in, and is shortened to that emoji plus its extension in small letters.
    // Values out of range are clamped: the smallest number inserts at the front and empties "abc",
    // the largest inserts at the end and shortens nothing. In ".profile" the insertion counts the
    // leading full stop.
    const Case cases[] = {
        {"😀😀b.TXT", 1, "😀X😀b.TXT", "😀.txt"},
        {"😀😀b.TXT", 2, "😀😀Xb.TXT", "😀😀.txt"},
        {"abc", std::numeric_limits<qint32>::max(), "abcX", "abc"},
        {"abc", std::numeric_limits<qint32>::min(), "Xabc", ""},
        {".profile", 3, ".prXofile", ".profile"},
        {"a.b.C", 1, "aX.b.C", "a.c"},
        {"", 0, "X", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(insertExpression(u(c.name), u("X"), c.n), u(c.insertX)) << c.name << c.n;
        EXPECT_EQ(shortenName(u(c.name), c.n), u(c.shortened)) << c.name << c.n;
    }
    // A stray byte is one character of its own.
    EXPECT_EQ(shortenName(stray + stray + u("x.TXT"), 1), stray + u(".txt"));
    EXPECT_EQ(insertExpression(stray + stray, u("X"), 1), stray + u("X") + stray);
    // The extension keeps all but A-Z.
    EXPECT_EQ(shortenName(u("a.ÄÉ😀Z"), 1), u("a.ÄÉ😀z"));
}

TEST(ModificationText, TrimAndUmlautCount) {
    // Characters from 0 to 32 go at both ends, while the blank between a and b stays. The NUL is
    // added as a QChar because a C string would end at it.
    EXPECT_EQ(trimBlanks(QString(QChar(0)) + u("\x01 a b \x1f\x20")), u("a b"));
    EXPECT_EQ(trimBlanks(u("\u00a0a\u00a0")), u("\u00a0a\u00a0"));  // no-break space is 160
    EXPECT_EQ(trimBlanks(u("   ")), QString());
    int replaced = -1;
    // Capitals become "Ae", "Oe" and "Ue" with a small second letter. ß is neither spelled out nor
    // counted, hence six for seven characters.
    EXPECT_EQ(spellOutUmlauts(u("äÄöÖüÜß"), &replaced), u("aeAeoeOeueUeß"));
    EXPECT_EQ(replaced, 6);
    EXPECT_EQ(spellOutUmlauts(u("Straße"), &replaced), u("Straße"));
    // The 6 of the call before is overwritten, not added to, so one variable can serve several
    // calls.
    EXPECT_EQ(replaced, 0);
}

// Units that are no letter pass unchanged: pairs of surrogates, lone
// surrogates, stray bytes of names that are not UTF-8.
TEST(ModificationLetters, OtherCodeUnitsPassUnchanged) {
    const QString pair = u("😀");
    const QString lone = QString(QChar(char16_t(0xD83D)));
    const QString stray = QString(QChar(char16_t(0xDCE4)));
    // A lone high surrogate before "x"; the stray byte (a low surrogate)
    // after it, so the two never pair.
    const QString name =
        u("Ä") + pair + u("b") + lone + u("x") + stray + u("ö") + pair.back() + u("Z");
    const QString lowSurrogate = QString(pair.back());
    const QString upper =
        u("Ä") + pair + u("B") + lone + u("X") + stray + u("Ö") + lowSurrogate + u("Z");
    const QString lower =
        u("ä") + pair + u("b") + lone + u("x") + stray + u("ö") + lowSurrogate + u("z");
    const QString inverted =
        u("ä") + pair + u("B") + lone + u("X") + stray + u("Ö") + lowSurrogate + u("z");
    const QString spelled =
        u("Ae") + pair + u("b") + lone + u("x") + stray + u("oe") + lowSurrogate + u("Z");
    EXPECT_EQ(allUpperCase(name), upper);
    EXPECT_EQ(allLowerCase(name), lower);
    EXPECT_EQ(invertCase(name), inverted);
    int replaced = -1;
    EXPECT_EQ(spellOutUmlauts(name, &replaced), spelled);
    // Only Ä and ö count; the stray byte 0xE4, which would be ä in Latin-1, does not.
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(allLowerCase(QString()), QString());
    // The count is optional; a caller that does not need it leaves the argument out.
    EXPECT_EQ(spellOutUmlauts(QString()), QString());
}

TEST(ModificationLetters, WordStarts) {
    struct Case {
        const char* name;
        const char* restLower;
        const char* restKept;
    };
    // A word starts at the beginning of the name and behind a blank, "(" or "-". The É of "ÉCOLE"
    // is outside the known letters and stays as it is, while the letters after it become small;
    // likewise é at a word start is not raised.
    const Case cases[] = {
        {"a(b-c d", "A(B-C D", "A(B-C D"},
        {"x.y_z1a", "X.y_z1a", "X.y_z1a"},  // no word start behind other separators
        {"ä(ä-ä ä", "Ä(ä-ä Ä", "Ä(ä-ä Ä"},
        {"(a", "(A", "(A"},
        {" ä", " Ä", " Ä"},
        {"", "", ""},
        {"é ß", "é ß", "é ß"},
        {"ÉCOLE ÜBER", "École Über", "ÉCOLE ÜBER"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wordStartsUpperRestLower(u(c.name)), u(c.restLower)) << c.name;
        EXPECT_EQ(wordStartsUpperRestKept(u(c.name)), u(c.restKept)) << c.name;
    }
}

TEST(RandomNames, Alphabet) {
    const QString& alphabet = randomNameAlphabet();
    // 62 letters and digits plus the 24 characters of the tail below. The order counts as well,
    // not just the set.
    ASSERT_EQ(alphabet.size(), 86);
    EXPECT_EQ(alphabet.left(62),
              u("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890"));
    const char16_t tail[] = {223, 180, 252, 246, 228, 220, 214, 196, '+', '#', '-', '_',
                             '.', ',', ';', 176, '=', ')', '(', '&', '%', '$', 167, '!'};
    EXPECT_EQ(alphabet.mid(62), QString::fromUtf16(tail, std::size(tail)));
}

TEST(RandomNames, BoundsCheck) {
    struct Case {
        const char* minimum;
        const char* maximum;
        std::optional<ParameterField> refused;
    };
    // Both lengths have to lie in 0 to 255. The minimum is judged first, so "256" with "300"
    // refuses the first field, and so does a minimum above the maximum. If either text is no
    // number, neither is refused, even when the other is out of range.
    const Case cases[] = {
        {"5", "10", std::nullopt},
        {"0", "0", std::nullopt},
        {"255", "255", std::nullopt},
        {"-1", "10", ParameterField::First},
        {"256", "300", ParameterField::First},
        {"0", "256", ParameterField::Second},
        {"7", "6", ParameterField::First},
        {"x", "300", std::nullopt},  // left to the conversion error of the run
        {"5", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusedParameter({kRandom, u(c.minimum), u(c.maximum)}), c.refused)
            << c.minimum << " " << c.maximum;
    }
    // The bounds belong to the random names alone; another modification may carry "-1" and "999".
    EXPECT_EQ(refusedParameter({kInsert, u("-1"), u("999")}), std::nullopt);
}

TEST(RandomNames, LengthsAndCharacters) {
    struct Case {
        int minimum;
        int maximum;
    };
    for (const Case c : {Case{7, 7}, Case{0, 3}, Case{5, 10}, Case{255, 255}, Case{0, 255}}) {
        // Each pair of bounds gets a fixed seed of its own, such as 5010 for 5 and 10.
        Random random(c.minimum * 1000 + c.maximum);
        std::vector<int> seen(256, 0);
        for (int n = 0; n < 400; ++n) {
            const QString name = randomName(random, c.minimum, c.maximum, u("Foto.x.JPG"));
            ASSERT_TRUE(name.endsWith(u(".JPG")));
            // Cuts off ".JPG" by its length, since the alphabet contains the full stop and the
            // drawn part may hold some itself. With a minimum of 0 this part can be empty.
            const QString drawn = name.chopped(4);
            ASSERT_GE(drawn.size(), c.minimum);
            ASSERT_LE(drawn.size(), c.maximum);
            // The checks above stop the test first if the length is outside the bounds, which
            // keeps the index within the 256 entries.
            ++seen[drawn.size()];
            for (QChar ch : drawn) {
                ASSERT_TRUE(randomNameAlphabet().contains(ch)) << unsigned(ch.unicode());
            }
        }
        // 400 draws reach every length of a narrow range, but not reliably all 256 lengths from 0
        // to 255.
        if (c.maximum - c.minimum <= 10) {
            for (int len = c.minimum; len <= c.maximum; ++len) {
                EXPECT_GT(seen[len], 0) << "length " << len << " never drawn";
            }
        }
    }
}

}  // namespace
}  // namespace nw
