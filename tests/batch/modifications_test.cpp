/*
 * Runs the rename modifications of a batch against an in-memory file system and checks what ends
 * up on the disk, what is reported and how often a rename was attempted. The fixture tests share a
 * file system, a recording reporter and a random generator, and push their entries through run(),
 * which builds a request, executes it and takes the generator state back. Because the reporter and
 * the rename counter keep accumulating between runs, loops over cases reset the reporter or
 * compare against an earlier count. The closing property test does without the fixture and gives
 * every modification a fresh file system for each generated name.
 */
#include "batch/rules/modifications.h"
#include "batch/plan/makeplan.h"
#include "platform/random.h"

#include "batch/rules/codepoints.h"
#include "batch/rules/sequential.h"
#include "common/recordingreporter.h"
#include "common/runbatch.h"
#include "common/texts.h"
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>

#include <random>

namespace nw {
namespace {

using test::german;
using test::u;

using test::RecordingReporter;

// The texts select the modification and have to match exactly, letter case included:
// NothingHappens passes the text of kUpper with a small first letter and gets no rename and no
// progress.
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

// One directory C:\F holding the entries of a case; every run records its reports.
class ModificationRun : public ::testing::Test {
  protected:
    ModificationRun() {
        fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("C:\\F"));
    }

    // Returns the full path because that is the form the entry list takes and the form in which
    // reporter.failures names an entry that could not be renamed.
    QString add(const QString& name) {
        const QString path = QStringLiteral("C:\\F\\") + name;
        fs.addFile(path);
        return path;
    }

    // The defaults suit modifications without parameters. Chain resolution is switched off, so a
    // target name that already exists makes the rename fail, which the blocker cases depend on.
    // The reporter is not cleared here; a test that runs twice and looks at the second run alone
    // has to reset it first.
    BatchResult run(const QString& modification, const QStringList& entries, const QString& p1 = {},
                    const QString& p2 = {}, std::uint32_t seed = 1) {
        // Written for the list order and no journal.
        PlanRequest request =
            test::modificationRequest(entries, {modification, p1, p2}, random, seed);
        const BatchResult result =
            test::runBatch(fs, request, reporter, {.resolveChains = false, .locale = &locale})
                .result;
        // The request works on its own generator, so its state is copied back. Without this line a
        // test could not check how many numbers the run has drawn.
        random = request.random;
        return result;
    }

    // The names directly in C:\F, sorted.
    QStringList names() const {
        // The prefix with its trailing backslash is five characters long, so mid(5) leaves the
        // name, and the directory C:\F itself does not match. The order is that of fs.paths(), in
        // which capitals come before small letters and a blank before both.
        QStringList result;
        for (const QString& path : fs.paths()) {
            if (path.startsWith(QStringLiteral("C:\\F\\"))) {
                result << path.mid(5);
            }
        }
        return result;
    }

