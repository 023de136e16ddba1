#include "app/tform1.h"

#include "app/accessibility.h"
#include "app/pictures.h"
#include "app/texts.h"
#include "batch/dates.h"
#include "batch/modifications.h"
#include "batch/sequential.h"
#include "export/listing.h"
#include "platform/winpath.h"
#include "selection/drivetree.h"
#include "selection/fileselection.h"
#include "selection/recursive.h"
#include "selection/texts.h"

#include <QApplication>
#include <QClipboard>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <cmath>
#include <numeric>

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
// and only the user chooses the current directory.
class DriveTreeView : public QTreeView {
  public:
    using QTreeView::QTreeView;

  protected:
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
        const QString text = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            return folder_;
        }
        for (const char* ext : {".exe", ".com", ".bat", ".pif"}) {
            if (text.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) {
                return program_;
            }
        }
        return file_;
    }

  private:
    QPixmap folder_ = pictures::closedFolder();
    QPixmap program_ = pictures::program();
    QPixmap file_ = pictures::plainFile();
};

}  // namespace

// The batch reports through the window: gauge, status bar and modal boxes.
class TForm1::Reporter : public BatchReporter {
  public:
    explicit Reporter(TForm1& form) : form_(form) {}
    void setProgressMaximum(int maximum) override { form_.Gauge1->setMaximum(maximum); }
    void setProgressPosition(int position) override { form_.Gauge1->setPosition(position); }
    void renameFailed(const QString& oldPath) override {
        form_.showErrorBox(renameErrorText(oldPath));
    }
    void setCountText(const QString& text) override { form_.sbar->setPanelText(1, text); }

  private:
    TForm1& form_;
};

TForm1::TForm1(Services services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    selection_ = new SelectionList(services_.locale, this);
    fileList_ = new FileList(*services_.fs, services_.locale, this);
    buildControls();
    // The file list starts out on the directory the program was started in.
    fileList_->setDirectory(services_.fs->startDirectory());
    fileList_->reload();
    FormCreate();
    describeControls(*this);
}

