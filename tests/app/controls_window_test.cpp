// What the window's controls do where Qt's own defaults would differ: key
// filters fed the characters real X11 keys carry, the spinner's typed text,
// the tree, the file list's rows, the status bar, the date pickers, the
// covers and the renaming error box.
#include "app/formfixture.h"
#include "app/keyfilter.h"
#include "app/modalcloser.h"
#include "app/pictures.h"
#include "selection/filelist.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

using test::control;

using test::FormTest;

// A key as X11 delivers it: with the character it carries.
void realKey(QWidget* widget, Qt::Key key, const QString& text) {
    QTest::sendKeyEvent(QTest::Press, widget, key, text, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, key, text, Qt::NoModifier);
}

TEST(KeyFilterCharacters, OnlyTypedTextIsFiltered) {
    const struct {
        int key;
        QString text;
        std::optional<std::u32string> typed;
    } cases[] = {
        {Qt::Key_Delete, u"\x7f"_s, std::nullopt},
        {Qt::Key_Tab, u"\t"_s, std::nullopt},
        {Qt::Key_Backtab, u"\t"_s, std::nullopt},
        {Qt::Key_Return, u"\r"_s, std::nullopt},
        {Qt::Key_Enter, u"\r"_s, std::nullopt},
        {Qt::Key_Escape, u"\x1b"_s, std::nullopt},
        {Qt::Key_Left, u""_s, std::nullopt},
        {Qt::Key_Down, u""_s, std::nullopt},
        {Qt::Key_Backspace, u"\b"_s, U"\b"},
        {Qt::Key_Backspace, u""_s, U"\b"},
        {Qt::Key_7, u"7"_s, U"7"},
        {Qt::Key_unknown, u"\U0001F600"_s, U"\U0001F600"},  // one character, not two halves
        {Qt::Key_Shift, u""_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(TypedCharacters(c.key, c.text), c.typed);
    }
}

class ControlsTest : public FormTest {
  protected:
    void SetUp() override { showActive(); }
    void focusField(QWidget* field) {
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    }
};

// Delete deletes and Tab leaves a digit-only field, whatever character the
// key carries; emoji are no digits.
TEST_F(ControlsTest, KeyFiltersLetEditingKeysThrough) {
    TForm1& f = form();
    auto* beispiel = control<QLineEdit>(f, "beispiel");
    auto* zusatz = control<QLineEdit>(f, "zusatz");
    auto* modifikation = control<QComboBox>(f, "modifikation");
    auto* modausdr2 = control<QLineEdit>(f, "modausdr2");
    auto* modausdr1 = control<QLineEdit>(f, "modausdr1");
    focusField(beispiel);
    beispiel->setCursorPosition(0);
    realKey(beispiel, Qt::Key_Delete, u"\x7f"_s);
    EXPECT_EQ(beispiel->text(), u"001"_s);
    beispiel->end(false);
    realKey(beispiel, Qt::Key_Backspace,
            u"\b"_s);  // backspace keeps its rule: allowed here
    EXPECT_EQ(beispiel->text(), u"00"_s);
    QTest::sendKeyEvent(QTest::Press, beispiel, Qt::Key_unknown, u"\U0001F600"_s, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Press, beispiel, Qt::Key_unknown, u"\u0663"_s,
                        Qt::NoModifier);  // an Arabic-Indic three
    EXPECT_EQ(beispiel->text(), u"00"_s);
    realKey(beispiel, Qt::Key_Tab, u"\t"_s);
    EXPECT_TRUE(zusatz->hasFocus());
    // An emoji is no reserved character: the addition takes it.
    QTest::sendKeyEvent(QTest::Press, zusatz, Qt::Key_unknown, u"\U0001F600"_s, Qt::NoModifier);
    EXPECT_EQ(zusatz->text(), u"\U0001F600"_s);

    // The position field under "Ausdruck einfügen": 3, Tab, 7 gives 3 and 7
    // in two fields, not 37 in one.
    control<QTabWidget>(f, "Register2")->setCurrentWidget(control<QWidget>(f, "modifikationen"));
    modifikation->setCurrentText(u"Ausdruck einfügen"_s);
    focusField(modausdr2);
    test::typeText(modausdr2, u"3"_s);
    realKey(modausdr2, Qt::Key_Tab, u"\t"_s);
    EXPECT_FALSE(modausdr2->hasFocus());
    realKey(QApplication::focusWidget(), Qt::Key_7, u"7"_s);
    EXPECT_EQ(modausdr2->text(), u"3"_s);

    // The length field under "Dateinamen kürzen": backspace stays dropped,
    // Delete deletes.
    modifikation->setCurrentText(u"Dateinamen kürzen"_s);
    focusField(modausdr1);
    test::typeText(modausdr1, u"12x"_s);
    EXPECT_EQ(modausdr1->text(), u"12"_s);
    realKey(modausdr1, Qt::Key_Backspace, u"\b"_s);
    EXPECT_EQ(modausdr1->text(), u"12"_s);
    modausdr1->setCursorPosition(0);
    realKey(modausdr1, Qt::Key_Delete, u"\x7f"_s);
    EXPECT_EQ(modausdr1->text(), u"2"_s);
}

class SpinnerTest : public ControlsTest {
  protected:
    void SetUp() override {
        for (int i = 0; i < 10; ++i) {
            fs.addFile(u"C:\\F\\f%1.txt"_s.arg(i));
        }
        ControlsTest::SetUp();
        f().fileList().reload();
    }
    TForm1& f() { return form(); }
    void typeInSpinner(const QString& text) {
        focusField(control<SpinEdit>(f(), "SpinEdit1"));
        control<SpinEdit>(f(), "SpinEdit1")->selectAll();
        test::typeText(control<SpinEdit>(f(), "SpinEdit1"), text);
    }
    QString caption(int n) const {
        return n == 1 ? test::kTitle + u" --- 1 Datei markiert ---"_s
                      : test::kTitle + u" --- %1 Dateien markiert ---"_s.arg(n);
    }
};

// Typed text is taken as it stands: 12 over 10 entries is the step 12,
// which selects the first entry only; leaving the field brings it back to
// the limit, which selects the same.
TEST_F(SpinnerTest, TypedNumbersAboveTheLimitAreTakenAsTheyStand) {
    typeInSpinner(u"12"_s);
    EXPECT_EQ(control<SpinEdit>(f(), "SpinEdit1")->value(), 12);
    EXPECT_EQ(f().selection().count(), 1);
    EXPECT_EQ(f().windowTitle(), caption(1));
    focusField(control<QLineEdit>(f(), "beispiel"));
    EXPECT_EQ(control<SpinEdit>(f(), "SpinEdit1")->value(), 10);
    EXPECT_EQ(f().windowTitle(), caption(1));
    // The arrows stop at the limit.
    control<SpinEdit>(f(), "SpinEdit1")->stepUp();
    EXPECT_EQ(control<SpinEdit>(f(), "SpinEdit1")->value(), 10);
    typeInSpinner(u"3"_s);
    EXPECT_EQ(f().windowTitle(), caption(4));
}

// A shrinking file list keeps the spinner's value; an empty one sets no
// limit, so a typed digit runs the cyclic selection (which resets it).
TEST_F(SpinnerTest, TheValueOutlivesAShrinkingList) {
    typeInSpinner(u"3"_s);
    ASSERT_EQ(f().windowTitle(), caption(4));
    for (int i = 2; i < 10; ++i) {
        fs.remove(u"C:\\F\\f%1.txt"_s.arg(i));
    }
    f().ApplicationActivate();
    EXPECT_EQ(control<SpinEdit>(f(), "SpinEdit1")->value(), 3);
    EXPECT_EQ(control<SpinEdit>(f(), "SpinEdit1")->highestLimit(), 2);

    fs.remove(u"C:\\F\\f0.txt"_s);
    fs.remove(u"C:\\F\\f1.txt"_s);
    f().ApplicationActivate();
    EXPECT_EQ(control<SpinEdit>(f(), "SpinEdit1")->value(), 3);
    typeInSpinner(u"5"_s);
    // The cyclic selection ran: an empty list resets spinner and caption.
    EXPECT_EQ(control<SpinEdit>(f(), "SpinEdit1")->value(), 0);
    EXPECT_EQ(f().windowTitle(), test::kTitle);
}

// An emptied spinner counts as nothing and gets its value back on leaving;
// text that is no whole number counts as 0, also over a 0.
TEST_F(SpinnerTest, EmptyAndNonNumberText) {
    typeInSpinner(u"3"_s);
    ASSERT_EQ(f().selection().count(), 4);
    control<SpinEdit>(f(), "SpinEdit1")->selectAll();
    realKey(control<SpinEdit>(f(), "SpinEdit1"), Qt::Key_Backspace, u"\b"_s);
    EXPECT_EQ(control<SpinEdit>(f(), "SpinEdit1")->text(), u""_s);
    EXPECT_EQ(f().selection().count(), 4);
    EXPECT_EQ(f().windowTitle(), caption(4));
    focusField(control<QLineEdit>(f(), "beispiel"));
    EXPECT_EQ(control<SpinEdit>(f(), "SpinEdit1")->text(), u"3"_s);
    EXPECT_EQ(f().selection().count(), 4);

    typeInSpinner(u"x"_s);
    EXPECT_EQ(f().selection().count(), 0);
    EXPECT_EQ(f().windowTitle(), test::kTitle);
    EXPECT_TRUE(
        control<QListView>(f(), "FileListBox1")->selectionModel()->selectedRows().isEmpty());

    // A selection by hand sets the spinner to 0; typing 0 over it still
    // counts as step 0 and empties the selection.
    control<QListView>(f(), "FileListBox1")
        ->selectionModel()
        ->select(control<QListView>(f(), "FileListBox1")->model()->index(2, 0),
                 QItemSelectionModel::Select);
    ASSERT_EQ(f().selection().count(), 1);
    ASSERT_EQ(control<SpinEdit>(f(), "SpinEdit1")->value(), 0);
    typeInSpinner(u"0"_s);
    EXPECT_EQ(f().selection().count(), 0);
}

class TreeTest : public ControlsTest {
  protected:
    void SetUp() override {
        for (const char* dir : {"C:\\F\\a", "C:\\F\\a\\b", "C:\\F\\a\\b\\c", "C:\\A", "C:\\a"}) {
            fs.addDirectory(QString::fromUtf8(dir));
        }
        fs.addFile(u"C:\\A\\gross.txt"_s);
        fs.addFile(u"C:\\a\\klein.txt"_s);
        ControlsTest::SetUp();
    }
    QModelIndex child(const QModelIndex& parent, const QString& label) {
        const QAbstractItemModel* model = control<QTreeView>(form(), "TreeView1")->model();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            if (model->index(r, 0, parent).data().toString() == label) {
                return model->index(r, 0, parent);
            }
        }
        return {};
    }
    void doubleClick(const QModelIndex& index) {
        QTreeView* tree = control<QTreeView>(form(), "TreeView1");
        tree->scrollTo(index);
        const QPoint at = tree->visualRect(index).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    bool editing() const {
        const auto* editor =
            control<QTreeView>(*form_, "TreeView1")->viewport()->findChild<QLineEdit*>();
        return editor != nullptr && editor->isVisible();
    }
};

// A double click opens a node and edits nothing; "*" opens one level.
TEST_F(TreeTest, DoubleClickOpensAndStarOpensOneLevel) {
    TForm1& f = form();
    auto* TreeView1 = control<QTreeView>(f, "TreeView1");
    const QModelIndex c = child({}, u"C:"_s);
    doubleClick(c);
    EXPECT_TRUE(TreeView1->isExpanded(c));
    EXPECT_FALSE(editing());
    const QModelIndex folder = child(c, u"F"_s);
    ASSERT_TRUE(folder.isValid());
    doubleClick(folder);
    EXPECT_TRUE(TreeView1->isExpanded(folder));
    EXPECT_FALSE(editing());
    EXPECT_EQ(control<QGroupBox>(f, "GroupBox2")->title(), u"Dateiauswahl (C:\\F\\)"_s);
    // No way into a label: neither the edit key nor a request to edit.
    TreeView1->edit(folder);
    QTest::keyClick(TreeView1, Qt::Key_F2);
    EXPECT_FALSE(editing());

    TreeView1->collapse(folder);
    TreeView1->setCurrentIndex(folder);
    QTest::keyClick(TreeView1, Qt::Key_Asterisk);
    EXPECT_TRUE(TreeView1->isExpanded(folder));
    const QModelIndex a = child(folder, u"a"_s);
    ASSERT_TRUE(a.isValid());
    EXPECT_FALSE(TreeView1->isExpanded(a));
}

// Folders whose names differ in case alone are two folders: the file list
// follows the one chosen.
TEST_F(TreeTest, FoldersDifferingInCaseAloneAreTwo) {
    TForm1& f = form();
    auto* TreeView1 = control<QTreeView>(f, "TreeView1");
    const QModelIndex c = child({}, u"C:"_s);
    TreeView1->expand(c);
    TreeView1->setCurrentIndex(child(c, u"A"_s));
    EXPECT_EQ(f.fileList().entries(), QStringList{u"gross.txt"_s});
    TreeView1->setCurrentIndex(child(c, u"a"_s));
    EXPECT_EQ(control<QGroupBox>(f, "GroupBox2")->title(), u"Dateiauswahl (C:\\a\\)"_s);
    EXPECT_EQ(f.fileList().entries(), QStringList{u"klein.txt"_s});
    QTest::keyClick(control<QListView>(f, "FileListBox1"), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.selection().paths(), QStringList{u"C:\\a\\klein.txt"_s});
}

// A folder name with a byte that is not UTF-8 reads as Windows-1252 in the
// tree, and choosing it still reaches the folder.
TEST_F(TreeTest, StrayBytesInFolderNames) {
    TForm1& f = form();
    auto* TreeView1 = control<QTreeView>(f, "TreeView1");
    const QString name = u"M"_s + QChar(0xDCE4) + u"rz"_s;
    fs.addDirectory(u"C:\\"_s + name);
    fs.addFile(u"C:\\"_s + name + u"\\bild.jpg"_s);
    const QModelIndex c = child({}, u"C:"_s);
    TreeView1->expand(c);
    const QModelIndex folder = child(c, u"März"_s);
    ASSERT_TRUE(folder.isValid());
    TreeView1->setCurrentIndex(folder);
    EXPECT_EQ(f.CurrentDirectory(), u"C:\\"_s + name);
    EXPECT_EQ(f.fileList().entries(), QStringList{u"bild.jpg"_s});
}

// A file named in brackets is a file: its path keeps the brackets and it
// shows the file picture; rows are 16 pixels high; stray bytes read as
// Windows-1252 while the path keeps them.
TEST_F(ControlsTest, FileListRowsAreWhatTheyStandFor) {
    const QString latin1 = QChar(0xDCDC) + u"bersicht.txt"_s;
    for (const QString& name : {u"[alt]"_s, u"alt"_s, latin1}) {
        fs.addFile(u"C:\\F\\"_s + name);
    }
    TForm1& f = form();
    auto* FileListBox1 = control<QListView>(f, "FileListBox1");
    f.fileList().reload();
    ASSERT_EQ(f.fileList().entries(), (QStringList{u"[alt]"_s, u"alt"_s, u"Übersicht.txt"_s}));
    QTest::keyClick(FileListBox1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.selection().paths(),
              (QStringList{u"C:\\F\\[alt]"_s, u"C:\\F\\alt"_s, u"C:\\F\\"_s + latin1}));
    const QAbstractItemModel* model = FileListBox1->model();
    const QImage filePicture = pictures::plainFile().toImage();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(model->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().toImage(),
                  filePicture)
            << row;
    }
    EXPECT_EQ(FileListBox1->visualRect(model->index(1, 0)).top() -
                  FileListBox1->visualRect(model->index(0, 0)).top(),
              16);
    EXPECT_EQ(FileListBox1->visualRect(model->index(0, 0)).height(), 16);
}

