/*
 * Checks millisecondsSinceMidnightUtc with instants given in UTC and at fixed offsets, including
 * ones whose UTC date differs from the local one.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace nw {
namespace {

TEST(Clock, MillisecondsSinceMidnightCountInUniversalTime) {
    // 12:34:56.789 is 45,296 seconds and 789 ms. 23:30 at UTC-1 is 00:30 the next day, hence 30 *
    // 60,000.
    const QDate day(2024, 3, 31);
    const struct {
        QDateTime instant;
        quint32 msecs;
    } cases[] = {
        {QDateTime(day, QTime(0, 0), Qt::UTC), 0},
        {QDateTime(day, QTime(23, 59, 59, 999), Qt::UTC), 86'399'999},
        {QDateTime(day, QTime(12, 34, 56, 789), Qt::UTC), 45'296'789},
        // 01:00 at UTC+2 is 23:00 of the day before in universal time.
        {QDateTime(day, QTime(1, 0), QTimeZone(2 * 3600)), 82'800'000},
        {QDateTime(day, QTime(23, 30), QTimeZone(-3600)), 1'800'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instant.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(millisecondsSinceMidnightUtc(c.instant), c.msecs);
    }
}

}  // namespace
}  // namespace nw
