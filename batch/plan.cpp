#include "batch/plan.h"

#include "batch/codepoints.h"
#include "batch/dates.h"
#include "platform/winpath.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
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

PlanStep passedStep(const QString& entry) {
    PlanStep s;
    s.oldPath = entry;
    s.newPath = entry;
    s.cls = StepClass::Passed;
    return s;
}

// A plan that stops at its first entry; the rows keep their names so a
// preview can still list them.
BatchPlan stopPlan(BatchPlan plan, const QStringList& entries, const QString& message,
                   bool showsGauge) {
    plan.run = BatchPlan::Run::Stop;
    plan.stopMessage = message;
    plan.stopShowsGauge = showsGauge;
    plan.steps.clear();
    plan.steps.reserve(entries.size());
    for (const QString& e : entries)
        plan.steps.push_back(passedStep(e));
    return plan;
}

BatchPlan nothingPlan(BatchKind kind) {
    BatchPlan plan;
    plan.kind = kind;
    plan.run = BatchPlan::Run::Nothing;
    return plan;
}

PlanStep renameStep(const QString& entry, QString newPath, qint32 countAdd = 0) {
    PlanStep s;
    s.oldPath = entry;
    s.newPath = std::move(newPath);
    s.countAdd = countAdd;
    return s;
}

// Reads the folders of a large plan's entries on a second thread while
// this one computes the new names: the kernel's part of the read and the
// names cost about the same, and the classification needs both.
class FolderPrefetch {
  public:
    FolderPrefetch(FileSystem& fs, const QStringList& entries, const PlanOptions& options) {
        if (size_t(entries.size()) < options.twoThreadsFrom || !fs.readsNamesFromAnyThread())
            return;
        // The list is shared, not copied; this thread only reads it too.
        reading_ = std::async(std::launch::async, [&fs, entries] {
            std::vector<QString> dirs;
            QStringView last;
            for (const QString& e : entries) {
                const QStringView dir = directoryPartView(e);
                if (dir == last)
                    continue;
                last = dir;
                if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end() &&
                    dirs.size() < kMaxFolders)
                    dirs.push_back(dir.toString());
            }
            FolderNames out;
            for (const QString& d : dirs) {
                if (std::optional<NameList> names = fs.readNames(d))
                    out.emplace(d, std::move(*names));
            }
            return out;
        });
    }
    FolderPrefetch(const FolderPrefetch&) = delete;
    FolderPrefetch& operator=(const FolderPrefetch&) = delete;
    // The thread uses fs: it ends before the plan returns.
    ~FolderPrefetch() {
        if (reading_.valid())
            reading_.wait();
    }

    // The folders read, or nullptr when nothing was read ahead. The first
    // call waits for the read.
    FolderNames* take() {
        if (reading_.valid()) {
            names_ = reading_.get();
            taken_ = true;
        }
        return taken_ ? &names_ : nullptr;
    }

  private:
    // A selection over many folders (a recursive one) is read as before,
    // folder by folder; the folders ahead are the first ones only.
    static constexpr size_t kMaxFolders = 64;
    std::future<FolderNames> reading_;
    FolderNames names_;
    bool taken_ = false;
};

BatchPlan finishRenamePlan(FileSystem& fs, BatchPlan plan, const PlanOptions& options,
                           FolderPrefetch* prefetch = nullptr) {
    if (!plan.cancelled) {
        classifyRenames(
            fs, plan, options.stop,
            [prefetch]() -> FolderNames* { return prefetch ? prefetch->take() : nullptr; },
            options.resolveChains);
    }
    return plan;
}

}  // namespace

BatchPlan planNumeric(FileSystem& fs, const QStringList& entries, const NamingSettings& settings,
                      const PlanOptions& options) {
    BatchPlan plan;
    plan.kind = BatchKind::Numeric;
    plan.gauge = GaugeStyle::EveryStep;
    plan.count = CountStyle::ClearEachStep;
    const std::optional<qint32> n = parseWholeNumber(settings.example);
    if (!n) {
        if (entries.isEmpty())
            return plan;
        return stopPlan(std::move(plan), entries, invalidIntegerMessage(settings.example), true);
    }
    FolderPrefetch prefetch(fs, entries, options);
    plan.steps.reserve(entries.size());
    const qsizetype width = settings.example.size();
    for (int i = 0; i < entries.size(); ++i) {
        if (stopNow(i, options, plan))
            return plan;
        const QString& entry = entries[i];
        plan.steps.push_back(
            renameStep(entry, sequentialNewPath(entry, settings.addition,
                                                numericCounter(*n, i, width), settings.extension)));
    }
    return finishRenamePlan(fs, std::move(plan), options, &prefetch);
}

