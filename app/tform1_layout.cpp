// Building the controls, the menu and their geometry.
#include "app/tform1.h"

#include "app/colours.h"
#include "app/controls.h"
#include "app/pictures.h"
#include "app/texts.h"
#include "platform/localeformats.h"
#include "selection/drivetree.h"

#include <QApplication>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <cmath>

namespace nw {

namespace {

const std::pair<const char*, const char*> kFilters[] = {
    {"Alle Dateien(*.*)", "*.*"},
    {"bmp, *.bmp", "*.bmp"},
    {"jpg, *.jpg", "*.jpg"},
    {"gif, *.gif", "*.gif"},
    {"Grafikdateien, *.bmp;*.jpg;*.gif;*.png", "*.bmp;*.jpg;*.gif;*.png"},
    {"Videodateien, *.mpg;*.mpeg;*.mpa;*.ram;*.avi;*.mov", "*.mpg;*.mpeg;*.mpa;*.ram;*.avi;*.mov"},
    {"Sounddateien, *.wav;*.mp3", "*.wav;*.mp3"},
    {"Textdateien", "*.txt;*.rtf;*.doc;*.pdf"},
};

// A tree whose focus never chooses a node by itself: a view that gets the
// focus without a current node would otherwise make the first one current,
// and only the user chooses the current directory. Its labels are not
// edited (a label that no longer names its folder would give wrong paths),
// and "*" opens one level, like every other way of opening a node: a view
// that opened every level below would walk the whole disk, and forever
// through a link that leads back up.
class DriveTreeView : public QTreeView {
  public:
    explicit DriveTreeView(QWidget* parent) : QTreeView(parent) {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setExpandsOnDoubleClick(true);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Asterisk) {
            if (currentIndex().isValid()) {
                expand(currentIndex());
            }
            event->accept();
            return;
        }
        QTreeView::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override {
        const bool pick = !currentIndex().isValid();
        const QSignalBlocker block(pick ? selectionModel() : nullptr);
        QTreeView::focusInEvent(event);
        if (pick) {
            // Nothing is chosen yet; keep it that way.
            selectionModel()->clearCurrentIndex();
        }
    }
};

// Adds the picture in front of each file-list entry.
class FileListPictures : public QIdentityProxyModel {
  public:
    FileListPictures(QAbstractItemModel* source, QObject* parent) : QIdentityProxyModel(parent) {
        setSourceModel(source);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DecorationRole) {
            return QIdentityProxyModel::data(index, role);
        }
        // What the entry is decides, not its text: a file may be called "[alt]".
        if (QIdentityProxyModel::data(index, FileList::DirectoryRole).toBool()) {
            return folder_;
        }
        const QString text = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
        for (const char* ext : {".exe", ".com", ".bat", ".pif"}) {
            if (text.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) {
                return program_;
            }
        }
        return file_;
    }
    // A flat list: the view asks each marked range for its parent once per
    // painted row, and through the source that cost a paint a fifth of a
    // second with every tenth of a million rows marked.
    using QIdentityProxyModel::parent;
    QModelIndex parent(const QModelIndex&) const override { return {}; }

