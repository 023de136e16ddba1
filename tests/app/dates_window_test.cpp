/*
 * Drives the window's date page over the in-memory drive. The fixture shows the window and brings
 * the page to the front, because clicks and focus changes need visible controls in an active
 * window. Two tests stay on the page and check its panels and the lower date limit; two run a
 * batch through goClick and read the write times back from the file system. Expected times go
 * through localToUtcMsecs, so they follow the machine's time zone.
 */
#include "app/formfixture.h"
#include "batch/rules/dates.h"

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
    auto* RadioButton3 = control<QRadioButton>(f, "RadioButton3");
    auto* Panel3 = control<QFrame>(f, "Panel3");
    auto* Panel4 = control<QFrame>(f, "Panel4");
    auto* DateTimePicker1 = control<QDateEdit>(f, "DateTimePicker1");
    auto* DateTimePicker2 = control<QDateEdit>(f, "DateTimePicker2");
    auto* RadioButton2 = control<QRadioButton>(f, "RadioButton2");
    EXPECT_TRUE(RadioButton3->isChecked());
    // isHidden reads the widget's own hide flag, so the answer does not depend on which tab page
    // is in front.
    EXPECT_FALSE(Panel3->isHidden());
    EXPECT_TRUE(Panel4->isHidden());
    const QDate d1 = DateTimePicker1->date();
    const QDate d2 = DateTimePicker2->date();
    // The point near the left edge hits the button's indicator or text; the middle of a wide radio
    // button can miss both.
    QTest::mouseClick(RadioButton2, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(RadioButton2->isChecked());
    EXPECT_TRUE(Panel3->isHidden());
    EXPECT_FALSE(Panel4->isHidden());
    // The cover lies over the range pickers and the caption "bis:".
    for (QWidget* covered : {static_cast<QWidget*>(DateTimePicker2),
                             static_cast<QWidget*>(control<QLabel>(f, "Label8")),
                             static_cast<QWidget*>(control<QDateEdit>(f, "DateTimePicker3"))}) {
        // geometry() is relative to the parent, so this comparison presumes that the panel and the
        // covered controls are siblings.
        EXPECT_TRUE(Panel4->geometry().contains(covered->geometry()));
    }
    QTest::mouseClick(RadioButton3, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_FALSE(Panel3->isHidden());
    EXPECT_TRUE(Panel4->isHidden());
    EXPECT_TRUE(Panel3->geometry().contains(DateTimePicker1->geometry()));
    EXPECT_EQ(DateTimePicker1->date(), d1);
    EXPECT_EQ(DateTimePicker2->date(), d2);
}

TEST_F(DatesWindowTest, LowerBoundGuards) {
    TForm1& f = form();
    auto* DateTimePicker1 = control<QDateEdit>(f, "DateTimePicker1");
    auto* DateTimePicker2 = control<QDateEdit>(f, "DateTimePicker2");
    auto* DateTimePicker3 = control<QDateEdit>(f, "DateTimePicker3");
    // The fixed-date picker is guarded as soon as its date changes.
    DateTimePicker1->setDate(QDate(1975, 6, 1));
    // No focus change is needed here: 1 June 1975 is raised to 1 January 1980 by the change
    // itself.
    EXPECT_EQ(DateTimePicker1->date(), QDate(1980, 1, 1));
    // The range pickers only when they lose the focus.
    DateTimePicker2->setDate(QDate(1979, 12, 31));
    DateTimePicker2->setFocus();
    // One day below the limit still stands while the picker has the focus; moving on to
    // DateTimePicker3 corrects it.
    EXPECT_EQ(DateTimePicker2->date(), QDate(1979, 12, 31));
    DateTimePicker3->setFocus();
    EXPECT_EQ(DateTimePicker2->date(), QDate(1980, 1, 1));
    DateTimePicker3->setDate(QDate(1980, 1, 1));
    DateTimePicker1->setFocus();
    // The limit itself is a valid date and passes the guard unchanged.
    EXPECT_EQ(DateTimePicker3->date(), QDate(1980, 1, 1));
}

TEST_F(DatesWindowTest, FixedDateBatchThroughTheWindow) {
    TForm1& f = form();
    auto* sbar = control<StatusBar>(f, "sbar");
    // The directory must exist before select runs, which would otherwise create a file of that
    // name.
    fs.addDirectory(QStringLiteral("C:\\F\\dir"));
    select({"a.txt", "b.txt", "dir"});
    QList<int> positions;
    QObject::connect(control<Gauge>(f, "Gauge1"), &Gauge::positionSet,
                     [&](int p) { positions << p; });
    control<QRadioButton>(f, "RadioButton2")->setChecked(true);
    control<QDateEdit>(f, "DateTimePicker1")->setDate(QDate(2020, 5, 17));
    sbar->setPanelText(1, QStringLiteral(" --- 3 Dateien markiert ---"));
    f.goClick();
    const std::optional<qint64> expected = localToUtcMsecs(QDate(2020, 5, 17), QTime(0, 0));
    // Two empty optionals compare equal, so without this check the comparisons below could pass
    // with no time at all.
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(fs.lastWriteTime(QStringLiteral("C:\\F\\a.txt")), expected);
    EXPECT_EQ(fs.lastWriteTime(QStringLiteral("C:\\F\\b.txt")), expected);
    EXPECT_NE(fs.lastWriteTime(QStringLiteral("C:\\F\\dir")), expected);
    // Three entries are selected, but the steps end at 2 before the gauge returns to 0.
    EXPECT_EQ(positions, (QList<int>{0, 1, 2, 0}));
    EXPECT_EQ(sbar->panelText(1), QStringLiteral(" --- 3 Dateien markiert ---"));
    EXPECT_TRUE(f.selection().isEmpty());
}

TEST_F(DatesWindowTest, RandomDatesStayInTheRange) {
    TForm1& f = form();
    select({"a.txt", "b.txt", "c.txt", "d.txt"});
    control<QDateEdit>(f, "DateTimePicker2")->setDate(QDate(2023, 3, 1));
    control<QDateEdit>(f, "DateTimePicker3")->setDate(QDate(2023, 3, 4));
    f.goClick();
    // No option is clicked, as the range option is checked from the start. The accepted span is
    // three days less one minute, both ends included.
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
