/*
 * Tests that presets survive the way to an INI file and back, and that whatever is wrong with a
 * file or a name is refused with a reason. Presets made from a number, or one good file with a
 * single line changed, go through a store on a temporary folder. Saving, renaming and deleting
 * give no value on success and a message otherwise; loading gives either a whole preset or an
 * error text. The last test changes an environment variable of the process and must put it back.
 */
#include "app/presets.h"
#include "batch/rules/namepart.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace nw {
namespace {

// A preset whose every field differs from the defaults, varied by n so that
// a few of them take every value of every choice.
Preset variedPreset(int n) {
    Preset p;
    // With n from 0 to 5 the remainders go through the values of each choice: the tab runs 0, 1,
    // 2, 0, 1, 2 and the order 0, 1, 2, 3, 4, 0. The casts check nothing, so a divisor must not
    // exceed the number of values.
    p.tab = PresetTab(n % 3);
    p.counting = Counting(n % 2);
    p.example = n % 2 == 0 ? QStringLiteral("0007") : QStringLiteral("aaaz");
    // Blanks at both ends, a comma, quotes, a semicolon and non-ASCII
    // letters: what INI files are quick to change.
    p.addition = QStringLiteral(" Urlaub, \"S\u00fcd\"; %1 ").arg(n);
    p.extension = QStringLiteral("JPG");
    p.folderNameAsAddition = n % 2 == 0;
    p.order = EntryOrder(n % 5);
    // Shifted by one against the tab and the part, so that a mix-up of these fields would show:
    // for n = 0 the tab is 0 and the date choice 1.
    p.dateChoice = DateChoice((n + 1) % 3);
    // The day grows with n, which keeps the date valid up to n = 21.
    p.fixedDate = QDate(2026, 3, 10 + n);
    p.rangeStart = QDate(1999, 12, 31);
    p.rangeEnd = QDate(2030, 1, 1 + n);
    // The remainder keeps the index inside the list, whatever its length, and the step of 4
    // spreads the picks over it.
    p.modification = modificationNames()[(n * 4 + 13) % modificationNames().size()];
    p.param1 = QStringLiteral("IMG_(\\d+)\\.jpg #%1").arg(n);
    // One preset has an empty second parameter, because an empty text must come back as empty and
    // not as missing.
    p.param2 = n == 0 ? QString() : QStringLiteral("Urlaub_$1 = [x]");
    p.part = NamePart(n % 3);
    p.resolveChains = n % 2 == 1;
    p.sidecars = n % 2 == 0;
    p.numberDuplicates = n % 3 != 1;
    return p;
}

class PresetsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    // Writes a file into the preset folder as another program or a damaged
    // disk might have left it.
    void write(const QString& name, const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(store.folder()));
        QFile file(store.fileOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }
    QTemporaryDir tmp;
    // Names a subfolder that does not exist yet, which makes the first save create it. It needs
    // tmp to be declared above it.
    PresetStore store{tmp.path() + QStringLiteral("/vorlagen")};
};

TEST_F(PresetsTest, EveryFieldComesBackAsSaved) {
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        const Preset saved = variedPreset(n);
        const QString name = QStringLiteral("Vorlage %1").arg(n);
        // No value means success; otherwise save gives the reason as text.
        ASSERT_EQ(store.save(name, saved), std::nullopt);
        const PresetLoad loaded = store.load(name);
        // Has to be an ASSERT, since the preset is dereferenced below.
        ASSERT_TRUE(loaded.preset.has_value()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.error, QString());
        EXPECT_EQ(*loaded.preset, saved);
    }
    // The defaults too: the booleans that are on, the first choices.
    Preset defaults;
    // The modification and the dates are filled in first, because save turns down an unknown
    // modification and an invalid date.
    defaults.modification = modificationNames().first();
    defaults.fixedDate = defaults.rangeStart = defaults.rangeEnd = QDate(2026, 1, 1);
    ASSERT_EQ(store.save(QStringLiteral("Standard"), defaults), std::nullopt);
    EXPECT_EQ(store.load(QStringLiteral("Standard")).preset, defaults);
}

