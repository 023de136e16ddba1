#include "app/gauge.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QElapsedTimer>
#include <QTest>

namespace nw {
namespace {

// Counts the paints a widget gets.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

TEST(GaugeTest, PaintsNoMoreOftenThanAScreenShowsButEndsOnTheLastStep) {
    Gauge gauge;
    gauge.resize(200, 16);
    gauge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
    PaintCounter counter;
    gauge.installEventFilter(&counter);
    // Every step changes the figure, as on a batch of 100 entries.
    constexpr int kSteps = 100;
    gauge.setMaximum(kSteps);
    counter.paints = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= kSteps; ++i) {
        gauge.setPosition(i);
        EXPECT_EQ(gauge.position(), i);
    }
    const qint64 elapsed = clock.elapsed();
    // One paint per started 20 ms at most, plus the first and the last.
    EXPECT_LE(counter.paints, elapsed / 20 + 2);
    EXPECT_GE(counter.paints, 1);  // the last step is on screen at once
    EXPECT_EQ(gauge.percent(), 100);
}

// A screen reader meets the gauge as a progress bar with its range and
// value.
TEST(GaugeTest, ReadsAsAProgressBar) {
    Gauge gauge;
    gauge.setAccessibleName(QStringLiteral("Fortschritt"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&gauge);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ProgressBar);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Fortschritt"));
    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_NE(value, nullptr);

    gauge.setMaximum(8);
    gauge.setPosition(2);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 8);
    EXPECT_EQ(value->currentValue().toInt(), 2);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("25%"));
    // The user cannot move it.
    value->setCurrentValue(5);
    EXPECT_EQ(gauge.position(), 2);
    // A lowered maximum pulls the value down.
    gauge.setMaximum(1);
    EXPECT_EQ(value->currentValue().toInt(), 1);
    EXPECT_EQ(value->maximumValue().toInt(), 1);
}

}  // namespace
}  // namespace nw
