#pragma once
// Runs a batch plan: every rename through the file system's no-replace
// rename, every time through setLastWriteTime, with the reporter calls the
// batch has always made (gauge, one box per failed rename, count texts).
#include "batch/plan/plan.h"
#include "batch/run/observer.h"
#include "batch/run/reporter.h"

#include <vector>

namespace nw {

struct ExecuteOptions {
    // Orders the renames so that a name held by another entry of the batch
    // is freed before it is taken; cycles go through a temporary name.
    bool resolveChains = false;
    RunObserver* observer = nullptr;
    std::vector<StepOutcome>* outcomes = nullptr;  // per row, when wanted
};

// A stopped plan reports as the batch did (its first gauge step, then the
// stop) and changes nothing. A cancelled plan must not be run.
// A plan whose looks come in the run gets them here: passed as an rvalue it
// is filled in place (its classes, old times and identities are there after
// the run); passed as a constant it is copied first.
BatchResult executePlan(FileSystem& fs, const BatchPlan& plan, BatchReporter& reporter,
                        const ExecuteOptions& options = {});
BatchResult executePlan(FileSystem& fs, BatchPlan&& plan, BatchReporter& reporter,
                        const ExecuteOptions& options = {});

// The text of the temporary names a chain uses: a hidden name no user file
// is likely to hold, unique to this process.
QString chainTempName(unsigned counter);
// What every such name starts with.
QString chainTempPrefix();

}  // namespace nw
