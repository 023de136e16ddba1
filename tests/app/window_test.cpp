/*
 * Checks the main window as its user meets it: menus, shortcuts, geometry, captions, file list
 * pictures, clipboard listings and keyboard handling. The fixture shows an active window before a
 * test's body runs, and the body looks up controls by object name, fills the fixture's file system
 * where it needs entries, and acts through keys, actions or direct calls. Results are read back
 * from widgets, models, the selection and the clipboard. The clipboard and the status bar outlive
 * a single step, so tests first put known text there when they must tell a new result from an old
 * one.
 */
#include "app/formfixture.h"
#include "app/modalcloser.h"
#include "app/pictures.h"

#include <QClipboard>
#include <QMenuBar>
#include <QStyleOptionGroupBox>
#include <QTest>

namespace nw {
namespace {

using namespace Qt::StringLiterals;
using test::control;

using test::FormTest;
using test::ModalCloser;

class WindowTest : public FormTest {
  protected:
    // Runs before the test body, so entries that a body adds to fs arrive after the window has
    // been shown. Such tests then trigger an action, press a key or call a handler that makes the
    // window look again.
    void SetUp() override { showActive(); }
};

TEST_F(WindowTest, MenuCaptionsAndShortcuts) {
    TForm1& f = form();
    auto* LetzteAktionrueckgaengigmachen1 = control<QAction>(f, "LetzteAktionrueckgaengigmachen1");
    QStringList menus;
    for (QAction* a : f.menuBar()->actions()) {
        menus << a->text();
    }
    EXPECT_EQ(menus, (QStringList{"Einstellunge", "Extras"}));
    QStringList items;
    // Both menus go into one list in display order, with "-" for a separator, so a moved item or a
    // changed grouping fails as well as a changed text.
    for (QMenu* menu : {control<QMenu>(f, "Einstellunge1"), control<QMenu>(f, "Extras1")}) {
        for (QAction* a : menu->actions()) {
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
    }
    EXPECT_EQ(items,
              (QStringList{"Versteckte Dateien anzeigen", "Verzeichnisse anzeigen",
                           "Umbenennungsketten auflösen", "Begleitdateien mitnehmen",
                           "Gleiche neue Namen nummerieren", "Alle Unterverzeichnisse markieren",
                           "Alle Dateien in allen Unterverzeichnissen markieren", "-",
                           "Datei- und Verzeichnisstruktur in Zwischenablage kopieren (mit "
                           "Dateinamenserweiterung)",
                           "Datei- und Verzeichnisstruktur in Zwischenablage kopieren (ohne "
                           "Dateinamenserweiterung)",
                           "-", "Letzte Aktion rückgängig machen",
                           "Rückgängig gemachte Aktion wiederholen", "-", "Als Vorlage speichern…",
                           "Vorlage laden", "Vorlagen verwalten…"}));
    EXPECT_FALSE(control<QAction>(f, "verstecktedateienanzeigen")->isChecked());
    EXPECT_TRUE(control<QAction>(f, "Umbenennungskettenaufloesen1")->isChecked());
    // shortcut() gives the first of an action's shortcuts, and undo is expected to lead with
    // Ctrl+Z.
    EXPECT_EQ(LetzteAktionrueckgaengigmachen1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_FALSE(LetzteAktionrueckgaengigmachen1->isEnabled());  // no journal here
    EXPECT_FALSE(control<QAction>(f, "verzeichnisseanzeigen")->isChecked());
    // F2 lists names with their extension and F3 without; ListingKeysWorkOnEveryTab presses both
    // keys.
    EXPECT_EQ(
        control<QAction>(f, "DateiundVerzeichnisstrukturinZwischenablagekopieren1")->shortcut(),
        QKeySequence(Qt::Key_F2));
    EXPECT_EQ(control<QAction>(f, "Datei1")->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(control<QToolButton>(f, "SpeedButton2")->toolTip(),
              QStringLiteral("Änderungen anwenden"));
    EXPECT_EQ(control<QToolButton>(f, "SpeedButton1")->toolTip(),
              QStringLiteral("Programm beenden"));
}

TEST_F(WindowTest, GeometryAtDesignedSizeAndResized) {
    TForm1& f = form();
    auto* TreeView1 = control<QTreeView>(f, "TreeView1");
    auto* FileListBox1 = control<QListView>(f, "FileListBox1");
    // One row per control: its rectangle at the designed size, then how far it shifts (dx, dy) and
    // grows (dw, dh) when the window is enlarged.
    struct Case {
        QWidget* widget;
        QRect designed;
        // How the widget follows a window 200 pixels wider and 100 higher.
        int dx, dy, dw, dh;
    };
    // Rectangles are relative to the parent widget. SpeedButton2 therefore has four zeros although
    // Panel1 around it moves 200 to the right, while ListBox1 grows by 200 along with GroupBox3.
    const Case cases[] = {
        {control<QGroupBox>(f, "GroupBox2"), {0, 0, 414, 400}, 0, 0, 200, 100},
        {control<QGroupBox>(f, "GroupBox3"), {0, 400, 674, 158}, 0, 100, 200, 0},
        {control<Gauge>(f, "Gauge1"), {0, 558, 674, 19}, 0, 100, 200, 0},
        {control<StatusBar>(f, "sbar"), {0, 577, 674, 17}, 0, 100, 200, 0},
        {control<QGroupBox>(f, "GroupBox1"), {416, 0, 258, 70}, 200, 0, 0, 0},
        {control<QTabWidget>(f, "Register2"), {416, 72, 258, 257}, 200, 0, 0, 0},
        {control<QFrame>(f, "Panel1"), {416, 332, 258, 67}, 200, 0, 0, 0},
        {control<QAbstractItemView>(f, "ListBox1"), {2, 15, 670, 141}, 0, 0, 200, 0},
        {control<QToolButton>(f, "SpeedButton2"), {3, 3, 126, 60}, 0, 0, 0, 0},
        {control<QToolButton>(f, "SpeedButton1"), {129, 3, 126, 60}, 0, 0, 0, 0},
        {control<QComboBox>(f, "FilterComboBox1"), {7, 14, 242, 21}, 0, 0, 0, 0},
        {control<SpinEdit>(f, "SpinEdit1"), {104, 41, 44, 22}, 0, 0, 0, 0},
        {control<QToolButton>(f, "allemarkieren"), {152, 37, 100, 29}, 0, 0, 0, 0},
        {control<QComboBox>(f, "alphnum"), {27, 13, 199, 21}, 0, 0, 0, 0},
        {control<QLineEdit>(f, "beispiel"), {83, 37, 143, 21}, 0, 0, 0, 0},
        {control<QLineEdit>(f, "zusatz"), {83, 61, 143, 21}, 0, 0, 0, 0},
        {control<QCheckBox>(f, "CheckBox1"), {27, 84, 204, 17}, 0, 0, 0, 0},
        {control<QLineEdit>(f, "erweiterung"), {99, 101, 127, 21}, 0, 0, 0, 0},
        {control<QLabel>(f, "Label20"), {28, 126, 70, 21}, 0, 0, 0, 0},
        {control<QComboBox>(f, "reihenfolge"), {99, 126, 127, 21}, 0, 0, 0, 0},
        {control<QGroupBox>(f, "GroupBox5"), {0, 150, 249, 77}, 0, 0, 0, 0},
        {control<QDateEdit>(f, "DateTimePicker1"), {29, 150, 180, 21}, 0, 0, 0, 0},
        {control<QDateEdit>(f, "DateTimePicker2"), {37, 40, 180, 21}, 0, 0, 0, 0},
        {control<QDateEdit>(f, "DateTimePicker3"), {39, 92, 180, 21}, 0, 0, 0, 0},
        {control<QFrame>(f, "Panel3"), {12, 144, 225, 57}, 0, 0, 0, 0},
        {control<QFrame>(f, "Panel4"), {12, 34, 225, 87}, 0, 0, 0, 0},
        {control<QComboBox>(f, "modifikation"), {29, 14, 199, 21}, 0, 0, 0, 0},
        {control<QLineEdit>(f, "modausdr1"), {110, 42, 118, 21}, 0, 0, 0, 0},
        {control<QLineEdit>(f, "modausdr2"), {110, 71, 118, 21}, 0, 0, 0, 0},
    };
    // The table adds up to this size: 400 + 158 + 19 + 17 = 594 in height, and 414 + 258 with a
    // gap of 2 between them = 674 in width.
    ASSERT_EQ(control<QWidget>(f, "client")->size(), QSize(674, 594));
    for (const Case& c : cases) {
        EXPECT_EQ(c.widget->geometry(), c.designed) << c.widget->objectName().toStdString() << " "
                                                    << c.designed.x() << "," << c.designed.y();
    }
    // Tree and file list share the frame by the resize rule (414 -> 205 and 204).
    EXPECT_EQ(TreeView1->geometry(), QRect(2, 15, 205, 383));
    EXPECT_EQ(FileListBox1->geometry(), QRect(208, 15, 204, 383));

    f.resize(f.width() + 200, f.height() + 100);
    // Lets pending resize and layout events run, so the geometry read below is the new one.
    QCoreApplication::processEvents();
    for (const Case& c : cases) {
        // adjusted() moves the left and top edges by dx and dy, and the right and bottom edges by
        // the shift plus the growth. Register2 has both side edges moved by 200 and stays 258
        // wide; GroupBox2 has its right edge moved and grows from 414 to 614.
        EXPECT_EQ(c.widget->geometry(), c.designed.adjusted(c.dx, c.dy, c.dx + c.dw, c.dy + c.dh))
            << c.designed.x() << "," << c.designed.y();
    }
    // The extra 200 pixels are split evenly: 205 + 100 = 305 here and 204 + 100 = 304 for the file
    // list.
    EXPECT_EQ(TreeView1->width(), 305);
    EXPECT_EQ(FileListBox1->width(), 304);
}

// Where a control draws: a label only where its text goes (a wrapped label
// over its lines), any other control over all of its rectangle.
QRect drawnRect(const QWidget* w) {
    const auto* label = qobject_cast<const QLabel*>(w);
    // The cast gives null for controls that are not labels. A label without text has no text area
    // to measure, so it too counts with its whole rectangle.
    if (label == nullptr || label->text().isEmpty()) {
        return w->geometry();
    }
    // Alignment and wrapping must match what the label paints with, or the measured area would lie
    // somewhere else.
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // The text is measured in a rectangle at the origin, moved to the label's place in its parent,
    // and clipped to the label. The result is in the same coordinates as geometry(), so both kinds
    // of return value can be compared.
    return label->fontMetrics()
        .boundingRect(QRect(QPoint(), label->size()), flags, label->text())
        .translated(label->pos())
        .intersected(label->geometry());
}

// Every control of a page lies inside it, and no two of them draw over
// each other, but for the pairs a row places together on purpose.
void expectApart(const QWidget* page,
                 const std::vector<std::pair<QString, QString>>& together = {}) {
    // Direct children share the page's coordinates; deeper ones are placed relative to another
    // parent and could not be compared. Hidden children are included too.
    const QList<QWidget*> children = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QWidget* a = children[i];
        EXPECT_TRUE(page->rect().contains(a->geometry()))
            << a->objectName().toStdString() << " outside " << page->objectName().toStdString();
        // Starting at i + 1 meets a pair once, in child order. The caller need not know that
        // order, which is why the exception list is searched both ways round.
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            const QWidget* b = children[j];
            if (std::ranges::find(together, std::pair{a->objectName(), b->objectName()}) !=
                    together.end() ||
                std::ranges::find(together, std::pair{b->objectName(), a->objectName()}) !=
                    together.end()) {
                continue;
            }
            // Overlap is judged by what is drawn, so two labels whose rectangles overlap pass as
            // long as their texts stay clear of each other.
            const QRect ra = drawnRect(a), rb = drawnRect(b);
            EXPECT_FALSE(ra.intersects(rb))
                << a->objectName().toStdString() << " over " << b->objectName().toStdString() << " "
                << ra.x() << "," << ra.y() << "," << ra.width() << "," << ra.height() << " "
                << rb.x() << "," << rb.y() << "," << rb.width() << "," << rb.height();
        }
    }
}

TEST_F(WindowTest, TabNamenHoldsItsRowsApartAtTheDesignedSize) {
    TForm1& f = form();
    auto* page = control<QWidget>(f, "naenderung");
    // The page is made the current one and events are processed before measuring, so its controls
    // have their final places.
    control<QTabWidget>(f, "Register2")->setCurrentWidget(page);
    QCoreApplication::processEvents();
    // The checks below hold for the designed size, so a window of another size stops the test
    // here.
    ASSERT_EQ(control<QWidget>(f, "client")->size(), QSize(674, 594));
    // The example names, long and without a space to wrap at, still fit.
    const QString name = QString(40, u'x') + QStringLiteral(" Urlaub am Meer 2024.jpg");
    auto* namealt = control<QLabel>(f, "namealt");
    auto* nameneu = control<QLabel>(f, "nameneu");
    namealt->setText(name);
    nameneu->setText(name);
    // The "." before the extension's field stands in the label's row, at its end.
    expectApart(page, {{u"Label18"_s, u"Label12"_s}});
    expectApart(control<QGroupBox>(f, "GroupBox5"));
    // Two lines of each example name show whole inside the group's frame.
    for (const QLabel* line : {namealt, nameneu}) {
        // Compares the label's height with twice the font's line spacing, so the demand follows
        // whichever font is in use.
        EXPECT_GE(line->height(), 2 * line->fontMetrics().lineSpacing())
            << line->objectName().toStdString();
    }
    // ... below the title, inside the frame.
    auto* box = control<QGroupBox>(f, "GroupBox5");
    QStyleOptionGroupBox option;
    // initFrom copies the general widget state such as rectangle and font, but not the title or
    // the parts wanted. Those are set by hand, because the style works out the frame and the title
    // area from them.
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect frame =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box);
    const QRect title =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    for (const QLabel* line : {namealt, nameneu}) {
        // Containment in the frame does not rule out the title, which a style may draw on or
        // inside the frame's top edge, hence the separate test against the title's rectangle.
        EXPECT_TRUE(frame.contains(line->geometry()))
            << line->objectName().toStdString() << " frame " << frame.y() << "+" << frame.height();
        EXPECT_FALSE(title.intersects(line->geometry())) << line->objectName().toStdString();
    }
}

TEST_F(WindowTest, FixedTextsAsShown) {
    TForm1& f = form();
    auto* Register2 = control<QTabWidget>(f, "Register2");
    auto* modifikation = control<QComboBox>(f, "modifikation");
    // Entries are joined with "|" further down, so a single comparison covers the wording, number
    // and order of a box's choices.
    auto items = [](const QComboBox* box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i) {
            list << box->itemText(i);
        }
        return list;
    };
    // The shown texts are read while this table is built, before anything is clicked or typed, so
    // they are the window's initial captions.
    const std::pair<QString, const char*> texts[] = {
        {control<QGroupBox>(f, "GroupBox3")->title(), "Die folgenden Dateien sind ausgewählt:"},
        {control<QGroupBox>(f, "GroupBox1")->title(), "Auswahl"},
        {control<QLabel>(f, "Label5")->text(), "Zyklische Auswahl:"},
        {control<QToolButton>(f, "allemarkieren")->toolTip(),
         "Alle Dateien im Verzeichnis markieren"},
        {Register2->tabText(0), "Namen"},
        {Register2->tabText(1), "Datum"},
        {Register2->tabText(2), "Modifikationen"},
        {control<QLabel>(f, "Label1")->text(), "Beispiel:"},
        {control<QLabel>(f, "Label19")->text(), "Zusatz:"},
        {control<QCheckBox>(f, "CheckBox1")->text(), "Verzeichnisname als Dateizusatz"},
        {control<QLabel>(f, "Label18")->text(), "Dateier- weiterung:"},
        {control<QLabel>(f, "Label12")->text(), "."},
        {control<QGroupBox>(f, "GroupBox5")->title(), "Beispiel"},
        {control<QLabel>(f, "Label10")->text(), "wird zu:"},
        {control<QRadioButton>(f, "RadioButton3")->text(), "Zufällig, von:"},
        {control<QLabel>(f, "Label8")->text(), "bis:"},
        {control<QRadioButton>(f, "RadioButton2")->text(), "Auf das Datum:"},
        {control<QLabel>(f, "modlabel1")->text(), "Alter Ausdruck:"},
        {control<QLabel>(f, "modlabel2")->text(), "Neuer Ausdruck:"},
        {modifikation->currentText(), "Ausdruck ersetzen"},
        {items(control<QComboBox>(f, "alphnum")).join(u'|'), "numerisch|alphabetisch"},
        {items(control<QComboBox>(f, "FilterComboBox1")).join(u'|'),
         "Alle Dateien(*.*)|bmp, *.bmp|jpg, *.jpg|gif, *.gif|Grafikdateien, "
         "*.bmp;*.jpg;*.gif;*.png|Videodateien, *.mpg;*.mpeg;*.mpa;*.ram;*.avi;*.mov|"
         "Sounddateien, *.wav;*.mp3|Textdateien"},
        {items(modifikation).join(u'|'),
         "Ausdruck ersetzen|Ausdruck löschen|Ausdruck einfügen|Dateinamen kürzen|Alles groß "
         "schreiben|Alles klein schreiben|Groß- / Kleinschreibung umkehren|Wortanfänge groß, "
         "Rest klein|Wortanfänge groß, Rest egal|Leerzeichen am Anf./Ende entfernen|Umlaute "
         "durch ue, oe, ae ersetzen|zufällige Dateinamen vergeben|Aufnahmedatum einfügen|"
         "Regulären Ausdruck ersetzen|Zähler einfügen"},
        {control<QLabel>(f, "giltfuerlabel")->text(), "Gilt für:"},
        {items(control<QComboBox>(f, "giltfuer")).join(u'|'),
         "Name und Endung|Nur Name|Nur Endung"},
    };
    for (const auto& [shown, expected] : texts) {
        // The expected texts are narrow strings with umlauts in UTF-8, so they are decoded before
        // the comparison.
        EXPECT_EQ(shown, QString::fromUtf8(expected));
    }
}

TEST_F(WindowTest, FileListPictures) {
    TForm1& f = form();
    fs.addDirectory(QStringLiteral("C:\\F\\Ordner"));
    // Mixed case checks that the extension is matched without regard to case. The last name,
    // "exe", has no dot and thus no extension, so it must get the plain picture.
    for (const char* name : {"setup.EXE", "x.com", "run.Bat", "old.pif", "brief.txt", "exe"}) {
        fs.addFile(QStringLiteral("C:\\F\\") + QString::fromUtf8(name));
    }
    // Folders are not listed by default. Switching them on brings the rows "[Ordner]" and "[..]"
    // that are looked up below.
    control<QAction>(f, "verzeichnisseanzeigen")->trigger();
    const QAbstractItemModel* model = control<QListView>(f, "FileListBox1")->model();
    // Finds the row by its displayed text and returns its picture as a QImage, whose comparison
    // goes by content. A text that is not in the list gives a null image, which matches none of
    // the expected pictures.
    auto pictureOf = [&](const QString& text) {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 0).data().toString() == text) {
                return model->index(r, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
            }
        }
        return QImage();
    };
    const QImage folder = pictures::closedFolder().toImage();
    const QImage program = pictures::program().toImage();
    const QImage file = pictures::plainFile().toImage();
    // If two of the pictures were the same, the comparisons below would pass without showing that
    // the right one was chosen.
    ASSERT_NE(folder, program);
    ASSERT_NE(program, file);
    EXPECT_EQ(pictureOf(QStringLiteral("[Ordner]")), folder);
    EXPECT_EQ(pictureOf(QStringLiteral("[..]")), folder);
    for (const char* name : {"setup.EXE", "x.com", "run.Bat", "old.pif"}) {
        EXPECT_EQ(pictureOf(QString::fromUtf8(name)), program) << name;
    }
    EXPECT_EQ(pictureOf(QStringLiteral("brief.txt")), file);
    EXPECT_EQ(pictureOf(QStringLiteral("exe")), file);
}