// Panel 0 keeps 300 pixels; panel 1 reaches the right edge, so the longest
// counts read in full at the designed size.
TEST_F(ControlsTest, StatusBarCountsReadInFull) {
    TForm1& f = form();
    auto* sbar = control<StatusBar>(f, "sbar");
    const QList<QLabel*> panels = sbar->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0]->width(), 300);
    EXPECT_EQ(panels[1]->geometry().right(), sbar->width() - 1);
    for (const QString& text :
         {u" --- 30000 Dateien markiert ---"_s, u"Ausdruck 12345 mal auf 255Zeichen gekürzt."_s}) {
        sbar->setPanelText(1, text);
        EXPECT_LE(panels[1]->sizeHint().width(), panels[1]->width()) << text.toStdString();
    }
}

// The covers look like the page under them.
TEST_F(ControlsTest, CoversTakeThePageBackground) {
    TForm1& f = form();
    auto* Register2 = control<QTabWidget>(f, "Register2");
    auto* daenderung = control<QWidget>(f, "daenderung");
    auto* Panel3 = control<QFrame>(f, "Panel3");
    auto* Panel4 = control<QFrame>(f, "Panel4");
    Register2->setCurrentWidget(daenderung);
    QCoreApplication::processEvents();
    const QImage page = Register2->grab().toImage();
    const QPoint inCover = Panel3->mapTo(Register2, Panel3->rect().center());
    const QPoint beside = daenderung->mapTo(Register2, QPoint(246, 172));
    EXPECT_EQ(QColor(page.pixel(inCover)), QColor(page.pixel(beside)));
    control<QRadioButton>(f, "RadioButton2")->click();
    const QImage other = Register2->grab().toImage();
    const QPoint inOther = Panel4->mapTo(Register2, Panel4->rect().center());
    EXPECT_EQ(QColor(other.pixel(inOther)), QColor(page.pixel(beside)));
}

