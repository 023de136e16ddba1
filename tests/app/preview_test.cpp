#include "app/formfixture.h"
#include "app/modalcloser.h"
#include "common/scopedzone.h"
#include "platform/posixfilesystem.h"

#include <QAccessible>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

namespace nw {
namespace {

using test::control;

using test::FormTest;

class PreviewTest : public FormTest {
  protected:
    void SetUp() override { showActive(); }
    QStringList column() {
        QStringList texts;
        const QAbstractItemModel* m = control<QAbstractItemView>(form(), "ListBox1")->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            texts << m->index(row, 1).data().toString();
        }
        return texts;
    }
    QVariant cell(int row, int role) {
        return control<QAbstractItemView>(form(), "ListBox1")->model()->index(row, 1).data(role);
    }
    QString header() {
        return control<QAbstractItemView>(form(), "ListBox1")
            ->model()
            ->headerData(1, Qt::Horizontal)
            .toString();
    }
};

TEST_F(PreviewTest, TypingTheAdditionUpdatesTheColumnShortlyAfter) {
    TForm1& f = form();
    auto* zusatz = control<QLineEdit>(f, "zusatz");
    select({"b.JPG", "a.txt"});
    zusatz->setFocus();
    test::typeText(zusatz, QStringLiteral("Urlaub "));
    // Not on every keystroke: the column waits for the typing to pause.
    EXPECT_NE(column(), (QStringList{"Urlaub 0001.txt", "Urlaub 0002.jpg"}));
    QTRY_COMPARE(column(), (QStringList{"Urlaub 0001.txt", "Urlaub 0002.jpg"}));
    // The first column keeps the selection list's own texts.
    EXPECT_EQ(control<QAbstractItemView>(f, "ListBox1")->model()->index(0, 0).data().toString(),
              QStringLiteral("C:\\F\\a.txt"));
    EXPECT_EQ(control<QGroupBox>(f, "GroupBox3")->title(),
              QStringLiteral("Die folgenden Dateien sind ausgewählt:"));
    EXPECT_EQ(header(), QStringLiteral("Neuer Name"));
}

TEST_F(PreviewTest, ProblemsInRedWithTheirReasonUnchangedInGrey) {
    TForm1& f = form();
    fs.addFile(QStringLiteral("C:\\F\\taken.txt"));
    select({"Taken.txt", "same.txt", "Other.txt"});
    control<QTabWidget>(f, "Register2")->setCurrentWidget(control<QWidget>(f, "modifikationen"));
    control<QComboBox>(f, "modifikation")->setEditText(QStringLiteral("Alles klein schreiben"));
    f.updatePreview();
    // Rows in list order: Other, same, Taken.
    EXPECT_EQ(column(), (QStringList{"other.txt", "same.txt", "taken.txt"}));
    EXPECT_EQ(cell(2, Qt::ToolTipRole).toString(), QStringLiteral("Ziel existiert bereits"));
    EXPECT_EQ(cell(2, Qt::ForegroundRole).value<QBrush>().color(), QColor(200, 0, 0));
    EXPECT_EQ(cell(1, Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 128, 128));
    EXPECT_FALSE(cell(0, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(cell(0, Qt::ToolTipRole).isValid());
    EXPECT_EQ(header(), QStringLiteral("Neuer Name (1 Konflikt)"));

    // Two entries meeting on one name: the later one names the earlier.
    select({"x.TXT", "X.txt"});
    f.updatePreview();
    EXPECT_EQ(column(), (QStringList{"x.txt", "x.txt"}));
    const QString second = cell(1, Qt::ToolTipRole).toString();
    const QString first = cell(0, Qt::ToolTipRole).toString();
    EXPECT_TRUE(first == QStringLiteral("Gleicher neuer Name wie Eintrag 2") ||
                second == QStringLiteral("Gleicher neuer Name wie Eintrag 1"))
        << first.toStdString() << " / " << second.toStdString();
}

TEST_F(PreviewTest, TheRunDoesWhatThePreviewShowed) {
    TForm1& f = form();
    select({"eins.txt", "zwei.txt", "drei.txt"});
    control<QLineEdit>(f, "zusatz")->setText(QStringLiteral("Neu "));
    f.updatePreview();
    const QStringList shown = column();
    test::ModalCloser closer;
    f.goClick();
    EXPECT_TRUE(closer.texts.isEmpty());
    for (const QString& name : shown) {
        EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\") + name)) << name.toStdString();
    }
    // The emptied selection empties the column.
    f.updatePreview();
    EXPECT_TRUE(column().isEmpty());
}

// The fixed date in the four-digit form of the pickers, with the zone in
// force on that date; random dates with their range in the same form. A
// folder or a read-only file is skipped under either, and both say so.
TEST(PreviewDatesTest, DatesNameTheirOwnZoneAndCarryTheWholeYear) {
    const test::ScopedZone berlin("Europe/Berlin");
    MemoryFileSystem fs;
    fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
    fs.addDirectory(QStringLiteral("C:\\F"));
    fs.addFile(QStringLiteral("C:\\F\\a.txt"));
    fs.addFile(QStringLiteral("C:\\F\\b.txt"), AttrArchive | AttrReadOnly);
    fs.addDirectory(QStringLiteral("C:\\F\\dir"));
    fs.setStartDirectory(QStringLiteral("C:\\F"));
    FixedClock clock{QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC)};
    TForm1 f(Services{&fs, &clock, QLocale(QLocale::German, QLocale::Germany)});
    f.selection().assign({"C:\\F\\a.txt", "C:\\F\\b.txt", "C:\\F\\dir"});
    const auto column = [&f] {
        QStringList texts;
        for (int row = 0; row < 3; ++row) {
            texts << control<QAbstractItemView>(f, "ListBox1")
                         ->model()
                         ->index(row, 1)
                         .data()
                         .toString();
        }
        return texts;
    };
    const auto header = [&f] {
        return control<QAbstractItemView>(f, "ListBox1")
            ->model()
            ->headerData(1, Qt::Horizontal)
            .toString();
    };
    control<QTabWidget>(f, "Register2")->setCurrentWidget(control<QWidget>(f, "daenderung"));
    control<QRadioButton>(f, "RadioButton2")->setChecked(true);

    const struct {
        QDate date;
        const char* shown;
    } fixed[] = {
        {QDate(2020, 7, 1), "01.07.2020, 00:00:00 CEST"},
        {QDate(2020, 1, 15), "15.01.2020, 00:00:00 CET"},
    };
    for (const auto& c : fixed) {
        control<QDateEdit>(f, "DateTimePicker1")->setDate(c.date);
        f.updatePreview();
        EXPECT_EQ(column(),
                  (QStringList{QString::fromUtf8(c.shown), "Schreibgeschützt, Datum bleibt",
                               "Verzeichnis, Datum bleibt"}));
        EXPECT_EQ(header(), QStringLiteral("Neues Datum (2 Konflikte)"));
    }

    // Random dates: the same classes, and the range for the entries that get one.
    control<QRadioButton>(f, "RadioButton3")->setChecked(true);
    control<QDateEdit>(f, "DateTimePicker2")->setDate(QDate(2024, 12, 16));
    control<QDateEdit>(f, "DateTimePicker3")->setDate(QDate(2026, 12, 16));
    f.updatePreview();
    EXPECT_EQ(column(),
              (QStringList{"zufällig (16.12.2024 bis 16.12.2026)", "Schreibgeschützt, Datum bleibt",
                           "Verzeichnis, Datum bleibt"}));
    EXPECT_EQ(header(), QStringLiteral("Neues Datum (2 Konflikte)"));
    const QAbstractItemModel* m = control<QAbstractItemView>(f, "ListBox1")->model();
    EXPECT_EQ(m->index(2, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(200, 0, 0));
    EXPECT_FALSE(m->index(0, 1).data(Qt::ForegroundRole).isValid());
}

// Random names are drawn with their plan; the column keeps the draws to
// itself but shows every row the draws make fail, and the run gives exactly
// the names of that plan.
TEST_F(PreviewTest, RandomNamesShowWhatStandsInTheirWayAndRunAsPlanned) {
    TForm1& f = form();
    QStringList names;
    for (int i = 0; i < 30; ++i) {
        names << QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    const QStringList paths = select(names);
    control<QTabWidget>(f, "Register2")->setCurrentWidget(control<QWidget>(f, "modifikationen"));
    control<QComboBox>(f, "modifikation")
        ->setEditText(QStringLiteral("zufällige Dateinamen vergeben"));
    // Lengths 0 to 3: about one name in four comes out empty, and short
    // names meet.
    control<QLineEdit>(f, "modausdr1")->setText(QStringLiteral("0"));
    control<QLineEdit>(f, "modausdr2")->setText(QStringLiteral("3"));
    f.updatePreview();
    const BatchPlan* plan = f.preview().plan();
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->steps.size(), size_t(30));
    int red = 0;
    int empty = 0;
    for (int row = 0; row < 30; ++row) {
        const PlanStep& step = plan->steps[size_t(row)];
        SCOPED_TRACE(step.newPath().toStdString());
        if (step.cls == StepClass::Ok) {
            EXPECT_EQ(column().at(row), QStringLiteral("zufällig"));
            EXPECT_FALSE(cell(row, Qt::ToolTipRole).isValid());
            continue;
        }
        ++red;
        EXPECT_EQ(cell(row, Qt::ForegroundRole).value<QBrush>().color(), QColor(200, 0, 0));
        EXPECT_EQ(cell(row, Qt::ToolTipRole).toString(), stepClassText(step.cls, step.other));
        if (step.newPath() == QStringLiteral("C:\\F\\")) {
            ++empty;
            EXPECT_EQ(column().at(row), emptyNameMark());
        }
    }
    ASSERT_GT(empty, 0) << "the fixture must draw an empty name";
    EXPECT_EQ(header(), QStringLiteral("Neuer Name (%1 Konflikte)").arg(red));

    std::vector<PlanStep> steps = plan->steps;
    test::ModalCloser closer;
    f.goClick();
    EXPECT_EQ(closer.texts.size(), red);
    for (const PlanStep& step : steps) {
        const bool renamed = fs.exists(step.newPath()) && !fs.exists(step.oldPath);
        EXPECT_EQ(renamed, step.cls == StepClass::Ok) << step.oldPath.toStdString();
    }
    EXPECT_EQ(control<StatusBar>(f, "sbar")->panelText(1),
              QStringLiteral("%1 neue, zufällige Namen vergeben.").arg(30 - red));
}

// Random dates too are the plan's own draws: the run sets exactly those.
TEST_F(PreviewTest, RandomDatesRunAsPlanned) {
    TForm1& f = form();
    const QStringList paths = select({"a.txt", "b.txt", "c.txt"});
    control<QTabWidget>(f, "Register2")->setCurrentWidget(control<QWidget>(f, "daenderung"));
    control<QRadioButton>(f, "RadioButton3")->setChecked(true);
    f.updatePreview();
    const BatchPlan* plan = f.preview().plan();
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->steps.size(), size_t(3));
    const std::vector<PlanStep> steps = plan->steps;
    f.goClick();
    for (const PlanStep& step : steps) {
        EXPECT_EQ(step.cls, StepClass::Ok);
        EXPECT_EQ(fs.lastWriteTime(step.oldPath), step.newTime) << step.oldPath.toStdString();
    }
}

// Where the outcome is certain (lengths 0 to 0), the rows show it as for any
// other plan: a name made of the extension alone is hidden, one without an
// extension is empty.
TEST_F(PreviewTest, CertainRandomOutcomesAreShown) {
    TForm1& f = form();
    select({"Foto.jpg", "ohne"});
    control<QTabWidget>(f, "Register2")->setCurrentWidget(control<QWidget>(f, "modifikationen"));
    control<QComboBox>(f, "modifikation")
        ->setEditText(QStringLiteral("zufällige Dateinamen vergeben"));
    control<QLineEdit>(f, "modausdr1")->setText(QStringLiteral("0"));
    control<QLineEdit>(f, "modausdr2")->setText(QStringLiteral("0"));
    f.updatePreview();
    EXPECT_EQ(column(), (QStringList{".jpg", emptyNameMark()}));
    EXPECT_EQ(cell(0, Qt::ToolTipRole).toString(), QStringLiteral("Wird versteckt"));
    EXPECT_EQ(cell(1, Qt::ToolTipRole).toString(), QStringLiteral("Ungültiger Name"));
    EXPECT_EQ(header(), QStringLiteral("Neuer Name (1 Konflikt)"));
}

// An empty new name is marked, and a screen reader hears every red row's
// reason, from whichever cell of the row has the focus.
TEST_F(PreviewTest, EmptyNamesAreMarkedAndReasonsAreDescriptions) {
    TForm1& f = form();
    fs.addFile(QStringLiteral("C:\\F\\b.txt"));
    select({"abc", "abc.txt", "abcb.txt"});
    control<QTabWidget>(f, "Register2")->setCurrentWidget(control<QWidget>(f, "modifikationen"));
    control<QComboBox>(f, "modifikation")->setEditText(QStringLiteral("Ausdruck löschen"));
    control<QLineEdit>(f, "modausdr1")->setText(QStringLiteral("abc"));
    f.updatePreview();
    EXPECT_EQ(column(), (QStringList{emptyNameMark(), ".txt", "b.txt"}));
    QAccessibleInterface* list =
        QAccessible::queryAccessibleInterface(control<QAbstractItemView>(f, "ListBox1"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->tableInterface(), nullptr);
    const QString expected[] = {"Ungültiger Name", "Wird versteckt", "Ziel existiert bereits"};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            QAccessibleInterface* c = list->tableInterface()->cellAt(row, column);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->text(QAccessible::Description), expected[row]) << row << "," << column;
        }
    }
}

