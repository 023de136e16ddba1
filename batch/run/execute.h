#pragma once
// Runs a batch plan: every rename through the file system's no-replace
// rename, every time through setLastWriteTime, with the reporter calls the
// batch has always made (gauge, one box per failed rename, count texts).
#include "batch/plan/plan.h"
#include "batch/run/reporter.h"

#include <cstdint>
#include <vector>

namespace nw {

enum class StepOutcome : std::uint8_t {
    NotRun,  // passed, stopped before it, or skipped (dates)
    Done,    // renamed or time set; an unchanged name counts as done
    Failed,
};

// Watches a run, for the journal. begin() comes before anything changes; a
// false return stops the batch with message and nothing is touched. With
// inParts, the plan's steps then come in parts (see part()) instead of
// being taken from the plan at begin().
class RunObserver {
  public:
    virtual ~RunObserver() = default;
    virtual bool begin(const BatchPlan& plan, bool inParts, QString& message) = 0;
    // The walk positions [from, to) of a plan begun in parts, before any of
    // them changes (a plan whose looks come in the run has them by then).
    // Parts come in walk order, possibly from another thread than the other
    // calls. A false return stops the batch before that part, with message.
    virtual bool part(const BatchPlan& plan, int from, int to, QString& message) = 0;
    // Once per step that the run reached, in the order they happened, and
    // never before the step's part. The journal keeps none of them: undo
    // looks at the disk.
    virtual void outcome(int /*row*/, StepOutcome /*outcome*/) {}
    virtual void finish() = 0;
};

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
