// The batch command line of the real program, started with no display: a
// table of command lines over one small folder, the bytes of a name that is
// no UTF-8, JSON read back by a script, and batches that go back and forth
// between the command line and the window through the one journal store.
#include "app/clibatch.h"
#include "app/control.h"
#include "app/modalcloser.h"
#include "app/presets.h"
#include "app/tform1.h"
#include "batch/run/journal/store.h"
#include "platform/posixfilesystem.h"
#include "support/fixedclock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace nw {
namespace {

using test::control;

// What one finished process left behind. The status stays -1 if the program crashed or did not
// start, a value that matches none of the statuses 0, 1 and 2 the tests expect.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// Gives each test a photo folder of its own, with settings and journal folders beside it. The
// stores opened here and the child process started by program() work on the same directories, so a
// test can save a preset for the program to read, or open a window on the journals the program
// wrote.
class CliBatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // Links in the path of the temporary directory are resolved once here, so a path the
        // program prints in resolved form still matches the text built from folder.
        root = QDir(tmp.path()).canonicalPath();
        folder = root + QStringLiteral("/Fotos");
        // mkpath creates missing parents too, so /Fotos comes into being along with /Fotos/sub.
        // This has to come before touch(), because QFile creates files but no directories.
        for (const char* dir : {"/Fotos/sub", "/state", "/config"}) {
            ASSERT_TRUE(QDir().mkpath(root + QLatin1String(dir)));
        }
        // Three plain files, a hidden one and one in the subfolder: naming the folder without
        // selection options gives exactly three entries, while the hidden file and the deep one
        // show up only through their options.
        for (const char* name :
             {"IMG_1.jpg", "IMG_2.jpg", "notiz.txt", ".versteckt.jpg", "sub/tief.jpg"}) {
            touch(QString::fromLatin1(name));
        }
        // The path has to be the one the program derives from XDG_CONFIG_HOME as program() sets
        // it; otherwise presets saved here would be unknown to the child process.
        presets =
            std::make_unique<PresetStore>(root + QStringLiteral("/config/namwandel/vorlagen"));
        // Likewise tied to XDG_STATE_HOME in program(), so that window and command line share
        // their journals.
        store = std::make_unique<JournalStore>(root + QStringLiteral("/state/namwandel"));
    }
    // Creates an empty file, or empties one that exists. A failed ASSERT leaves this helper but
    // not the calling test, which goes on with the failure recorded.
    void touch(const QString& name) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    // Every entry below the folder, relative and sorted.
    QStringList names() const {
        // The +1 drops the slash after the folder as well, so that /…/Fotos/sub/tief.jpg becomes
        // sub/tief.jpg. The iterator promises no order, hence the sort; it compares code units,
        // which puts a leading dot before capitals and capitals before small letters.
        QStringList found;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found << it.next().mid(folder.size() + 1);
        }
        found.sort();
        return found;
    }
    // The program as a script starts it: its own process, no display, a C
    // locale with UTF-8, and this test's folders for settings and journal.
    Outcome program(QStringList args, const QByteArray& input = {}) const {
        // The replacement works inside an argument too: %F/notiz.txt becomes the full path of that
        // file. The list is a copy, so the table of cases keeps its placeholders.
        for (QString& arg : args) {
            arg.replace(QStringLiteral("%F"), folder);
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Whatever the tester's session says about display, Qt platform or language must not reach
        // the child, or the result would depend on the machine.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"}) {
            env.remove(QString::fromLatin1(name));
        }
        // LC_ALL outranks LANG and the single LC_ variables, so removing those is not needed. The
        // UTF-8 part lets names and options with umlauts pass through the arguments.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        // These two have to stay in step with the paths given to the stores in SetUp.
        env.insert(QStringLiteral("XDG_STATE_HOME"), root + QStringLiteral("/state"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(NAMWANDEL_PROGRAM), args);
        process.write(input);
        // Closes standard input once the buffered bytes are written, so a child that reads it
        // meets the end of input and does not wait for more.
        process.closeWriteChannel();
        Outcome run;
        // Without a time limit a hanging program hangs the test. A program that cannot be started
        // also lands here, since waitForFinished then returns false; the default Outcome with
        // status -1 goes back to the caller.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "the program did not end normally";
            return run;
        }
        run.status = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    // save() answers with nullopt on success, and anything else fails the test here, before a
    // missing preset could show up as a puzzling refusal by the program.
    void savePreset(const QString& name, const Preset& preset) {
        ASSERT_EQ(presets->save(name, preset), std::nullopt);
    }

    // Declared first and therefore destroyed last: the directory is removed after the stores that
    // point into it are gone.
    QTemporaryDir tmp;
    QString root;
    QString folder;
    std::unique_ptr<PresetStore> presets;
    std::unique_ptr<JournalStore> store;
};