TEST_F(WindowTest, ListingKeysWorkOnEveryTab) {
    TForm1& f = form();
    auto* sbar = control<StatusBar>(f, "sbar");
    fs.addFile(QStringLiteral("C:\\F\\brief.txt"));
    fs.addDirectory(QStringLiteral("C:\\F\\Bilder"));
    // One case per tab: the page, a field on it that holds the focus, the key, and how brief.txt
    // must then appear.
    struct Case {
        QWidget* tab;
        QWidget* focus;
        Qt::Key key;
        const char* firstFileLine;
    };
    // F2 keeps the extension and F3 drops it, so the same file is expected as "brief.txt" or as
    // "brief".
    const Case cases[] = {
        {control<QWidget>(f, "naenderung"), control<QLineEdit>(f, "zusatz"), Qt::Key_F2,
         "brief.txt"},
        {control<QWidget>(f, "daenderung"), control<QDateEdit>(f, "DateTimePicker1"), Qt::Key_F3,
         "brief"},
        {control<QWidget>(f, "modifikationen"), control<QLineEdit>(f, "modausdr1"), Qt::Key_F2,
         "brief.txt"},
    };
    for (const Case& c : cases) {
        control<QTabWidget>(f, "Register2")->setCurrentWidget(c.tab);
        c.focus->setFocus();
        // Old text on the clipboard and an empty status panel make sure that what is read
        // afterwards came from this key press and not from the previous case.
        QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
        sbar->setPanelText(0, QString());
        // The key goes to the widget that holds the focus at that moment, as a real key press
        // would, which need not be c.focus itself.
        QTest::keyClick(QApplication::focusWidget(), c.key);
        const QString text = QGuiApplication::clipboard()->text();
        // Folders come first in brackets, then files, then an empty line, with CR LF line ends:
        // "[Bilder]", "brief.txt", blank.
        EXPECT_TRUE(text.startsWith(QStringLiteral("[Bilder]\r\n") +
                                    QString::fromUtf8(c.firstFileLine) +
                                    QStringLiteral("\r\n\r\n")))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" Uhr, gemacht mit Wobs' Namwandel 0.2.3")));
        // The window keeps the same text in Memo1 that it puts on the clipboard.
        EXPECT_EQ(text, f.Memo1);
        EXPECT_EQ(sbar->panelText(0),
                  QStringLiteral("Der Inhalt des gewählten Verzeichnisses wurde als ASCII-Text "
                                 "in die Zwischenablage kopiert!!!"));
    }
}