TForm1::~TForm1() {
    // Closing hands the focus around; no handler may run on a half-destroyed window.
    qApp->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>()) {
        child->blockSignals(true);
    }
    selection_->disconnect(this);
}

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
    FileListBox1 = new QListView(GroupBox2);
    FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileListBox1->setUniformItemSizes(true);
    FileListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileListBox1->setCursor(Qt::PointingHandCursor);
    FileListBox1->setModel(new FileListPictures(fileList_, FileListBox1));
    connect(FileListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!programSelecting_) {
            FileListBox1Click();
        }
    });
    connect(fileList_, &FileList::reloaded, this, &TForm1::FileListBox1Change);

    GroupBox3 = new QGroupBox(QStringLiteral("Die folgenden Dateien sind ausgewählt:"), client);
    ListBox1 = new QListView(GroupBox3);
    ListBox1->setModel(selection_);
    ListBox1->setUniformItemSizes(true);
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
    SpinEdit1 = new QSpinBox(GroupBox1);
    SpinEdit1->setGeometry(104, 41, 44, 22);
    SpinEdit1->setRange(0, 25);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TForm1::SpinEdit1Change);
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

    Register2 = new QTabWidget(client);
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
    GroupBox5 = new QGroupBox(QStringLiteral("Beispiel"), naenderung);
    GroupBox5->setGeometry(0, 131, 249, 96);
    namealt = new QLabel(GroupBox5);
    namealt->setStyleSheet(QStringLiteral("color: blue"));
    namealt->setFont(QFont(QStringLiteral("MS Sans Serif"), 6));
    namealt->setGeometry(6, 14, 230, 32);
    namealt->setWordWrap(true);
    Label10 = new QLabel(QStringLiteral("wird zu:"), GroupBox5);
    Label10->move(5, 45);
    nameneu = new QLabel(GroupBox5);
    nameneu->setStyleSheet(QStringLiteral("color: red"));
    nameneu->setFont(QFont(QStringLiteral("MS Sans Serif"), 6));
    nameneu->setGeometry(6, 59, 230, 32);
    nameneu->setWordWrap(true);

    RadioButton3 = new QRadioButton(QStringLiteral("Zufällig, von:"), daenderung);
    RadioButton3->setGeometry(24, 16, 89, 17);
    RadioButton3->setChecked(true);
    DateTimePicker2 = new QDateEdit(daenderung);
    DateTimePicker2->setGeometry(37, 40, 180, 21);
    Label8 = new QLabel(QStringLiteral("bis:"), daenderung);
    Label8->move(40, 72);
    DateTimePicker3 = new QDateEdit(daenderung);
    DateTimePicker3->setGeometry(39, 92, 180, 21);
    RadioButton2 = new QRadioButton(QStringLiteral("Auf das Datum:"), daenderung);
    RadioButton2->setGeometry(24, 126, 97, 17);
    DateTimePicker1 = new QDateEdit(daenderung);
    DateTimePicker1->setGeometry(29, 150, 180, 21);
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2, DateTimePicker3}) {
        // A date only, in the user's short date format, with a drop-down calendar.
        picker->setDisplayFormat(services_.locale.dateFormat(QLocale::ShortFormat));
        picker->setCalendarPopup(true);
        picker->setMinimumDate(QDate(1601, 1, 1));
        picker->installEventFilter(this);
    }
    // Blank covers over the pickers of the option not chosen; they only hide.
    Panel3 = new QFrame(daenderung);
    Panel3->setGeometry(12, 144, 225, 57);
    Panel3->setAutoFillBackground(true);
    Panel4 = new QFrame(daenderung);
    Panel4->setGeometry(12, 34, 225, 87);
    Panel4->setAutoFillBackground(true);
    Panel4->hide();
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm1::radiobutton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &TForm1::RadioButton3Click);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &TForm1::DateTimePicker1Change);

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
    connect(selection_, &QAbstractItemModel::modelReset, this, &TForm1::updateExample);
    connect(selection_, &QAbstractItemModel::rowsInserted, this, &TForm1::updateExample);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::goClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::beendenClick);

    // Tab order: the active tab's fields, then the file list and tree, the
    // selection list, then the spinner and the filter box.
    const QList<QWidget*> order = {Register2,       alphnum,      beispiel,        zusatz,
                                   CheckBox1,       erweiterung,  RadioButton2,    DateTimePicker1,
                                   DateTimePicker2, RadioButton3, DateTimePicker3, modifikation,
                                   modausdr1,       modausdr2,    FileListBox1,    TreeView1,
                                   ListBox1,        SpinEdit1,    FilterComboBox1};
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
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
    // Text fields and lists claim Ctrl+A for themselves; take it from them
    // so the action runs and the keystroke does nothing else.
    qApp->installEventFilter(this);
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

void TForm1::FormCreate() {
    QCoreApplication::setApplicationName(texts::kAppTitle);
    FillDriveTree();
    const QDate today = services_.clock->now().toLocalTime().date();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today.addDays(-730));
    DateTimePicker3->setDate(today);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) {
            ApplicationActivate();
        }
    });
    setWindowTitle(texts::kAppTitle);
    random_.setSeed(millisecondsSinceMidnightUtc(services_.clock->now()));
    Register2->setCurrentWidget(naenderung);
}

void TForm1::ApplicationActivate() {
    rereadFileList();
}

void TForm1::rereadFileList() {
    // A box shown here must not lead to another re-read while it is open.
    if (rereading_) {
        return;
    }
    rereading_ = true;
    if (!fileList_->reload()) {
        showErrorBox(QStringLiteral("Das Verzeichnis %1 kann nicht gelesen werden.")
                         .arg(fileList_->directory()));
    }
    rereading_ = false;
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

void TForm1::beendenClick() {
    close();
}

QString TForm1::CurrentDirectory() const {
    const QString caption = GroupBox2->title();
    const qsizetype count = caption.size() - 16;
    if (count <= 0) {
        return {};
    }
    return caption.mid(14, count);
}

void TForm1::SplitWorkingPath() {
    const qsizetype a = pfad.lastIndexOf(QLatin1Char('\\'));
    if (a < 0) {
        return;
    }
    dateiname = pfad.mid(a + 1);
    pfad.truncate(a + 1);
}

QStringList TForm1::selectionEntries() const {
    return selection_->paths();
}

void TForm1::showErrorBox(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::Ok, this);
    box.exec();
}