// The tree as SetUp leaves it, in the order names() sorts it. A file added in SetUp has to be
// added here as well, at its sorted place.
const QStringList kUntouched = {".versteckt.jpg", "IMG_1.jpg", "IMG_2.jpg",
                                "notiz.txt",      "sub",       "sub/tief.jpg"};

// One command line and what it must lead to. The two texts are fragments to be found in the
// output, so an empty one demands nothing; an empty list of names stands for kUntouched.
struct LineCase {
    // Also becomes the test's name, with other characters than letters and digits replaced, so two
    // cases must still differ after that.
    const char* what;
    QStringList args;  // %F is the folder
    int status;
    const char* outHolds;
    const char* errHolds;
    QStringList after;  // the folder afterwards
};

// Joins the folder fixture with the table, so each line of the table starts from a fresh folder
// and no case sees the renames of another.
class CliLineTest : public CliBatchTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CliLineTest, PlansRunsOrRefuses) {
    const LineCase& c = GetParam();
    // The presets the cases name: one per tab of the window.
    Preset woche = windowStartPreset(QDate(2026, 3, 10));
    // The blank at the end belongs to the addition: the counter follows directly, as in "Woche
    // 0001.txt".
    woche.addition = QStringLiteral("Woche ");
    savePreset(QStringLiteral("Woche"), woche);
    // A copy, so the addition "Woche " travels along in a preset that is set to the modifications
    // tab. One case counts on this: with --numerisch 7 the names tab takes over and notiz.txt
    // becomes "Woche 7.txt".
    Preset gross = woche;
    gross.tab = PresetTab::Modifications;
    gross.modification = QStringLiteral("Alles gro\u00df schreiben");
    // Limits the capitals to the extension: notiz.txt becomes notiz.TXT and not NOTIZ.TXT.
    gross.part = NamePart::Extension;
    savePreset(QStringLiteral("Gro\u00df"), gross);

    const Outcome run = program(c.args);
    EXPECT_EQ(run.status, c.status) << run.out.toStdString() << run.err.toStdString();
    // Expected texts carry the same %F as the arguments, because the folder's path is known only
    // while the test runs.
    const auto holds = [this](const char* text) {
        return QString::fromUtf8(text).replace(QStringLiteral("%F"), folder);
    };
    EXPECT_TRUE(run.out.contains(holds(c.outHolds))) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(holds(c.errHolds))) << run.err.toStdString();
    // Checked for plans and refusals as well, which shows that without --ausfuehren, or with a bad
    // line, no name in the folder has changed.
    EXPECT_EQ(names(), c.after.isEmpty() ? kUntouched : c.after);
    // A refused line writes nothing to standard output, so a script reading it does not take an
    // error message for a result.
    if (c.status == 2) {
        EXPECT_EQ(run.out, QString());
    }
}

