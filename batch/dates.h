#pragma once
// Last-write time changes: one fixed date, or random dates and times within a
// range, for every entry of the selection. Values are local calendar times;
// they become universal time with the offset in force on their own date.
#include "batch/reporter.h"
#include "platform/filesystem.h"
#include "platform/random.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <optional>
#include <unordered_map>

namespace nw {

// Each date picker shows only a date; its time of day is fixed and survives
// every change of the date.
QTime fixedDatePickerTime();   // the fixed-date picker: 15:13:16.520
QTime rangeStartPickerTime();  // start of the random range: 15:15:09.500
QTime rangeEndPickerTime();    // end of the random range: 15:15:23.680

// The earliest date a picker keeps.
QDate lowestPickerDate();  // 1980-01-01

// The date a picker must be set to when its value (local date and time of
// day) lies before 1980-01-01 00:00; nullopt when it may stay. The picker
// keeps its time of day.
std::optional<QDate> lowerBoundGuard(const QDateTime& value);

// Milliseconds since 1970-01-01 UTC of a local calendar time, with the
// offset from universal time in force at that moment (not today's). A time
// skipped when the clocks go forward moves forward to the first time that
// exists after the gap; a time that occurs twice takes the earlier instant.
// nullopt outside the years 1601 to 30827, the range a file time can hold.
// Reads the zone from the C library (TZ or the system setting).
std::optional<qint64> localToUtcMsecs(QDate date, QTime time);

// localToUtcMsecs for many values in a row: the zone is read once (each
// reading costs a look at the system's zone file), and its offset is asked
// once per day of universal time the values touch.
class LocalTimeConverter {
  public:
    LocalTimeConverter();
    std::optional<qint64> toUtcMsecs(QDate date, QTime time);

  private:
    std::optional<qint64> offsetAt(qint64 t);
    std::optional<qint64> wholeDayOffset(qint64 day);
    // Day of universal time -> its offset when it has one throughout.
    std::unordered_map<qint64, std::optional<qint64>> days_;
    // Local date (its day number) -> the offset of the universal days
    // around it, when all three keep the same one throughout.
    std::unordered_map<qint64, std::optional<qint64>> dates_;
};

// Sets every entry's last-write time to 00:00:00.000 local time on
// fixedDate. The gauge goes from 0 to the count minus one; a file whose time
// cannot be set is skipped silently. Never stops and writes no status text.
BatchResult applyFixedDate(FileSystem& fs, const QStringList& entries, QDate fixedDate,
                           BatchReporter& reporter);

// Gives every entry a random local date and time: the start's date plus r
// days (r drawn below the whole days from start to end) at the start's time
// of day plus h hours and m minutes (h below 24, m below 60), which may carry
// into the next day. Three draws per entry, always in the order days, hours,
// minutes. Only the calendar fields (date() and time()) of start and end are
// read. When the end lies two or more days before the start, the two dates
// are used in order (see the .cpp). Skips, gauge and status as above.
BatchResult applyRandomDates(FileSystem& fs, const QStringList& entries, const QDateTime& start,
                             const QDateTime& end, Random& random, BatchReporter& reporter);

// The whole days from start to end, cut toward zero, counted on the local
// calendar (a day is always 24 hours here, whatever the clocks do).
qint64 wholeDaysBetween(QDate startDate, QTime startTime, QDate endDate, QTime endTime);

}  // namespace nw