// Coming back to the window plans anew, as the file list is read anew: the
// column follows what happened on the disk meanwhile.
TEST_F(PreviewTest, ActivationPlansAnew) {
    TForm1& f = form();
    select({"a.txt"});
    control<QLineEdit>(f, "zusatz")->setText(QStringLiteral("Neu "));
    f.updatePreview();
    EXPECT_EQ(column(), QStringList{"Neu 0001.txt"});
    EXPECT_FALSE(cell(0, Qt::ToolTipRole).isValid());

    fs.addFile(QStringLiteral("C:\\F\\Neu 0001.txt"));
    f.ApplicationActivate();
    EXPECT_EQ(cell(0, Qt::ToolTipRole).toString(), QStringLiteral("Ziel existiert bereits"));
    EXPECT_EQ(header(), QStringLiteral("Neuer Name (1 Konflikt)"));

    fs.remove(QStringLiteral("C:\\F\\Neu 0001.txt"));
    f.ApplicationActivate();
    EXPECT_FALSE(cell(0, Qt::ToolTipRole).isValid());
    EXPECT_EQ(header(), QStringLiteral("Neuer Name"));
}

// The program's own file system computes previews on a worker thread; the
// answer arrives without the window waiting for it.
TEST(PreviewThreadTest, PlanComputedOffTheWindowThread) {
    QTemporaryDir tmp;
    const QString host = QFileInfo(tmp.path()).canonicalFilePath();
    for (const char* name : {"a.jpg", "b.jpg", "Neu 0002.jpg"}) {
        QFile file(host + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    PosixFileSystem fs{DriveTable({{QLatin1Char('D'), DriveType::Fixed, QFile::encodeName(host)}})};
    ASSERT_TRUE(fs.setStartDirectory(QFile::encodeName(host)));
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(13, 14, 15), Qt::UTC)};
    TForm1 f(Services{&fs, &clock, QLocale::c(), true});
    f.show();
    f.selection().assign({QStringLiteral("D:\\a.jpg"), QStringLiteral("D:\\b.jpg")});
    control<QLineEdit>(f, "zusatz")->setText(QStringLiteral("Neu "));
    const QAbstractItemModel* m = control<QAbstractItemView>(f, "ListBox1")->model();
    QTRY_COMPARE(m->index(1, 1).data().toString(), QStringLiteral("Neu 0002.jpg"));
    EXPECT_EQ(m->index(1, 1).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Ziel existiert bereits"));
}

// A window over a temporary folder D: with the program's own file system,
// previews computed on a worker thread.
class PreviewDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        host_ = QFileInfo(tmp_.path()).canonicalFilePath();
        fs_ = std::make_unique<PosixFileSystem>(
            DriveTable({{QLatin1Char('D'), DriveType::Fixed, QFile::encodeName(host_)}}));
        ASSERT_TRUE(fs_->setStartDirectory(QFile::encodeName(host_)));
        form_ = std::make_unique<TForm1>(Services{fs_.get(), &clock_, QLocale::c(), true});
        form_->show();
    }
    void create(const QString& name) {
        QFile file(host_ + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    bool onDisk(const QString& name) const {
        return QFile::exists(host_ + QLatin1Char('/') + name);
    }
    QString text(int row, int role = Qt::DisplayRole) const {
        return control<QAbstractItemView>(*form_, "ListBox1")
            ->model()
            ->index(row, 1)
            .data(role)
            .toString();
    }
    QString header() const {
        return control<QAbstractItemView>(*form_, "ListBox1")
            ->model()
            ->headerData(1, Qt::Horizontal)
            .toString();
    }

    QTemporaryDir tmp_;
    QString host_;
    std::unique_ptr<PosixFileSystem> fs_;
    FixedClock clock_{QDateTime(QDate(2026, 3, 10), QTime(13, 14, 15), Qt::UTC)};
    std::unique_ptr<TForm1> form_;
};

// A change in the folder of the selection, made by another program, plans
// anew; the program's own batch leaves nothing watched behind it.
TEST_F(PreviewDiskTest, AChangeInTheFolderPlansAnew) {
    TForm1& f = *form_;
    create(QStringLiteral("a.jpg"));
    f.selection().assign({QStringLiteral("D:\\a.jpg")});
    control<QLineEdit>(f, "zusatz")->setText(QStringLiteral("Neu "));
    QTRY_COMPARE(header(), QStringLiteral("Neuer Name"));
    EXPECT_EQ(text(0), QStringLiteral("Neu 0001.jpg"));
    EXPECT_EQ(text(0, Qt::ToolTipRole), QString());
    EXPECT_EQ(f.watchedFolders(), QStringList{host_});

    create(QStringLiteral("Neu 0001.jpg"));
    QTRY_COMPARE(text(0, Qt::ToolTipRole), QStringLiteral("Ziel existiert bereits"));
    QTRY_COMPARE(header(), QStringLiteral("Neuer Name (1 Konflikt)"));
    ASSERT_TRUE(QFile::remove(host_ + QStringLiteral("/Neu 0001.jpg")));
    QTRY_COMPARE(text(0, Qt::ToolTipRole), QString());
    QTRY_COMPARE(header(), QStringLiteral("Neuer Name"));

    test::ModalCloser closer;
    f.goClick();
    EXPECT_TRUE(closer.texts.isEmpty());
    EXPECT_TRUE(onDisk(QStringLiteral("Neu 0001.jpg")));
    // The emptied selection watches nothing, so the batch's own changes
    // start no round of plans.
    QTRY_VERIFY(f.watchedFolders().isEmpty());
    EXPECT_EQ(header(), QStringLiteral("Neuer Name"));
}

// A batch leaves its folders unwatched while it runs; one stopped by a value
// that does not convert keeps its selection, and the plan shown after it
// watches them again.
TEST_F(PreviewDiskTest, AStoppedBatchWatchesItsFoldersAgain) {
    TForm1& f = *form_;
    create(QStringLiteral("a.jpg"));
    f.selection().assign({QStringLiteral("D:\\a.jpg")});
    control<QLineEdit>(f, "beispiel")->setText(QStringLiteral("abc"));
    QTRY_COMPARE(f.watchedFolders(), QStringList{host_});

    test::ModalCloser closer;
    f.goClick();
    EXPECT_EQ(closer.texts.size(), 1);
    EXPECT_EQ(f.selection().count(), 1);
    EXPECT_TRUE(onDisk(QStringLiteral("a.jpg")));
    QTRY_COMPARE(f.watchedFolders(), QStringList{host_});
}

// Until the plan of the latest change arrives the header says it is on its
// way, and the apply button waits for it rather than run an older one.
TEST_F(PreviewDiskTest, ApplyWaitsForThePlanOnItsWay) {
    TForm1& f = *form_;
    create(QStringLiteral("a.jpg"));
    create(QStringLiteral("b.jpg"));
    f.selection().assign({QStringLiteral("D:\\a.jpg"), QStringLiteral("D:\\b.jpg")});
    QTRY_COMPARE(text(1), QStringLiteral("0002.jpg"));
    EXPECT_EQ(header(), QStringLiteral("Neuer Name"));

    control<QLineEdit>(f, "zusatz")->setText(QStringLiteral("Neu "));
    EXPECT_EQ(header(), QStringLiteral("Neuer Name (wird berechnet \u2026)"));
    EXPECT_EQ(text(1), QStringLiteral("0002.jpg"));  // the older plan, marked as such
    test::ModalCloser closer;
    f.goClick();
    EXPECT_TRUE(closer.texts.isEmpty());
    EXPECT_TRUE(onDisk(QStringLiteral("Neu 0001.jpg")));
    EXPECT_TRUE(onDisk(QStringLiteral("Neu 0002.jpg")));
    EXPECT_FALSE(onDisk(QStringLiteral("0001.jpg")));
}

}  // namespace
}  // namespace nw
