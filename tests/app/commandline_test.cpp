/*
 * Follows a start from the command line: arguments are read into an action with a folder or a
 * text, the folder is checked and resolved, and a window opens on it. Arguments and folders stay
 * byte arrays until the file system turns them into drive-letter paths, so names in other
 * encodings survive. The last fixture runs batches in a window of the test process and takes them
 * back with the real program in a process of its own. The two meet only in the journal folder on
 * disk, which has to be the same for both.
 */
#include "app/commandline.h"
#include "app/control.h"
#include "app/modalcloser.h"
#include "app/statusbar.h"
#include "app/tform1.h"
#include "batch/run/journal/store.h"
#include "platform/posixfilesystem.h"
#include "support/fixedclock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

namespace nw {
namespace {

using test::control;

// Expected result for one list of arguments. The text is a fragment, so an empty one accepts
// whatever text comes back, while the folder has to match byte for byte and is empty where none is
// given.
struct ParseCase {
    const char* what;
    QList<QByteArray> args;  // after the program's name
    CommandLine::Action action;
    QByteArray folder;
    const char* textHolds;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsTheCommandLine) {
    const ParseCase& c = GetParam();
    // The program's name goes in front, as in argv, where the parser must not take it for a
    // folder.
    const CommandLine result = parseCommandLine(QList<QByteArray>{"namwandel"} + c.args);
    EXPECT_EQ(result.action, c.action);
    EXPECT_EQ(result.folder, c.folder);
    EXPECT_TRUE(result.text.contains(QString::fromUtf8(c.textHolds))) << result.text.toStdString();
    // Texts end their own line, so they can be written to a terminal as they are.
    if (!result.text.isEmpty()) {
        EXPECT_TRUE(result.text.endsWith(u'\n'));
    }
}

using A = CommandLine::Action;
// The table also fixes which argument wins: help beats an unknown option and the undo, and after
// "--" a name with a leading dash is a folder. The undo option with umlauts is written as two
// literals because a hex escape takes as many hex digits as follow, and the c of "ckg" would be
// read as part of \xBC.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    ::testing::Values(
        ParseCase{"nothing", {}, A::Run, {}, ""},
        ParseCase{"folder", {"Fotos"}, A::Run, "Fotos", ""},
        ParseCase{"folder with blank", {"/tmp/Urlaub 2024"}, A::Run, "/tmp/Urlaub 2024", ""},
        // A name that is not UTF-8 reaches the file system byte for byte.
        ParseCase{"latin1 bytes", {"Fo\xF6to"}, A::Run, "Fo\xF6to", ""},
        ParseCase{"dash folder after --", {"--", "-Fotos"}, A::Run, "-Fotos", ""},
        ParseCase{"help", {"--help"}, A::Help, {}, "Aufruf: namwandel [Optionen] [ORDNER]"},
        ParseCase{"short help", {"-h"}, A::Help, {}, "-v, --version  Zeigt die Version an"},
        ParseCase{"help wins", {"Fotos", "--help", "--bogus"}, A::Help, {}, "ORDNER"},
        ParseCase{"version", {"--version"}, A::Version, {}, "Wobs' Namwandel 0.2.3\n"},
        ParseCase{"short version", {"-v"}, A::Version, {}, "0.2.3"},
        ParseCase{"unknown long", {"--bogus"}, A::Error, {}, "Unbekannte Option „--bogus“"},
        ParseCase{"unknown short", {"-x", "Fotos"}, A::Error, {}, "Unbekannte Option „-x“"},
        ParseCase{
            "unknown word", {"-platform", "xcb"}, A::Error, {}, "Unbekannte Option „-platform“"},
        ParseCase{"two folders", {"a", "b"}, A::Error, {}, "nur ein Ordner"},
        ParseCase{"empty folder", {""}, A::Error, {}, "Ordnername ist leer"},
        ParseCase{"help names undo", {"--help"}, A::Help, {}, "--rueckgaengig, --rückgängig"},
        ParseCase{"undo", {"--rueckgaengig"}, A::Undo, {}, ""},
        ParseCase{"undo with umlauts",
                  {"--r\xC3\xBC"
                   "ckg\xC3\xA4ngig"},
                  A::Undo,
                  {},
                  ""},
        ParseCase{"help wins over undo", {"--rueckgaengig", "-h"}, A::Help, {}, "ORDNER"},
        ParseCase{"undo takes no folder",
                  {"--rueckgaengig", "Fotos"},
                  A::Error,
                  {},
                  "--rückgängig nimmt keinen Ordner"},
        ParseCase{
            "undo misspelt", {"--rueckgangig"}, A::Error, {}, "Unbekannte Option „--rueckgangig“"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) {
        // Same rule as for other parameterized tests: letters, digits and underscores, and no two
        // names alike. "dash folder after --" ends in three underscores, for the blank and the two
        // dashes.
        std::string name = info.param.what;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// Compares the whole text, where the table merely looks for a fragment, so an added line would
// show up here.
TEST(CommandLineTest, VersionTextIsTheTitleAlone) {
    EXPECT_EQ(parseCommandLine({"namwandel", "--version"}).text,
              QStringLiteral("Wobs' Namwandel 0.2.3\n"));
}

// Keeps its root as encoded bytes, the form that mkdir, open and the functions under test take.
class FolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = QFile::encodeName(QDir(tmp.path()).canonicalPath());
    }
    QTemporaryDir tmp;
    QByteArray root;
};

// A folder that will do gives nullopt, with or without a slash at the end; otherwise the answer is
// the sentence for the user. For a path that leads through a file, just the refusal is checked and
// not its wording.
TEST_F(FolderTest, OnlyAReadableFolderWillDo) {
    ASSERT_EQ(::mkdir(root + "/Fotos", 0755), 0);
    ASSERT_EQ(::close(::open(root + "/Datei.txt", O_CREAT | O_WRONLY, 0644)), 0);
    EXPECT_EQ(folderProblem(root + "/Fotos"), std::nullopt);
    EXPECT_EQ(folderProblem(root + "/Fotos/"), std::nullopt);
    EXPECT_EQ(folderProblem(root + "/fehlt"),
              QStringLiteral("Den Ordner „%1/fehlt“ gibt es nicht.").arg(tmp.path()));
    EXPECT_EQ(folderProblem(root + "/Datei.txt"),
              QStringLiteral("„%1/Datei.txt“ ist kein Ordner.").arg(tmp.path()));
    EXPECT_NE(folderProblem(root + "/Datei.txt/x"), std::nullopt);
}

TEST_F(FolderTest, AFolderThatCannotBeReadIsRefused) {
    // Permission bits do not stop root, so the folder below would be readable and the check would
    // fail for no good reason.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    // Mode 0 takes away reading and entering even for the owner. The chmod at the end opens the
    // folder again for the removal of the temporary directory.
    ASSERT_EQ(::mkdir(root + "/zu", 0), 0);
    EXPECT_EQ(folderProblem(root + "/zu"),
              QStringLiteral("Der Ordner „%1/zu“ kann nicht gelesen werden.").arg(tmp.path()));
    ::chmod(root + "/zu", 0755);
}

// One path leads over a symbolic link, the other has a ".." and a slash at the end; both have to
// give the plain path of the same folder.
TEST_F(FolderTest, AbsoluteFolderResolvesLinksAndRelativePaths) {
    ASSERT_EQ(::mkdir(root + "/echt", 0755), 0);
    ASSERT_EQ(::symlink(root + "/echt", root + "/verweis"), 0);
    EXPECT_EQ(absoluteFolder(root + "/verweis"), root + "/echt");
    EXPECT_EQ(absoluteFolder(root + "/echt/../echt/"), root + "/echt");
}

// The window lists the folder given in place of the working directory.
TEST_F(FolderTest, TheWindowStartsOnTheGivenFolder) {
    ASSERT_EQ(::mkdir(root + "/Fotos", 0755), 0);
    for (const char* name : {"/Fotos/b.jpg", "/Fotos/a.jpg"}) {
        ASSERT_EQ(::close(::open(root + name, O_CREAT | O_WRONLY, 0644)), 0);
    }
    // Both drives reach the folder, C through the whole tree and D directly at the test's root.
    // The start folder has to be named by the closer one, hence D:\Fotos and not a long path on C.
    PosixFileSystem fs(DriveTable({{u'C', DriveType::Fixed, "/"}, {u'D', DriveType::Fixed, root}}));
    ASSERT_TRUE(fs.setStartDirectory(root + "/Fotos"));
    EXPECT_EQ(fs.startDirectory(), QStringLiteral("D:\\Fotos"));
    // A folder no drive-letter path can name changes nothing.
    ASSERT_EQ(::mkdir(root + "/a\\b", 0755), 0);
    // To the host a\b is a single name, but in a drive-letter path the backslash would split it in
    // two. The call returns false and the start folder set before stays.
    EXPECT_FALSE(fs.setStartDirectory(root + "/a\\b"));
    EXPECT_EQ(fs.startDirectory(), QStringLiteral("D:\\Fotos"));

    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)};
    TForm1 form(Services{&fs, &clock, QLocale::c()});
    QStringList shown;
    const QAbstractItemModel* model = control<QListView>(form, "FileListBox1")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        shown << model->index(row, 0).data().toString();
    }
    // The test is about which files are listed and not about their order.
    shown.sort();
    EXPECT_EQ(shown, QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
}

