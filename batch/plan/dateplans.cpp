#include "batch/plan/dateplans.h"

#include "batch/rules/dates.h"

#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <system_error>
#include <thread>

namespace nw {

namespace {

constexpr qint64 kMsecsPerDay = 86'400'000;

bool stopNow(int i, const PlanOptions& options, BatchPlan& plan) {
    if ((i & 1023) == 1023 && options.stop.stop_requested()) {
        plan.cancelled = true;
        return true;
    }
    return false;
}

}  // namespace

namespace {

// Dates: one look at each entry tells what the run would skip. A step
// whose new time cannot be stored comes classed already.
void lookAtDateStep(EntryBatch& entries, PlanStep& step) {
    const std::optional<EntryState> state = entries.entryState(step.oldPath);
    if (state) {
        step.oldTime = state->lastWriteMsecs;
        step.oldTimeNanos = state->lastWriteNanos;
        step.hasOldTime = true;
        step.id = state->id;
    }
    if (step.cls == StepClass::TimeNotStorable)
        return;
    const StepClass before = step.cls;
    if (!state)
        step.cls = StepClass::EntryMissing;
    else if (state->attributes & AttrDirectory)
        step.cls = StepClass::IsDirectory;
    else if (state->attributes & AttrReadOnly)
        step.cls = StepClass::IsReadOnly;
    // A folder has no capture time either, but it is skipped as a folder:
    // only the files skipped for want of a capture time are counted.
    if (step.cls != before)
        step.countAdd = 0;
}

}  // namespace

void lookAtDateSteps(EntryBatch& entries, BatchPlan& plan, size_t begin, size_t end) {
    constexpr size_t kAhead = 8;
    for (size_t i = begin; i < end; ++i) {
        // Each path is a heap block of its own: fetch one a few entries
        // ahead, so the look does not wait for memory.
        if (i + kAhead < end)
            __builtin_prefetch(plan.steps[i + kAhead].oldPath.constData());
        lookAtDateStep(entries, plan.steps[i]);
    }
}

namespace {

// Hands out the steps in blocks to the threads that look at them.
class LookQueue {
  public:
    LookQueue(BatchPlan& plan, const std::stop_token& stop) : plan_(plan), stop_(stop) {}

    // Looks at blocks until none is left; false when a stop was requested.
    bool work(EntryBatch& look) {
        constexpr size_t kBlock = 512;
        const size_t count = plan_.steps.size();
        while (true) {
            const size_t begin = next_.fetch_add(kBlock, std::memory_order_relaxed);
            if (begin >= count)
                return true;
            if (stop_.stop_requested())
                return false;
            lookAtDateSteps(look, plan_, begin, std::min(count, begin + kBlock));
        }
    }

