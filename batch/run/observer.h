#pragma once
// What watches a run: the journal writer takes the plan from it, whole at
// the start or part by part just ahead of the changes.
#include "batch/plan/plan.h"

#include <QString>
#include <cstdint>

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

}  // namespace nw