  private:
    QPixmap folder_ = pictures::closedFolder();
    QPixmap program_ = pictures::program();
    QPixmap file_ = pictures::plainFile();
};

// Rows of a fixed height, whatever the font and the style would give.
class FixedRowHeight : public QStyledItemDelegate {
  public:
    FixedRowHeight(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

  private:
    int height_;
};

}  // namespace

void TForm1::buildControls() {
    client = new QWidget(this);
    setCentralWidget(client);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    GroupBox2 = new QGroupBox(texts::kFrameCaptionStart, client);
    TreeView1 = new DriveTreeView(GroupBox2);
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    treeModel_ = new QStandardItemModel(TreeView1);
    TreeView1->setModel(treeModel_);
    connect(TreeView1, &QTreeView::expanded, this, &TForm1::TreeView1Expanding);
    connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { TreeView1Change(current); });
    FileListBox1 = new FileListView(GroupBox2);
    FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileListBox1->setUniformItemSizes(true);
    // A folder of a million files is laid out in slices between events, not
    // in one go after every re-read.
    FileListBox1->setLayoutMode(QListView::Batched);
    FileListBox1->setBatchSize(20000);
    FileListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileListBox1->setCursor(Qt::PointingHandCursor);
    FileListBox1->setModel(new FileListPictures(fileList_, FileListBox1));
    FileListBox1->setItemDelegate(new FixedRowHeight(16, FileListBox1));
    connect(FileListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!programSelecting_) {
            FileListBox1Click();
        }
    });
    connect(fileList_, &FileList::reloaded, this, &TForm1::FileListBox1Change);

    GroupBox3 = new QGroupBox(QStringLiteral("Die folgenden Dateien sind ausgewählt:"), client);
    ListBox1 = new FlatListView(GroupBox3);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    {
        // The selection list sits on the menu colour, like the example lines.
        QPalette palette = ListBox1->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        ListBox1->setPalette(palette);
    }

    Gauge1 = new Gauge(client);
    sbar = new StatusBar(client);

    GroupBox1 = new QGroupBox(QStringLiteral("Auswahl"), client);
    Label5 = new QLabel(QStringLiteral("Zyklische Auswahl:"), GroupBox1);
    Label5->move(8, 47);
    SpinEdit1 = new SpinEdit(GroupBox1);
    SpinEdit1->setGeometry(104, 41, 44, 22);
    SpinEdit1->setLimits(0, 25);
    SpinEdit1->setValue(0);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TForm1::SpinEdit1Change);
    connect(SpinEdit1, &SpinEdit::retyped, this, &TForm1::SpinEdit1Change);
    FilterComboBox1 = new QComboBox(GroupBox1);
    FilterComboBox1->setGeometry(7, 14, 242, 21);
    for (const auto& [text, mask] : kFilters) {
        FilterComboBox1->addItem(QString::fromUtf8(text), QString::fromUtf8(mask));
    }
    connect(FilterComboBox1, &QComboBox::activated, this, [this](int index) {
        const QString mask = FilterComboBox1->itemData(index).toString();
        if (mask != fileList_->mask()) {
            fileList_->setMask(mask);
            rereadFileList();
        }
        FilterComboBox1Change();
    });
    allemarkieren = new QToolButton(GroupBox1);
    allemarkieren->setGeometry(152, 37, 100, 29);
    allemarkieren->setAutoRaise(true);
    allemarkieren->setIcon(pictures::selectAll());
    allemarkieren->setIconSize(QSize(24, 24));
    allemarkieren->setToolTip(QStringLiteral("Alle Dateien im Verzeichnis markieren"));
    connect(allemarkieren, &QToolButton::clicked, this, &TForm1::allemarkierenClick);

    auto* pages = new PageControl(client);
    Register2 = pages;
    naenderung = new QWidget;
    daenderung = new QWidget;
    modifikationen = new QWidget;
    Register2->addTab(naenderung, QStringLiteral("Namen"));
    Register2->addTab(daenderung, QStringLiteral("Datum"));
    Register2->addTab(modifikationen, QStringLiteral("Modifikationen"));

    alphnum = new QComboBox(naenderung);
    alphnum->setEditable(true);
    alphnum->setInsertPolicy(QComboBox::NoInsert);
    alphnum->addItems({texts::kNumeric, texts::kAlphabetic});
    // Typed text counts letter by letter; completion would change what was typed.
    alphnum->setCompleter(nullptr);
    alphnum->setGeometry(27, 13, 199, 21);
    Label1 = new QLabel(QStringLiteral("Beispiel:"), naenderung);
    Label1->move(28, 44);
    beispiel = new QLineEdit(QStringLiteral("0001"), naenderung);
    beispiel->setGeometry(83, 37, 143, 21);
    Label19 = new QLabel(QStringLiteral("Zusatz:"), naenderung);
    Label19->move(28, 65);
    zusatz = new QLineEdit(naenderung);
    zusatz->setGeometry(83, 61, 143, 21);
    CheckBox1 = new QCheckBox(QStringLiteral("Verzeichnisname als Dateizusatz"), naenderung);
    CheckBox1->setGeometry(27, 84, 204, 17);
    Label18 = new QLabel(QStringLiteral("Dateier- weiterung:"), naenderung);
    Label18->setWordWrap(true);
    Label18->setGeometry(28, 101, 65, 30);
    Label12 = new QLabel(QStringLiteral("."), naenderung);
    Label12->setFont(QFont(QStringLiteral("Courier New"), 16));
    Label12->move(85, 104);
    erweiterung = new QLineEdit(naenderung);
    erweiterung->setGeometry(99, 101, 127, 21);
    // Under the row "Reihenfolge:" (tform1_order.cpp): two wrapped lines per
    // name, aligned to the top so a name too long for them shows its start;
    // the tooltip holds it whole.
    GroupBox5 = new QGroupBox(QStringLiteral("Beispiel"), naenderung);
    GroupBox5->setGeometry(0, 150, 249, 77);
    namealt = new QLabel(GroupBox5);
    namealt->setFont(QFont(QStringLiteral("MS Sans Serif"), 6));
    namealt->setGeometry(6, 18, 237, 20);
    namealt->setWordWrap(true);
    namealt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label10 = new QLabel(QStringLiteral("wird zu:"), GroupBox5);
    Label10->move(5, 38);
    nameneu = new QLabel(GroupBox5);
    nameneu->setFont(QFont(QStringLiteral("MS Sans Serif"), 6));
    nameneu->setGeometry(6, 55, 237, 20);
    nameneu->setWordWrap(true);
    nameneu->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    colourExampleLines();

    RadioButton3 = new QRadioButton(QStringLiteral("Zufällig, von:"), daenderung);
    RadioButton3->setGeometry(24, 16, 89, 17);
    RadioButton3->setChecked(true);
    DateTimePicker2 = new DatePicker(daenderung);
    DateTimePicker2->setGeometry(37, 40, 180, 21);
    Label8 = new QLabel(QStringLiteral("bis:"), daenderung);
    Label8->move(40, 72);
    DateTimePicker3 = new DatePicker(daenderung);
    DateTimePicker3->setGeometry(39, 92, 180, 21);
    RadioButton2 = new QRadioButton(QStringLiteral("Auf das Datum:"), daenderung);
    RadioButton2->setGeometry(24, 126, 97, 17);
    DateTimePicker1 = new DatePicker(daenderung);
    DateTimePicker1->setGeometry(29, 150, 180, 21);
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2, DateTimePicker3}) {
        // A date only, in the user's short date format, with a drop-down calendar.
        // Its year has four digits: with two, a typed 95 would be 2095.
        picker->setDisplayFormat(LocaleFormats(services_.locale).shortDateFormat());
        picker->setCalendarPopup(true);
        picker->setMinimumDate(QDate(1601, 1, 1));
        picker->installEventFilter(this);
    }
    // Blank covers over the pickers of the option not chosen; they only hide.
    // They show the page's own background, so a covered picker looks like
    // empty space.
    Panel3 = new PageCover(pages, daenderung);
    Panel3->setGeometry(12, 144, 225, 57);
    Panel4 = new PageCover(pages, daenderung);
    Panel4->setGeometry(12, 34, 225, 87);
    Panel4->hide();
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm1::radiobutton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &TForm1::RadioButton3Click);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &TForm1::DateTimePicker1Change);
    // Below the fixed date's cover, which must never hide it.
    RadioButton4 = new QRadioButton(QStringLiteral("Aufnahmedatum übernehmen"), daenderung);
    RadioButton4->setGeometry(24, 205, 200, 17);
    connect(RadioButton4, &QRadioButton::clicked, this, &TForm1::RadioButton4Click);

    modifikation = new QComboBox(modifikationen);
    modifikation->setEditable(true);
    modifikation->setInsertPolicy(QComboBox::NoInsert);
    modifikation->setMaxVisibleItems(15);
    modifikation->addItems(modificationNames());
    modifikation->setCompleter(nullptr);
    modifikation->setGeometry(29, 14, 199, 21);
    modlabel1 = new QLabel(QStringLiteral("Alter Ausdruck:"), modifikationen);
    modlabel1->setWordWrap(true);
    modlabel1->setGeometry(29, 46, 81, 25);
    modausdr1 = new QLineEdit(modifikationen);
    modausdr1->setGeometry(110, 42, 118, 21);
    modlabel2 = new QLabel(QStringLiteral("Neuer Ausdruck:"), modifikationen);
    modlabel2->setWordWrap(true);
    modlabel2->setGeometry(29, 68, 81, 25);
    modausdr2 = new QLineEdit(modifikationen);
    modausdr2->setGeometry(110, 71, 118, 21);

    Panel1 = new QFrame(client);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setAutoRaise(true);
    SpeedButton2->setToolTip(QStringLiteral("Änderungen anwenden"));
    SpeedButton2->setGeometry(3, 3, 126, 60);
    SpeedButton2->setIcon(pictures::apply());
    SpeedButton2->setIconSize(QSize(31, 32));
    // The apply button takes no focus, so a picker keeps its focus (and its
    // pending guard) while the batch runs.
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolTip(QStringLiteral("Programm beenden"));
    SpeedButton1->setGeometry(129, 3, 126, 60);
    SpeedButton1->setIcon(pictures::quit());
    SpeedButton1->setIconSize(QSize(34, 33));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    allemarkieren->setFocusPolicy(Qt::NoFocus);
    for (QWidget* field : {beispiel, zusatz, erweiterung, modausdr1, modausdr2}) {
        field->installEventFilter(this);
    }
    // Every typed character and every pick, also of the choice already shown.
    connect(alphnum, &QComboBox::editTextChanged, this, &TForm1::alphnumChange);
    connect(alphnum, &QComboBox::activated, this, &TForm1::alphnumChange);
    connect(modifikation, &QComboBox::editTextChanged, this, &TForm1::modifikationChange);
    connect(modifikation, &QComboBox::activated, this, &TForm1::modifikationChange);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm1::CheckBox1Click);
    // The example follows every change of the naming fields and of the selection.
    for (QLineEdit* field : {beispiel, zusatz, erweiterung}) {
        connect(field, &QLineEdit::textChanged, this, &TForm1::updateExample);
    }
    // (The selection's changes reach the example through the list's rows:
    // setupOrder.)
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::goClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::beendenClick);

    // Tab order: the active tab's fields, then the file list and tree, the
    // selection list, then the spinner and the filter box.
    const QList<QWidget*> order = {Register2,       alphnum,      beispiel,        zusatz,
                                   CheckBox1,       erweiterung,  RadioButton2,    DateTimePicker1,
                                   DateTimePicker2, RadioButton3, DateTimePicker3, RadioButton4,
                                   modifikation,    modausdr1,    modausdr2,       FileListBox1,
                                   TreeView1,       ListBox1,     SpinEdit1,       FilterComboBox1};
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    buildNamePartChoice();
    buildMenu();
    // The client area below the menu is what the layout is designed for.
    resize(674, 594 + menuBar()->sizeHint().height());
    layoutControls();
}