// A folder to start on is chosen as if the user had chosen it in the tree:
// the tree opens down to it, the frame names it, and its name becomes the
// addition. A folder the tree does not list (a hidden one) is named all
// the same.
TEST_F(FolderTest, TheGivenFolderIsTheChosenOne) {
    ASSERT_EQ(::mkdir(root + "/Ferien", 0755), 0);
    ASSERT_EQ(::mkdir(root + "/Ferien/Urlaub 2026", 0755), 0);
    ASSERT_EQ(::mkdir(root + "/.versteckt", 0755), 0);
    ASSERT_EQ(::mkdir(root + "/.versteckt/Sommer", 0755), 0);
    ASSERT_EQ(::close(::open(root + "/Ferien/Urlaub 2026/bild.jpg", O_CREAT | O_WRONLY, 0644)), 0);
    // The addition is the folder's last name and a blank; for the root of the drive that is "D: ".
    // The third field says whether the tree lists the folder, which decides if the tree is checked
    // at all.
    const struct {
        const char* folder;
        const char* path;
        bool inTree;
        const char* addition;
    } cases[] = {
        {"/Ferien/Urlaub 2026", "D:\\Ferien\\Urlaub 2026", true, "Urlaub 2026 "},
        {"/Ferien", "D:\\Ferien", true, "Ferien "},
        {"", "D:", true, "D: "},
        {"/.versteckt/Sommer", "D:\\.versteckt\\Sommer", false, "Sommer "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        PosixFileSystem fs(
            DriveTable({{u'C', DriveType::Fixed, "/"}, {u'D', DriveType::Fixed, root}}));
        ASSERT_TRUE(fs.setStartDirectory(root + c.folder));
        ASSERT_EQ(fs.startDirectory(), QString::fromUtf8(c.path));
        FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)};
        TForm1 form(Services{&fs, &clock, QLocale::c()});
        // Without the choice the window starts as when started in the folder.
        EXPECT_EQ(control<QGroupBox>(form, "GroupBox2")->title(), QStringLiteral("Dateiauswahl:"));
        // Setting the start directory alone leaves the frame's title without a path, as just
        // checked. This call is what makes the folder the chosen one.
        form.chooseDirectory(fs.startDirectory());
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(control<QGroupBox>(form, "GroupBox2")->title(),
                  QStringLiteral("Dateiauswahl (%1\\)").arg(path));
        EXPECT_EQ(form.CurrentDirectory(), path);
        if (c.inTree) {
            // NodePath ends in a backslash where CurrentDirectory does not, so one is added before
            // comparing.
            const QModelIndex current = control<QTreeView>(form, "TreeView1")->currentIndex();
            EXPECT_EQ(form.NodePath(current), path + QLatin1Char('\\'));
            // Walks up from the parent to the invalid index above the top. The chosen node itself
            // may be closed, but a closed one above it would hide it.
            for (QModelIndex above = current.parent(); above.isValid(); above = above.parent()) {
                EXPECT_TRUE(control<QTreeView>(form, "TreeView1")->isExpanded(above));
            }
        }
        // The user's click: it checks the box and takes the folder's name.
        auto* box = control<QCheckBox>(form, "CheckBox1");
        // Clearing the box first makes the click end in the checked state. click() sends the
        // clicked signal as a user's click would, which setChecked does not.
        box->setChecked(false);
        box->click();
        EXPECT_EQ(control<QLineEdit>(form, "zusatz")->text(), QString::fromUtf8(c.addition));
    }
}