    MemoryFileSystem fs;
    RecordingReporter reporter;
    Random random;
    LocaleFormats locale = german();
};

// Every example of the two tables of names, run on the disk.
TEST_F(ModificationRun, ExampleTables) {
    struct Case {
        const QString& modification;
        const char* p1;
        const char* p2;
        const char* before;
        const char* after;  // nullptr: left alone, never renamed
    };
    // Replace and delete need one occurrence in the exact letter case, but then act on the others
    // regardless of case: "_alt" empties both parts of "Brief_ALT_alt.doc", while "Brief_ALT.doc"
    // stays. Insert positions are clamped: -5 becomes the start, 99 the end. Shortening counts the
    // stem up to the last dot and lowers the extension, so 08 turns "Straßenfest.ÄÖ.TXT" into
    // "Straßenf.txt". Beyond ASCII only ä, ö and ü change case; é and ß stay. A word starts after
    // a blank, "(" or "-", but an umlaut is raised only at the beginning or after a blank.
    const Case cases[] = {
        {kReplace, "Urlaub", "Ferien", "Urlaub 2003 urlaub.jpg", "Ferien 2003 Ferien.jpg"},
        {kReplace, "Urlaub", "Ferien", "URLAUB.jpg", nullptr},
        {kReplace, ".jpg", ".jpeg", "Bild.jpg", "Bild.jpeg"},
        {kDelete, "_alt", "", "Brief_ALT_alt.doc", "Brief.doc"},
        {kDelete, "_alt", "", "Brief_ALT.doc", nullptr},
        {kInsert, "_2004", "6", "Urlaub.jpg", "Urlaub_2004.jpg"},
        {kInsert, "2004_", "0", "Urlaub.jpg", "2004_Urlaub.jpg"},
        {kInsert, "_neu", "99", "Urlaub.jpg", "Urlaub.jpg_neu"},
        {kInsert, "_neu", "10", "Urlaub.jpg", "Urlaub.jpg_neu"},  // exactly the length
        {kInsert, "x", "-5", "Urlaub.jpg", "xUrlaub.jpg"},
        {kShorten, "6", "", "Urlaubsfoto.JPG", "Urlaub.jpg"},
        {kShorten, "6", "", "Foto.JPG", "Foto.jpg"},
        {kShorten, "3", "", "README", "REA"},
        {kShorten, "0", "", "Brief.Doc", ".doc"},
        {kShorten, "08", "", "Straßenfest.ÄÖ.TXT", "Straßenf.txt"},
        {kTrim, "", "", "  Brief .doc ", "Brief .doc"},
        {kTrim, "", "", "\t\n Brief ", "Brief"},  // a name with control characters loses them
        {kUmlauts, "", "", "Größe Übung.txt", "Groeße Uebung.txt"},
        {kUmlauts, "", "", "Ärger mit Öl.doc", "Aerger mit Oel.doc"},
        {kUpper, "", "", "Bücher über Öl.txt", "BÜCHER ÜBER ÖL.TXT"},
        {kUpper, "", "", "Straße café.doc", "STRAßE CAFé.DOC"},
        {kLower, "", "", "ÄRGER.TXT", "ärger.txt"},
        {kLower, "", "", "ÉCOLE ẞ.TXT", "École ẞ.txt"},
        {kInvert, "", "", "Hallo Welt.TXT", "hALLO wELT.txt"},
        {kInvert, "", "", "Ärger Straße", "äRGER sTRAßE"},
        {kWordsLower, "", "", "DAS (alte) haus-boot.TXT", "Das (Alte) Haus-Boot.txt"},
        {kWordsLower, "", "", "mein iPod.MP3", "Mein Ipod.mp3"},
        {kWordsKept, "", "", "mein iPod.MP3", "Mein IPod.MP3"},
        {kWordsKept, "", "", "über äpfel (öl)-übung.txt", "Über Äpfel (öl)-übung.txt"},
        {kWordsKept, "", "", "foto_urlaub 2.jpg", "Foto_urlaub 2.jpg"},
        {kWordsLower, "", "", "äpfel.txt", "Äpfel.txt"},
        {kWordsKept, "", "", "äpfel.txt", "Äpfel.txt"},
        {kWordsLower, "", "", "ÖL (ÄPFEL)-ÜBUNG é", "Öl (äpfel)-übung é"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // Removing the directory drops whatever the previous case left in it, so that names() can
        // be compared with a list of exactly one name.
        fs.remove(QStringLiteral("C:\\F"));
        fs.addDirectory(QStringLiteral("C:\\F"));
        const QString entry = add(u(c.before));
        // The counter runs on across the cases, so only the difference belongs to this one.
        const int callsBefore = fs.renameCalls();
        const BatchResult result = run(c.modification, {entry}, u(c.p1), u(c.p2));
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(names(), QStringList{u(c.after ? c.after : c.before)});
        EXPECT_EQ(fs.renameCalls() - callsBefore, c.after ? 1 : 0);
        EXPECT_EQ(result.renamed, c.after ? 1 : 0);
    }
    // The reporter is not reset inside the loop, so this one check covers the failures of all the
    // cases.
    EXPECT_TRUE(reporter.failures.isEmpty());
}

// A selected directory and an entry inside it.
TEST_F(ModificationRun, WalkOrder) {
    fs.addDirectory(QStringLiteral("C:\\F\\Urlaub"));
    fs.addFile(QStringLiteral("C:\\F\\Urlaub\\Urlaub.jpg"));
    const QStringList entries = {QStringLiteral("C:\\F\\Urlaub"),
                                 QStringLiteral("C:\\F\\Urlaub\\Urlaub.jpg")};

    // Last to first: the inner entry is renamed while its directory still has its name.
    BatchResult result = run(kReplace, entries, u("Urlaub"), u("Ferien"));
    EXPECT_EQ(result.renamed, 2);
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\Ferien\\Ferien.jpg")));
    // Positions count the steps of the walk, not the index in the list: they rise from 0 although
    // the entries are taken from the last to the first. The maximum is the last position, 1 for
    // two entries.
    EXPECT_EQ(reporter.positions, (std::vector<int>{0, 1}));
    EXPECT_EQ(reporter.maximums, (std::vector<int>{1}));
    EXPECT_EQ(reporter.countTexts,
              (QStringList{u("Ausdruck 1 mal ersetzt."), u("Ausdruck 2 mal ersetzt.")}));

    // First to last: the directory goes first and the inner path is gone.
    const QStringList renamed = {QStringLiteral("C:\\F\\Ferien"),
                                 QStringLiteral("C:\\F\\Ferien\\Ferien.jpg")};
    // Clears the positions and count texts of the replace run; otherwise the checks below would
    // see both runs.
    reporter = {};
    result = run(kUpper, renamed);
    EXPECT_EQ(result.renamed, 1);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(reporter.failures, QStringList{renamed[1]});
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\FERIEN\\Ferien.jpg")));
    EXPECT_EQ(reporter.positions, (std::vector<int>{0, 1}));
    EXPECT_TRUE(reporter.countTexts.isEmpty());
}

// Replace walks backwards, so "Urlaub2.jpg" is the first match. It raises the count to 1, fails
// because "Ferien2.jpg" exists, and the count returns to 0 before the text is shown; "Urlaub1.jpg"
// then brings it to 1. Entries without a match, "urlaub3.jpg" among them because of its small u,
// give no text and no rename call but still advance the progress.
TEST_F(ModificationRun, ReplaceCountsOnlyMatchesAndTakesBackFailures) {
    const QStringList entries = {add(u("Urlaub1.jpg")), add(u("a.jpg")), add(u("Urlaub2.jpg")),
                                 add(u("b.jpg")), add(u("urlaub3.jpg"))};
    add(u("Ferien2.jpg"));  // blocks the second match
    const BatchResult result = run(kReplace, entries, u("Urlaub"), u("Ferien"));
    EXPECT_EQ(fs.renameCalls(), 2);
    EXPECT_EQ(reporter.failures, QStringList{entries[2]});
    EXPECT_EQ(reporter.countTexts,
              (QStringList{u("Ausdruck 0 mal ersetzt."), u("Ausdruck 1 mal ersetzt.")}));
    EXPECT_EQ(reporter.positions, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(result.renamed, 1);
    EXPECT_EQ(result.failed, 1);
    EXPECT_TRUE(fs.exists(u("C:\\F\\Ferien1.jpg")));
}

TEST_F(ModificationRun, CountMessages) {
    struct Case {
        const QString& modification;
        const char* p1;
        QStringList names;
        // It is added to the directory but not to the entries, so the walk leaves it alone and it
        // only occupies a target name.
        const char* blocker;  // an existing name that makes one rename fail
        QStringList texts;
    };
    // These modifications walk from first to last, unlike replace, and the order of the texts
    // depends on it: with "c" occupied, "a_alt" counts 1, then "c_alt" fails and the text says 1
    // again. The shorten message repeats the parameter as typed, hence "08Zeichen", and counts
    // names that were short enough already. For umlauts the count is of letters, not names: "Größe
    // Übung.txt" adds 2, "abc" nothing, "ä" one more. Trimming and inverting send no count text.
    const Case cases[] = {
        {kDelete,
         "_alt",
         {u("a_alt"), u("b"), u("c_alt")},
         nullptr,
         {u("Ausdruck 1 mal gelöscht."), u("Ausdruck 2 mal gelöscht.")}},
        {kDelete,
         "_alt",
         {u("a_alt"), u("c_alt")},
         "c",
         {u("Ausdruck 1 mal gelöscht."), u("Ausdruck 1 mal gelöscht.")}},
        {kShorten,
         "08",
         {u("Urlaubsfoto.JPG"), u("x.jpg")},
         nullptr,
         {u("Ausdruck 1 mal auf 08Zeichen gekürzt."), u("Ausdruck 2 mal auf 08Zeichen gekürzt.")}},
        // No extension and length 0: the empty name fails and the count drops back.
        {kShorten,
         "0",
         {u("README"), u("x.TXT")},
         nullptr,
         {u("Ausdruck 0 mal auf 0Zeichen gekürzt."), u("Ausdruck 1 mal auf 0Zeichen gekürzt.")}},
        // Names without umlauts keep the count and still get the message.
        {kUmlauts,
         "",
         {u("Größe Übung.txt"), u("abc"), u("ä")},
         nullptr,
         {u("2 Umlaute ersetzt."), u("2 Umlaute ersetzt."), u("3 Umlaute ersetzt.")}},
        {kUmlauts,
         "",
         {u("Öl"), u("Bär")},
         "Oel",
         {u("0 Umlaute ersetzt."), u("1 Umlaute ersetzt.")}},
        {kTrim, "", {u(" a ")}, nullptr, {}},
        {kInvert, "", {u("a")}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(u'|').toStdString());
        fs.remove(QStringLiteral("C:\\F"));
        fs.addDirectory(QStringLiteral("C:\\F"));
        reporter = {};
        QStringList entries;
        for (const QString& name : c.names) {
            entries << add(name);
        }
        if (c.blocker) {
            add(u(c.blocker));
        }
        run(c.modification, entries, u(c.p1));
        EXPECT_EQ(reporter.countTexts, c.texts);
        // The conditional applies to the whole "or" expression, so either reason expects one
        // failure. Comparing with a std::string compares the characters; two plain char pointers
        // would compare addresses.
        EXPECT_EQ(reporter.failures.size(), c.blocker || c.p1 == std::string("0") ? 1 : 0);
    }
}

// "ABC.TXT" is in capitals already, so it counts as renamed without a call to the file system;
// only "Straße" causes one.
TEST_F(ModificationRun, UnchangedNamesAreNotRenamedButCount) {
    const QStringList entries = {add(u("ABC.TXT")), add(u("Straße"))};
    BatchResult result = run(kUpper, entries);
    EXPECT_EQ(fs.renameCalls(), 1);
    EXPECT_EQ(result.renamed, 2);
    EXPECT_TRUE(reporter.failures.isEmpty());
    EXPECT_EQ(names(), (QStringList{u("ABC.TXT"), u("STRAßE")}));

    // The stem of three letters is below the limit of 9, yet the name changes because shortening
    // also lowers the extension.
    reporter = {};
    result = run(kShorten, {entries[0]}, u("9"));
    EXPECT_EQ(reporter.countTexts, QStringList{u("Ausdruck 1 mal auf 9Zeichen gekürzt.")});
    EXPECT_EQ(names(), (QStringList{u("ABC.txt"), u("STRAßE")}));

    // Replacing a text by itself is a match and is counted, but the name stays the same and no
    // rename call follows.
    reporter = {};
    const int calls = fs.renameCalls();
    run(kReplace, {u("C:\\F\\ABC.txt")}, u("ABC"), u("ABC"));
    EXPECT_EQ(reporter.countTexts, QStringList{u("Ausdruck 1 mal ersetzt.")});
    EXPECT_EQ(fs.renameCalls(), calls);
    // A new name that differs from the old one only in letter case is a real rename and is not
    // blocked by the entry itself.
    run(kReplace, {u("C:\\F\\ABC.txt")}, u("ABC"), u("abc"));
    EXPECT_EQ(names(), (QStringList{u("STRAßE"), u("abc.txt")}));
}

// An unchanged name renames nothing, but an entry that vanished since it was
// selected is reported like any failed rename.
TEST_F(ModificationRun, UnchangedNameOfAVanishedEntryFails) {
    // Both names are in capitals already, so no rename call can reveal the missing file. The
    // failure has to come from a separate look at whether the entry exists.
    const QStringList entries = {add(u("ABC.TXT")), add(u("DEF.TXT"))};
    fs.remove(entries[0]);
    const BatchResult result = run(kUpper, entries);
    EXPECT_EQ(reporter.failures, QStringList{entries[0]});
    EXPECT_EQ(result.renamed, 1);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(fs.renameCalls(), 0);
}

// A new name holding a control character (a pasted line break, a tab, DEL
// left over by trimming) is refused like any name that is not allowed.
TEST_F(ModificationRun, NewNamesWithControlCharactersAreRefused) {
    // Trimming takes the blank at the front but not the DEL at the end, so the result "Brief" plus
    // DEL still holds a control character. As every case is refused, the same entry serves them
    // all and must keep its name to the end.
    const QString entry = add(u(" Brief\x7f"));
    const struct {
        const QString& modification;
        const char* p1;
        const char* p2;
    } cases[] = {
        {kTrim, "", ""},
        {kReplace, "Brief", "Zeile 1\nZeile 2"},
        {kInsert, "\t", "1"},
        {kInsert, "\x1b", "2"},
    };
    for (const auto& c : cases) {
        reporter = {};
        run(c.modification, {entry}, u(c.p1), u(c.p2));
        EXPECT_EQ(reporter.failures, QStringList{entry}) << c.p1 << c.p2;
    }
    EXPECT_EQ(names(), QStringList{u(" Brief\x7f")});
}

TEST_F(ModificationRun, NothingHappens) {
    const QStringList entries = {add(u("Urlaub.jpg"))};
    struct Case {
        const QString modification;
        const char* p1;
        const char* p2;
        std::vector<int> positions;  // the walk still shows its progress
    };
    // An unknown modification, or an empty parameter that delete, insert or shorten needs, ends
    // the run before the walk, so no position is reported. Replace with an empty parameter does
    // walk the list, shows position 0 for the single entry and changes nothing. None of these
    // counts as stopped, in contrast to a parameter that is not an integer.
    const Case cases[] = {
        {u("alles groß schreiben"), "", "", {}},
        {u(""), "", "", {}},
        {kDelete, "", "", {}},
        {kInsert, "", "3", {}},
        {kInsert, "x", "", {}},
        {kShorten, "", "", {}},
        {kReplace, "", "Ferien", {0}},
        {kReplace, "Urlaub", "", {0}},
    };
    for (const Case& c : cases) {
        reporter = {};
        const BatchResult result = run(c.modification, entries, u(c.p1), u(c.p2));
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(reporter.positions, c.positions) << c.modification.toStdString();
        EXPECT_TRUE(reporter.countTexts.isEmpty());
    }
    EXPECT_EQ(fs.renameCalls(), 0);
    EXPECT_EQ(names(), QStringList{u("Urlaub.jpg")});
}

TEST_F(ModificationRun, NonIntegerParameterStopsBeforeAnyRename) {
    const QStringList entries = {add(u("a.jpg")), add(u("b.jpg"))};
    struct Case {
        const QString& modification;
        const char* p1;
        const char* p2;
        const char* named;
    };
    // The message quotes the parameter that could not be read. 2147483648 is one above the largest
    // signed 32-bit value, and " 3" fails because of its leading blank. With "y" and "x" both are
    // wrong, and "x" is quoted since the maximum is the second parameter.
    const Case cases[] = {
        {kInsert, "x", "1a", "1a"}, {kInsert, "x", "2147483648", "2147483648"},
        {kShorten, " 3", "", " 3"}, {kRandom, "y", "x", "x"},  // the maximum is read first
        {kRandom, "y", "10", "y"},  {kRandom, "5", "zehn", "zehn"},
    };
    for (const Case& c : cases) {
        reporter = {};
        const BatchResult result = run(c.modification, entries, u(c.p1), u(c.p2));
        EXPECT_TRUE(result.stopped) << c.named;
        EXPECT_EQ(result.message, invalidIntegerMessage(u(c.named)));
        EXPECT_TRUE(reporter.countTexts.isEmpty());
        EXPECT_TRUE(reporter.failures.isEmpty());
    }
    EXPECT_EQ(fs.renameCalls(), 0);
}

TEST_F(ModificationRun, NamesNeverLeaveTheirDirectory) {
    // The subdirectory exists so that a name such as "sub\a.jpg" would have a real place to go.
    // Without it the rename could fail merely for want of a target directory, and the test would
    // prove little.
    fs.addDirectory(QStringLiteral("C:\\F\\sub"));
    const QStringList entries = {add(u("a.jpg"))};
    struct Case {
        const QString& modification;
        const char* p1;
        const char* p2;
    };
    // Besides separators this covers results that are no usable name: replacing all of "a.jpg" by
    // "." and deleting all of it, which leaves an empty name. Each case is refused, so "a.jpg" is
    // still there for the next one.
    const Case cases[] = {
        {kReplace, "a", "sub\\a"}, {kReplace, "a", "../a"},  {kInsert, "\\sub\\", "0"},
        {kInsert, "/", "1"},       {kReplace, "a.jpg", "."}, {kDelete, "a.jpg", ""},
    };
    for (const Case& c : cases) {
        reporter = {};
        run(c.modification, entries, u(c.p1), u(c.p2));
        EXPECT_EQ(reporter.failures, entries) << c.p1 << c.p2;
    }
    // Trimming a name made of blanks leaves nothing, and the empty name is refused like the one
    // from the delete case.
    const QString blanks = add(u("   "));
    reporter = {};
    run(kTrim, {blanks});
    EXPECT_EQ(reporter.failures, QStringList{blanks});
    EXPECT_EQ(names(), (QStringList{u("   "), u("a.jpg"), u("sub")}));
}

// A minimum of 7 above a maximum of 6 leaves no length to choose from. The run stops with its
// message before the walk, so not even a position is reported.
TEST_F(ModificationRun, RandomNamesRefusedBoundsRenameNothing) {
    const QStringList entries = {add(u("a.jpg"))};
    const BatchResult result = run(kRandom, entries, u("7"), u("6"));
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.message, u("Bitte Parameter angeben !!!"));
    EXPECT_EQ(fs.renameCalls(), 0);
    EXPECT_TRUE(reporter.countTexts.isEmpty());
    EXPECT_TRUE(reporter.positions.empty());
}

TEST_F(ModificationRun, RandomNamesFollowTheDrawOrder) {
    QStringList entries;
    for (const char* name : {"Foto.JPG", "Ordner", "c.tar.GZ"}) {
        entries << add(u(name));
    }
    random.setSeed(999);  // the run must seed it again
    const BatchResult result = run(kRandom, entries, u("2"), u("9"), 4711);
    EXPECT_EQ(result.renamed, 3);
    EXPECT_EQ(reporter.countTexts, QStringList{u("3 neue, zufällige Namen vergeben.")});
    EXPECT_EQ(reporter.positions, (std::vector<int>{0, 1, 2}));

    // Per entry: one draw of the length from 0..max-min, then one per character.
    Random expected(4711);
    QStringList expectedNames;
    // Listed in the order of the entries. The extension begins at the last dot and keeps its
    // letter case, so "c.tar.GZ" contributes ".GZ" and "Ordner" nothing.
    const QStringList extensions = {u(".JPG"), u(""), u(".GZ")};
    for (const QString& extension : extensions) {
        // draw(8) yields 0 to 7, which gives lengths from 2 to 9, both bounds included.
        const int length = 2 + static_cast<int>(expected.draw(8));
        QString name;
        for (int i = 0; i < length; ++i) {
            name += randomNameAlphabet()[expected.draw(86)];
        }
        expectedNames << name + extension;
    }
    // The expected names are in draw order and names() is in path order, so both lists are sorted
    // before they are compared.
    expectedNames.sort();
    QStringList got = names();
    got.sort();
    EXPECT_EQ(got, expectedNames);
    // The generator goes on from where the walk left it.
    EXPECT_EQ(random.draw(1000000), expected.draw(1000000));
}

// With length 0 only the extension remains: "Foto.JPG" becomes ".JPG", while "Ordner" has none and
// its empty name is refused. Unlike replace, random naming sends a single count text at the end of
// the walk, holding the successes only.
TEST_F(ModificationRun, RandomNamesOfLengthZero) {
    const QStringList entries = {add(u("Foto.JPG")), add(u("Ordner"))};
    const BatchResult result = run(kRandom, entries, u("0"), u("0"));
    EXPECT_EQ(reporter.failures, QStringList{entries[1]});
    EXPECT_EQ(result.renamed, 1);
    EXPECT_EQ(names(), (QStringList{u(".JPG"), u("Ordner")}));
    EXPECT_EQ(reporter.countTexts, QStringList{u("1 neue, zufällige Namen vergeben.")});

    // The only entry fails: the count is 0.
    add(u("Bild.JPG"));
    reporter = {};
    run(kRandom, {u("C:\\F\\Bild.JPG")}, u("0"), u("0"));
    EXPECT_EQ(reporter.countTexts, QStringList{u("0 neue, zufällige Namen vergeben.")});
}

// Random names of every kind of character, through every modification.
TEST(ModificationProperties, AnyNameIsSafe) {
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // below may give other values with another one.
    std::mt19937 gen(20240601);
    // The pool holds code points rather than UTF-16 units, so one pick is one whole character. It
    // contains stray low surrogates but no high ones: a lone high one could join with a low one
    // after it, and the size comparisons against points would no longer hold.
    std::u32string pool;
    for (char32_t c = 1; c < 0x100; ++c) {
        if (c != U'\\' && c != U'/') {
            pool.push_back(c);
        }
    }
    pool += U"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ";           // the rest of Windows-1252
    pool += U"ẞıİǅΣσςДж中ﬁŉ😀𝔄𐐷";                      // beyond it, some outside the BMP
    for (char32_t c = 0xDC80; c <= 0xDCFF; c += 7) {  // stray bytes
        pool.push_back(c);
    }
    const LocaleFormats locale = german();

    for (int round = 0; round < 1000; ++round) {
        std::u32string points;
        const int length = std::uniform_int_distribution<int>(1, 12)(gen);
        for (int i = 0; i < length; ++i) {
            points.push_back(pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(gen)]);
        }
        const QString name = fromCodePoints(points);
        // These two stand for the directory itself and its parent, so they cannot serve as the
        // name of a file.
        if (name == u(".") || name == u("..")) {
            continue;
        }
        SCOPED_TRACE(name.toStdString());
        for (const QString& m : modificationNames()) {
            MemoryFileSystem fs;
            fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
            fs.addDirectory(QStringLiteral("C:\\F"));
            const QString entry = QStringLiteral("C:\\F\\") + name;
            fs.addFile(entry);
            RecordingReporter reporter;
            Random random;
            // Parameters drawn from the same name, so expressions do match.
            const QString p1 = m == kShorten || m == kRandom ? u("3") : name.left(2);
            const QString p2 = m == kInsert || m == kRandom ? u("5") : u("x");
            PlanRequest request = test::modificationRequest({entry}, {m, p1, p2}, random, round);
            test::runBatch(fs, request, reporter, {.resolveChains = false, .locale = &locale});
            for (const QString& path : fs.paths()) {
                if (path.startsWith(QStringLiteral("C:\\F\\"))) {
                    EXPECT_FALSE(path.mid(5).contains(u'\\')) << m.toStdString();
                    EXPECT_FALSE(path.mid(5).contains(u'/')) << m.toStdString();
                }
            }
            // Whether the rename succeeded or was refused, the entry must still be there exactly
            // once, neither lost nor doubled.
            EXPECT_EQ(fs.paths().size(), 3u) << m.toStdString();  // C:, C:\F, the entry
        }

        // Letter case: same length; a changed character is a class letter
        // turned into its partner.
        for (QString (*f)(const QString&) : {allUpperCase, allLowerCase, invertCase,
                                             wordStartsUpperRestLower, wordStartsUpperRestKept}) {
            const std::u32string after = toCodePoints(f(name));
            // An assertion that ends the test, because the loop below reads after[i] for every
            // index of points.
            ASSERT_EQ(after.size(), points.size());
            for (size_t i = 0; i < points.size(); ++i) {
                const char32_t a = points[i];
                const char32_t b = after[i];
                if (a == b) {
                    continue;
                }
                // Capital and small letter lie 32 apart both in ASCII and for the umlauts: A is 65
                // and a is 97, Ä is 196 and ä is 228.
                EXPECT_TRUE((isUpperLetter(a) && isLowerLetter(b) && b == a + 32) ||
                            (isLowerLetter(a) && isUpperLetter(b) && b == a - 32))
                    << unsigned(a) << " -> " << unsigned(b);
            }
        }
        // Shortening keeps whole characters: a prefix of the stem, then the extension.
        const std::u32string shortened = toCodePoints(shortenName(name, 2));
        const size_t dot = points.rfind(U'.');
        // Without a dot the whole name is the stem. For "abc.d" the stem is 3 characters long, so
        // shortening to 2 must give 2 + (5 - 3) = 4. Only the length of the extension is checked,
        // since its letters may have been lowered.
        const size_t stem = dot == std::u32string::npos ? points.size() : dot;
        ASSERT_EQ(shortened.size(), std::min<size_t>(stem, 2) + (points.size() - stem));
        EXPECT_EQ(shortened.substr(0, std::min<size_t>(stem, 2)),
                  points.substr(0, std::min<size_t>(stem, 2)));
    }
}

}  // namespace
}  // namespace nw
