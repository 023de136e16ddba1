/*
 * Checks the conversion of local dates and times to UTC milliseconds, one at a time and through a
 * reused converter, as well as the lower bound of 1980 and the count of whole days. Expected
 * instants are built directly in UTC, while a ScopedZone sets the local zone the tested code sees.
 * The zone has to be in place before a conversion runs and stay until its result is there, so the
 * loops open it first in their body.
 */
#include "batch/rules/dates.h"

#include "common/printers.h"
#include "common/scopedzone.h"

#include <gtest/gtest.h>

namespace nw {
namespace {

using test::ScopedZone;

// Names Qt::UTC outright, so the expected values do not depend on the local zone; the tables are
// filled before any ScopedZone exists.
qint64 utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

// Lets a failed comparison show two readable instants, down to the millisecond, instead of two
// long numbers.
QString iso(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODateWithMs);
}

// In Berlin 00:00 on 17 May 2020 is two hours ahead of UTC and gives 22:00 the day before. In the
// skipped hour 02:30:15.250 becomes 03:00 sharp, 01:00 UTC, so minutes and fractions are dropped
// rather than carried over. In the repeated hour 02:30 is read with the summer offset and gives
// 00:30 UTC, while 03:00 already has the winter offset and gives 02:00 UTC.
TEST(LocalToUtc, UsesTheOffsetInForceOnTheDate) {
    const struct {
        const char* zone;
        QDate date;
        QTime time;
        qint64 expected;
    } cases[] = {
        // Summer and winter, whatever the season today.
        {"Europe/Berlin", {2020, 5, 17}, {0, 0}, utc(2020, 5, 16, 22, 0)},
        {"Europe/Berlin", {2020, 1, 17}, {0, 0}, utc(2020, 1, 16, 23, 0)},
        {"Europe/Berlin", {2023, 3, 1}, {15, 15, 9, 500}, utc(2023, 3, 1, 14, 15, 9, 500)},
        // Germany kept no daylight saving time in 1975.
        {"Europe/Berlin", {1975, 6, 1}, {0, 0}, utc(1975, 5, 31, 23, 0)},
        // Clocks go forward at 02:00: the skipped hour moves to 03:00.
        {"Europe/Berlin", {2021, 3, 28}, {1, 59, 59, 999}, utc(2021, 3, 28, 0, 59, 59, 999)},
        {"Europe/Berlin", {2021, 3, 28}, {2, 0}, utc(2021, 3, 28, 1, 0)},
        {"Europe/Berlin", {2021, 3, 28}, {2, 30, 15, 250}, utc(2021, 3, 28, 1, 0)},
        {"Europe/Berlin", {2021, 3, 28}, {3, 0}, utc(2021, 3, 28, 1, 0)},
        {"Europe/Berlin", {2021, 3, 28}, {3, 0, 0, 1}, utc(2021, 3, 28, 1, 0, 0, 1)},
        // Clocks go back at 03:00: the repeated hour takes its first instant.
        {"Europe/Berlin", {2021, 10, 31}, {1, 59, 59, 999}, utc(2021, 10, 30, 23, 59, 59, 999)},
        {"Europe/Berlin", {2021, 10, 31}, {2, 0}, utc(2021, 10, 31, 0, 0)},
        {"Europe/Berlin", {2021, 10, 31}, {2, 30}, utc(2021, 10, 31, 0, 30)},
        {"Europe/Berlin", {2021, 10, 31}, {3, 0}, utc(2021, 10, 31, 2, 0)},
        // A repeated hour without a daylight-saving flag on either side.
        {"Europe/Moscow", {2014, 10, 26}, {1, 30}, utc(2014, 10, 25, 21, 30)},
        // A gap at midnight, and one of half an hour.
        {"America/Sao_Paulo", {2018, 11, 4}, {0, 0}, utc(2018, 11, 4, 3, 0)},
        {"Australia/Lord_Howe", {2021, 10, 3}, {2, 15}, utc(2021, 10, 2, 15, 30)},
        {"UTC", {2020, 5, 17}, {0, 0}, utc(2020, 5, 17, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.date.toString(Qt::ISODate).toStdString() + " " +
                     c.time.toString(u"HH:mm:ss.zzz").toStdString());
        ScopedZone zone(c.zone);
        const std::optional<qint64> got = localToUtcMsecs(c.date, c.time);
        // Has to stop the test when there is no value, because the next line dereferences it.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(iso(*got), iso(c.expected));
    }
}

// Many values in a row give what each gives alone, across the changes of
// the clocks (gaps, repeated hours, half hours) and in either order.
TEST(LocalToUtc, AConverterForManyValuesGivesWhatEachGivesAlone) {
    const struct {
        const char* zone;
        QDate around;
    } cases[] = {
        {"Europe/Berlin", {2021, 3, 28}},       {"Europe/Berlin", {2021, 10, 31}},
        {"Europe/Moscow", {2014, 10, 26}},      {"America/Sao_Paulo", {2018, 11, 4}},
        {"Australia/Lord_Howe", {2021, 10, 3}}, {"UTC", {2020, 5, 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.around.toString(Qt::ISODate).toStdString());
        ScopedZone zone(c.zone);
        LocalTimeConverter forward;
        // A second converter, so the backward walk does not start from anything the forward walk
        // may have left behind.
        LocalTimeConverter backward;
        std::vector<std::pair<QDate, QTime>> values;
        for (int day = -2; day <= 2; ++day) {
            // Steps of 7 minutes do not divide the hour, so the values fall on different minutes
            // from one hour to the next. That makes 206 values a day over five days, with the
            // change of the clocks in the middle.
            for (int minute = 0; minute < 24 * 60; minute += 7)
                values.emplace_back(c.around.addDays(day), QTime(minute / 60, minute % 60, 0, 250));
        }
        for (const auto& [date, time] : values)
            ASSERT_EQ(forward.toUtcMsecs(date, time), localToUtcMsecs(date, time))
                << date.toString(Qt::ISODate).toStdString() << " "
                << time.toString(u"HH:mm").toStdString();
        for (auto it = values.rbegin(); it != values.rend(); ++it)
            ASSERT_EQ(backward.toUtcMsecs(it->first, it->second),
                      localToUtcMsecs(it->first, it->second));
    }
    LocalTimeConverter converter;
    EXPECT_FALSE(converter.toUtcMsecs(QDate(1600, 12, 31), QTime(23, 59)).has_value());
    EXPECT_FALSE(converter.toUtcMsecs(QDate(), QTime(0, 0)).has_value());
}

TEST(LocalToUtc, OnlyTheYearsAFileTimeCanHold) {
    ScopedZone zone("Europe/Berlin");
    EXPECT_FALSE(localToUtcMsecs(QDate(1600, 12, 31), QTime(23, 59)).has_value());
    // Midnight in Berlin is still 31 December 1600 in UTC, yet it has to pass: the limit cannot be
    // the year of the result in UTC.
    EXPECT_TRUE(localToUtcMsecs(QDate(1601, 1, 1), QTime(0, 0)).has_value());
    EXPECT_TRUE(localToUtcMsecs(QDate(30827, 12, 31), QTime(23, 59)).has_value());
    EXPECT_FALSE(localToUtcMsecs(QDate(30828, 1, 1), QTime(0, 0)).has_value());
    EXPECT_FALSE(localToUtcMsecs(QDate(), QTime(0, 0)).has_value());
}

TEST(LowerBoundGuard, MovesValuesBefore1980ToItsFirstDay) {
    const struct {
        QDate date;
        QTime time;
        bool moves;
    } cases[] = {
        {{1979, 12, 31}, {23, 59, 59, 999}, true}, {{1979, 12, 31}, {15, 13, 16, 520}, true},
        {{1975, 6, 1}, {15, 15, 9, 500}, true},    {{1980, 1, 1}, {0, 0}, false},
        {{1980, 1, 1}, {15, 15, 23, 680}, false},  {{2020, 5, 17}, {15, 13, 16, 520}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        // The guard hands back a date alone. A moved value keeps its time of day: 1979-12-31
        // 15:13:16.520 becomes 1980-01-01 15:13:16.520, which is what the second call below
        // checks.
        const std::optional<QDate> moved = lowerBoundGuard(QDateTime(c.date, c.time));
        EXPECT_EQ(moved, c.moves ? std::optional<QDate>(QDate(1980, 1, 1)) : std::nullopt);
        // What the guard sets passes the guard.
        if (moved) {
            EXPECT_EQ(lowerBoundGuard(QDateTime(*moved, c.time)), std::nullopt);
        }
    }
}

// The end of a range has a later time of day than its start. From 2 March back to 1 March is
// therefore less than a day and cuts to 0, and from 3 March back to 1 March is between one and two
// days and cuts to -1. The 731 days are 365 and 366, as February 2024 has 29 days.
TEST(WholeDays, CountsOnTheCalendarAndCutsTowardZero) {
    const QTime from = rangeStartPickerTime();
    const QTime to = rangeEndPickerTime();
    const struct {
        QDate start;
        QDate end;
        qint64 days;
    } cases[] = {
        {{2023, 3, 1}, {2023, 3, 1}, 0},
        {{2023, 3, 1}, {2023, 3, 4}, 3},
        {{2023, 3, 2}, {2023, 3, 1}, 0},  // less than a whole day back
        {{2023, 3, 3}, {2023, 3, 1}, -1},
        // Across the change to summer time a day is still a day.
        {{2023, 3, 25}, {2023, 3, 28}, 3},
        {{2022, 3, 1}, {2024, 3, 1}, 731},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " to " +
                     c.end.toString(Qt::ISODate).toStdString());
        ScopedZone zone("Europe/Berlin");
        EXPECT_EQ(wholeDaysBetween(c.start, from, c.end, to), c.days);
    }
}

}  // namespace
}  // namespace nw