// Status 0 means planned or run without trouble, 1 a conflict or an entry that failed, 2 a line
// refused as a whole. For a conflict, replacing 2 by 1 turns IMG_2.jpg into IMG_1.jpg, which
// exists: the plan names it and ends with 1, and the run does 0 of 1 and changes nothing. In the
// run with "Rom " the counter goes through the sorted files, so notiz.txt is third and becomes
// "Rom 0003.txt". An option given beside a preset replaces the preset's own value, as "Tag " does
// for "Woche ".
INSTANTIATE_TEST_SUITE_P(
    Lines, CliLineTest,
    ::testing::Values(
        // Planned only: the folder's entries as the file list shows them.
        LineCase{"numeric plan",
                 {"--numerisch", "01", "--zusatz", "Rom ", "%F"},
                 0,
                 "/Fotos/IMG_1.jpg \u2192 Rom 01.jpg\n2 %F",
                 "",
                 {}},
        LineCase{"plan counts entries",
                 {"--numerisch", "1", "%F"},
                 0,
                 "3 Eintr\u00e4ge, 0 Konflikte.\n",
                 "",
                 {}},
        LineCase{"alphabetic",
                 {"--alphabetisch", "ab", "%F/notiz.txt"},
                 0,
                 "notiz.txt \u2192 ab.txt\n",
                 "",
                 {}},
        LineCase{"conflict in the preview's words",
                 {"--modifikation", "Ausdruck ersetzen", "--parameter1", "2", "--parameter2", "1",
                  "%F/IMG_2.jpg"},
                 1,
                 "IMG_2.jpg \u2192 IMG_1.jpg \u2014 Konflikt: Ziel existiert bereits\n",
                 "",
                 {}},
        LineCase{"same new name",
                 {"--modifikation", "Dateinamen k\u00fcrzen", "--parameter1", "1", "%F"},
                 1,
                 "Konflikt: Gleicher neuer Name wie Eintrag 1",
                 "",
                 {}},
        LineCase{"run",
                 {"--zusatz", "Rom ", "--ausfuehren", "%F"},
                 0,
                 "Erledigt: 3 von 3 Eintr\u00e4gen.\n",
                 "",
                 {".versteckt.jpg", "Rom 0001.jpg", "Rom 0002.jpg", "Rom 0003.txt", "sub",
                  "sub/tief.jpg"}},
        LineCase{"run, other spelling",
                 {"--ausf\u00fchren", "--modifikation", "Alles klein schreiben", "%F/IMG_1.jpg"},
                 0,
                 "img_1.jpg \u2014 erledigt\n",
                 "",
                 {".versteckt.jpg", "IMG_2.jpg", "img_1.jpg", "notiz.txt", "sub", "sub/tief.jpg"}},
        LineCase{"run with a failed entry",
                 {"--modifikation", "Ausdruck ersetzen", "--parameter1", "2", "--parameter2", "1",
                  "--ausfuehren", "%F/IMG_2.jpg"},
                 1,
                 "Erledigt: 0 von 1 Eintrag.\n",
                 "",
                 {}},
        LineCase{"preset",
                 {"--vorlage", "Gro\u00df", "--ausfuehren", "%F/IMG_1.jpg", "%F/notiz.txt"},
                 0,
                 "IMG_1.JPG",
                 "",
                 {".versteckt.jpg", "IMG_1.JPG", "IMG_2.jpg", "notiz.TXT", "sub", "sub/tief.jpg"}},
        LineCase{"preset overridden",
                 {"--vorlage", "Woche", "--zusatz", "Tag ", "%F"},
                 0,
                 "\u2192 Tag 0001.jpg",
                 "",
                 {}},
        LineCase{"preset with another tab's setting",
                 {"--vorlage", "Gro\u00df", "--numerisch", "7", "%F/notiz.txt"},
                 0,
                 "notiz.txt \u2192 Woche 7.txt",
                 "",
                 {}},
        LineCase{"preset's own addition",
                 {"--vorlage=Woche", "%F/notiz.txt"},
                 0,
                 "\u2192 Woche 0001.txt",
                 "",
                 {}},
        // Selection options.
        LineCase{"filter",
                 {"--numerisch", "1", "--filter", "*.TXT", "%F"},
                 0,
                 "1 Eintrag, 0 Konflikte",
                 "",
                 {}},
        LineCase{"hidden files",
                 {"--numerisch", "1", "--versteckte", "%F"},
                 0,
                 ".versteckt.jpg \u2192 1.jpg",
                 "",
                 {}},
        LineCase{"folders",
                 {"--numerisch", "1", "--verzeichnisse", "%F"},
                 0,
                 "/Fotos/sub \u2192 ",
                 "",
                 {}},
        LineCase{"recursive takes every file below",
                 {"--numerisch", "1", "--rekursiv", "--filter", "*.jpg", "%F"},
                 0,
                 "/Fotos/sub/tief.jpg \u2192 ",
                 "",
                 {}},
        LineCase{"dates", {"--datum", "01.02.2024", "%F/notiz.txt"}, 0, "notiz.txt: ", "", {}},
        // Bad lines: nothing changes, status 2.
        LineCase{"unknown option",
                 {"--numerisch", "1", "--bogus", "%F"},
                 2,
                 "",
                 "Unbekannte Option \u201e--bogus\u201c",
                 {}},
        LineCase{"value missing", {"%F", "--zusatz"}, 2, "", "braucht einen Wert", {}},
        LineCase{"option twice", {"--zusatz", "a", "--zusatz", "b", "%F"}, 2, "", "mehrmals", {}},
        LineCase{"two tabs",
                 {"--zusatz", "a", "--datum", "01.02.2024", "%F"},
                 2,
                 "",
                 "verschiedenen Registern",
                 {}},
        LineCase{"both counters",
                 {"--numerisch", "1", "--alphabetisch", "a", "%F"},
                 2,
                 "",
                 "schlie\u00dfen einander aus",
                 {}},
        LineCase{"nothing to do", {"--rekursiv", "%F"}, 2, "", "Es fehlt, was geschehen soll", {}},
        LineCase{"no path", {"--numerisch", "1"}, 2, "", "Es fehlt ein PFAD", {}},
        LineCase{"missing path",
                 {"--numerisch", "1", "%F/fehlt"},
                 2,
                 "",
                 "/Fotos/fehlt\u201c gibt es nicht",
                 {}},
        LineCase{"not a date",
                 {"--datum", "1.2.2024", "%F"},
                 2,
                 "",
                 "kein Datum der Form TT.MM.JJJJ",
                 {}},
        LineCase{"date too early",
                 {"--zufallsdatum", "01.01.1970", "01.01.2000", "%F"},
                 2,
                 "",
                 "vor dem 01.01.1980",
                 {}},
        LineCase{"unknown modification",
                 {"--modifikation", "Alles bunt", "%F"},
                 2,
                 "",
                 "Unbekannte Modifikation",
                 {}},
        LineCase{"parameter missing",
                 {"--modifikation", "Ausdruck l\u00f6schen", "%F"},
                 2,
                 "",
                 "braucht --parameter1",
                 {}},
        LineCase{"pattern that does not compile",
                 {"--modifikation", "Regul\u00e4ren Ausdruck ersetzen", "--parameter1", "(a", "%F"},
                 2,
                 "",
                 "Ung\u00fcltiger regul\u00e4rer Ausdruck",
                 {}},
        LineCase{"counter that does not convert",
                 {"--numerisch", "x1", "--ausfuehren", "%F"},
                 2,
                 "",
                 "kein g\u00fcltiger Integerwert",
                 {}},
        LineCase{"unknown preset",
                 {"--vorlage", "Fehlt", "%F"},
                 2,
                 "",
                 "/vorlagen/Fehlt.ini\u201c gibt es nicht",
                 {}},
        LineCase{"recursive folders",
                 {"--numerisch", "1", "--rekursiv", "--verzeichnisse", "%F"},
                 2,
                 "",
                 "--rekursiv nimmt nur Dateien",
                 {}},
        LineCase{"undo is a command of its own",
                 {"--rueckgaengig", "--numerisch", "1", "%F"},
                 2,
                 "",
                 "keine weiteren Optionen",
                 {}},
        LineCase{"help wins", {"--numerisch", "1", "--help"}, 0, "--zufallsdatum VON BIS", "", {}}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
        // Googletest accepts letters, digits and underscores in a parameter's name and wants each
        // name once. "run, other spelling" becomes run__other_spelling, with one underscore for
        // the comma and one for the blank.
        std::string name = info.param.what;
        for (char& ch : name) {
            // The cast matters: isalnum is undefined for a negative char, which a byte above 127
            // would be where char is signed.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// Three ways a preset file can be unusable: it breaks off after the tab, it has a higher version
// number, or it is empty. Each has to be refused with status 2 before a file is renamed, although
// --ausfuehren is given, and the message has to carry the file's path so that the user can find
// it.
TEST_F(CliBatchTest, APresetFileThatIsDamagedIsRefusedWithItsName) {
    const struct {
        const char* file;
        const char* content;
        const char* says;
    } cases[] = {
        {"Halb.ini", "[Vorlage]\nVersion=1\nRegister=Namen\n", "ist besch\u00e4digt"},
        {"Neu.ini", "[Vorlage]\nVersion=2\n", "aus einer neueren Version"},
        {"Fremd.ini", "", "ist besch\u00e4digt"},
    };
    // The files are written past the store, and no save() has run in this test, so the folder has
    // to be made by hand.
    QDir().mkpath(presets->folder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(presets->folder() + u'/' + QLatin1String(c.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Flushes the content to disk before the child process opens the file.
        file.close();
        // Cuts ".ini" off: Halb.ini is asked for as Halb, the form in which --vorlage takes a
        // name.
        const QString name = QString::fromLatin1(c.file).chopped(4);
        const Outcome run = program({QStringLiteral("--vorlage"), name,
                                     QStringLiteral("--ausfuehren"), QStringLiteral("%F")});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(presets->fileOf(name))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_EQ(names(), kUntouched);
    }
}

// A name that is no UTF-8 reaches the disk byte for byte and is printed
// so that it can be told apart: the stray byte as \xNN, a backslash doubled.
TEST_F(CliBatchTest, ANameThatIsNoUtf8KeepsItsBytes) {
    // From here on the path is kept as bytes, since a QString decoded from UTF-8 could not carry
    // the single byte E4.
    const QByteArray host = QFile::encodeName(folder);
    // One check covers both calls: if open fails it returns -1, and close(-1) fails too.
    ASSERT_EQ(::close(::open(host + "/b\xE4r.jpg", O_CREAT | O_WRONLY, 0644)), 0);
    // The doubled backslash keeps the output unambiguous. A real backslash followed by x comes out
    // as \\x, whereas \x01 stands for the control byte, so the two cannot be mixed up.
    EXPECT_EQ(printablePath("/a/b\xE4r\\x\x01.jpg"), QStringLiteral("/a/b\\xE4r\\\\x\\x01.jpg"));

    // IMG_1.jpg is named on its own and again through its folder. With b\xE4r.jpg the folder holds
    // four visible files, so the script has to count four entries and not five.
    const Outcome planned = program(
        {QStringLiteral("--modifikation"), QStringLiteral("Alles gro\u00df schreiben"),
         QStringLiteral("--json"), folder + QStringLiteral("/IMG_1.jpg"), QStringLiteral("%F")});
    ASSERT_EQ(planned.status, 0) << planned.err.toStdString();
    // Read back by a script: the bytes field gives the very name.
    QProcess script;
    // The bytes fields are hexadecimal and are expected on the one entry whose name is no UTF-8. A
    // failed assert ends Python with a status other than 0, and its message is shown below. The
    // byte E4 must stay as it is while the ASCII letters around it become capitals. The test needs
    // python3 on the search path.
    script.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys\n"
                        "d=json.load(sys.stdin)\n"
                        "assert d['ausgefuehrt'] is False and d['konflikte']==0, d\n"
                        "e=[x for x in d['eintraege'] if 'alterPfadBytes' in x]\n"
                        "assert len(e)==1, d\n"
                        "old=bytes.fromhex(e[0]['alterPfadBytes'])\n"
                        "new=bytes.fromhex(e[0]['neuerPfadBytes'])\n"
                        "assert old.endswith(b'/b\\xe4r.jpg'), old\n"
                        "assert new.endswith(b'/B\\xe4R.JPG'), new\n"
                        "assert e[0]['alterPfad'].endswith('/b\\\\xE4r.jpg'), e[0]\n"
                        "assert all(x['klasse']=='ok' and x['grund']=='' for x in d['eintraege'])\n"
                        "print(len(d['eintraege']))\n")});
    // Encoding the text again restores the UTF-8 that program() decoded.
    script.write(planned.out.toUtf8());
    script.closeWriteChannel();
    ASSERT_TRUE(script.waitForFinished(-1));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    // The file named twice is one entry.
    EXPECT_EQ(script.readAllStandardOutput(), "4\n");

    // The same change, now carried out. The line for the entry prints the stray byte escaped on
    // both sides of the arrow.
    const Outcome run =
        program({QStringLiteral("--modifikation"), QStringLiteral("Alles gro\u00df schreiben"),
                 QStringLiteral("--ausfuehren"), QStringLiteral("%F")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("/Fotos/b\\xE4r.jpg \u2192 B\\xE4R.JPG \u2014 erledigt\n")))
        << run.out.toStdString();
    // The result is looked up through lstat with raw bytes, so no decoding stands between the
    // check and the name on disk.
    struct stat info {};
    EXPECT_EQ(::lstat(host + "/B\xE4R.JPG", &info), 0);
    // And back, byte for byte.
    EXPECT_EQ(program({QStringLiteral("--rueckgaengig")}).status, 0);
    EXPECT_EQ(::lstat(host + "/b\xE4r.jpg", &info), 0);
}

// The JSON of a run: one object per entry with its result.
TEST_F(CliBatchTest, JsonOfARunTellsEachEntrysResult) {
    // Occupies the name the second entry will get. The counter gives IMG_1.jpg the name Rom
    // 0001.jpg and IMG_2.jpg the name Rom 0002.jpg, so the first can be done and the second has to
    // fail.
    touch(QStringLiteral("Rom 0002.jpg"));
    const Outcome run = program({QStringLiteral("--zusatz"), QStringLiteral("Rom "),
                                 QStringLiteral("--erweiterung"), QStringLiteral("jpg"),
                                 QStringLiteral("--ausfuehren"), QStringLiteral("--json"),
                                 QStringLiteral("%F/IMG_1.jpg"), QStringLiteral("%F/IMG_2.jpg")});
    // One failed entry is enough for status 1, although the other one was renamed.
    EXPECT_EQ(run.status, 1);
    QProcess script;
    // Prints one line per entry and then the totals. Python puts a blank before an empty reason
    // too, which is why the expected first line ends in "erledigt" and a blank.
    script.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys\n"
                        "d=json.load(sys.stdin)\n"
                        "for x in d['eintraege']:\n"
                        "  print(x['alterPfad'].split('/')[-1], x['neuerPfad'].split('/')[-1],"
                        " x['klasse'], x['konflikt'], x['ergebnis'], x['grund'])\n"
                        "print(d['ausgefuehrt'], d['erledigt'], d['konflikte'])\n")});
    script.write(run.out.toUtf8());
    script.closeWriteChannel();
    ASSERT_TRUE(script.waitForFinished(-1));
    EXPECT_EQ(QString::fromUtf8(script.readAllStandardOutput()),
              QStringLiteral("IMG_1.jpg Rom 0001.jpg ok False erledigt \n"
                             "IMG_2.jpg Rom 0002.jpg ziel-existiert True fehlgeschlagen "
                             "Ziel existiert bereits\n"
                             "True 1 1\n"))
        << run.out.toStdString() << script.readAllStandardError().toStdString();
}

