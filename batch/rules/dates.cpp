#include "batch/rules/dates.h"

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
namespace {

// The years told by the day number: asking a date its year costs a
// calendar conversion, and this runs for every entry of a batch.
bool holdsFileTime(QDate date, QTime time) {
    static const qint64 kFirstDay = QDate(1601, 1, 1).toJulianDay();
    static const qint64 kLastDay = QDate(30827, 12, 31).toJulianDay();
    return date.isValid() && time.isValid() && date.toJulianDay() >= kFirstDay &&
           date.toJulianDay() <= kLastDay;
}

// offsetAt tells the offset in force at an instant.
template <typename OffsetAt>
std::optional<qint64> toUtcMsecs(QDate date, QTime time, OffsetAt offsetAt) {
    if (!holdsFileTime(date, time)) {
        return std::nullopt;
    }
    const qint64 msecOfDay = time.msecsSinceStartOfDay();
    const qint64 naive =
        (date.toJulianDay() - kUnixEpochJulianDay) * kSecsPerDay + msecOfDay / 1000;
    const qint64 msecs = msecOfDay % 1000;

    // No zone changes its offset twice within a day or by more than a day,
    // so the offsets a day either side hold every candidate.
    qint64 lowest = std::numeric_limits<qint64>::max();
    qint64 highest = std::numeric_limits<qint64>::min();
    std::optional<qint64> earliest;
    std::optional<qint64> previous;  // a probe's offset checked already
    for (qint64 probe : {naive - kSecsPerDay, naive, naive + kSecsPerDay}) {
        const std::optional<qint64> offset = offsetAt(probe);
        if (!offset) {
            return std::nullopt;
        }
        lowest = std::min(lowest, *offset);
        highest = std::max(highest, *offset);
        // The same offset gives the same instant and the same answer.
        if (offset == previous) {
            continue;
        }
        previous = offset;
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

}  // namespace

std::optional<qint64> localToUtcMsecs(QDate date, QTime time) {
    // localtime_r need not look at TZ again by itself.
    tzset();
    return toUtcMsecs(date, time, offsetAt);
}

LocalTimeConverter::LocalTimeConverter() {
    tzset();
}

// A batch gives many entries the same date. Where the universal days
// around a date all keep one offset, every probe of the general rule finds
// that offset, so the answer is the local time less it: one lookup per
// entry in place of four.
std::optional<qint64> LocalTimeConverter::toUtcMsecs(QDate date, QTime time) {
    if (holdsFileTime(date, time)) {
        const qint64 day = date.toJulianDay() - kUnixEpochJulianDay;
        auto [known, fresh] = dates_.try_emplace(day);
        if (fresh) {
            const std::optional<qint64> offset = wholeDayOffset(day);
            if (offset && *offset > -kSecsPerDay && *offset < kSecsPerDay &&
                wholeDayOffset(day - 1) == offset && wholeDayOffset(day + 1) == offset)
                known->second = offset;
        }
        if (known->second) {
            const qint64 msecOfDay = time.msecsSinceStartOfDay();
            return (day * kSecsPerDay - *known->second) * 1000 + msecOfDay;
        }
    }
    return nw::toUtcMsecs(date, time, [this](qint64 t) { return offsetAt(t); });
}

// No zone changes its offset twice within a day, so a day of universal
// time that starts and ends on the same offset keeps it throughout.
std::optional<qint64> LocalTimeConverter::wholeDayOffset(qint64 day) {
    const auto known = days_.find(day);
    if (known != days_.end())
        return known->second;
    const std::optional<qint64> first = nw::offsetAt(day * kSecsPerDay);
    const std::optional<qint64> last = nw::offsetAt(day * kSecsPerDay + kSecsPerDay - 1);
    const std::optional<qint64> whole = first && first == last ? first : std::nullopt;
    days_.emplace(day, whole);
    return whole;
}

std::optional<qint64> LocalTimeConverter::offsetAt(qint64 t) {
    const qint64 day = t >= 0 ? t / kSecsPerDay : (t - (kSecsPerDay - 1)) / kSecsPerDay;
    const std::optional<qint64> whole = wholeDayOffset(day);
    return whole ? whole : nw::offsetAt(t);
}

qint64 wholeDaysBetween(QDate startDate, QTime startTime, QDate endDate, QTime endTime) {
    const qint64 difference = (endDate.toJulianDay() - startDate.toJulianDay()) * kMsecsPerDay +
                              endTime.msecsSinceStartOfDay() - startTime.msecsSinceStartOfDay();
    return difference / kMsecsPerDay;  // C++ division cuts toward zero
}

}  // namespace nw