  private:
    BatchPlan& plan_;
    const std::stop_token& stop_;
    std::atomic<size_t> next_{0};
};

// The looks only read, and each step's class follows from its own entry
// alone, so a large plan shares them between two threads, each with its own
// batch (and folder held open): the plan is the one a single thread makes.
void classifyTimes(FileSystem& fs, BatchPlan& plan, const PlanOptions& options) {
    if (options.looksInRun) {
        plan.looksInRun = true;
        return;
    }
    const std::unique_ptr<EntryBatch> look = fs.entryBatch();
    LookQueue queue(plan, options.stop);
    std::unique_ptr<EntryBatch> second;
    if (plan.steps.size() >= options.twoThreadsFrom)
        second = look->forAnotherThread();
    std::thread helper;
    bool helperDone = true;
    if (second) {
        try {
            helper = std::thread([&] { helperDone = queue.work(*second); });
        } catch (const std::system_error&) {
            // No thread to be had: this one looks at them all.
        }
    }
    bool done = queue.work(*look);
    if (helper.joinable())
        helper.join();
    if (!done || !helperDone)
        plan.cancelled = true;
}

BatchPlan datePlan(BatchKind kind, const QStringList& entries) {
    BatchPlan plan;
    plan.kind = kind;
    plan.gauge = GaugeStyle::Once;
    plan.steps.reserve(entries.size());
    return plan;
}

// A step holds its path twice, and each copy counts a user in the path's
// heap block: fetch that block a few entries ahead, so the loop does not
// wait for memory.
void fetchEntryAhead(const QStringList& entries, int i) {
    constexpr int kAhead = 8;
    if (i + kAhead < entries.size()) {
        // The count sits in the block's head, just before the text; the
        // address is only a hint, so it is computed as a number.
        const auto text = reinterpret_cast<std::uintptr_t>(entries[i + kAhead].constData());
        __builtin_prefetch(reinterpret_cast<const void*>(text - 1), 1);
    }
}

PlanStep dateStep(const QString& entry, const std::optional<qint64>& newTime) {
    PlanStep step;
    step.oldPath = entry;
    step.setNewPath(entry);
    step.newTime = newTime.value_or(0);
    if (!newTime)
        step.cls = StepClass::TimeNotStorable;
    return step;
}

}  // namespace

BatchPlan planFixedDate(FileSystem& fs, const QStringList& entries, QDate fixedDate,
                        const PlanOptions& options) {
    BatchPlan plan = datePlan(BatchKind::FixedDate, entries);
    // Computed from the date itself, never through a date text, so no locale
    // can make it fail; the picker's time of day plays no part.
    const std::optional<qint64> value = localToUtcMsecs(fixedDate, QTime(0, 0));
    for (int i = 0; i < entries.size(); ++i) {
        if (stopNow(i, options, plan))
            return plan;
        fetchEntryAhead(entries, i);
        plan.steps.push_back(dateStep(entries[i], value));
    }
    classifyTimes(fs, plan, options);
    return plan;
}

// The day count is the end minus the start on the calendar, each with its
// own time of day. When it comes out negative (the end date two or more days
// before the start date) the two dates are used as if entered in order: the
// earlier date becomes the start and the later one the end, each picker
// keeping its time of day, so the entries get exactly what the user would
// get by swapping the dates. An end date one day before the start still
// gives a day count of 0 and keeps the start date, as the count rule says.
BatchPlan planRandomDates(FileSystem& fs, const QStringList& entries, const QDateTime& start,
                          const QDateTime& end, Random& random, const PlanOptions& options) {
    BatchPlan plan = datePlan(BatchKind::RandomDates, entries);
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
    LocalTimeConverter converter;

    for (int i = 0; i < entries.size(); ++i) {
        // A cancelled preview has drawn from its own copy of the generator.
        if (stopNow(i, options, plan))
            return plan;
        fetchEntryAhead(entries, i);
        const qint64 r = random.draw(bound);
        const qint64 h = random.draw(24);
        const qint64 m = random.draw(60);
        const qint64 msecOfDay = startMsecOfDay + (h * 60 + m) * 60'000;
        const QDate date = baseDate.addDays(r + msecOfDay / kMsecsPerDay);
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(msecOfDay % kMsecsPerDay));
        plan.steps.push_back(dateStep(entries[i], converter.toUtcMsecs(date, time)));
    }
    classifyTimes(fs, plan, options);
    return plan;
}

BatchPlan planCaptureDates(FileSystem& fs, const QStringList& entries, CaptureTimes* times,
                           const PlanOptions& options) {
    BatchPlan plan = datePlan(BatchKind::CaptureDates, entries);
    plan.count = CountStyle::AtEnd;
    plan.countSuffix = QStringLiteral(" ohne Aufnahmedatum \u00fcbersprungen.");
    LocalTimeConverter converter;
    for (int i = 0; i < entries.size(); ++i) {
        if (stopNow(i, options, plan))
            return plan;
        fetchEntryAhead(entries, i);
        const std::optional<CaptureTime> taken =
            times ? times->of(entries[i]) : std::optional<CaptureTime>();
        if (!taken) {
            PlanStep step = dateStep(entries[i], qint64(0));
            step.cls = StepClass::NoCaptureTime;
            step.countAdd = 1;
            plan.steps.push_back(std::move(step));
            continue;
        }
        std::optional<qint64> value;
        if (taken->offsetSeconds) {
            // The wall clock read as universal time, less the offset it was
            // written with: the zone the program runs in plays no part. The
            // years are those a file time holds, as for local times.
            const QDateTime wall(taken->date, taken->time, QTimeZone::utc());
            if (wall.isValid() && taken->date.year() >= 1601 && taken->date.year() <= 30827)
                value = wall.toMSecsSinceEpoch() - qint64(*taken->offsetSeconds) * 1000;
        } else {
            value = converter.toUtcMsecs(taken->date, taken->time);
        }
        plan.steps.push_back(dateStep(entries[i], value));
    }
    classifyTimes(fs, plan, options);
    return plan;
}

}  // namespace nw