TEST_F(PresetsTest, TheFileReadsAsTheWindowSpeaks) {
    // For n = 2 the remainders give tab 2, counting 0, order 2 and part 2, and the fixed date is
    // March 10 + 2. These are the words and the date expected below.
    Preset p = variedPreset(2);
    ASSERT_EQ(store.save(QStringLiteral("Kamera"), p), std::nullopt);
    QFile file(store.folder() + QStringLiteral("/Kamera.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const char* line :
         {"[Vorlage]", "Version=1", "Register=Modifikationen", "[Namen]", "Zaehlweise=numerisch",
          "Reihenfolge=Aufnahmedatum", "Datum=2026-03-12", "GiltFuer=Nur Endung",
          "Umbenennungsketten=false", "Begleitdateien=true"}) {
        // Looks for the text anywhere in the file, so neither the order of the keys nor the group
        // they stand in is checked here.
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    }
}

TEST_F(PresetsTest, SavingNeverReplacesUnlessAskedAndLeavesNoOldKeys) {
    // 1 and 4 give presets that differ, among others in counting and order, so it shows which of
    // the two the file holds.
    const Preset first = variedPreset(1);
    const Preset second = variedPreset(4);
    ASSERT_EQ(store.save(QStringLiteral("Woche"), first), std::nullopt);
    const std::optional<QString> refused = store.save(QStringLiteral("Woche"), second);
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->contains(QStringLiteral("gibt es schon")));
    EXPECT_EQ(store.load(QStringLiteral("Woche")).preset, first);
    // A key of a later version in the old file does not survive a replace.
    {
        QFile file(store.fileOf(QStringLiteral("Woche")));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("\n[Zukunft]\nSchluessel=1\n");
    }
    // The third argument allows the replacement; the refused call above left it out.
    ASSERT_EQ(store.save(QStringLiteral("Woche"), second, true), std::nullopt);
    EXPECT_EQ(store.load(QStringLiteral("Woche")).preset, second);
    QFile file(store.fileOf(QStringLiteral("Woche")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Replacing has to start from an empty file: setting the keys in the old one would carry the
    // foreign group along.
    EXPECT_FALSE(file.readAll().contains("Zukunft"));
}

TEST_F(PresetsTest, WhatNoFileCouldGiveBackIsNotSaved) {
    // Each of the two is valid but for one field, so that field alone must be the cause of the
    // refusal.
    Preset unknown = variedPreset(0);
    unknown.modification = QStringLiteral("Alles grün machen");
    Preset undated = variedPreset(0);
    undated.rangeEnd = QDate();
    for (const Preset& p : {unknown, undated}) {
        EXPECT_TRUE(store.save(QStringLiteral("x"), p).has_value());
    }
    // The refusal has to come before anything is written, or a file would be left that no load
    // accepts.
    EXPECT_FALSE(QFile::exists(store.fileOf(QStringLiteral("x"))));
}

// A file as this version writes it, each case changing one line of it.
const QByteArray kGoodFile =
    "[Vorlage]\n"
    "Version=1\n"
    "Register=Datum\n"
    "\n"
    "[Namen]\n"
    "Zaehlweise=alphabetisch\n"
    "Beispiel=aaaa\n"
    "Zusatz=\"Urlaub \"\n"
    "Erweiterung=\n"
    "VerzeichnisnameAlsZusatz=true\n"
    "Reihenfolge=\"Name, Zahlen nach Wert\"\n"
    "\n"
    "[Datum]\n"
    "Auswahl=Auf das Datum\n"
    "Datum=2026-03-10\n"
    "Von=2020-01-01\n"
    "Bis=2020-12-31\n"
    "\n"
    "[Modifikationen]\n"
    "Modifikation=Z\xC3\xA4hler einf\xC3\xBCgen\n"
    "Parameter1=001\n"
    "Parameter2=0\n"
    "GiltFuer=Nur Name\n"
    "\n"
    "[Einstellungen]\n"
    "Umbenennungsketten=true\n"
    "Begleitdateien=false\n"
    "GleicheNamenNummerieren=true\n";

QByteArray changed(const QByteArray& from, const QByteArray& to) {
    // Works on a copy, so the cases do not affect each other. QByteArray replaces every
    // occurrence, so the text to look for must be long enough to hit the intended line alone.
    QByteArray text = kGoodFile;
    // Without this check a case whose text no longer occurs in the good file would silently test
    // the good file itself.
    EXPECT_TRUE(text.contains(from)) << from.toStdString();
    return text.replace(from, to);
}

// One file and what loading it should give. The expected text is a part of the message in UTF-8,
// since the start of the message, with the path, is checked for the failing cases together.
struct FileCase {
    const char* what;
    QByteArray text;
    const char* errorHolds;  // empty: the file loads
};

// The broken files differ from a good one in one point where possible, so the message can be tied
// to that point. The version is judged before the other keys: an empty file is reported for its
// missing version, and a file of format 7 without further keys as too new, not as incomplete.
TEST_F(PresetsTest, AFileIsTakenWholeOrRefusedWithItsNameAndWhy) {
    // Without its heading the keys of the group Datum fall into Namen, so Datum/Auswahl is the
    // first one missing. February 30 has the right form but is no date. QSettings reads an
    // unquoted comma as a list and @Variant as a stored object, and neither may pass as text. The
    // word with the hex escape is split in two because the d after it is a hex digit too and would
    // be read as part of the escape.
    const FileCase cases[] = {
        {"as written", kGoodFile, ""},
        {"keys in another order",
         changed("[Vorlage]\nVersion=1\nRegister=Datum\n\n", "") +
             "[Vorlage]\nRegister=Datum\nVersion=1\n",
         ""},
        {"empty", "", "Der Eintrag „Vorlage/Version“ fehlt."},
        {"not INI", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR",
         "besch\xC3\xA4"
         "digt"},
        {"a key missing", changed("Begleitdateien=false\n", ""),
         "Der Eintrag „Einstellungen/Begleitdateien“ fehlt."},
        {"a group missing", changed("[Datum]\n", ""), "Der Eintrag „Datum/Auswahl“ fehlt."},
        {"not a boolean", changed("Begleitdateien=false", "Begleitdateien=ja"),
         "„Einstellungen/Begleitdateien“ ist weder true noch false, sondern „ja“."},
        {"not a date", changed("Datum=2026-03-10", "Datum=10.03.2026"),
         "„Datum/Datum“ ist kein Datum (JJJJ-MM-TT), sondern „10.03.2026“."},
        {"no such day", changed("Bis=2020-12-31", "Bis=2020-02-30"), "„Datum/Bis“ ist kein Datum"},
        {"a list for a text", changed("Beispiel=aaaa", "Beispiel=aaaa, bbbb"),
         "„Namen/Beispiel“ ist kein einfacher Text."},
        {"a variant for a text", changed("Zusatz=\"Urlaub \"", "Zusatz=@Variant(\\0\\0\\0\\x2)"),
         "„Namen/Zusatz“ ist kein einfacher Text."},
        {"version not a number", changed("Version=1", "Version=eins"),
         "Die Version „eins“ ist keine Formatnummer."},
        {"version zero", changed("Version=1", "Version=0"), "keine Formatnummer"},
        {"newer version", changed("Version=1", "Version=2"),
         "stammt aus einer neueren Version von Namwandel (Format 2; dieses Programm liest "
         "Format 1)."},
        // A later format may have dropped keys: its version is what counts.
        {"newer version, keys gone", "[Vorlage]\nVersion=7\n", "neueren Version"},
        {"unknown modification", changed("Z\xC3\xA4hler einf\xC3\xBCgen", "Alles rot malen"),
         "nennt eine unbekannte Modifikation: „Alles rot malen“."},
        {"modification in other case", changed("Z\xC3\xA4hler einf\xC3\xBCgen", "zähler einfügen"),
         "unbekannte Modifikation"},
        {"unknown order", changed("\"Name, Zahlen nach Wert\"", "Zufall"),
         "nennt bei „Namen/Reihenfolge“ eine unbekannte Auswahl: „Zufall“."},
        {"unknown tab", changed("Register=Datum", "Register=Extras"),
         "„Vorlage/Register“ eine unbekannte Auswahl"},
        {"unknown counting", changed("alphabetisch", "r\xC3\xB6misch"), "„Namen/Zaehlweise“"},
        {"unknown date choice", changed("Auswahl=Auf das Datum", "Auswahl=Gestern"),
         "„Datum/Auswahl“"},
        {"unknown part", changed("GiltFuer=Nur Name", "GiltFuer=Nur Pfad"),
         "„Modifikationen/GiltFuer“"},
    };
    int n = 0;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A file of its own per case: nothing read before can linger.
        const QString name = QStringLiteral("Fall %1").arg(++n);
        write(name, c.text);
        const PresetLoad loaded = store.load(name);
        // An empty expectation marks a file that must load. The values below then hold for both
        // such cases, as they differ only in the order of the keys.
        if (*c.errorHolds == 0) {
            ASSERT_TRUE(loaded.preset.has_value()) << loaded.error.toStdString();
            EXPECT_EQ(loaded.preset->tab, PresetTab::Dates);
            EXPECT_EQ(loaded.preset->counting, Counting::Alphabetic);
            // The blank at the end survives because the value is quoted in the file.
            EXPECT_EQ(loaded.preset->addition, QStringLiteral("Urlaub "));
            // A key with nothing after the equals sign counts as present and empty, unlike a
            // missing key.
            EXPECT_EQ(loaded.preset->extension, QString());
            EXPECT_EQ(loaded.preset->order, EntryOrder::NumbersByValue);
            EXPECT_EQ(loaded.preset->dateChoice, DateChoice::Fixed);
            EXPECT_EQ(loaded.preset->rangeEnd, QDate(2020, 12, 31));
            EXPECT_EQ(loaded.preset->modification, QStringLiteral("Z\u00e4hler einf\u00fcgen"));
            EXPECT_EQ(loaded.preset->part, NamePart::Stem);
            EXPECT_TRUE(loaded.preset->numberDuplicates);
            continue;
        }
        // No half-filled preset may come back: one bad line costs the whole file.
        EXPECT_FALSE(loaded.preset.has_value());
        // The message names the file, then says why.
        EXPECT_TRUE(loaded.error.startsWith(
            QStringLiteral("Die Vorlage \u201e%1\u201c ").arg(store.fileOf(name))))
            << loaded.error.toStdString();
        EXPECT_TRUE(loaded.error.contains(QString::fromUtf8(c.errorHolds)))
            << loaded.error.toStdString();
    }
}

TEST_F(PresetsTest, AMissingOrUnreadableFileIsSaidSo) {
    EXPECT_EQ(store.load(QStringLiteral("fehlt")).error,
              QStringLiteral("Die Vorlage \u201e%1\u201c gibt es nicht.")
                  .arg(store.fileOf(QStringLiteral("fehlt"))));
    // A folder in the place of the file exists and yet cannot be read as one, which sets this
    // message apart from the one above.
    ASSERT_TRUE(QDir().mkpath(store.fileOf(QStringLiteral("Ordner"))));
    EXPECT_TRUE(store.load(QStringLiteral("Ordner"))
                    .error.contains(QStringLiteral("kann nicht gelesen werden")));
}

TEST_F(PresetsTest, ANameNeverChoosesAPathOutsideTheFolder) {
    // One real preset serves as the source and the target of the attempts below, and shows at the
    // end whether any of them touched it.
    ASSERT_EQ(store.save(QStringLiteral("echt"), variedPreset(3)), std::nullopt);
    // Covers the empty name, path separators, a leading dot, control characters up to U+0085, half
    // a surrogate pair, which has no valid UTF-8 form, and a name one character over the limit of
    // 200.
    const QString hostile[] = {
        QString(),
        QStringLiteral("/"),
        QStringLiteral("."),
        QStringLiteral(".."),
        QStringLiteral("../echt"),
        QStringLiteral("../../etc/passwd"),
        QStringLiteral("a/b"),
        QStringLiteral("/tmp/x"),
        QStringLiteral(".versteckt"),
        QStringLiteral("Zeile\nzwei"),
        QStringLiteral("Tab\tulator"),
        QStringLiteral("Ende\r"),
        QStringLiteral("DEL\x7f"),
        QStringLiteral("C1\u0085"),
        QString(QChar(0xD800)) + QStringLiteral("halb"),
        QString(201, u'x'),
    };
    for (const QString& name : hostile) {
        SCOPED_TRACE(name.toStdString());
        // The check is tried alone and then through every call that takes a name, as none of them
        // may rely on the caller having asked first. Renaming is tried in both directions.
        EXPECT_TRUE(presetNameProblem(name).has_value());
        EXPECT_TRUE(store.save(name, variedPreset(0)).has_value());
        EXPECT_FALSE(store.load(name).preset.has_value());
        EXPECT_TRUE(store.rename(QStringLiteral("echt"), name).has_value());
        EXPECT_TRUE(store.rename(name, QStringLiteral("neu")).has_value());
        EXPECT_TRUE(store.remove(name).has_value());
    }
    // Nothing was written, moved or removed anywhere.
    EXPECT_EQ(store.list(), QStringList{QStringLiteral("echt")});
    // Looks one level above the store, hidden entries included, where a name beginning with ../
    // would have left its file.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("vorlagen")});
    EXPECT_EQ(store.load(QStringLiteral("echt")).preset, variedPreset(3));

    // What a file name may hold otherwise is a name.
    for (const QString& name :
         {QStringLiteral("Urlaub 2026"), QStringLiteral("Karte: Kamera (alt)"),
          QStringLiteral("a\\b"), QStringLiteral("Gr\u00fc\u00dfe \U0001F4F7"),
          QStringLiteral("x..y"), QString(200, u'x')}) {
        // The other side of the limits: exactly 200 characters are accepted, dots may stand inside
        // a name, a backslash counts as an ordinary character, and the camera sign is a complete
        // surrogate pair.
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(presetNameProblem(name), std::nullopt);
        ASSERT_EQ(store.save(name, variedPreset(1)), std::nullopt);
        // Accepting the name is not enough; the file made from it must be found again under the
        // same name.
        EXPECT_EQ(store.load(name).preset, variedPreset(1));
    }
}

TEST_F(PresetsTest, PresetsAreListedRenamedAndDeleted) {
    EXPECT_EQ(store.list(), QStringList());  // no folder yet
    for (const char* name : {"woche", "Archiv", "Scanner"}) {
        ASSERT_EQ(store.save(QString::fromUtf8(name), variedPreset(2)), std::nullopt);
    }
    // Neither other files nor names no preset can have are listed.
    write(QStringLiteral(".versteckt"), kGoodFile);
    {
        // Opening for writing already creates the file, so it can stay empty.
        QFile other(store.folder() + QStringLiteral("/Notiz.txt"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(store.list(), (QStringList{"Archiv", "Scanner", "woche"}));

    // Changing just the case must not be taken for a clash with the preset's own old name.
    ASSERT_EQ(store.rename(QStringLiteral("woche"), QStringLiteral("Woche")), std::nullopt);
    EXPECT_EQ(store.load(QStringLiteral("Woche")).preset, variedPreset(2));
    // Renaming onto another preset keeps both as they were.
    Preset scanner = variedPreset(5);
    // Gives Scanner other contents first. Both presets were saved with the same values, so an
    // overwritten one could not be told apart otherwise.
    ASSERT_EQ(store.save(QStringLiteral("Scanner"), scanner, true), std::nullopt);
    const std::optional<QString> taken =
        store.rename(QStringLiteral("Woche"), QStringLiteral("Scanner"));
    ASSERT_TRUE(taken.has_value());
    EXPECT_TRUE(taken->contains(QStringLiteral("gibt es schon")));
    EXPECT_EQ(store.load(QStringLiteral("Scanner")).preset, scanner);
    // The source has to exist, even if the new name is free.
    EXPECT_TRUE(store.rename(QStringLiteral("fehlt"), QStringLiteral("neu")).has_value());

    ASSERT_EQ(store.remove(QStringLiteral("Archiv")), std::nullopt);
    // A second delete reports that there is nothing left, instead of passing as done.
    EXPECT_TRUE(store.remove(QStringLiteral("Archiv")).has_value());
    EXPECT_EQ(store.list(), (QStringList{"Scanner", "Woche"}));
}

TEST(PresetFolderTest, FollowsXdgConfigHomeWhenAbsolute) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Kept beside the value, because qgetenv gives an empty result both for an unset variable and
    // for an empty one.
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    // The fallback for a relative, an empty and an unset value: a relative path would make the
    // folder depend on where the program was started.
    const QString home = QDir::homePath() + QStringLiteral("/.config/namwandel/vorlagen");
    const struct {
        const char* value;  // nullptr: unset
        QString folder;
    } cases[] = {
        {"/srv/konfig", QStringLiteral("/srv/konfig/namwandel/vorlagen")},
        {"relativ/konfig", home},
        {"", home},
        {nullptr, home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        if (c.value == nullptr) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", c.value);
        }
        // The checks in this loop are EXPECTs, so a failing case does not leave the test before
        // the variable is restored.
        EXPECT_EQ(defaultPresetFolder(), c.folder);
        // A store made without a folder has to use the same default.
        EXPECT_EQ(PresetStore().folder(), c.folder);
    }
    // Later tests in the same process would otherwise see the value of the last case.
    if (had) {
        qputenv("XDG_CONFIG_HOME", saved);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
}  // namespace nw
