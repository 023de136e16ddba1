#pragma once
// The calendar rules of the date batches: the pickers' fixed times of day,
// and local calendar times turned into universal time with the offset in
// force on their own date.
#include <QDate>
#include <QDateTime>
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

// The whole days from start to end, cut toward zero, counted on the local
// calendar (a day is always 24 hours here, whatever the clocks do).
qint64 wholeDaysBetween(QDate startDate, QTime startTime, QDate endDate, QTime endTime);

}  // namespace nw
