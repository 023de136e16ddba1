/*
 * Checks the main window from its start state through whole rename runs started with goClick(). A
 * run can end in three ways, and the tests tell them apart by planted values: a refusal changes
 * only the message and perhaps the focus, a conversion error stops with selection and title
 * intact, and a completed run resets the window even if single renames failed. The other tests
 * cover path splitting, the caption as the store of the current directory, and the layout.
 * Repeated form() calls in a test give the same window.
 */
#include "app/tform1.h"

#include "app/formfixture.h"
#include "app/modalcloser.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

namespace nw {
namespace {

using test::control;

using test::FormTest;
using test::kTitle;
using test::ModalCloser;

TEST_F(FormTest, StartState) {
    // Added before the window is first asked for, so the initial list already contains it.
    fs.addFile(QStringLiteral("C:\\F\\a.txt"));
    TForm1& f = form();
    auto* sbar = control<StatusBar>(f, "sbar");
    EXPECT_EQ(f.windowTitle(), kTitle);
    EXPECT_EQ(QCoreApplication::applicationName(), kTitle);
    EXPECT_EQ(control<QGroupBox>(f, "GroupBox2")->title(), QStringLiteral("Dateiauswahl:"));
    // The plain caption holds no path, so no directory counts as chosen although the list shows
    // files.
    EXPECT_EQ(f.CurrentDirectory(), QString());
    EXPECT_EQ(control<QTabWidget>(f, "Register2")->currentWidget(),
              control<QWidget>(f, "naenderung"));
    EXPECT_EQ(sbar->panelText(0), QString());
    EXPECT_EQ(sbar->panelText(1), QString());
    EXPECT_EQ(control<Gauge>(f, "Gauge1")->position(), 0);
    EXPECT_TRUE(f.selection().isEmpty());
    // The file list shows the start directory while no directory is chosen.
    EXPECT_EQ(f.fileList().entries(), QStringList{"a.txt"});
    // Taken from the fixture's clock, not the system's, so the dates hold on whatever day the test
    // runs.
    const QDate today = clock.now().toLocalTime().date();
    EXPECT_EQ(control<QDateEdit>(f, "DateTimePicker1")->date(), today);
    EXPECT_EQ(control<QDateEdit>(f, "DateTimePicker2")->date(), today.addDays(-730));
    EXPECT_EQ(control<QDateEdit>(f, "DateTimePicker3")->date(), today);
    EXPECT_EQ(control<QComboBox>(f, "alphnum")->currentText(), QStringLiteral("numerisch"));
    EXPECT_EQ(control<QLineEdit>(f, "beispiel")->text(), QStringLiteral("0001"));
    // Seeded from the milliseconds since midnight UTC of the clock.
    Random expected(((13 * 60 + 14) * 60 + 15) * 1000 + 16);
    // The seed comes to 47,655,016, that is 13:14:15.016 in milliseconds. Equal seeds must give
    // equal first draws; with a range of a million a chance match is very unlikely.
    EXPECT_EQ(f.random().draw(1000000), expected.draw(1000000));
}

// The split falls after the last backslash, which stays with pfad. Without a backslash nothing is
// written, so the case "ohne" keeps both fields.
TEST_F(FormTest, SplitWorkingPath) {
    struct Case {
        const char* in;
        const char* pfad;
        const char* dateiname;
    };
    const Case cases[] = {
        {"C:\\Fotos\\bild1.jpg", "C:\\Fotos\\", "bild1.jpg"},
        {"C:\\x", "C:\\", "x"},
        {"C:\\Fotos\\", "C:\\Fotos\\", ""},
        {"ohne", "ohne", "vorher"},  // no backslash: both fields unchanged
        {"", "", "vorher"},
    };
    TForm1& f = form();
    for (const Case& c : cases) {
        f.pfad = QString::fromUtf8(c.in);
        // A planted value tells a field left alone ("vorher") from one set to empty, as for
        // "C:\Fotos\".
        f.dateiname = QStringLiteral("vorher");
        f.SplitWorkingPath();
        EXPECT_EQ(f.pfad, QString::fromUtf8(c.pfad)) << c.in;
        EXPECT_EQ(f.dateiname, QString::fromUtf8(c.dateiname)) << c.in;
    }
}

// The path is what stands in the parentheses, without its final backslash, so a drive root comes
// back as "D:". A caption without a path gives an empty string.
TEST_F(FormTest, CurrentDirectoryReadsFrameCaption) {
    struct Case {
        const char* caption;
        const char* expected;
    };
    const Case cases[] = {
        {"Dateiauswahl (C:\\Fotos\\)", "C:\\Fotos"},
        {"Dateiauswahl (D:\\)", "D:"},
        {"Dateiauswahl:", ""},
        {"Dateiauswahl (C:\\Ä ö\\)", "C:\\Ä ö"},
        {"", ""},
    };
    for (const Case& c : cases) {
        control<QGroupBox>(form(), "GroupBox2")->setTitle(QString::fromUtf8(c.caption));
        EXPECT_EQ(form().CurrentDirectory(), QString::fromUtf8(c.expected)) << c.caption;
    }
}

TEST_F(FormTest, ResizeSharesFrameWidth) {
    struct Case {
        int frameWidth;
        int tree;
        int list;
    };
    // The tree gets half the frame width less 2, the list half less 3, with a half pixel going to
    // the even neighbour: 415 / 2 = 207.5 counts as 208 and gives 206 and 205, while 413 / 2 =
    // 206.5 counts as 206 and gives 204 and 203.
    const Case cases[] = {{414, 205, 204}, {415, 206, 205}, {413, 204, 203}, {614, 305, 304}};
    TForm1& f = form();
    // Qt holds back resize events for a hidden widget, so the sharing would not run without this.
    f.show();
    for (const Case& c : cases) {
        // The right-hand column and the gap take 260 pixels of the client width.
        f.resize(c.frameWidth + 260, 594);
        QCoreApplication::processEvents();
        // Fatal, since the expected shares mean nothing if the frame itself has another width.
        ASSERT_EQ(control<QGroupBox>(f, "GroupBox2")->width(), c.frameWidth);
        EXPECT_EQ(control<QTreeView>(f, "TreeView1")->width(), c.tree) << c.frameWidth;
        EXPECT_EQ(control<QListView>(f, "FileListBox1")->width(), c.list) << c.frameWidth;
        // The right-hand column stays at the right edge.
        EXPECT_EQ(control<QTabWidget>(f, "Register2")->geometry().right(),
                  control<QWidget>(f, "client")->width() - 1);
    }
}

TEST_F(FormTest, RefusalsTouchNothing) {
    TForm1& f = form();
    auto* modifikationen = control<QWidget>(f, "modifikationen");
    auto* Register2 = control<QTabWidget>(f, "Register2");
    auto* sbar = control<StatusBar>(f, "sbar");
    auto* modausdr1 = control<QLineEdit>(f, "modausdr1");
    auto* modausdr2 = control<QLineEdit>(f, "modausdr2");
    f.show();
    f.activateWindow();
    // QApplication::focusWidget() reports a field only while the window is active, and the focus
    // check below depends on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Empty selection, on every tab.
    for (QWidget* tab :
         {control<QWidget>(f, "naenderung"), control<QWidget>(f, "daenderung"), modifikationen}) {
        Register2->setCurrentWidget(tab);
        // Overwritten in each round so that the message of the previous tab can't pass for a new
        // one.
        sbar->setPanelText(0, QStringLiteral("alt"));
        f.goClick();
        EXPECT_EQ(sbar->panelText(0), QStringLiteral("keine Dateien markiert !!!"));
    }
    EXPECT_EQ(fs.renameCalls(), 0);

    // A missing parameter: the focus goes to the first empty shown field.
    select({"a.txt"});
    Register2->setCurrentWidget(modifikationen);
    modausdr1->setText(QStringLiteral("x"));
    modausdr2->clear();
    // The reset would put the usual title back, so "vorher" surviving shows that it did not run.
    f.setWindowTitle(QStringLiteral("vorher"));
    f.goClick();
    EXPECT_EQ(sbar->panelText(0), QStringLiteral("Bitte Parameter angeben !!!"));
    EXPECT_EQ(QApplication::focusWidget(), modausdr2);
    // The selection stays, so the user can fill in the field and start again.
    EXPECT_EQ(f.selection().count(), 1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("vorher"));

    // Hidden parameter fields pass the check even when empty.
    modausdr1->clear();
    modausdr1->hide();
    modausdr2->hide();
    f.goClick();
    // An empty panel and an empty selection show that the run went through to its reset this time.
    EXPECT_EQ(sbar->panelText(0), QString());
    EXPECT_TRUE(f.selection().isEmpty());
}

TEST_F(FormTest, UnknownStyleRenamesNothingButResets) {
    TForm1& f = form();
    auto* SpinEdit1 = control<SpinEdit>(f, "SpinEdit1");
    select({"a.txt", "b.txt"});
    // Differs from the known style "numerisch" only in its capital, so styles are compared with
    // case. The run finds nothing to do but still ends in the reset.
    control<QComboBox>(f, "alphnum")->setEditText(QStringLiteral("Numerisch"));
    f.setWindowTitle(QStringLiteral("vorher"));
    SpinEdit1->setValue(3);
    f.goClick();
    EXPECT_EQ(fs.renameCalls(), 0);
    EXPECT_TRUE(f.selection().isEmpty());
    EXPECT_EQ(f.windowTitle(), kTitle);
    EXPECT_EQ(SpinEdit1->value(), 0);
}

TEST_F(FormTest, FailedRenameMidBatchShowsBoxAndResetRuns) {
    TForm1& f = form();
    auto* sbar = control<StatusBar>(f, "sbar");
    // The returned paths keep this order, so entries[1] is b.txt and entries[3] is d.txt.
    const QStringList entries = select({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    // These occupy the targets of the second and fourth entries. With prefix "n" and start 1, a
    // failed entry still uses up its number: a, c and e become n1, n3 and n5, while b and d keep
    // their names.
    fs.addFile(QStringLiteral("C:\\F\\n2.txt"));
    fs.addFile(QStringLiteral("C:\\F\\n4.txt"));
    QList<int> positions;
    // Connected before the run so that each step is recorded; afterwards only the final 0 could be
    // read.
    QObject::connect(control<Gauge>(f, "Gauge1"), &Gauge::positionSet,
                     [&](int p) { positions << p; });
    control<QLineEdit>(f, "beispiel")->setText(QStringLiteral("1"));
    control<QLineEdit>(f, "zusatz")->setText(QStringLiteral("n"));
    sbar->setPanelText(1, QStringLiteral("zahl"));
    sbar->setPanelText(0, QStringLiteral("Meldung"));
    ModalCloser closer;
    f.goClick();
    // Two boxes in one run: a failed rename is reported and the batch goes on with the next entry.
    EXPECT_EQ(closer.texts, (QStringList{"Error renaming file!\n\n" + entries[1],
                                         "Error renaming file!\n\n" + entries[3]}));
    EXPECT_EQ(closer.icons,
              (QList<QMessageBox::Icon>{QMessageBox::Critical, QMessageBox::Critical}));
    EXPECT_EQ(namesInF(),
              (QStringList{"b.txt", "d.txt", "n1.txt", "n2.txt", "n3.txt", "n4.txt", "n5.txt"}));
    // Gauge: 1, 2, 3, 4, 4 of a maximum of 4, then the reset to 0.
    EXPECT_EQ(positions, (QList<int>{1, 2, 3, 4, 4, 0}));
    EXPECT_TRUE(f.selection().isEmpty());
    EXPECT_EQ(sbar->panelText(0), QString());
    EXPECT_EQ(sbar->panelText(1), QString());
    EXPECT_EQ(f.windowTitle(), kTitle);
    // The file list shows the new names after the batch.
    EXPECT_TRUE(f.fileList().entries().contains(QStringLiteral("n5.txt")));
}

TEST_F(FormTest, ConversionErrorStopsWithoutReset) {
    TForm1& f = form();
    select({"a.txt", "b.txt"});
    control<QLineEdit>(f, "beispiel")->setText(QStringLiteral("1x"));
    f.setWindowTitle(QStringLiteral("vorher"));
    ModalCloser closer;
    f.goClick();
    EXPECT_EQ(closer.texts, QStringList{"'1x' ist kein gültiger Integerwert."});
    EXPECT_EQ(fs.renameCalls(), 0);
    EXPECT_EQ(f.selection().count(), 2);
    // The gauge moves before the counter is converted, so it stands at 1 and stays there because
    // the reset is never reached.
    EXPECT_EQ(control<Gauge>(f, "Gauge1")->position(), 1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("vorher"));
}

TEST_F(FormTest, AlphabeticRunWritesNextCounterIntoExample) {
    TForm1& f = form();
    auto* beispiel = control<QLineEdit>(f, "beispiel");
    select({"1.JPG", "2.JPG", "3.JPG", "4.JPG"});
    control<QComboBox>(f, "alphnum")->setEditText(QStringLiteral("alphabetisch"));
    beispiel->setText(QStringLiteral("aaay"));
    f.goClick();
    // The counter carries like a number: after aaaz comes aaba. Four files use aaay to aabb, and
    // the next free value, aabc, is written back for a following run.
    EXPECT_EQ(namesInF(), (QStringList{"aaay.jpg", "aaaz.jpg", "aaba.jpg", "aabb.jpg"}));
    EXPECT_EQ(beispiel->text(), QStringLiteral("aabc"));
}

TEST_F(FormTest, SingleEntryKeepsGaugeAtZero) {
    TForm1& f = form();
    auto* Gauge1 = control<Gauge>(f, "Gauge1");
    select({"a.txt"});
    QList<int> positions;
    QObject::connect(Gauge1, &Gauge::positionSet, [&](int p) { positions << p; });
    f.goClick();
    // The maximum is the number of entries less one, here 0, so the step for the entry is held at
    // 0 and the reset adds the second 0.
    EXPECT_EQ(Gauge1->maximum(), 0);
    EXPECT_EQ(positions, (QList<int>{0, 0}));
    // The name comes from the untouched example field, which starts as "0001".
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\0001.txt")));
}

TEST_F(FormTest, ActivationRereadsFileListAndKeepsSelection) {
    TForm1& f = form();
    select({"a.txt"});
    fs.addFile(QStringLiteral("C:\\F\\neu.txt"));
    f.ApplicationActivate();
    EXPECT_TRUE(f.fileList().entries().contains(QStringLiteral("neu.txt")));
    // Rereading the list must not drop the user's selection, since activation happens on each
    // return to the program.
    EXPECT_EQ(f.selection().count(), 1);
}

TEST_F(FormTest, QuitClosesTheWindow) {
    TForm1& f = form();
    // A window never shown is invisible anyway, and the final check would pass without the button
    // doing a thing.
    f.show();
    control<QToolButton>(f, "SpeedButton1")->click();
    EXPECT_FALSE(f.isVisible());
}

}  // namespace
}  // namespace nw