void TForm1::buildMenu() {
    Einstellunge1 = menuBar()->addMenu(QStringLiteral("Einstellunge"));
    verstecktedateienanzeigen =
        Einstellunge1->addAction(QStringLiteral("Versteckte Dateien anzeigen"));
    verstecktedateienanzeigen->setCheckable(true);
    verzeichnisseanzeigen = Einstellunge1->addAction(QStringLiteral("Verzeichnisse anzeigen"));
    verzeichnisseanzeigen->setCheckable(true);

    Extras1 = menuBar()->addMenu(QStringLiteral("Extras"));
    AlleUnterverzeichnissemarkieren1 =
        Extras1->addAction(QStringLiteral("Alle Unterverzeichnisse markieren"));
    AlleDateieninallenUnterverzeichnissenmarkieren1 =
        Extras1->addAction(QStringLiteral("Alle Dateien in allen Unterverzeichnissen markieren"));
    Extras1->addSeparator();
    DateiundVerzeichnisstrukturinZwischenablagekopieren1 = Extras1->addAction(QStringLiteral(
        "Datei- und Verzeichnisstruktur in Zwischenablage kopieren (mit Dateinamenserweiterung)"));
    DateiundVerzeichnisstrukturinZwischenablagekopieren1->setShortcut(QKeySequence(Qt::Key_F2));
    Datei1 = Extras1->addAction(QStringLiteral(
        "Datei- und Verzeichnisstruktur in Zwischenablage kopieren (ohne Dateinamenserweiterung)"));
    Datei1->setShortcut(QKeySequence(Qt::Key_F3));
    connect(DateiundVerzeichnisstrukturinZwischenablagekopieren1, &QAction::triggered, this,
            &TForm1::DateiundVerzeichnisstrukturinZwischenablagekopieren1Click);
    connect(Datei1, &QAction::triggered, this, &TForm1::Datei1Click);
    connect(verstecktedateienanzeigen, &QAction::triggered, this,
            &TForm1::verstecktedateienanzeigenClick);
    connect(verzeichnisseanzeigen, &QAction::triggered, this, &TForm1::verzeichnisseanzeigenClick);
    connect(AlleUnterverzeichnissemarkieren1, &QAction::triggered, this,
            &TForm1::AlleUnterverzeichnissemarkieren1Click);
    connect(AlleDateieninallenUnterverzeichnissenmarkieren1, &QAction::triggered, this,
            &TForm1::AlleDateieninallenUnterverzeichnissenmarkieren1Click);

    // Ctrl+A marks all entries wherever the focus is; no menu item shows it.
    Action1 = new QAction(this);
    Action1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    Action1->setShortcutContext(Qt::WindowShortcut);
    addAction(Action1);
    connect(Action1, &QAction::triggered, this, &TForm1::Action1Execute);
    // Text fields and lists claim Ctrl+A and Ctrl+Z for themselves; take
    // them so the actions run and the keystroke does nothing else.
    qApp->installEventFilter(this);
}

