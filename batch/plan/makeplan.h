#pragma once
// One entry point for every kind of plan, from a request the window fills.
#include "batch/plan/capturetimes.h"
#include "batch/plan/order.h"
#include "batch/plan/plan.h"
#include "batch/rules/modifications.h"
#include "batch/rules/sequential.h"
#include "platform/localeformats.h"
#include "platform/random.h"

#include <QDate>
#include <QDateTime>
#include <cstdint>
#include <memory>

namespace nw {

// Everything one plan needs, held by value, so a worker thread can take a
// copy while the window goes on changing its fields.
struct PlanRequest {
    BatchKind kind = BatchKind::Numeric;
    QStringList entries;
    NamingSettings naming;              // Numeric, Alphabetic
    ModificationSettings modification;  // Modification
    std::uint32_t randomSeed = 0;       // Modification (random names)
    QDate fixedDate;                    // FixedDate
    QDateTime rangeStart;               // RandomDates
    QDateTime rangeEnd;                 // RandomDates
    Random random;                      // a copy of the program's generator; the plan draws from it
    bool resolveChains = false;         // renames: classified for a run that resolves chains
    bool sidecars = false;              // renames: each file takes its sidecar files along
    bool numberDuplicates = false;      // renames: a taken new name gets " (2)", " (3)", …

    // The order the steps take the entries in (entries stay in selection
    // order); the plan's `order` tells which entry each step is.
    EntryOrder order = EntryOrder::Name;
    // Where capture times come from; null: no file has one.
    std::shared_ptr<CaptureTimes> captureTimes;
};

// The plan of any kind. locale serves the text modifications.
BatchPlan makePlan(FileSystem& fs, PlanRequest& request, const LocaleFormats& locale,
                   const PlanOptions& options = {});

}  // namespace nw