// The real program takes back, from the command line and without a
// display, the batches the window ran: one journal store for both.
class UndoCommandTest : public ::testing::Test {
  protected:
    // The journal store lies below the directory that undoCommand() passes on as XDG_STATE_HOME.
    // If one of the two paths changes, the program finds no batches and reports that there is
    // nothing to undo.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        host = QDir(tmp.path()).canonicalPath() + QStringLiteral("/Fotos");
        ASSERT_TRUE(QDir().mkpath(host));
        ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/state")));
        ASSERT_TRUE(fs.setStartDirectory(QFile::encodeName(host)));
        store = std::make_unique<JournalStore>(tmp.path() + QStringLiteral("/state/namwandel"));
    }
    void touch(const QString& name) {
        QFile file(host + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Sorted by name with capitals first, so "NEU 0002.JPG" stands before "Neu 0001.jpg" in the
    // expected lists. Folders and hidden files are left out.
    QStringList names() const { return QDir(host).entryList(QDir::Files, QDir::Name); }
    // The window is made on first use, after SetUp has opened the store, and then kept, so that
    // several batches of a test run in the same window.
    TForm1& form() {
        if (!form_) {
            form_ = std::make_unique<TForm1>(
                Services{&fs, &clock, QLocale::c(), false, store.get(), nullptr});
        }
        return *form_;
    }
    // Runs a batch in the window on the given names of the folder.
    void runInWindow(const QStringList& selected) {
        // The selection wants drive-letter paths, so the names are put behind the start directory
        // with a backslash.
        QStringList paths;
        for (const QString& name : selected) {
            paths << fs.startDirectory() + u'\\' + name;
        }
        form().selection().assign(paths);
        form().goClick();
    }
    // A status of -1 remains when the program did not end by itself, so checks for 0 or 1 fail as
    // well.
    struct Run {
        int status = -1;
        QString out;
        QString err;
    };
    // The installed program's way: a process of its own with no display
    // and no Qt platform to reach one.
    Run undoCommand(const char* option = "--rueckgaengig") const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(QString::fromLatin1(name));
        }
        // Leads the program to the journals of this test and away from those of the user who runs
        // it.
        env.insert(QStringLiteral("XDG_STATE_HOME"), tmp.path() + QStringLiteral("/state"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(NAMWANDEL_PROGRAM), {QString::fromUtf8(option)});
        Run run;
        // Waits without a limit; false means that the program could not be started.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "the program did not end normally";
            return run;
        }
        run.status = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    QTemporaryDir tmp;
    QString host;
    PosixFileSystem fs;
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)};
    std::unique_ptr<JournalStore> store;
    // Last member, so it is destroyed first, while the file system, clock and store it points to
    // still exist.
    std::unique_ptr<TForm1> form_;
};