void TForm1::nameControls() {
    // Every control carries its name in the window as its object name: the
    // accessibility layer, the state dump and the tests find it by that name.
    // The accessible names that screen readers read are set apart from it.
#define NAMED(member) std::pair<QObject*, const char*>(member, #member)
    const std::pair<QObject*, const char*> controls[] = {
        NAMED(client),
        NAMED(GroupBox2),
        NAMED(TreeView1),
        NAMED(FileListBox1),
        NAMED(GroupBox3),
        NAMED(ListBox1),
        NAMED(Gauge1),
        NAMED(sbar),
        NAMED(GroupBox1),
        NAMED(FilterComboBox1),
        NAMED(allemarkieren),
        NAMED(Label5),
        NAMED(SpinEdit1),
        NAMED(Register2),
        NAMED(naenderung),
        NAMED(daenderung),
        NAMED(modifikationen),
        NAMED(alphnum),
        NAMED(Label1),
        NAMED(beispiel),
        NAMED(Label19),
        NAMED(zusatz),
        NAMED(CheckBox1),
        NAMED(Label18),
        NAMED(Label12),
        NAMED(erweiterung),
        NAMED(GroupBox5),
        NAMED(namealt),
        NAMED(Label10),
        NAMED(nameneu),
        NAMED(RadioButton3),
        NAMED(DateTimePicker2),
        NAMED(Label8),
        NAMED(DateTimePicker3),
        NAMED(RadioButton2),
        NAMED(DateTimePicker1),
        NAMED(Panel3),
        NAMED(Panel4),
        NAMED(modifikation),
        NAMED(modlabel1),
        NAMED(modausdr1),
        NAMED(modlabel2),
        NAMED(modausdr2),
        NAMED(Panel1),
        NAMED(SpeedButton2),
        NAMED(SpeedButton1),
        NAMED(Einstellunge1),
        NAMED(verstecktedateienanzeigen),
        NAMED(verzeichnisseanzeigen),
        NAMED(Extras1),
        NAMED(AlleUnterverzeichnissemarkieren1),
        NAMED(AlleDateieninallenUnterverzeichnissenmarkieren1),
        NAMED(DateiundVerzeichnisstrukturinZwischenablagekopieren1),
        NAMED(Datei1),
        NAMED(Action1),
        NAMED(Umbenennungskettenaufloesen1),
        NAMED(Begleitdateienmitnehmen1),
        NAMED(GleicheneueNamennummerieren1),
        NAMED(LetzteAktionrueckgaengigmachen1),
        NAMED(RueckgaengiggemachteAktionwiederholen1),
        NAMED(RadioButton4),
    };
#undef NAMED
    for (const auto& [control, name] : controls) {
        control->setObjectName(QLatin1String(name));
    }
}

