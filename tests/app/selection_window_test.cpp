/*
 * Works the window's directory tree, file list, selection commands, filter and view options
 * through their controls and compares what the window then reports. One action shows in several
 * places (selection object, list marks, spin box, status panels, caption, title), so a test
 * usually checks several of them to catch views that drift apart. Both fixtures fill `fs` before
 * `showActive()`; files added later reach the list only through a reread. The first uses a small
 * tree on C: and D:, the second 4,000 files so that marking many separate rows is exercised.
 */
#include "app/formfixture.h"
#include "app/modalcloser.h"

#include <QTest>
#include <QTreeView>

namespace nw {
namespace {

using test::control;

using test::FormTest;

class SelectionWindowTest : public FormTest {
  protected:
    void SetUp() override {
        // The base fixture supplies C:, so the tree ends up with two roots, C: in row 0 and D: in
        // row 1.
        fs.addDrive(QLatin1Char('D'), DriveType::CdRom);
        fs.addDirectory(QStringLiteral("D:\\Daten"));
        fs.addDirectory(QStringLiteral("D:\\Daten\\Fotos"));
        // The hidden directory sits beside Fotos, so a row count of 1 below Daten proves it was
        // left out.
        fs.addDirectory(QStringLiteral("D:\\Daten\\.cache"), AttrDirectory | AttrHidden);
        // Added out of order on purpose: the list must show a.jpg, b.jpg, c.txt, which adding
        // order alone would not give.
        for (const char* name : {"b.jpg", "a.jpg", "c.txt"}) {
            fs.addFile(QStringLiteral("D:\\Daten\\Fotos\\") + QString::fromUtf8(name));
        }
        // One digit each, f0 to f9, so name order equals number order and row i is file i.
        for (int i = 0; i < 10; ++i) {
            fs.addFile(QStringLiteral("C:\\F\\f%1.txt").arg(i));
        }
        showActive();
    }
    // Walks down from the roots, one label per level, comparing the display text exactly. Returns
    // an invalid index when a label is missing or the list is empty, so callers assert isValid()
    // before using the result. It only expands nodes and leaves the current index alone; choosing
    // the node is a separate setCurrentIndex().
    QModelIndex node(const QStringList& labels) {
        QTreeView* tree = control<QTreeView>(form(), "TreeView1");
        QModelIndex parent;
        for (const QString& label : labels) {
            const QAbstractItemModel* model = tree->model();
            QModelIndex found;
            for (int r = 0; r < model->rowCount(parent); ++r) {
                if (model->index(r, 0, parent).data().toString() == label) {
                    found = model->index(r, 0, parent);
                }
            }
            if (!found.isValid()) {
                return {};
            }
            // An unread node holds only its placeholder, so it has to be expanded before the next
            // round can find real children below it. The last label's node is expanded as well.
            tree->expand(found);
            parent = found;
        }
        return parent;
    }
};

TEST_F(SelectionWindowTest, DriveTreeAndChoosingANode) {
    TForm1& f = form();
    auto* TreeView1 = control<QTreeView>(f, "TreeView1");
    auto* sbar = control<StatusBar>(f, "sbar");
    auto* SpinEdit1 = control<SpinEdit>(f, "SpinEdit1");
    const QAbstractItemModel* model = TreeView1->model();
    // Fatal, because the following checks read rows 0 and 1.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("C:"));
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("D:"));
    // Each unread node has one placeholder child.
    EXPECT_EQ(model->rowCount(model->index(1, 0)), 1);