// One journal store: a batch run on the command line goes back with Ctrl+Z
// in the window, and one run in the window with --rueckgaengig.
TEST_F(CliBatchTest, BatchesGoBackWhereverTheyRan) {
    // Runs in a process that has ended before the window opens, so the journal on disk is all the
    // window can know of this batch.
    const Outcome run = program({QStringLiteral("--zusatz"), QStringLiteral("Rom "),
                                 QStringLiteral("--ausfuehren"), QStringLiteral("%F")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    ASSERT_EQ(names(), (QStringList{".versteckt.jpg", "Rom 0001.jpg", "Rom 0002.jpg",
                                    "Rom 0003.txt", "sub", "sub/tief.jpg"}));

    PosixFileSystem fs;
    ASSERT_TRUE(fs.setStartDirectory(QFile::encodeName(folder)));
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)};
    // The form gets plain pointers to what it works with. File system and clock are declared
    // before it and the stores belong to the fixture, so they outlive it.
    TForm1 form(Services{&fs, &clock, QLocale::c(), false, store.get(), nullptr, presets.get()});
    form.show();
    form.activateWindow();
    // Qt hands a shortcut to the active window, so the key press below would have no effect before
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    test::ModalCloser closer;
    auto* zusatz = control<QLineEdit>(form, "zusatz");
    // Ctrl+Z outside a text field is the undo of the latest batch.
    QTest::keyClick(control<QWidget>(form, "SpeedButton2"), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names(), kUntouched);

    // The other direction: the window runs the batch, and a separate process takes it back while
    // the window is still open.
    zusatz->setText(QStringLiteral("Fenster "));
    // The selection takes drive-letter paths with backslashes, as startDirectory() returns them,
    // and not the host's paths.
    form.selection().assign({fs.startDirectory() + QStringLiteral("\\notiz.txt")});
    form.goClick();
    ASSERT_EQ(names(), (QStringList{".versteckt.jpg", "Fenster 0001.txt", "IMG_1.jpg", "IMG_2.jpg",
                                    "sub", "sub/tief.jpg"}));
    // No folder is passed; the journal alone tells what goes back and where.
    const Outcome undo = program({QStringLiteral("--rueckgaengig")});
    EXPECT_EQ(undo.status, 0) << undo.err.toStdString();
    EXPECT_EQ(names(), kUntouched);
}

}  // namespace
}  // namespace nw