void TForm1::layoutControls() {
    const int w = client->width();
    const int h = client->height();
    // The right-hand column keeps its size at the top right; the frames take the rest.
    const int column = 258;
    sbar->setGeometry(0, h - 17, w, 17);
    Gauge1->setGeometry(0, h - 36, w, 19);
    GroupBox3->setGeometry(0, h - 194, w, 158);
    ListBox1->setGeometry(2, 15, w - 4, 141);
    GroupBox2->setGeometry(0, 0, w - column - 2, h - 194);
    GroupBox1->setGeometry(w - column, 0, column, 70);
    Register2->setGeometry(w - column, 72, column, 257);
    Panel1->setGeometry(w - column, 332, column, 67);
    FormResize();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (client != nullptr) {
        layoutControls();
    }
}

void TForm1::FormResize() {
    const int w = GroupBox2->width();
    // Half the width, a half going to the even neighbour.
    const int half = static_cast<int>(std::nearbyint(w / 2.0));
    const int treeWidth = half - 2;
    const int listWidth = half - 3;
    const int height = std::max(0, GroupBox2->height() - 17);
    TreeView1->setGeometry(2, 15, treeWidth, height);
    FileListBox1->setGeometry(w - 2 - listWidth, 15, listWidth, height);
}

void TForm1::colourExampleLines() {
    // Blue and red as designed on a light scheme; lighter shades of them on
    // a dark one, where the pure colours could hardly be read.
    const QColor background = GroupBox5->palette().color(QPalette::Window);
    for (auto [line, hue] :
         {std::pair{namealt, QColor(Qt::blue)}, std::pair{nameneu, QColor(Qt::red)}}) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, readableShade(hue, background));
        line->setPalette(palette);
    }
}

}  // namespace nw
