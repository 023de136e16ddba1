#include "app/formfixture.h"
#include "app/modalcloser.h"
#include "platform/posixfilesystem.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

namespace nw {
namespace {

using test::FormTest;

class PreviewTest : public FormTest {
  protected:
    void SetUp() override { showActive(); }
    QStringList column() {
        QStringList texts;
        const QAbstractItemModel* m = form().ListBox1->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            texts << m->index(row, 1).data().toString();
        }
        return texts;
    }
    QVariant cell(int row, int role) { return form().ListBox1->model()->index(row, 1).data(role); }
    QString header() { return form().ListBox1->model()->headerData(1, Qt::Horizontal).toString(); }
};

TEST_F(PreviewTest, TypingTheAdditionUpdatesTheColumnShortlyAfter) {
    TForm1& f = form();
    select({"b.JPG", "a.txt"});
    f.zusatz->setFocus();
    test::typeText(f.zusatz, QStringLiteral("Urlaub "));
    // Not on every keystroke: the column waits for the typing to pause.
    EXPECT_NE(column(), (QStringList{"Urlaub 0001.txt", "Urlaub 0002.jpg"}));
    QTRY_COMPARE(column(), (QStringList{"Urlaub 0001.txt", "Urlaub 0002.jpg"}));
    // The first column keeps the selection list's own texts.
    EXPECT_EQ(f.ListBox1->model()->index(0, 0).data().toString(), QStringLiteral("C:\\F\\a.txt"));
    EXPECT_EQ(f.GroupBox3->title(), QStringLiteral("Die folgenden Dateien sind ausgewählt:"));
    EXPECT_EQ(header(), QStringLiteral("Neuer Name"));
}

TEST_F(PreviewTest, ProblemsInRedWithTheirReasonUnchangedInGrey) {
    TForm1& f = form();
    fs.addFile(QStringLiteral("C:\\F\\taken.txt"));
    select({"Taken.txt", "same.txt", "Other.txt"});
    f.Register2->setCurrentWidget(f.modifikationen);
    f.modifikation->setEditText(QStringLiteral("Alles klein schreiben"));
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
    f.zusatz->setText(QStringLiteral("Neu "));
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

TEST_F(PreviewTest, DatesShowTheNewTimeOrTheRandomRange) {
    TForm1& f = form();
    select({"a.txt"});
    fs.addDirectory(QStringLiteral("C:\\F\\dir"));
    f.selection().add(QStringLiteral("C:\\F\\dir"));
    f.Register2->setCurrentWidget(f.daenderung);
    f.RadioButton2->setChecked(true);
    f.DateTimePicker1->setDate(QDate(2003, 12, 24));
    f.updatePreview();
    EXPECT_EQ(header(), QStringLiteral("Neues Datum (1 Konflikt)"));
    EXPECT_EQ(column().at(0), QLocale::c().toString(QDate(2003, 12, 24), QLocale::ShortFormat) +
                                  QStringLiteral(", ") +
                                  QLocale::c().toString(QTime(0, 0), QLocale::LongFormat));
    EXPECT_EQ(column().at(1), QStringLiteral("Verzeichnis, Datum bleibt"));

    f.RadioButton3->setChecked(true);
    f.DateTimePicker2->setDate(QDate(1995, 5, 17));
    f.DateTimePicker3->setDate(QDate(2003, 12, 24));
    f.updatePreview();
    EXPECT_EQ(column().at(0), QStringLiteral("zufällig (") +
                                  QLocale::c().toString(QDate(1995, 5, 17), QLocale::ShortFormat) +
                                  QStringLiteral(" bis ") +
                                  QLocale::c().toString(QDate(2003, 12, 24), QLocale::ShortFormat) +
                                  QStringLiteral(")"));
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
    f.zusatz->setText(QStringLiteral("Neu "));
    const QAbstractItemModel* m = f.ListBox1->model();
    QTRY_COMPARE(m->index(1, 1).data().toString(), QStringLiteral("Neu 0002.jpg"));
    EXPECT_EQ(m->index(1, 1).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Ziel existiert bereits"));
}

}  // namespace
}  // namespace nw