void TForm1::goClick() {
    sbar->setPanelText(0, QString());
    if (selection_->isEmpty()) {
        sbar->setPanelText(0, texts::kNothingSelected);
        return;
    }
    if (Register2->currentWidget() == modifikationen) {
        for (QLineEdit* field : {modausdr1, modausdr2}) {
            if (!field->isHidden() && field->text().isEmpty()) {
                sbar->setPanelText(0, texts::kParameterMissing);
                field->setFocus();
                return;
            }
        }
        // Random-name lengths outside 0..255, or a minimum above the maximum.
        if (const auto refused = refusedParameter(modificationSettings())) {
            sbar->setPanelText(0, texts::kParameterMissing);
            (*refused == ParameterField::First ? modausdr1 : modausdr2)->setFocus();
            return;
        }
    }
    Gauge1->setMaximum(selection_->count() - 1);

    // An operation stopped by a value that does not convert has shown its
    // message; the rest of the command, the final reset included, is skipped.
    bool returned = true;
    if (Register2->currentWidget() == naenderung) {
        if (alphnum->currentText() == texts::kNumeric) {
            returned = RenameNumeric();
        }
        if (returned && alphnum->currentText() == texts::kAlphabetic) {
            returned = RenameAlphabetic();
        }
    }
    if (Register2->currentWidget() == daenderung) {
        if (RadioButton2->isChecked()) {
            returned = ApplyFixedDate();
        }
        if (returned && RadioButton3->isChecked()) {
            returned = ApplyRandomDates();
        }
    }
    if (Register2->currentWidget() == modifikationen) {
        returned = ApplyNameModification();
    }
    if (returned) {
        finalReset();
    }
}

void TForm1::finalReset() {
    selection_->clear();
    rereadFileList();
    {
        // A plain reset of the value: the cyclic selection must not run for it.
        const QSignalBlocker block(SpinEdit1);
        SpinEdit1->setValue(0);
    }
    Gauge1->setPosition(0);
    setWindowTitle(texts::kAppTitle);
}

bool TForm1::finishBatch(const BatchResult& result) {
    if (result.stopped) {
        showErrorBox(result.message);
        return false;
    }
    return true;
}

bool TForm1::RenameNumeric() {
    Reporter reporter(*this);
    const NamingSettings settings{beispiel->text(), zusatz->text(), erweiterung->text()};
    return finishBatch(renameNumeric(*services_.fs, selectionEntries(), settings, reporter));
}

QDateTime TForm1::pickerValue(const QDateEdit* picker) const {
    const QTime time = picker == DateTimePicker1   ? fixedDatePickerTime()
                       : picker == DateTimePicker2 ? rangeStartPickerTime()
                                                   : rangeEndPickerTime();
    return QDateTime(picker->date(), time);
}

bool TForm1::ApplyFixedDate() {
    Reporter reporter(*this);
    return finishBatch(
        applyFixedDate(*services_.fs, selectionEntries(), DateTimePicker1->date(), reporter));
}

bool TForm1::ApplyRandomDates() {
    Reporter reporter(*this);
    return finishBatch(applyRandomDates(*services_.fs, selectionEntries(),
                                        pickerValue(DateTimePicker2), pickerValue(DateTimePicker3),
                                        random_, reporter));
}

void TForm1::radiobutton2Click() {
    Panel3->hide();
    Panel4->show();
    Panel4->raise();
}

void TForm1::RadioButton3Click() {
    Panel4->hide();
    Panel3->show();
    Panel3->raise();
}

void TForm1::guardPicker(QDateEdit* picker) {
    if (const std::optional<QDate> date = lowerBoundGuard(pickerValue(picker))) {
        picker->setDate(*date);
    }
}

void TForm1::DateTimePicker1Change() {
    guardPicker(DateTimePicker1);
}
void TForm1::DateTimePicker2Exit() {
    guardPicker(DateTimePicker2);
}
void TForm1::DateTimePicker3Exit() {
    guardPicker(DateTimePicker3);
}

ModificationSettings TForm1::modificationSettings() const {
    return {modifikation->currentText(), modausdr1->text(), modausdr2->text()};
}

bool TForm1::ApplyNameModification() {
    Reporter reporter(*this);
    // Random names reseed the generator from the time of day when they start.
    const quint32 seed = millisecondsSinceMidnightUtc(services_.clock->now());
    return finishBatch(applyNameModification(*services_.fs, selectionEntries(),
                                             modificationSettings(), random_, seed,
                                             LocaleFormats(services_.locale), reporter));
}