BatchPlan planAlphabetic(FileSystem& fs, const QStringList& entries, const NamingSettings& settings,
                         const PlanOptions& options) {
    if (settings.example.isEmpty() ||
        (toCodePoints(settings.example).size() == 1 && entries.size() > 27)) {
        BatchPlan plan = nothingPlan(BatchKind::Alphabetic);
        plan.exampleAfter = settings.example;
        return plan;
    }
    BatchPlan plan;
    plan.kind = BatchKind::Alphabetic;
    plan.gauge = GaugeStyle::EveryStep;
    plan.count = CountStyle::ClearEachStep;
    FolderPrefetch prefetch(fs, entries, options);
    plan.steps.reserve(entries.size());
    QString example = settings.example;
    for (int i = 0; i < entries.size(); ++i) {
        if (stopNow(i, options, plan))
            return plan;
        const QString& entry = entries[i];
        plan.steps.push_back(renameStep(
            entry, sequentialNewPath(entry, settings.addition, example, settings.extension)));
        advanceAlphabeticCounter(example);
    }
    plan.exampleAfter = example;
    return finishRenamePlan(fs, std::move(plan), options, &prefetch);
}

BatchPlan planNameModification(FileSystem& fs, const QStringList& entries,
                               const ModificationSettings& settings, Random& random,
                               std::uint32_t randomSeed, const LocaleFormats& locale,
                               const PlanOptions& options) {
    const std::optional<Modification> modification = modificationByName(settings.modification);
    if (!modification)
        return nothingPlan(BatchKind::Modification);
    const QString& p1 = settings.param1;
    const QString& p2 = settings.param2;
    const int count = static_cast<int>(entries.size());
    BatchPlan plan;
    plan.kind = BatchKind::Modification;
    plan.gauge = GaugeStyle::Once;
    plan.steps.reserve(entries.size());

    // Started once the settings are known to give names.
    std::optional<FolderPrefetch> prefetch;
    // Runs f(entry, name) for every entry, in list order, into the plan.
    auto each = [&](auto f) {
        prefetch.emplace(fs, entries, options);
        for (int i = 0; i < count; ++i) {
            if (stopNow(i, options, plan))
                return;
            const QString& entry = entries[i];
            // The name is read in place: the rules only read it, and every
            // new name they give is built into a string of its own.
            const QStringView name = namePartView(entry);
            plan.steps.push_back(f(entry, QString::fromRawData(name.constData(), name.size())));
        }
    };
    // The directory part and the new name, built in one string.
    auto withName = [](const QString& entry, const QString& name, qint32 countAdd = 0) {
        const QStringView dir = directoryPartView(entry);
        QString path;
        path.reserve(dir.size() + name.size());
        path.append(dir).append(name);
        return renameStep(entry, std::move(path), countAdd);
    };

    switch (*modification) {
        case Modification::ReplaceExpression:
            plan.reverseWalk = true;
            plan.count = CountStyle::AfterEachAttempt;
            plan.countPrefix = QStringLiteral("Ausdruck ");
            plan.countSuffix = QStringLiteral(" mal ersetzt.");
            each([&](const QString& entry, const QString& name) {
                if (p1.isEmpty() || p2.isEmpty())
                    return passedStep(entry);
                const std::optional<QString> newName = replaceExpression(name, p1, p2, locale);
                return newName ? withName(entry, *newName, 1) : passedStep(entry);
            });
            break;

        case Modification::DeleteExpression:
            if (p1.isEmpty())
                return nothingPlan(BatchKind::Modification);
            plan.count = CountStyle::AfterEachAttempt;
            plan.countPrefix = QStringLiteral("Ausdruck ");
            plan.countSuffix = QStringLiteral(" mal gelöscht.");
            each([&](const QString& entry, const QString& name) {
                const std::optional<QString> newName = deleteExpression(name, p1, locale);
                return newName ? withName(entry, *newName, 1) : passedStep(entry);
            });
            break;

        case Modification::InsertExpression: {
            if (p1.isEmpty() || p2.isEmpty())
                return nothingPlan(BatchKind::Modification);
            const std::optional<qint32> position = parseWholeNumber(p2);
            if (!position) {
                if (count == 0)
                    return plan;
                return stopPlan(std::move(plan), entries, invalidIntegerMessage(p2), true);
            }
            each([&](const QString& entry, const QString& name) {
                return withName(entry, insertExpression(name, p1, *position));
            });
            break;
        }

        case Modification::ShortenNames: {
            if (p1.isEmpty())
                return nothingPlan(BatchKind::Modification);
            const std::optional<qint32> length = parseWholeNumber(p1);
            if (!length) {
                if (count == 0)
                    return plan;
                return stopPlan(std::move(plan), entries, invalidIntegerMessage(p1), true);
            }
            plan.count = CountStyle::AfterEachAttempt;
            // The length exactly as typed, directly followed by "Zeichen".
            plan.countPrefix = QStringLiteral("Ausdruck ");
            plan.countSuffix =
                QStringLiteral(" mal auf ") + p1 + QStringLiteral("Zeichen gekürzt.");
            each([&](const QString& entry, const QString& name) {
                return withName(entry, shortenName(name, *length), 1);
            });
            break;
        }

        case Modification::AllUpperCase:
        case Modification::AllLowerCase:
        case Modification::InvertCase:
        case Modification::WordStartsUpperRestLower:
        case Modification::WordStartsUpperRestKept:
        case Modification::TrimBlanks: {
            QString (*transform)(const QString&) = nullptr;
            switch (*modification) {
                case Modification::AllUpperCase:
                    transform = allUpperCase;
                    break;
                case Modification::AllLowerCase:
                    transform = allLowerCase;
                    break;
                case Modification::InvertCase:
                    transform = invertCase;
                    break;
                case Modification::WordStartsUpperRestLower:
                    transform = wordStartsUpperRestLower;
                    break;
                case Modification::WordStartsUpperRestKept:
                    transform = wordStartsUpperRestKept;
                    break;
                default:
                    transform = trimBlanks;
                    break;
            }
            each([&](const QString& entry, const QString& name) {
                return withName(entry, transform(name));
            });
            break;
        }

        case Modification::SpellOutUmlauts:
            // The message promises umlauts replaced, so only names that take
            // their new form count them.
            plan.count = CountStyle::AfterEachAttempt;
            plan.countSuffix = QStringLiteral(" Umlaute ersetzt.");
            each([&](const QString& entry, const QString& name) {
                int replaced = 0;
                const QString newName = spellOutUmlauts(name, &replaced);
                return withName(entry, newName, replaced);
            });
            break;

        case Modification::RandomNames: {
            if (refusedParameter(settings)) {
                return stopPlan(std::move(plan), entries,
                                QStringLiteral("Bitte Parameter angeben !!!"), false);
            }
            plan.count = CountStyle::AtEnd;
            plan.countSuffix = QStringLiteral(" neue, zufällige Namen vergeben.");
            random.setSeed(randomSeed);
            if (count == 0)
                return plan;
            // The maximum is read first, so it is the one named when both are wrong.
            const std::optional<qint32> maximum = parseWholeNumber(p2);
            if (!maximum)
                return stopPlan(std::move(plan), entries, invalidIntegerMessage(p2), true);
            const std::optional<qint32> minimum = parseWholeNumber(p1);
            if (!minimum)
                return stopPlan(std::move(plan), entries, invalidIntegerMessage(p1), true);
            each([&](const QString& entry, const QString& name) {
                return withName(entry, randomName(random, *minimum, *maximum, name), 1);
            });
            break;
        }
    }
    return finishRenamePlan(fs, std::move(plan), options, prefetch ? &*prefetch : nullptr);
}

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
    if (!state)
        step.cls = StepClass::EntryMissing;
    else if (state->attributes & AttrDirectory)
        step.cls = StepClass::IsDirectory;
    else if (state->attributes & AttrReadOnly)
        step.cls = StepClass::IsReadOnly;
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
    PlanStep step = renameStep(entry, entry);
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

BatchPlan makePlan(FileSystem& fs, PlanRequest& request, const LocaleFormats& locale,
                   const PlanOptions& given) {
    PlanOptions options = given;
    options.resolveChains = given.resolveChains || request.resolveChains;
    switch (request.kind) {
        case BatchKind::Numeric:
            return planNumeric(fs, request.entries, request.naming, options);
        case BatchKind::Alphabetic:
            return planAlphabetic(fs, request.entries, request.naming, options);
        case BatchKind::Modification:
            return planNameModification(fs, request.entries, request.modification, request.random,
                                        request.randomSeed, locale, options);
        case BatchKind::FixedDate:
            return planFixedDate(fs, request.entries, request.fixedDate, options);
        case BatchKind::RandomDates:
            return planRandomDates(fs, request.entries, request.rangeStart, request.rangeEnd,
                                   request.random, options);
    }
    return {};
}

}  // namespace nw