// A renaming error names its box "Fehler"; the box of a value that does not
// convert keeps the program's title.
TEST_F(ControlsTest, RenamingErrorBoxCaption) {
    TForm1& f = form();
    auto* SpeedButton2 = control<QToolButton>(f, "SpeedButton2");
    test::ModalCloser closer;
    select({u"a.txt"_s, u"b.txt"_s});
    fs.addFile(u"C:\\F\\x0001.txt"_s);
    control<QLineEdit>(f, "zusatz")->setText(u"x"_s);
    SpeedButton2->click();
    ASSERT_EQ(closer.captions, QStringList{u"Fehler"_s});
    EXPECT_EQ(closer.icons.value(0), QMessageBox::Critical);

    select({u"a.txt"_s});
    control<QLineEdit>(f, "beispiel")->setText(u"x"_s);
    SpeedButton2->click();
    ASSERT_EQ(closer.captions.size(), 2);
    EXPECT_EQ(closer.captions[1], QCoreApplication::applicationName());
}

// German dates carry four-digit years; typing a separator moves on, so
// 17.05.1995 and 17051995 both give 17 May 1995.
TEST(DatePickers, TypedDatesWithAndWithoutSeparators) {
    test::FormEnv env;
    TForm1 form(Services{&env.fs, &env.clock, QLocale(QLocale::German, QLocale::Germany)});
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    control<QTabWidget>(form, "Register2")->setCurrentWidget(control<QWidget>(form, "daenderung"));
    QDateEdit* picker = control<QDateEdit>(form, "DateTimePicker2");
    EXPECT_EQ(picker->displayFormat(), u"dd.MM.yyyy"_s);
    for (const QString& typed : {u"17.05.1995"_s, u"17051995"_s, u"1.5.1995"_s}) {
        SCOPED_TRACE(typed.toStdString());
        picker->setDate(QDate(2026, 12, 15));
        picker->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker->hasFocus(); }));
        picker->setCurrentSection(QDateTimeEdit::DaySection);
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        test::typeText(picker, typed);
        control<QLineEdit>(form, "beispiel")->setFocus();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return control<QLineEdit>(form, "beispiel")->hasFocus(); }));
        EXPECT_EQ(picker->date(), typed == u"1.5.1995" ? QDate(1995, 5, 1) : QDate(1995, 5, 17));
    }
    EXPECT_EQ(control<QDateEdit>(form, "DateTimePicker1")->text(), u"10.03.2026"_s);
}