// Two batches are run, the first renaming two files and the second changing one of them again.
// They have to go back in reverse order, since the older journal knows the file as "Neu 0002.jpg"
// and that name exists again only after the newer batch is undone.
TEST_F(UndoCommandTest, TakesBackTheWindowsBatchesNewestFirstAndEachOnce) {
    touch(QStringLiteral("a.jpg"));
    touch(QStringLiteral("b.jpg"));
    control<QLineEdit>(form(), "zusatz")->setText(QStringLiteral("Neu "));
    runInWindow({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    ASSERT_EQ(names(), (QStringList{"Neu 0001.jpg", "Neu 0002.jpg"}));
    // The tab in front decides what a batch does, so the addition typed before plays no part in
    // the next one.
    control<QTabWidget>(form(), "Register2")
        ->setCurrentWidget(control<QWidget>(form(), "modifikationen"));
    control<QComboBox>(form(), "modifikation")
        ->setEditText(QStringLiteral("Alles gro\u00df schreiben"));
    runInWindow({QStringLiteral("Neu 0002.jpg")});
    ASSERT_EQ(names(), (QStringList{"NEU 0002.JPG", "Neu 0001.jpg"}));

    // Counts one entry and not three: a call takes back a single batch.
    const Run first = undoCommand();
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, QStringLiteral("R\u00fcckg\u00e4ngig gemacht: 1 von 1 Eintrag.\n"));
    EXPECT_EQ(first.err, QString());
    EXPECT_EQ(names(), (QStringList{"Neu 0001.jpg", "Neu 0002.jpg"}));

    // The journal the first call marked is passed over: the batch before
    // goes back, under the other spelling of the option.
    const Run second = undoCommand(
        "--r\xC3\xBC"
        "ckg\xC3\xA4ngig");
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_EQ(second.out,
              QStringLiteral("R\u00fcckg\u00e4ngig gemacht: 2 von 2 Eintr\u00e4gen.\n"));
    EXPECT_EQ(names(), (QStringList{"a.jpg", "b.jpg"}));

    // With both journals marked there is nothing left: status 1, the message on the error stream
    // and nothing on standard output.
    const Run third = undoCommand();
    EXPECT_EQ(third.status, 1);
    EXPECT_EQ(third.out, QString());
    EXPECT_EQ(third.err, QStringLiteral("namwandel: Nichts r\u00fcckg\u00e4ngig zu machen.\n"));
    EXPECT_EQ(names(), (QStringList{"a.jpg", "b.jpg"}));

    // The window reads the same marks: nothing is left for its undo either.
    test::ModalCloser closer;
    control<QAction>(form(), "LetzteAktionrueckgaengigmachen1")->trigger();
    EXPECT_EQ(control<StatusBar>(form(), "sbar")->panelText(0),
              QStringLiteral("Nichts r\u00fcckg\u00e4ngig zu machen!"));
    EXPECT_EQ(names(), (QStringList{"a.jpg", "b.jpg"}));
}

// Covers an undo that finds a journal it cannot read and one that can take back just a part. Both
// end with status 1, and what could not be done is named on the error stream.
TEST_F(UndoCommandTest, WhatCannotGoBackIsNamedAndEndsWithStatusOne) {
    touch(QStringLiteral("a.jpg"));
    touch(QStringLiteral("b.jpg"));
    control<QLineEdit>(form(), "zusatz")->setText(QStringLiteral("Neu "));
    runInWindow({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    ASSERT_EQ(names(), (QStringList{"Neu 0001.jpg", "Neu 0002.jpg"}));
    // A new a.jpg holds the old name: that entry stays, nothing is replaced.
    touch(QStringLiteral("a.jpg"));
    // A garbled newest journal is set aside first, changing nothing.
    {
        // The year 9999 in the name makes this journal the newest of all. The block closes the
        // file, so its content is on disk before the program looks for it.
        QFile garbled(store->folder() + QStringLiteral("/journal-99991231T235959999-000.txt"));
        ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
        garbled.write("kein Journal\n");
    }
    // The call ends with setting the journal aside and does not go on to the batch below it, so
    // the folder is unchanged and a second call is needed.
    const Run aside = undoCommand();
    EXPECT_EQ(aside.status, 1);
    EXPECT_EQ(aside.out, QString());
    EXPECT_TRUE(
        aside.err.startsWith(QStringLiteral("namwandel: Journal unlesbar, beiseitegelegt "
                                            "als journal-99991231T235959999-000.txt")))
        << aside.err.toStdString();
    EXPECT_EQ(names(), (QStringList{"Neu 0001.jpg", "Neu 0002.jpg", "a.jpg"}));

    // b.jpg goes back, while "Neu 0001.jpg" has to stay because the new a.jpg holds its old name:
    // 1 of 2. The count goes to standard output, the entry left behind to the error stream.
    const Run blocked = undoCommand();
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.out,
              QStringLiteral("R\u00fcckg\u00e4ngig gemacht: 1 von 2 Eintr\u00e4gen.\n"));
    EXPECT_TRUE(blocked.err.startsWith(QStringLiteral("namwandel: 1 von 2")))
        << blocked.err.toStdString();
    // The entry is named by the path it should have gone back to.
    EXPECT_TRUE(blocked.err.endsWith(QStringLiteral("\\Fotos\\a.jpg\n")))
        << blocked.err.toStdString();
    EXPECT_EQ(names(), (QStringList{"Neu 0001.jpg", "a.jpg", "b.jpg"}));
}

}  // namespace
}  // namespace nw