TEST_F(WindowTest, ListingOfEmptyDirectoryAndDriveRootViaClipboard) {
    TForm1& f = form();
    // C:\F is empty here.
    control<QAction>(f, "DateiundVerzeichnisstrukturinZwischenablagekopieren1")->trigger();
    // The clock is fixed but the listing shows local time, so the expected date is converted too
    // and the test holds in other time zones.
    const QDateTime local = clock.now().toLocalTime();
    // The C library's date format of the C locale (%m/%d/%y), the year in full.
    const QString expectedDate = local.date().toString(QStringLiteral("MM/dd/yyyy"));
    // Without entries, the text begins with the empty line that otherwise follows them, and the
    // date comes directly after it.
    EXPECT_TRUE(
        QGuiApplication::clipboard()->text().startsWith(QStringLiteral("\r\n") + expectedDate))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_FALSE(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("\n")));
    // The drive root has no "." and "..": it starts with its first subdirectory.
    f.fileList().setDirectory(QStringLiteral("C:\\"));
    f.fileList().reload();
    control<QAction>(f, "Datei1")->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("[F]\r\n\r\n")))
        << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(WindowTest, CtrlAOnEveryTab) {
    TForm1& f = form();
    fs.addFile(QStringLiteral("C:\\F\\a.txt"));
    fs.addFile(QStringLiteral("C:\\F\\b.txt"));
    // The two files were added after the window was shown, so the activation handler is called by
    // hand before Ctrl+A is tried.
    f.ApplicationActivate();
    // One field from each tab; a text field would by itself take Ctrl+A as "select my text", while
    // here it has to mark files.
    for (QWidget* focus : {static_cast<QWidget*>(control<QLineEdit>(f, "beispiel")),
                           static_cast<QWidget*>(control<QDateEdit>(f, "DateTimePicker2")),
                           static_cast<QWidget*>(control<QLineEdit>(f, "modausdr2"))}) {
        // setCurrentWidget needs the page itself, so a field chosen for this list must be a direct
        // child of its page.
        control<QTabWidget>(f, "Register2")->setCurrentWidget(focus->parentWidget());
        focus->setFocus();
        // Emptied before each press, so the count of 2 cannot be left over from the previous tab.
        f.selection().clear();
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(f.selection().count(), 2) << focus->metaObject()->className();
    }
}