    control<QCheckBox>(f, "CheckBox1")->setChecked(true);
    select({"f1.txt"});
    // Stale texts, a selection and a spin value are planted first; without them the empty values
    // expected further down would prove nothing.
    sbar->setPanelText(0, QStringLiteral("alt"));
    sbar->setPanelText(1, QStringLiteral("alt"));
    SpinEdit1->setValue(2);
    const QModelIndex fotos = node({"D:", "Daten", "Fotos"});
    ASSERT_TRUE(fotos.isValid());
    // Hidden directories never appear.
    EXPECT_EQ(model->rowCount(fotos.parent()), 1);
    // This change of the current index is what chooses the directory; everything checked below
    // follows from it.
    TreeView1->setCurrentIndex(fotos);
    EXPECT_EQ(control<QGroupBox>(f, "GroupBox2")->title(),
              QStringLiteral("Dateiauswahl (D:\\Daten\\Fotos\\)"));
    EXPECT_EQ(f.CurrentDirectory(), QStringLiteral("D:\\Daten\\Fotos"));
    EXPECT_EQ(f.fileList().entries(), (QStringList{"a.jpg", "b.jpg", "c.txt"}));
    EXPECT_TRUE(f.selection().isEmpty());
    EXPECT_EQ(sbar->panelText(0), QString());
    EXPECT_EQ(sbar->panelText(1), QString());
    EXPECT_EQ(SpinEdit1->value(), 0);
    EXPECT_EQ(f.windowTitle(), test::kTitle);
    // With CheckBox1 checked, the chosen directory's last name plus one blank lands in the field.
    EXPECT_EQ(control<QLineEdit>(f, "zusatz")->text(), QStringLiteral("Fotos "));
}

// A directory that can't be read must leave the window wholly in its old state: list, caption,
// selection and count panel.
TEST_F(SelectionWindowTest, FailedDirectoryChangeKeepsCaptionAndListTogether) {
    TForm1& f = form();
    auto* sbar = control<StatusBar>(f, "sbar");
    const QModelIndex fotos = node({"D:", "Daten", "Fotos"});
    ASSERT_TRUE(fotos.isValid());
    // Must come after node(), which still has to read its way down to Fotos; from here on only the
    // change into it fails.
    fs.setUnreadable(QStringLiteral("D:\\Daten\\Fotos"));
    select({"f1.txt"});
    sbar->setPanelText(1, QStringLiteral("zahl"));
    // Has to exist before the tree is touched, since the error box is modal and would otherwise
    // hold up the test.
    test::ModalCloser closer;
    control<QTreeView>(f, "TreeView1")->setCurrentIndex(fotos);
    EXPECT_EQ(closer.texts.size(), 1);
    // The list still shows the start directory, and so does the caption.
    EXPECT_EQ(f.fileList().directory(), QStringLiteral("C:\\F"));
    // CurrentDirectory() takes its path from this caption, so a caption that ran ahead of the list
    // would name a directory whose files are not shown.
    EXPECT_EQ(control<QGroupBox>(f, "GroupBox2")->title(),
              QStringLiteral("Dateiauswahl (C:\\F\\)"));
    EXPECT_EQ(f.selection().count(), 1);
    EXPECT_EQ(sbar->panelText(1), QStringLiteral("zahl"));
}

TEST_F(SelectionWindowTest, CtrlAFromATextFieldSelectsEverything) {
    TForm1& f = form();
    auto* zusatz = control<QLineEdit>(f, "zusatz");
    zusatz->setText(QStringLiteral("abc"));
    zusatz->setFocus();
    // A line edit normally takes Ctrl+A for itself and selects its own text; here the key has to
    // reach the window's command although the field has the focus.
    QTest::keyClick(zusatz, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.selection().count(), 10);
    EXPECT_EQ(f.selection().at(0), QStringLiteral("C:\\F\\f0.txt"));
    // The list's own marks must agree with the selection object, not just the count.
    EXPECT_EQ(control<QListView>(f, "FileListBox1")->selectionModel()->selectedRows().size(), 10);
    EXPECT_EQ(control<StatusBar>(f, "sbar")->panelText(1),
              QStringLiteral(" --- 10 Dateien markiert ---"));
    // The keystroke did nothing else in the field.
    EXPECT_EQ(zusatz->text(), QStringLiteral("abc"));
    // Would be true had the field handled the key, since "abc" would then be marked.
    EXPECT_FALSE(zusatz->hasSelectedText());
}

TEST_F(SelectionWindowTest, SelectAllButtonAndClickAfterCyclicSelection) {
    TForm1& f = form();
    auto* SpinEdit1 = control<SpinEdit>(f, "SpinEdit1");
    auto* FileListBox1 = control<QListView>(f, "FileListBox1");
    // Selecting all is the cyclic selection with step 1, so the spin box must follow to 1.
    QTest::mouseClick(control<QToolButton>(f, "allemarkieren"), Qt::LeftButton);
    EXPECT_EQ(SpinEdit1->value(), 1);
    EXPECT_EQ(f.selection().count(), 10);
    EXPECT_EQ(f.windowTitle(), test::kTitle + QStringLiteral(" --- 10 Dateien markiert ---"));

    // Counting starts at row 0: step 3 over ten rows gives 0, 3, 6 and 9, four files.
    SpinEdit1->setValue(3);
    EXPECT_EQ(f.selection().paths(),
              (QStringList{"C:\\F\\f0.txt", "C:\\F\\f3.txt", "C:\\F\\f6.txt", "C:\\F\\f9.txt"}));
    EXPECT_EQ(f.windowTitle(), test::kTitle + QStringLiteral(" --- 4 Dateien markiert ---"));

    // A click on one entry ends the cyclic selection.
    const QRect row = FileListBox1->visualRect(FileListBox1->model()->index(1, 0));
    // Item views get their mouse events through the viewport, and visualRect() is in viewport
    // coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(FileListBox1->viewport(), Qt::LeftButton, {}, row.center());
    // Value 0 means no cyclic selection; the title loses its count and the status panel carries it
    // instead.
    EXPECT_EQ(SpinEdit1->value(), 0);
    EXPECT_EQ(f.windowTitle(), test::kTitle);
    EXPECT_EQ(f.selection().paths(), QStringList{"C:\\F\\f1.txt"});
    EXPECT_EQ(control<StatusBar>(f, "sbar")->panelText(1),
              QStringLiteral("--- 1 Datei markiert ---"));
}

// Each option changes the type set by its own amount, whatever the other is set to: hidden files
// by 2 (108 to 110, 126 to 124), directories by 16 (110 to 126, 124 to 108). The last step must
// land on the starting value.
TEST_F(SelectionWindowTest, ViewOptionsChooseTypeSets) {
    TForm1& f = form();
    auto* verstecktedateienanzeigen = control<QAction>(f, "verstecktedateienanzeigen");
    auto* verzeichnisseanzeigen = control<QAction>(f, "verzeichnisseanzeigen");
    EXPECT_EQ(f.fileList().fileTypes(), 108u);
    verstecktedateienanzeigen->trigger();
    EXPECT_EQ(f.fileList().fileTypes(), 110u);
    verzeichnisseanzeigen->trigger();
    EXPECT_EQ(f.fileList().fileTypes(), 126u);
    verstecktedateienanzeigen->trigger();
    EXPECT_EQ(f.fileList().fileTypes(), 124u);
    EXPECT_TRUE(f.fileList().entries().contains(QStringLiteral("[..]")));
    verzeichnisseanzeigen->trigger();
    EXPECT_EQ(f.fileList().fileTypes(), 108u);
}

TEST_F(SelectionWindowTest, FilterChangeEmptiesSelectionOnly) {
    TForm1& f = form();
    auto* sbar = control<StatusBar>(f, "sbar");
    auto* FilterComboBox1 = control<QComboBox>(f, "FilterComboBox1");
    fs.addFile(QStringLiteral("C:\\F\\x.jpg"));
    // The file was added after the window was shown, so the list needs this reread to know it.
    f.ApplicationActivate();
    select({"f1.txt"});
    sbar->setPanelText(1, QStringLiteral("zahl"));
    FilterComboBox1->setCurrentIndex(2);
    // Setting the index from code doesn't emit activated(), which Qt reserves for the user's
    // choice, so the test sends it.
    Q_EMIT FilterComboBox1->activated(2);
    EXPECT_TRUE(f.selection().isEmpty());
    EXPECT_EQ(f.fileList().entries(), QStringList{"x.jpg"});
    // Unlike choosing a directory, a filter change leaves the count panel alone.
    EXPECT_EQ(sbar->panelText(1), QStringLiteral("zahl"));
}

TEST_F(SelectionWindowTest, RecursiveCommandsUseTheShownDirectory) {
    TForm1& f = form();
    fs.addDirectory(QStringLiteral("C:\\F\\sub"));
    fs.addFile(QStringLiteral("C:\\F\\sub\\deep.txt"));
    // No node chosen yet: the walks start at the directory the file list shows.
    control<QAction>(f, "AlleDateieninallenUnterverzeichnissenmarkieren1")->trigger();
    // The ten files of C:\F plus deep.txt; the directory sub itself is not counted.
    EXPECT_EQ(f.selection().count(), 11);
    EXPECT_TRUE(f.selection().paths().contains(QStringLiteral("C:\\F\\sub\\deep.txt")));
    EXPECT_EQ(f.windowTitle(), test::kTitle + QStringLiteral(" --- 11 Dateien markiert ---"));
    control<QAction>(f, "AlleUnterverzeichnissemarkieren1")->trigger();
    // The second command replaces the eleven files instead of adding to them.
    EXPECT_EQ(f.selection().paths(), QStringList{"C:\\F\\sub"});
    EXPECT_EQ(f.windowTitle(), test::kTitle + QStringLiteral(" --- 1 Verzeichnisse markiert ---"));
}

// Every second of 4,000 files: thousands of separate marks, which the file
// list takes in one go; it must show them and go on repainting after.
class ManyMarksTest : public FormTest {
  protected:
    void SetUp() override {
        for (int i = 0; i < 4000; ++i) {
            // Padded to four digits, n0000 to n3999, so that name order is number order and row i
            // holds file i.
            fs.addFile(QStringLiteral("C:\\F\\n%1.txt").arg(i, 4, 10, QLatin1Char('0')));
        }
        showActive();
    }
};

TEST_F(ManyMarksTest, CyclicSelectionMarksEverySecondRowAndKeepsPainting) {
    TForm1& f = form();
    auto* FileListBox1 = control<QListView>(f, "FileListBox1");
    control<SpinEdit>(f, "SpinEdit1")->setValue(2);
    // Rows 0, 2, 4 up to 3998, hence entry 1 is n0002.
    EXPECT_EQ(f.selection().count(), 2000);
    EXPECT_EQ(f.selection().at(1), QStringLiteral("C:\\F\\n0002.txt"));
    EXPECT_EQ(f.windowTitle(), test::kTitle + QStringLiteral(" --- 2000 Dateien markiert ---"));
    // Updates left switched off would freeze the list with correct marks behind it, which the
    // counts alone wouldn't reveal.
    EXPECT_TRUE(FileListBox1->updatesEnabled());
    EXPECT_TRUE(FileListBox1->viewport()->updatesEnabled());
    const QItemSelectionModel* marks = FileListBox1->selectionModel();
    const QAbstractItemModel* model = FileListBox1->model();
    EXPECT_EQ(marks->selectedRows().size(), 2000);
    // Each marked row is checked with its unmarked neighbour; 3998 and 3999 are the last pair.
    for (const int row : {0, 2, 1998, 3998}) {
        EXPECT_TRUE(marks->isSelected(model->index(row, 0))) << row;
        EXPECT_FALSE(marks->isSelected(model->index(row + 1, 0))) << row + 1;
    }
    // Ctrl+A afterwards: one mark over all of them.
    control<QAction>(f, "Action1")->trigger();
    EXPECT_EQ(f.selection().count(), 4000);
    EXPECT_EQ(marks->selectedRows().size(), 4000);
    EXPECT_TRUE(FileListBox1->updatesEnabled());
}

// After the program's marks the user's clicks start from them: a Ctrl+click
// takes one mark away or adds one, a plain click marks its row alone.
TEST_F(ManyMarksTest, ClicksAfterCyclicSelectionStartFromItsMarks) {
    TForm1& f = form();
    auto* FileListBox1 = control<QListView>(f, "FileListBox1");
    const QAbstractItemModel* model = FileListBox1->model();
    // The rows clicked lie near the top, so their rectangles are inside the viewport; a row far
    // down would need scrolling first.
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        const QRect rect = FileListBox1->visualRect(model->index(row, 0));
        QTest::mouseClick(FileListBox1->viewport(), Qt::LeftButton, modifiers, rect.center());
    };
    control<SpinEdit>(f, "SpinEdit1")->setValue(2);
    ASSERT_EQ(f.selection().count(), 2000);
    // Row 2 was marked, so this takes it away and row 4 moves up to entry 1.
    click(2, Qt::ControlModifier);
    EXPECT_EQ(f.selection().count(), 1999);
    EXPECT_FALSE(f.selection().paths().contains(QStringLiteral("C:\\F\\n0002.txt")));
    EXPECT_EQ(f.selection().at(1), QStringLiteral("C:\\F\\n0004.txt"));
    click(3, Qt::ControlModifier);
    // Row 3 is entry 1, between rows 0 and 4: the selection keeps list order, not the order of the
    // clicks.
    EXPECT_EQ(f.selection().count(), 2000);
    EXPECT_EQ(f.selection().at(1), QStringLiteral("C:\\F\\n0003.txt"));
    click(5, {});
    EXPECT_EQ(f.selection().paths(), QStringList{QStringLiteral("C:\\F\\n0005.txt")});
    EXPECT_EQ(control<StatusBar>(f, "sbar")->panelText(1),
              QStringLiteral("--- 1 Datei markiert ---"));
}

}  // namespace
}  // namespace nw
