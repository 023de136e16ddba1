#include "batch/dates.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace nw {

namespace {

constexpr qint64 kMsecsPerDay = 86'400'000;
constexpr qint64 kSecsPerDay = 86'400;
constexpr qint64 kUnixEpochJulianDay = 2'440'588;  // 1970-01-01

// The offset from universal time in force at instant t, in seconds east.
std::optional<qint64> offsetAt(qint64 t) {
    const time_t at = static_cast<time_t>(t);
    struct tm fields {};
    if (!localtime_r(&at, &fields)) {
        return std::nullopt;
    }
    return static_cast<qint64>(fields.tm_gmtoff);
}

}  // namespace

QTime fixedDatePickerTime() {
    return QTime(15, 13, 16, 520);
}

QTime rangeStartPickerTime() {
    return QTime(15, 15, 9, 500);
}

QTime rangeEndPickerTime() {
    return QTime(15, 15, 23, 680);
}

QDate lowestPickerDate() {
    return QDate(1980, 1, 1);
}

std::optional<QDate> lowerBoundGuard(const QDateTime& value) {
    // Any time of day on the lowest date is at or after its midnight, so the
    // date alone decides. Compared on the calendar, never through a zone.
    if (value.date() < lowestPickerDate()) {
        return lowestPickerDate();
    }
    return std::nullopt;
}

// mktime cannot be trusted here: glibc shifts a skipped time by the length
// of the gap and picks either side of a repeated hour by its DST flag, which
// zones that change their standard offset do not set. So the candidate
// offsets around the date are probed and each checked against the instant
// it gives.
std::optional<qint64> localToUtcMsecs(QDate date, QTime time) {
    if (!date.isValid() || !time.isValid() || date.year() < 1601 || date.year() > 30827) {
        return std::nullopt;
    }
    // localtime_r need not look at TZ again by itself.
    tzset();
    const qint64 msecOfDay = time.msecsSinceStartOfDay();
    const qint64 naive =
        (date.toJulianDay() - kUnixEpochJulianDay) * kSecsPerDay + msecOfDay / 1000;
    const qint64 msecs = msecOfDay % 1000;

    // No zone changes its offset twice within a day or by more than a day,
    // so the offsets a day either side hold every candidate.
    qint64 lowest = std::numeric_limits<qint64>::max();
    qint64 highest = std::numeric_limits<qint64>::min();
    std::optional<qint64> earliest;
    for (qint64 probe : {naive - kSecsPerDay, naive, naive + kSecsPerDay}) {
        const std::optional<qint64> offset = offsetAt(probe);
        if (!offset) {
            return std::nullopt;
        }
        lowest = std::min(lowest, *offset);
        highest = std::max(highest, *offset);
        const qint64 instant = naive - *offset;
        if (offsetAt(instant) == offset && (!earliest || instant < *earliest)) {
            earliest = instant;
        }
    }
    if (earliest) {
        return *earliest * 1000 + msecs;
    }

    // In a gap: the first instant after the change is the first local time
    // that exists again. It lies between the two readings of the naive time.
    qint64 before = naive - highest;  // still on the old offset
    qint64 after = naive - lowest;    // already on the new one
    const std::optional<qint64> oldOffset = offsetAt(before);
    if (!oldOffset) {
        return std::nullopt;
    }
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        if (offsetAt(middle) == oldOffset) {
            before = middle;
        } else {
            after = middle;
        }
    }
    return after * 1000;
}

qint64 wholeDaysBetween(QDate startDate, QTime startTime, QDate endDate, QTime endTime) {
    const qint64 difference = (endDate.toJulianDay() - startDate.toJulianDay()) * kMsecsPerDay +
                              endTime.msecsSinceStartOfDay() - startTime.msecsSinceStartOfDay();
    return difference / kMsecsPerDay;  // C++ division cuts toward zero
}

BatchResult applyFixedDate(FileSystem& fs, const QStringList& entries, QDate fixedDate,
                           BatchReporter& reporter) {
    const int count = static_cast<int>(entries.size());
    reporter.setProgressMaximum(count - 1);
    // Computed from the date itself, never through a date text, so no locale
    // can make it fail; the picker's time of day plays no part.
    const std::optional<qint64> value = localToUtcMsecs(fixedDate, QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        reporter.setProgressPosition(i);
        if (value) {
            // A file whose time cannot be set is skipped without a word.
            fs.setLastWriteTime(entries[i], *value);
        }
    }
    return {};
}

// The day count is the end minus the start on the calendar, each with its
// own time of day. When it comes out negative (the end date two or more days
// before the start date) the two dates are used as if entered in order: the
// earlier date becomes the start and the later one the end, each picker
// keeping its time of day, so the entries get exactly what the user would
// get by swapping the dates. An end date one day before the start still
// gives a day count of 0 and keeps the start date, as the count rule says.
BatchResult applyRandomDates(FileSystem& fs, const QStringList& entries, const QDateTime& start,
                             const QDateTime& end, Random& random, BatchReporter& reporter) {
    const int count = static_cast<int>(entries.size());
    reporter.setProgressMaximum(count - 1);

    const QTime startTime = start.time();
    QDate baseDate = start.date();
    qint64 days = wholeDaysBetween(baseDate, startTime, end.date(), end.time());
    if (days < 0) {
        baseDate = end.date();
        days = wholeDaysBetween(baseDate, startTime, start.date(), end.time());
    }
    const std::uint32_t bound = static_cast<std::uint32_t>(
        std::clamp<qint64>(days, 0, std::numeric_limits<std::uint32_t>::max()));
    const qint64 startMsecOfDay = startTime.msecsSinceStartOfDay();

    for (int i = 0; i < count; ++i) {
        reporter.setProgressPosition(i);
        const qint64 r = random.draw(bound);
        const qint64 h = random.draw(24);
        const qint64 m = random.draw(60);
        const qint64 msecOfDay = startMsecOfDay + (h * 60 + m) * 60'000;
        const QDate date = baseDate.addDays(r + msecOfDay / kMsecsPerDay);
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(msecOfDay % kMsecsPerDay));
        if (const std::optional<qint64> value = localToUtcMsecs(date, time)) {
            fs.setLastWriteTime(entries[i], *value);
        }
    }
    return {};
}

}  // namespace nw
