// The rules of "Regulären Ausdruck ersetzen", "Zähler einfügen" and of the
// part of a name a modification acts on.
#include "batch/rules/regexreplace.h"
#include "batch/rules/insertcounter.h"
#include "batch/rules/namepart.h"

#include "common/printers.h"
#include "common/texts.h"

#include <gtest/gtest.h>

namespace nw {
namespace {

using test::u;

TEST(RegexReplacement, ReplacesEveryMatchAsPerlDoes) {
    struct Case {
        const char* name;
        const char* pattern;
        const char* replacement;
        const char* expected;  // nullptr: no match, the name is left alone
    };
    const Case cases[] = {
        {"IMG_0042.jpg", "IMG_(\\d+)", "Urlaub_$1", "Urlaub_0042.jpg"},
        {"IMG_0042.jpg", "IMG_(\\d+)", "Urlaub_\\1", "Urlaub_0042.jpg"},
        // Groups swapped, the whole match, a dollar sign.
        {"Müller, Jörg.txt", "(\\w+), (\\w+)", "$2 $1", "Jörg Müller.txt"},
        {"a1b2", "\\d", "<$0>", "a<1>b<2>"},
        {"Preis 5.txt", "(\\d)", "$$$1", "Preis $5.txt"},
        {"x", "x", "$$1", "$1"},
        // A group the pattern lacks, and one that took no part, give nothing.
        {"abc", "(b)", "[$2$9]", "a[]c"},
        {"ac", "a(b)?c", "[$1]", "[]"},
        // Any other $ or \ stands for itself, also at the end.
        {"abc", "b", "$x\\y$", "a$x\\y$c"},
        // Empty matches, each one replaced, as s///g does.
        {"a", "x*", "-", "-a-"},
        {"abc", "b*", "-", "-a--c-"},
        {"ab", "", "-", "-a-b-"},
        {"", "^", "x", "x"},
        // Text put in is not searched again.
        {"aa", "a", "aa", "aaaa"},
        // Letter case: exact, unless (?i) says otherwise; umlauts are letters.
        {"Bild.JPG", "jpg", "png", nullptr},
        {"Bild.JPG", "(?i)jpg", "png", "Bild.png"},
        {"ÄRGER über", "(?i)ärger", "Freude", "Freude über"},
        {"Straße 1", "\\w+", "W", "W W"},
        // A surrogate pair is one character.
        {"a😀b", "a.b", "x", "x"},
        {"Bericht.pdf", "^x", "y", nullptr},
    };
    for (const Case& c : cases) {
        const RegexReplacement replacement(u(c.pattern), u(c.replacement));
        ASSERT_TRUE(replacement.isValid()) << c.pattern;
        const std::optional<QString> result = replacement.apply(u(c.name));
        if (c.expected == nullptr) {
            EXPECT_EQ(result, std::nullopt) << c.name << " " << c.pattern;
        } else {
            EXPECT_EQ(result, u(c.expected)) << c.name << " " << c.pattern;
        }
    }
}

TEST(RegexReplacement, APatternThatDoesNotCompileNamesReasonAndPlace) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"a(b", "Ungültiger regulärer Ausdruck: missing closing parenthesis (Stelle 4)"},
        {"*a",
         "Ungültiger regulärer Ausdruck: quantifier does not follow a repeatable item "
         "(Stelle 1)"},
        // The place counts characters, not UTF-16 units.
        {"😀[",
         "Ungültiger regulärer Ausdruck: missing terminating ] for character class "
         "(Stelle 3)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(regexPatternError(u(c.pattern)), u(c.expected)) << c.pattern;
        EXPECT_FALSE(RegexReplacement(u(c.pattern), u("x")).isValid()) << c.pattern;
    }
    for (const char* fine : {"", "(?i)a|b", "\\p{Lu}+", "[*?|\\\\]"}) {
        EXPECT_EQ(regexPatternError(u(fine)), std::nullopt) << fine;
    }
}

