/*
 * Runs the window's undo and redo by menu action and by key, with batches recorded in a
 * JournalStore inside a temporary folder on the real disk. The fixture's renames happen in a
 * MemoryFileSystem, so what names() returns afterwards is the main evidence. A batch goes from the
 * selection and the fields through goClick into the journal, and the undo action works from what
 * was recorded. Where a test needs a journal left by an earlier run, it writes one before the
 * window is built and then calls offerUnfinishedUndo. The last test uses real files and watches
 * the event loop during an undo.
 */
#include "app/formfixture.h"
#include "app/modalcloser.h"
#include "batch/plan/classify.h"
#include "batch/plan/dateplans.h"
#include "batch/plan/makeplan.h"
#include "batch/plan/renameplans.h"
#include "batch/run/journal/redo.h"
#include "batch/run/journal/store.h"
#include "batch/run/journal/undo.h"
#include "batch/run/journal/writer.h"
#include "platform/posixfilesystem.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

namespace nw {
namespace {

using test::control;

// A window whose batches are journaled in a temporary state folder.
class UndoWindowTest : public ::testing::Test {
  protected:
    // The folder is added before it becomes the start directory, so the window opens on an
    // existing, empty C:\F.
    UndoWindowTest() : store(state.path()) {
        fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("C:\\F"));
        fs.setStartDirectory(QStringLiteral("C:\\F"));
    }
    // A second call builds the new window while the old one still exists, then destroys the old
    // one. References from the earlier call, to the form or to its controls, dangle from then on.
    TForm1& form(const JournalStore* journal, QSettings* settings = nullptr) {
        form_ =
            std::make_unique<TForm1>(Services{&fs, &clock, QLocale::c(), false, journal, settings});
        form_->show();
        form_->activateWindow();
        // Keys reach a control through the focus, and a window must be active for its controls to
        // hold it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        return *form_;
    }
    // Returns full paths in the order given, ready for selection().assign. An empty list adds
    // nothing and gives an empty list.
    QStringList add(const QStringList& names) {
        QStringList paths;
        for (const QString& n : names) {
            paths << QStringLiteral("C:\\F\\") + n;
            fs.addFile(paths.last());
        }
        return paths;
    }
    // Tests compare this with lists in code unit order, where capitals come first: "NEU 0001.JPG",
    // "Neu 0002.jpg", "a.jpg".
    QStringList names() { return test::namesBelow(fs, QStringLiteral("C:\\F\\")); }

    // Members are built in this order and destroyed in reverse. state must precede store, which
    // takes its path, and form_ stays last so that the window goes before the file system, clock
    // and store it points to.
    QTemporaryDir state;
    JournalStore store;
    MemoryFileSystem fs;
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(13, 14, 15), Qt::UTC)};
    std::unique_ptr<TForm1> form_;
};