bool TForm1::RenameAlphabetic() {
    Reporter reporter(*this);
    NamingSettings settings{beispiel->text(), zusatz->text(), erweiterung->text()};
    const BatchResult result =
        renameAlphabetic(*services_.fs, selectionEntries(), settings, reporter);
    // The example field holds the counter after the last entry, so a second
    // run continues the sequence.
    beispiel->setText(settings.example);
    return finishBatch(result);
}

namespace {

bool isReserved(char16_t c) {
    switch (c) {
        case u'/':
        case u'\\':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'>':
        case u'<':
        case u'|':
            return true;
        default:
            return false;
    }
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

const QString kShorten = QStringLiteral("Dateinamen kürzen");
const QString kInsert = QStringLiteral("Ausdruck einfügen");
const QString kRandomNames = QStringLiteral("zufällige Dateinamen vergeben");

}  // namespace

bool TForm1::keepTypedCharacter(QObject* field, char16_t c) const {
    if (field == beispiel) {
        if (alphnum->currentText() == texts::kNumeric) {
            return isDigit(c) || c == 8;
        }
        return !isDigit(c);
    }
    if (field == zusatz) {
        return !isReserved(c);
    }
    if (field == erweiterung) {
        return !isReserved(c) && c != u'.';
    }
    if (field == modausdr1) {
        if (modifikation->currentText() == kShorten) {
            return isDigit(c);
        }
        return !isReserved(c);
    }
    if (field == modausdr2) {
        if (modifikation->currentText() == kInsert) {
            return isDigit(c);
        }
        return !isReserved(c);
    }
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == this &&
            key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_A)) {
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == DateTimePicker1) {
            DateTimePicker1Change();
        } else if (watched == DateTimePicker2) {
            DateTimePicker2Exit();
        } else if (watched == DateTimePicker3) {
            DateTimePicker3Exit();
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only keys that type a character are filtered; Delete, the arrows and
        // shortcuts without text pass.
        const char16_t c = key->key() == Qt::Key_Backspace
                               ? char16_t(8)
                               : (key->text().size() == 1 ? key->text()[0].unicode() : 0);
        // Tab and Shift+Tab carry a text on X11 but move the focus and type nothing.
        const bool movesFocus = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (c != 0 && !movesFocus && !keepTypedCharacter(watched, c)) {
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::alphnumChange() {
    const QSignalBlocker block(beispiel);
    beispiel->setText(alphnum->currentText() == texts::kNumeric ? QStringLiteral("0001")
                                                                : QStringLiteral("aaaa"));
    updateExample();
}

void TForm1::CheckBox1Click() {
    if (CheckBox1->isChecked()) {
        const QString dir = CurrentDirectory();
        const qsizetype slash = dir.lastIndexOf(QLatin1Char('\\'));
        zusatz->setText(dir.mid(slash + 1) + QLatin1Char(' '));
    } else {
        zusatz->clear();
    }
}

void TForm1::modifikationChange() {
    struct Row {
        const char16_t* text;
        const char16_t* label1;
        const char16_t* label2;
    };
    static const Row rows[] = {
        {u"Ausdruck ersetzen", u"alter Ausdruck:", u"neuer Ausdruck:"},
        {u"Ausdruck löschen", u"Ausdruck:", u""},
        {u"Ausdruck einfügen", u"Ausdruck:", u"einfügen ab Zeichen #:"},
        {u"Dateinamen kürzen", u"Kürzen auf Zeichen (Anzahl):", u""},
        {u"Alles groß schreiben", u"", u""},
        {u"Alles klein schreiben", u"", u""},
        {u"Groß- / Kleinschreibung umkehren", u"", u""},
        {u"Wortanfänge groß, Rest klein", u"", u""},
        {u"Wortanfänge groß, Rest egal", u"", u""},
        {u"Wortanfänge groß schreiben", u"", u""},
        {u"Leerzeichen am Anf./Ende entfernen", u"", u""},
        {u"Umlaute durch ue, oe, ae ersetzen", u"", u""},
        {u"zufällige Dateinamen vergeben", u"Mindestlänge:", u"Höchstlänge:"},
    };
    modausdr1->clear();
    modausdr2->clear();
    const QString text = modifikation->currentText();
    for (const Row& row : rows) {
        if (text == QStringView(row.text)) {
            modlabel1->setText(QString::fromUtf16(row.label1));
            modlabel2->setText(QString::fromUtf16(row.label2));
            break;
        }
    }
    if (text == kRandomNames) {
        modausdr1->setText(QStringLiteral("5"));
        modausdr2->setText(QStringLiteral("10"));
    }
    for (auto [label, field] : {std::pair{modlabel1, modausdr1}, std::pair{modlabel2, modausdr2}}) {
        if (label->text().isEmpty()) {
            field->hide();
            field->clear();
        } else {
            field->show();
        }
    }
}

void TForm1::DateiundVerzeichnisstrukturinZwischenablagekopieren1Click() {
    copyListing(true);
}

void TForm1::Datei1Click() {
    copyListing(false);
}

void TForm1::copyListing(bool withExtensions) {
    const std::optional<QString> text =
        directoryListing(*services_.fs, fileList_->directory(), {withExtensions, windowTitle()},
                         services_.clock->now(), LocaleFormats(services_.locale));
    if (!text) {
        showErrorBox(QStringLiteral("Das Verzeichnis %1 kann nicht gelesen werden.")
                         .arg(fileList_->directory()));
        return;
    }
    Memo1 = *text;
    QGuiApplication::clipboard()->setText(Memo1);
    sbar->setPanelText(
        0, QStringLiteral("Der Inhalt des gewählten Verzeichnisses wurde als ASCII-Text in die "
                          "Zwischenablage kopiert!!!"));
}

QString TForm1::selectionDirectory() const {
    return EffectiveDirectory(CurrentDirectory(), fileList_->directory());
}

void TForm1::setSpinnerQuietly(int value) {
    const QSignalBlocker block(SpinEdit1);
    SpinEdit1->setValue(value);
}

std::vector<int> TForm1::selectedFileListRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : FileListBox1->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TForm1::selectFileListRows(const std::vector<int>& rows) {
    programSelecting_ = true;
    // Consecutive rows go in as one range: selecting all of a huge folder
    // must not build one range per entry.
    QItemSelection selection;
    const QAbstractItemModel* model = FileListBox1->model();
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) {
            ++j;
        }
        selection.select(model->index(rows[i], 0), model->index(rows[j], 0));
        i = j + 1;
    }
    FileListBox1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    programSelecting_ = false;
}