TEST(NamePart, ExtensionFollowsTheLastFullStopUnlessItIsTheFirstCharacter) {
    struct Case {
        const char* name;
        const char* stem;
        const char* extension;
        bool hasExtension;
    };
    const Case cases[] = {
        {"Bericht.pdf", "Bericht", "pdf", true},
        {"archiv.tar.gz", "archiv.tar", "gz", true},
        {"Bericht", "Bericht", "", false},
        {".bashrc", ".bashrc", "", false},
        {".config.bak", ".config", "bak", true},
        {"Bericht.", "Bericht", "", true},
        {"..x", ".", "x", true},
        {"Äpfel.TXT", "Äpfel", "TXT", true},
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        const QString name = u(c.name);
        const NameSplit split = splitName(name);
        EXPECT_EQ(split.stem.toString(), u(c.stem)) << c.name;
        EXPECT_EQ(split.extension.toString(), u(c.extension)) << c.name;
        EXPECT_EQ(split.hasExtension, c.hasExtension) << c.name;
    }
}

TEST(NamePart, JoinKeepsTheOtherPartAndRefusesAnEmptiedName) {
    struct Case {
        const char* name;
        NamePart part;
        const char* newPart;
        const char* expected;  // nullptr: refused
    };
    const Case cases[] = {
        {"a.tar.gz", NamePart::Whole, "b", "b"},
        {"a.tar.gz", NamePart::Stem, "b.c", "b.c.gz"},
        {"a.tar.gz", NamePart::Extension, "bz2", "a.tar.bz2"},
        {"Bericht", NamePart::Stem, "Brief", "Brief"},
        {"Bericht.", NamePart::Extension, "txt", "Bericht.txt"},
        // The name part emptied would leave the hidden name ".pdf".
        {"Bericht.pdf", NamePart::Stem, "", nullptr},
        {"Bericht", NamePart::Stem, "", nullptr},
        // An emptied extension takes its full stop along.
        {"Bericht.pdf", NamePart::Extension, "", "Bericht"},
    };
    for (const Case& c : cases) {
        const QString name = u(c.name);
        const std::optional<QString> joined = joinName(splitName(name), c.part, u(c.newPart));
        if (c.expected == nullptr) {
            EXPECT_EQ(joined, std::nullopt) << c.name;
        } else {
            EXPECT_EQ(joined, u(c.expected)) << c.name << " " << int(c.part);
        }
    }
    EXPECT_EQ(namePartNames(), QStringList({u("Name und Endung"), u("Nur Name"), u("Nur Endung")}));
    EXPECT_EQ(namePartByName(u("Nur Endung")), NamePart::Extension);
    EXPECT_EQ(namePartByName(u("nur endung")), NamePart::Whole);
    EXPECT_EQ(firstCharacters(u("Ä😀bc"), 2), u("Ä😀"));
    EXPECT_EQ(firstCharacters(u("ab"), 5), u("ab"));
    EXPECT_EQ(firstCharacters(u("ab"), -1), QString());
}

TEST(CounterRun, DigitsCountNumericallyLettersAdvanceAsOnTabNamen) {
    struct Case {
        const char* example;
        bool alphabetic;
        std::vector<const char*> counters;
    };
    const Case cases[] = {
        {"0001", false, {"0001", "0002", "0003"}},
        {"8", false, {"8", "9", "10"}},
        {"098", false, {"098", "099", "100"}},
        {"aaay", true, {"aaay", "aaaz", "aaba"}},
        {"z", true, {"z", "aa", "ab"}},
        {"Äzz", true, {"Äzz", "Åaa", "Åab"}},
    };
    for (const Case& c : cases) {
        std::optional<CounterRun> run = CounterRun::from(u(c.example));
        ASSERT_TRUE(run) << c.example;
        EXPECT_EQ(run->alphabetic(), c.alphabetic) << c.example;
        for (const char* counter : c.counters) {
            EXPECT_EQ(run->next(), u(counter)) << c.example;
        }
    }
    // A digit makes it numeric, and then it must be a whole number.
    for (const char* refused : {"", "a1", "1.5", "99999999999"}) {
        EXPECT_FALSE(CounterRun::from(u(refused))) << refused;
    }
}

}  // namespace
}  // namespace nw