// The list of selected entries goes row by row, as a tree without branches:
// a whole row is marked, Left and Right only scroll, Home and End reach the
// first and the last row, Tab leaves the list.
TEST_F(WindowTest, TheSelectionListGoesRowByRow) {
    TForm1& f = form();
    QStringList paths;
    // Sixty rows, d00.txt to d59.txt, are more than the list can show at once, so paging and
    // scrolling have something to do. The files are not created, just named in the selection.
    for (int i = 0; i < 60; ++i) {
        paths << QStringLiteral("C:\\F\\d%1.txt").arg(i, 2, 10, QLatin1Char('0'));
    }
    f.selection().assign(paths);
    auto* list = control<QAbstractItemView>(f, "ListBox1");
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    // Sends one key and returns the row that is current afterwards, so the expectations below read
    // as steps from row to row.
    const auto press = [list](Qt::Key key) {
        QTest::keyClick(list, key);
        return list->currentIndex().row();
    };
    // Row 1 after a single Down means that row 0 was current before it.
    EXPECT_EQ(press(Qt::Key_Down), 1);
    const int page = press(Qt::Key_PageDown);
    // The size of a page depends on font and style, so the test asks for a jump of more than one
    // row and not for an exact number.
    EXPECT_GT(page, 2);
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
    // The row must be the same as before Right and Left; the column check that follows shows that
    // they did not move sideways either.
    EXPECT_EQ(press(Qt::Key_Right), page);
    EXPECT_EQ(press(Qt::Key_Left), page);
    EXPECT_EQ(list->currentIndex().column(), 0);
    // One selected row, but two selected indexes, because the row has two columns and is marked
    // across both.
    EXPECT_EQ(list->selectionModel()->selectedRows(), QModelIndexList{list->currentIndex()});
    EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 2);
    EXPECT_EQ(press(Qt::Key_End), 59);
    const int up = press(Qt::Key_PageUp);
    // Page Up from row 59 must go further back than one row, so below 58, without reaching the top
    // in one jump.
    EXPECT_LT(up, 58);
    EXPECT_GT(up, 0);
    EXPECT_EQ(press(Qt::Key_Home), 0);
    // Tab must pass the focus on and not step to another cell or row, so the current row is still
    // 0 afterwards.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_FALSE(list->hasFocus());
    EXPECT_EQ(list->currentIndex().row(), 0);
}

TEST_F(WindowTest, UnreadableDirectoryLeavesClipboardAndStatus) {
    TForm1& f = form();
    auto* sbar = control<StatusBar>(f, "sbar");
    // The folder is made unreadable with the window already open on it, so the failure comes up
    // when the listing is asked for.
    fs.setUnreadable(QStringLiteral("C:\\F"));
    // Marker texts on the clipboard and in the status bar; a failed listing has to leave both as
    // they are.
    QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
    sbar->setPanelText(0, QStringLiteral("vorher"));
    // Must exist before the action runs: the message box is modal, and trigger() does not return
    // until something has closed it.
    ModalCloser closer;
    control<QAction>(f, "Datei1")->trigger();
    // Comparing the whole list also shows that exactly one box appeared, naming the folder that
    // could not be read.
    EXPECT_EQ(closer.texts, QStringList{"Das Verzeichnis C:\\F kann nicht gelesen werden."});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("alt"));
    EXPECT_EQ(sbar->panelText(0), QStringLiteral("vorher"));
}

}  // namespace
}  // namespace nw