void TForm1::FillDriveTree() {
    treeModel_->clear();
    for (const DriveNode& drive : DriveTreeNodes(*services_.fs)) {
        auto* item = new QStandardItem(QIcon(pictures::tree(drive.picture)), drive.text);
        // A placeholder child gives every unread node its expand button.
        item->appendRow(new QStandardItem(QStringLiteral("y")));
        treeModel_->appendRow(item);
    }
}

QString TForm1::NodePath(const QModelIndex& node) const {
    QStringList labels;
    for (QModelIndex i = node; i.isValid(); i = i.parent()) {
        labels.prepend(i.data().toString());
    }
    return nw::NodePath(labels);
}

void TForm1::TreeView1Expanding(const QModelIndex& node) {
    QStandardItem* item = treeModel_->itemFromIndex(node);
    if (item == nullptr) {
        return;
    }
    TreeView1->setUpdatesEnabled(false);
    item->removeRows(0, item->rowCount());
    const QIcon folder(pictures::tree(PictureClosedFolder));
    for (const QString& label : SubdirectoryNodeLabels(*services_.fs, NodePath(node))) {
        auto* child = new QStandardItem(folder, label);
        child->appendRow(new QStandardItem(QStringLiteral("y")));
        item->appendRow(child);
    }
    TreeView1->setUpdatesEnabled(true);
    if (node.parent().isValid()) {
        item->setIcon(QIcon(pictures::tree(PictureOpenFolder)));
    }
}

void TForm1::TreeView1Change(const QModelIndex& node) {
    const QString previousDirectory = fileList_->directory();
    GroupBox2->setTitle(FrameCaption(NodePath(node)));
    const QString target = FileListDirectoryFor(CurrentDirectory());
    if (!target.isEmpty() && !SameDirectory(target, previousDirectory)) {
        fileList_->setDirectory(target);
        if (!fileList_->reload()) {
            // The list still shows the old directory; so does the caption again.
            fileList_->setDirectory(previousDirectory);
            GroupBox2->setTitle(FrameCaptionForDirectory(previousDirectory));
            showErrorBox(
                QStringLiteral("Das Verzeichnis %1 kann nicht gelesen werden.").arg(target));
            return;
        }
    }
    sbar->setPanelText(0, QString());
    sbar->setPanelText(1, QString());
    selection_->clear();
    setWindowTitle(texts::kAppTitle);
    setSpinnerQuietly(0);
    CheckBox1Click();
}