// From the ranges: selectedRows() asks the whole selection about each row.
std::vector<int> markedRowsOf(const QListView& view) {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : view.selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The file list paints its marks from a table of its own rows, and hands
// many of them to the selection model in slices. Beside a plain Qt list on
// the same names and given the same marks and clicks, it must look the
// same, name the same marked rows and, once the slices are done, hold them
// in its selection model, after every step: with a few marks and with more
// than one slice of them.
class FileListViewMarks : public ::testing::TestWithParam<int> {};

TEST_P(FileListViewMarks, LookAndReadAsInAPlainList) {
    const int count = GetParam();
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << u"n%1.txt"_s.arg(i, 5, 10, QLatin1Char('0'));
    }
    QStringListModel model(names);
    FileListView ours;
    QListView plain;
    for (QListView* view : {static_cast<QListView*>(&ours), &plain}) {
        view->setModel(&model);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setUniformItemSizes(true);
        // No focus frame on one of them only.
        view->setFocusPolicy(Qt::NoFocus);
        view->resize(160, 200);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }
    const auto click = [](Qt::KeyboardModifiers modifiers, int row) {
        return [=](QListView& view) {
            const QRect rect = view.visualRect(view.model()->index(row, 0));
            QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, rect.center());
        };
    };
    // Every third row from the first one given, and a run through 10 and 11.
    const auto markBoth = [&](int first) {
        std::vector<int> marks;
        for (int row = first; row < count; row += 3) {
            marks.push_back(row);
            if (row + 3 > 10 && row < 10) {
                for (int run = row + 1; run < 12 && run % 3 != first % 3; ++run) {
                    marks.push_back(run);
                }
            }
        }
        ours.markRows(marks);
        QItemSelection selection;
        for (const int row : marks) {
            selection.select(model.index(row), model.index(row));
        }
        plain.selectionModel()->clearSelection();
        plain.selectionModel()->select(selection, QItemSelectionModel::Select);
    };
    struct Step {
        const char* what;
        std::function<void()> both;
        std::function<void(QListView&)> each;
    };
    // Each step right after the program's marks finds them on their way, and
    // the marks before them were others.
    const auto marked = [&](int first, const std::function<void()>& then) {
        return [&, first, then] {
            markBoth(first);
            then();
        };
    };
    const auto onBoth = [&](const std::function<void(QListView&)>& act) {
        return [&, act] {
            act(ours);
            act(plain);
        };
    };
    const std::vector<Step> steps = {
        {"marked by the program", [&] { markBoth(0); }, {}},
        {"marked anew, then a Ctrl+click on a marked row",
         marked(1, onBoth(click(Qt::ControlModifier, 4))),
         {}},
        {"Ctrl+click on an unmarked row", {}, click(Qt::ControlModifier, 3)},
        {"marked anew, then rows removed above the marks",
         marked(2, [&] { model.removeRows(1, 2); }),
         {}},
        {"scrolled down",
         {},
         [](QListView& view) {
             view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
         }},
        {"marked anew, then a Ctrl+click",
         marked(0, onBoth(click(Qt::ControlModifier, count - 9))),
         {}},
        {"Shift+click", {}, click(Qt::ShiftModifier, count - 12)},
        {"marked anew, then the names read anew",
         marked(1, [&] { model.setStringList(names); }),
         {}},
    };
    for (const Step& step : steps) {
        QElapsedTimer t;
        t.start();
        if (step.both) {
            step.both();
        }
        if (step.each) {
            step.each(ours);
            step.each(plain);
        }
        const std::vector<int> rows = markedRowsOf(plain);
        EXPECT_EQ(ours.markedRows(), rows) << step.what;
        EXPECT_TRUE(ours.grab().toImage() == plain.grab().toImage()) << step.what;
        EXPECT_TRUE(QTest::qWaitFor([&] { return markedRowsOf(ours) == rows; })) << step.what;
    }
}

// 14 marks go over at once; 4,334 come in two slices.
INSTANTIATE_TEST_SUITE_P(Counts, FileListViewMarks, ::testing::Values(40, 13000));

}  // namespace
}  // namespace nw