// Two batches of different size run first, three entries and then one, so the counts in the status
// bar tell which batch an undo or redo has handled. Undo goes from the newer to the older, redo
// the other way round.
TEST_F(UndoWindowTest, CtrlZTakesBackTypingInAFieldAndBatchesElsewhere) {
    const QStringList before = add({"a.jpg", "b.jpg", "c.jpg"});
    TForm1& f = form(&store);
    auto* LetzteAktionrueckgaengigmachen1 = control<QAction>(f, "LetzteAktionrueckgaengigmachen1");
    auto* zusatz = control<QLineEdit>(f, "zusatz");
    auto* RueckgaengiggemachteAktionwiederholen1 =
        control<QAction>(f, "RueckgaengiggemachteAktionwiederholen1");
    auto* FileListBox1 = control<QListView>(f, "FileListBox1");
    auto* sbar = control<StatusBar>(f, "sbar");
    auto* ListBox1 = control<QAbstractItemView>(f, "ListBox1");
    auto* TreeView1 = control<QTreeView>(f, "TreeView1");
    // The store is still empty, so there is nothing to take back.
    EXPECT_FALSE(LetzteAktionrueckgaengigmachen1->isEnabled());
    test::ModalCloser closer;

    f.selection().assign(before);
    zusatz->setFocus();
    // Typed, not set: QLineEdit::setText clears the field's own undo history, and the Ctrl+Z below
    // needs that history.
    test::typeText(zusatz, QStringLiteral("Neu "));
    f.goClick();
    ASSERT_EQ(names(), (QStringList{"Neu 0001.jpg", "Neu 0002.jpg", "Neu 0003.jpg"}));
    control<QTabWidget>(f, "Register2")->setCurrentWidget(control<QWidget>(f, "modifikationen"));
    control<QComboBox>(f, "modifikation")->setEditText(QStringLiteral("Alles gro\u00df schreiben"));
    // add({}) contributes an empty list, so the selection is one path. That file already exists as
    // a result of the first batch and must not be added again.
    f.selection().assign(add({}) + QStringList{QStringLiteral("C:\\F\\Neu 0001.jpg")});
    f.goClick();
    ASSERT_EQ(names(), (QStringList{"NEU 0001.JPG", "Neu 0002.jpg", "Neu 0003.jpg"}));
    EXPECT_TRUE(LetzteAktionrueckgaengigmachen1->isEnabled());

    // Ctrl+Z in the field just typed into takes back the typing, not a batch.
    zusatz->setFocus();
    // The undo action is enabled and has the same shortcut, yet the focused field must get the
    // key. One press is expected to clear the four typed characters together.
    QTest::keyClick(zusatz, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(zusatz->text(), QString());
    EXPECT_EQ(names(), (QStringList{"NEU 0001.JPG", "Neu 0002.jpg", "Neu 0003.jpg"}));
    // Ctrl+Y there redoes the typing.
    QTest::keyClick(zusatz, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(zusatz->text(), QStringLiteral("Neu "));
    // Still disabled, because no batch has been undone so far; the Ctrl+Y above concerned the
    // field's text.
    EXPECT_FALSE(RueckgaengiggemachteAktionwiederholen1->isEnabled());

    // In the file list, Ctrl+Z takes back the latest batch and says so.
    FileListBox1->setFocus();
    QTest::keyClick(FileListBox1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"Neu 0001.jpg", "Neu 0002.jpg", "Neu 0003.jpg"}));
    // One entry gives the singular "Eintrag"; the three entries of the next undo give "Einträge".
    EXPECT_EQ(sbar->panelText(0), QStringLiteral("R\u00fcckg\u00e4ngig gemacht: 1 Eintrag"));
    // The file list shows the names given back.
    EXPECT_TRUE(f.fileList().entries().contains(QStringLiteral("Neu 0001.jpg")));

    LetzteAktionrueckgaengigmachen1->trigger();
    EXPECT_EQ(names(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(sbar->panelText(0), QStringLiteral("R\u00fcckg\u00e4ngig gemacht: 3 Eintr\u00e4ge"));
    // Both batches are taken back now, so undo has nothing left and redo has two.
    EXPECT_FALSE(LetzteAktionrueckgaengigmachen1->isEnabled());

    // Redo from the selection list (Ctrl+Y) and the tree (Ctrl+Shift+Z):
    // the older batch first, then the newer.
    ASSERT_TRUE(RueckgaengiggemachteAktionwiederholen1->isEnabled());
    ListBox1->setFocus();
    QTest::keyClick(ListBox1, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"Neu 0001.jpg", "Neu 0002.jpg", "Neu 0003.jpg"}));
    EXPECT_EQ(sbar->panelText(0), QStringLiteral("Wiederholt: 3 Eintr\u00e4ge"));
    TreeView1->setFocus();
    QTest::keyClick(TreeView1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(names(), (QStringList{"NEU 0001.JPG", "Neu 0002.jpg", "Neu 0003.jpg"}));
    // The newest batch has been redone, so the two actions have swapped states again: nothing to
    // redo, two batches to undo.
    EXPECT_FALSE(RueckgaengiggemachteAktionwiederholen1->isEnabled());
    EXPECT_TRUE(LetzteAktionrueckgaengigmachen1->isEnabled());
    EXPECT_TRUE(closer.texts.isEmpty());
}

// The redo item follows the undo item in the Extras menu.
TEST_F(UndoWindowTest, RedoFollowsUndoInTheExtrasMenu) {
    TForm1& f = form(&store);
    auto* RueckgaengiggemachteAktionwiederholen1 =
        control<QAction>(f, "RueckgaengiggemachteAktionwiederholen1");
    const QList<QAction*> items = control<QMenu>(f, "Extras1")->actions();
    const qsizetype undo = items.indexOf(control<QAction>(f, "LetzteAktionrueckgaengigmachen1"));
    // indexOf gives -1 for a missing action. This check and the next stop the test before
    // items[undo + 1] could reach outside the list.
    ASSERT_GE(undo, 0);
    ASSERT_LT(undo + 1, items.size());
    EXPECT_EQ(items[undo + 1], RueckgaengiggemachteAktionwiederholen1);
    EXPECT_EQ(RueckgaengiggemachteAktionwiederholen1->text(),
              QStringLiteral("R\u00fcckg\u00e4ngig gemachte Aktion wiederholen"));
    // The comparison includes the order. Qt treats the first shortcut as the primary one, so
    // Ctrl+Y has to come before Ctrl+Shift+Z.
    EXPECT_EQ(RueckgaengiggemachteAktionwiederholen1->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
}

// An empty newest journal is no unfinished batch: set aside at start, said
// once, and the batch before it can be taken back.
TEST_F(UndoWindowTest, AnUnreadableJournalIsSetAsideAtStart) {
    const QStringList before = add({"a.jpg"});
    {
        // A complete batch is run without a window, so that the store holds something to undo
        // beneath the empty journal.
        SilentReporter reporter;
        runJournaled(fs, planNumeric(fs, before, {QStringLiteral("1"), QStringLiteral("x"), {}}),
                     reporter, store, true);
    }
    // The nines sort this name after a real date written in the same pattern. Opening and closing
    // the file without a write leaves it at zero bytes.
    const QString empty = state.path() + QStringLiteral("/journal-99999999T999999999-000.txt");
    QFile f0(empty);
    ASSERT_TRUE(f0.open(QIODevice::WriteOnly));
    f0.close();
    // The store gives the same answer here as for a batch that broke off, so offerUnfinishedUndo
    // has to tell the two cases apart.
    ASSERT_TRUE(store.lastBatchUnfinished());
    TForm1& f = form(&store);
    test::ModalCloser closer;
    f.offerUnfinishedUndo();
    EXPECT_TRUE(closer.texts.isEmpty()) << "nothing offered";
    EXPECT_EQ(
        control<StatusBar>(f, "sbar")->panelText(0),
        QStringLiteral(
            "Journal unlesbar, beiseitegelegt als journal-99999999T999999999-000.txt.defekt!"));
    EXPECT_TRUE(QFile::exists(empty + QStringLiteral(".defekt")));
    // With the empty file out of the way, the undo action reaches the complete batch from the
    // start of the test.
    control<QAction>(f, "LetzteAktionrueckgaengigmachen1")->trigger();
    EXPECT_EQ(names(), QStringList{"a.jpg"});
}

// Of three renames, one can be undone: the old name a.jpg is occupied, Neu 0003.jpg is gone, and
// b.jpg is free to return. That gives "2 von 3" in the message.
TEST_F(UndoWindowTest, EntriesThatCannotGoBackAreListedInOneMessage) {
    const QStringList before = add({"a.jpg", "b.jpg", "c.jpg"});
    TForm1& f = form(&store);
    f.selection().assign(before);
    control<QLineEdit>(f, "zusatz")->setText(QStringLiteral("Neu "));
    test::ModalCloser closer;
    f.goClick();
    // Another program takes one old name and removes one new name.
    fs.addFile(QStringLiteral("C:\\F\\a.jpg"));
    fs.remove(QStringLiteral("C:\\F\\Neu 0003.jpg"));
    control<QAction>(f, "LetzteAktionrueckgaengigmachen1")->trigger();
    // Stops the test on an empty list, on which first() must not be called.
    ASSERT_EQ(closer.texts.size(), 1);
    EXPECT_TRUE(closer.texts.first().startsWith(
        QStringLiteral("2 von 3 Eintr\u00e4gen konnten nicht zur\u00fcckgesetzt werden:")))
        << closer.texts.first().toStdString();
    // Nothing was replaced: the foreign a.jpg and the renamed one both stay.
    EXPECT_EQ(names(), (QStringList{"Neu 0001.jpg", "a.jpg", "b.jpg"}));
}

TEST_F(UndoWindowTest, AJournalThatCannotBeWrittenStopsTheBatchBeforeAnyChange) {
    const QStringList before = add({"a.jpg"});
    // /dev/null is a device and not a folder, so no directory can be created below it, whatever
    // rights the test runs with.
    const JournalStore nowhere(QStringLiteral("/dev/null/namwandel"));
    TForm1& f = form(&nowhere);
    f.selection().assign(before);
    test::ModalCloser closer;
    f.goClick();
    // The journal is written before the first rename, which is why a failure there leaves the old
    // name in place.
    EXPECT_EQ(names(), QStringList{"a.jpg"});
    EXPECT_TRUE(closer.texts.isEmpty());
    EXPECT_EQ(control<StatusBar>(f, "sbar")->panelText(0), journalWriteFailedMessage());
}

// The journal runs out of room after its first part (a file size limit
// stands in for a full disk): the batch stops there, says so in a box, the
// file list shows what ran, and undo takes it back.
TEST_F(UndoWindowTest, AJournalCutOffStopsTheBatchWhereItRanOutOfRoom) {
    QStringList files;
    // Padding to four digits, f0001.jpg to f2000.jpg, makes name order equal number order. The
    // final comparison with names() relies on that.
    for (int i = 1; i <= 2000; ++i)
        files << QStringLiteral("f%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    const QStringList before = add(files);
    TForm1& f = form(&store);
    f.selection().assign(before);
    test::typeText(control<QLineEdit>(f, "zusatz"), QStringLiteral("Neu "));
    test::ModalCloser closer;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ would end the process by default. Ignored, it lets the oversized write fail with an
    // error the program can handle, so this must come before the limit is lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Room for the first part of 256 entries, not for the second.
    rlimit small = saved;
    // Just the soft limit changes, so the process may raise it again afterwards. 16 * 1024 is
    // 16,384 bytes per file; the renamed entries live in memory and are not affected.
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    f.goClick();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Restored after the limit, so that no write meets the low limit with the old handler in
    // place.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(closer.texts, QStringList{journalCutOffMessage()});
    const QStringList after = names();
    // A part is journaled before its renames run. The first part covers f0001.jpg to f0256.jpg;
    // the second could not be written, so f0257.jpg keeps its name.
    EXPECT_EQ(after.filter(QStringLiteral("Neu ")).size(), 256);
    EXPECT_TRUE(after.contains(QStringLiteral("Neu 0256.jpg")));
    EXPECT_TRUE(after.contains(QStringLiteral("f0257.jpg")));
    // The final reset ran: the list shows the new names, nothing is selected.
    EXPECT_TRUE(f.fileList().entries().contains(QStringLiteral("Neu 0001.jpg")));
    EXPECT_TRUE(f.selection().isEmpty());

    // The cut-off journal still has to serve for undo: the 256 renames go back and the other 1,744
    // names are as they were.
    control<QAction>(f, "LetzteAktionrueckgaengigmachen1")->trigger();
    EXPECT_EQ(names(), files);
}

TEST_F(UndoWindowTest, AnUnfinishedBatchIsOfferedForUndoAtStart) {
    const QStringList before = add({"a.jpg", "b.jpg", "c.jpg"});
    {
        // A batch that died after its first rename: plan journaled, no end mark.
        const BatchPlan plan =
            planNumeric(fs, before, {QStringLiteral("1"), QStringLiteral("x"), {}});
        // The writer leaves the block after begin alone, with nothing called to finish the batch.
        // The rename below is made by hand and covers one of the three planned steps, so undo has
        // to cope with two that never ran.
        JournalWriter writer(store);
        QString message;
        ASSERT_TRUE(writer.begin(plan, false, message)) << message.toStdString();
        ASSERT_TRUE(fs.rename(before[0], plan.steps[0].newPath()));
    }
    ASSERT_TRUE(store.lastBatchUnfinished());
    TForm1& f = form(&store);
    QString asked;
    // offerUnfinishedUndo does not return until its box is answered, so the answer has to come
    // from a timer that fires inside the box's own event loop.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Before the box appears there is no active modal widget; the cast then gives null and the
        // next shot, 5 ms later, tries again.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        }
    });
    answer.start(5);
    f.offerUnfinishedUndo();
    EXPECT_EQ(asked, QStringLiteral(
                         "Die letzte Aktion wurde nicht beendet. R\u00fcckg\u00e4ngig machen?"));
    EXPECT_EQ(names(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    // Once undone, the batch no longer counts as unfinished, so the question would not come up
    // again at the next start.
    EXPECT_FALSE(store.lastBatchUnfinished());
}

TEST_F(UndoWindowTest, RenumberingSucceedsWithChainsResolvedAndTheOptionIsRemembered) {
    QTemporaryDir config;
    // An ini file in a temporary folder starts out empty and keeps the user's own settings
    // untouched.
    QSettings settings(config.filePath(QStringLiteral("namwandel.ini")), QSettings::IniFormat);
    const QStringList before = add({"0001.jpg", "0002.jpg", "0003.jpg"});
    TForm1& f = form(&store, &settings);
    auto* Umbenennungskettenaufloesen1 = control<QAction>(f, "Umbenennungskettenaufloesen1");
    auto* beispiel = control<QLineEdit>(f, "beispiel");
    auto* ListBox1 = control<QAbstractItemView>(f, "ListBox1");
    ASSERT_TRUE(Umbenennungskettenaufloesen1->isChecked());
    f.selection().assign(before);
    // Numbering from 0002 makes a chain: 0001 to 0002, 0002 to 0003, 0003 to 0004. It works when
    // the last entry goes first, since 0004 is free.
    beispiel->setText(QStringLiteral("0002"));
    f.updatePreview();
    // Resolved, so not marked as a problem, but said so.
    EXPECT_EQ(f.preview().problems(), 0);
    const QModelIndex first = ListBox1->model()->index(0, 1);
    EXPECT_FALSE(first.data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(first.data(Qt::ToolTipRole).toString(),
              QStringLiteral("Ziel wird durch diese Auswahl frei: Kette wird aufgel\u00f6st"));
    test::ModalCloser closer;
    f.goClick();
    EXPECT_TRUE(closer.texts.isEmpty());
    EXPECT_EQ(names(), (QStringList{"0002.jpg", "0003.jpg", "0004.jpg"}));

    // Off: every batch runs in list order as before, and the choice stays.
    Umbenennungskettenaufloesen1->trigger();
    EXPECT_FALSE(Umbenennungskettenaufloesen1->isChecked());
    // The first batch changed the names, so the selection is assigned again with the new paths.
    f.selection().assign({QStringLiteral("C:\\F\\0002.jpg"), QStringLiteral("C:\\F\\0003.jpg"),
                          QStringLiteral("C:\\F\\0004.jpg")});
    beispiel->setText(QStringLiteral("0003"));
    f.updatePreview();
    // In list order 0002 wants 0003 and 0003 wants 0004, both still taken. 0004 to 0005 is free,
    // hence two problems and one rename.
    EXPECT_EQ(f.preview().problems(), 2);
    EXPECT_EQ(ListBox1->model()->index(0, 1).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Ziel wird erst durch diese Auswahl frei"));
    f.goClick();
    EXPECT_EQ(closer.texts.size(), 2);  // the first two targets are still taken
    EXPECT_EQ(names(), (QStringList{"0002.jpg", "0003.jpg", "0005.jpg"}));

    // Builds a second window on the same settings, which must start with the option off although
    // the default is on.
    TForm1& again = form(&store, &settings);
    EXPECT_FALSE(control<QAction>(again, "Umbenennungskettenaufloesen1")->isChecked());
}

// Ctrl+Z over 20,000 renames on a real disk: the window's loop keeps
// running all along (a 10 ms timer fires while the undo is at work), the
// gauge shows its progress, a key and a click sent meanwhile are held back
// as during a batch, and every file is back under its old name.
TEST(UndoDiskTest, TheWindowAnswersWhileAnUndoRuns) {
    constexpr int kFiles = 20000;
    QTemporaryDir tmp;
    QTemporaryDir state;
    ASSERT_TRUE(tmp.isValid() && state.isValid());
    // Resolves symbolic links in the temporary path, so the drive table and the direct disk access
    // use one spelling.
    const QString host = QFileInfo(tmp.path()).canonicalFilePath();
    QStringList before;
    QStringList entries;
    for (int i = 0; i < kFiles; ++i) {
        // Five digits, f00000.txt to f19999.txt, keep creation order equal to sorted order for the
        // last comparison with onDisk().
        const QString name = QStringLiteral("f%1.txt").arg(i, 5, 10, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(host + QLatin1Char('/') + name).constData(),
                              O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        before << name;
        entries << QStringLiteral("D:\\") + name;
    }
    // Maps D: to the temporary folder, so D:\f00000.txt is the file f00000.txt created above.
    PosixFileSystem fs{DriveTable({{QLatin1Char('D'), DriveType::Fixed, QFile::encodeName(host)}})};
    ASSERT_TRUE(fs.setStartDirectory(QFile::encodeName(host)));
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(13, 14, 15), Qt::UTC)};
    const JournalStore store(state.path());
    TForm1 f(Services{&fs, &clock, QLocale::c(), true, &store});
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    auto* zusatz = control<QLineEdit>(f, "zusatz");
    auto* Gauge1 = control<Gauge>(f, "Gauge1");
    // Reads the folder through QDir and not through the program's file system, as an independent
    // check of what is on disk.
    const auto onDisk = [&] {
        QStringList names = QDir(host).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };
    f.selection().assign(entries);
    zusatz->setText(QStringLiteral("Neu "));
    test::ModalCloser closer;
    f.goClick();
    ASSERT_TRUE(closer.texts.isEmpty());
    ASSERT_FALSE(onDisk().contains(before.first()));

    zusatz->setFocus();
    int fires = 0;
    int reached = 0;
    QTimer beat;
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        // Beats outside the undo are ignored, so fires counts just those delivered while the
        // window was at work.
        if (!f.working())
            return;
        // Sent once, on the first beat. Let through, the key would add an x to the field and the
        // click would press the button that ends the program.
        if (fires++ == 0) {
            QTest::keyClick(zusatz, Qt::Key_X);
            QTest::mouseClick(control<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
        }
    });
    QObject::connect(Gauge1, &Gauge::positionSet, [&](int p) {
        if (f.working())
            reached = std::max(reached, p);
    });
    beat.start();
    control<QAction>(f, "LetzteAktionrueckgaengigmachen1")->trigger();
    beat.stop();

    EXPECT_GE(fires, 3);
    // The highest position is the index of the last entry counted from 0, thus 19,999 for 20,000
    // files.
    EXPECT_EQ(reached, kFiles - 1);
    EXPECT_EQ(zusatz->text(), QStringLiteral("Neu "));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(closer.texts.isEmpty());
    EXPECT_EQ(control<StatusBar>(f, "sbar")->panelText(0),
              QStringLiteral("R\u00fcckg\u00e4ngig gemacht: 20000 Eintr\u00e4ge"));
    EXPECT_EQ(onDisk(), before);
    EXPECT_FALSE(f.working());
}

}  // namespace
}  // namespace nw