void TForm1::FileListBox1Click() {
    selection_->clear();
    if (SpinEdit1->value() != 0) {
        setWindowTitle(texts::kAppTitle);
    }
    setSpinnerQuietly(0);
    selection_->assign(
        FileListEntryPaths(selectionDirectory(), fileList_->entries(), selectedFileListRows()));
    {
        const QSignalBlocker block(beispiel);
        beispiel->setText(WidenCounterExample(beispiel->text(), selection_->count()));
    }
    updateExample();
    sbar->setPanelText(1, SelectionCountText(selection_->count()));
}

void TForm1::Action1Execute() {
    selection_->clear();
    std::vector<int> all(static_cast<size_t>(fileList_->entries().size()));
    std::iota(all.begin(), all.end(), 0);
    selectFileListRows(all);
    FileListBox1Click();
}

void TForm1::FileListBox1Change() {
    const QSignalBlocker block(SpinEdit1);
    SpinEdit1->setMaximum(static_cast<int>(fileList_->entries().size()));
}

void TForm1::FilterComboBox1Change() {
    selection_->clear();
}

void TForm1::allemarkierenClick() {
    sbar->setPanelText(0, QString());
    if (fileList_->entries().isEmpty()) {
        sbar->setPanelText(0, kNoEntriesMessage);
        return;
    }
    setSpinnerQuietly(1);
    SpinEdit1Change();
}

void TForm1::SpinEdit1Change() {
    const int count = static_cast<int>(fileList_->entries().size());
    if (count == 0) {
        setSpinnerQuietly(0);
        setWindowTitle(texts::kAppTitle);
        return;
    }
    const int step = SpinEdit1->value();
    if (step <= 0) {
        selection_->clear();
        setWindowTitle(texts::kAppTitle);
        selectFileListRows({});
        return;
    }
    const std::vector<int> rows = CyclicPositions(step, count);
    selectFileListRows(rows);
    selection_->assign(FileListEntryPaths(selectionDirectory(), fileList_->entries(), rows));
    setWindowTitle(CyclicCountCaption(selection_->count()));
}

void TForm1::verzeichnisseanzeigenClick() {
    const quint32 types = kDefaultFileTypes |
                          (verzeichnisseanzeigen->isChecked() ? quint32(FtDirectory) : 0u) |
                          (verstecktedateienanzeigen->isChecked() ? quint32(FtHidden) : 0u);
    fileList_->setFileTypes(types);
    rereadFileList();
}

void TForm1::verstecktedateienanzeigenClick() {
    verzeichnisseanzeigenClick();
}

void TForm1::AlleUnterverzeichnissemarkieren1Click() {
    selection_->clear();
    const QStringList found = CollectSubdirectories(*services_.fs, selectionDirectory());
    setSpinnerQuietly(0);
    setWindowTitle(SubdirectoryCountCaption(found.size()));
    if (!found.isEmpty()) {
        selection_->assignInDepthOrder(found);
    }
}

void TForm1::AlleDateieninallenUnterverzeichnissenmarkieren1Click() {
    FoundFileCount = 0;
    selection_->clear();
    const CollectedFiles found = CollectFiles(*services_.fs, AllFilesPattern(selectionDirectory()));
    FoundFileCount = found.foundFileCount;
    selection_->assign(found.paths);
    setWindowTitle(FoundFilesCaption(FoundFileCount));
}

void TForm1::updateExample() {
    if (selection_->isEmpty()) {
        namealt->clear();
        nameneu->clear();
        return;
    }
    const QString& first = selection_->at(0);
    namealt->setText(namePart(first));
    const NamingSettings settings{beispiel->text(), zusatz->text(), erweiterung->text()};
    const QString style = alphnum->currentText();
    // A style the apply command would not run shows no new name.
    std::optional<QString> next;
    if (style == texts::kNumeric || style == texts::kAlphabetic) {
        next = firstSequentialName(first, style == texts::kAlphabetic, settings);
    }
    nameneu->setText(next ? namePart(*next) : QString());
}

}  // namespace nw
