#pragma once
// The date plans: one fixed date, or random dates and times within a range,
// for every entry. Values are local calendar times; they become universal
// time with the offset in force on their own date.
#include "batch/plan/capturetimes.h"
#include "batch/plan/plan.h"
#include "platform/random.h"

#include <QDate>
#include <QDateTime>

namespace nw {

// Every entry's last-write time becomes 00:00:00.000 local time on
// fixedDate.
BatchPlan planFixedDate(FileSystem& fs, const QStringList& entries, QDate fixedDate,
                        const PlanOptions& options = {});
// Gives every entry a random local date and time: the start's date plus r
// days (r drawn below the whole days from start to end) at the start's time
// of day plus h hours and m minutes (h below 24, m below 60), which may carry
// into the next day. Three draws per entry, always in the order days, hours,
// minutes, in list order. Only the calendar fields (date() and time()) of
// start and end are read. When the end lies two or more days before the
// start, the two dates are used in order (see the .cpp). A preview passes
// a copy of the program's generator so that the run that follows draws the
// same.
BatchPlan planRandomDates(FileSystem& fs, const QStringList& entries, const QDateTime& start,
                          const QDateTime& end, Random& random, const PlanOptions& options = {});

// Every file's last-write time becomes its capture time: with an offset the
// exact instant, without one the wall clock as local time (as
// localToUtcMsecs reads it). A file without a capture time (all of them when
// times is null) is skipped as NoCaptureTime, and the run counts it.
BatchPlan planCaptureDates(FileSystem& fs, const QStringList& entries, CaptureTimes* times,
                           const PlanOptions& options = {});

// The one look a date step needs, for the steps [begin, end) of a date plan:
// class (missing, directory, read-only), old time and identity. Each step's
// look depends on its own entry alone.
void lookAtDateSteps(EntryBatch& entries, BatchPlan& plan, size_t begin, size_t end);

}  // namespace nw
