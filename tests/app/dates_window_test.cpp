#include "app/formfixture.h"
#include "batch/dates.h"

#include <QTest>

namespace nw {
namespace {

using test::control;

using test::FormTest;

class DatesWindowTest : public FormTest {
  protected:
    void SetUp() override {
        showActive();
        control<QTabWidget>(form(), "Register2")
            ->setCurrentWidget(control<QWidget>(form(), "daenderung"));
    }
};

TEST_F(DatesWindowTest, CoversFollowTheOptionsAndKeepDates) {
    TForm1& f = form();
    EXPECT_TRUE(control<QRadioButton>(f, "RadioButton3")->isChecked());
    EXPECT_FALSE(control<QFrame>(f, "Panel3")->isHidden());
    EXPECT_TRUE(control<QFrame>(f, "Panel4")->isHidden());
    const QDate d1 = control<QDateEdit>(f, "DateTimePicker1")->date();
    const QDate d2 = control<QDateEdit>(f, "DateTimePicker2")->date();
    QTest::mouseClick(control<QRadioButton>(f, "RadioButton2"), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(control<QRadioButton>(f, "RadioButton2")->isChecked());
    EXPECT_TRUE(control<QFrame>(f, "Panel3")->isHidden());
    EXPECT_FALSE(control<QFrame>(f, "Panel4")->isHidden());
    // The cover lies over the range pickers and the caption "bis:".
    for (QWidget* covered : {static_cast<QWidget*>(control<QDateEdit>(f, "DateTimePicker2")),
                             static_cast<QWidget*>(control<QLabel>(f, "Label8")),
                             static_cast<QWidget*>(control<QDateEdit>(f, "DateTimePicker3"))}) {
        EXPECT_TRUE(control<QFrame>(f, "Panel4")->geometry().contains(covered->geometry()));
    }
    QTest::mouseClick(control<QRadioButton>(f, "RadioButton3"), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_FALSE(control<QFrame>(f, "Panel3")->isHidden());
    EXPECT_TRUE(control<QFrame>(f, "Panel4")->isHidden());
    EXPECT_TRUE(control<QFrame>(f, "Panel3")
                    ->geometry()
                    .contains(control<QDateEdit>(f, "DateTimePicker1")->geometry()));
    EXPECT_EQ(control<QDateEdit>(f, "DateTimePicker1")->date(), d1);
    EXPECT_EQ(control<QDateEdit>(f, "DateTimePicker2")->date(), d2);
}

TEST_F(DatesWindowTest, LowerBoundGuards) {
    TForm1& f = form();
    // The fixed-date picker is guarded as soon as its date changes.
    control<QDateEdit>(f, "DateTimePicker1")->setDate(QDate(1975, 6, 1));
    EXPECT_EQ(control<QDateEdit>(f, "DateTimePicker1")->date(), QDate(1980, 1, 1));
    // The range pickers only when they lose the focus.
    control<QDateEdit>(f, "DateTimePicker2")->setDate(QDate(1979, 12, 31));
    control<QDateEdit>(f, "DateTimePicker2")->setFocus();
    EXPECT_EQ(control<QDateEdit>(f, "DateTimePicker2")->date(), QDate(1979, 12, 31));
    control<QDateEdit>(f, "DateTimePicker3")->setFocus();
    EXPECT_EQ(control<QDateEdit>(f, "DateTimePicker2")->date(), QDate(1980, 1, 1));
    control<QDateEdit>(f, "DateTimePicker3")->setDate(QDate(1980, 1, 1));
    control<QDateEdit>(f, "DateTimePicker1")->setFocus();
    EXPECT_EQ(control<QDateEdit>(f, "DateTimePicker3")->date(), QDate(1980, 1, 1));
}

TEST_F(DatesWindowTest, FixedDateBatchThroughTheWindow) {
    TForm1& f = form();
    fs.addDirectory(QStringLiteral("C:\\F\\dir"));
    select({"a.txt", "b.txt", "dir"});
    QList<int> positions;
    QObject::connect(control<Gauge>(f, "Gauge1"), &Gauge::positionSet,
                     [&](int p) { positions << p; });
    control<QRadioButton>(f, "RadioButton2")->setChecked(true);
    control<QDateEdit>(f, "DateTimePicker1")->setDate(QDate(2020, 5, 17));
    control<StatusBar>(f, "sbar")->setPanelText(1, QStringLiteral(" --- 3 Dateien markiert ---"));
    f.goClick();
    const std::optional<qint64> expected = localToUtcMsecs(QDate(2020, 5, 17), QTime(0, 0));
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(fs.lastWriteTime(QStringLiteral("C:\\F\\a.txt")), expected);
    EXPECT_EQ(fs.lastWriteTime(QStringLiteral("C:\\F\\b.txt")), expected);
    EXPECT_NE(fs.lastWriteTime(QStringLiteral("C:\\F\\dir")), expected);
    EXPECT_EQ(positions, (QList<int>{0, 1, 2, 0}));
    EXPECT_EQ(control<StatusBar>(f, "sbar")->panelText(1),
              QStringLiteral(" --- 3 Dateien markiert ---"));
    EXPECT_TRUE(f.selection().isEmpty());
}

TEST_F(DatesWindowTest, RandomDatesStayInTheRange) {
    TForm1& f = form();
    select({"a.txt", "b.txt", "c.txt", "d.txt"});
    control<QDateEdit>(f, "DateTimePicker2")->setDate(QDate(2023, 3, 1));
    control<QDateEdit>(f, "DateTimePicker3")->setDate(QDate(2023, 3, 4));
    f.goClick();
    const qint64 low = *localToUtcMsecs(QDate(2023, 3, 1), QTime(15, 15, 9, 500));
    const qint64 high = *localToUtcMsecs(QDate(2023, 3, 4), QTime(15, 14, 9, 500));
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        const auto t = fs.lastWriteTime(QStringLiteral("C:\\F\\") + QString::fromUtf8(name));
        ASSERT_TRUE(t.has_value()) << name;
        EXPECT_GE(*t, low) << name;
        EXPECT_LE(*t, high) << name;
    }
}

}  // namespace
}  // namespace nw
