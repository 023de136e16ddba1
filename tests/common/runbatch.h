#pragma once
// A batch planned and run the way the window runs one: a request, its plan
// made to run at once, then the run, journaled when a store is given, with
// rename chains resolved (the window's setting starts on). Tests and
// benchmarks that want the list order or no journal say so.
#include "batch/plan/makeplan.h"
#include "batch/run/execute.h"
#include "batch/run/journal/writer.h"
#include "common/texts.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <cstdint>

namespace nw::test {

struct RunOptions {
    bool resolveChains = true;
    const JournalStore* journal = nullptr;  // none: the run writes no journal
    const LocaleFormats* locale = nullptr;  // none: German
};

struct BatchRun {
    BatchPlan plan;  // as the run left it (a date plan's looks filled in)
    BatchResult result;
};

// The plan draws from request.random, which keeps what is left, as the
// window's generator does.
inline BatchRun runBatch(FileSystem& fs, PlanRequest& request, BatchReporter& reporter,
                         const RunOptions& options = {}) {
    request.resolveChains = options.resolveChains;
    const LocaleFormats locale = options.locale ? *options.locale : german();
    BatchRun run;
    run.plan = makePlan(fs, request, locale, PlanOptions::forRun(options.resolveChains));
    if (options.journal) {
        run.result = runJournaled(fs, std::move(run.plan), reporter, *options.journal,
                                  options.resolveChains);
    } else {
        ExecuteOptions execute;
        execute.resolveChains = options.resolveChains;
        run.result = executePlan(fs, std::move(run.plan), reporter, execute);
    }
    return run;
}

// Requests of each kind.
inline PlanRequest namingRequest(BatchKind kind, const QStringList& entries,
                                 const NamingSettings& naming) {
    PlanRequest request;
    request.kind = kind;
    request.entries = entries;
    request.naming = naming;
    return request;
}

inline PlanRequest modificationRequest(const QStringList& entries,
                                       const ModificationSettings& settings, const Random& random,
                                       std::uint32_t randomSeed) {
    PlanRequest request;
    request.kind = BatchKind::Modification;
    request.entries = entries;
    request.modification = settings;
    request.random = random;
    request.randomSeed = randomSeed;
    return request;
}

inline PlanRequest fixedDateRequest(const QStringList& entries, QDate date) {
    PlanRequest request;
    request.kind = BatchKind::FixedDate;
    request.entries = entries;
    request.fixedDate = date;
    return request;
}

inline PlanRequest randomDatesRequest(const QStringList& entries, const QDateTime& start,
                                      const QDateTime& end, const Random& random) {
    PlanRequest request;
    request.kind = BatchKind::RandomDates;
    request.entries = entries;
    request.rangeStart = start;
    request.rangeEnd = end;
    request.random = random;
    return request;
}

}  // namespace nw::test
