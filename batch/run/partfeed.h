#pragma once
// Hands a plan to the run's observer (the journal) part by part, just ahead
// of the run, where the steps do not depend on each other: a date plan, or
// renames that wait for no other entry of the batch. The journal writes and
// flushes each part while the run works through the parts before it. A date
// plan whose looks come in the run gets them here too: each step's look
// depends on its own entry alone, so the part's entries are looked at just
// before the part goes to the observer.
//
// The parts come from a second thread; where looks must all come from one
// thread, and for plans of one part, the run makes each part itself when it
// gets there.
#include "batch/run/observer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace nw {

class PartFeed {
  public:
    // Parts grow from the first, so the run starts soon, to the largest, so
    // the journal is flushed only a few times.
    static constexpr int kFirstPart = 256;
    static constexpr int kLargestPart = 8192;

    // looking: the plan itself when its looks come in the run (runLooks is
    // then the run's own batch; the thread gets one of its own), else
    // nullptr. observer may be nullptr when only looks are wanted.
    PartFeed(const BatchPlan& plan, BatchPlan* looking, EntryBatch* runLooks,
             RunObserver* observer);
    ~PartFeed();
    PartFeed(const PartFeed&) = delete;
    PartFeed& operator=(const PartFeed&) = delete;

    // Waits until the step at walk position pos is looked at and its part
    // is with the observer; returns the end of the positions ready, or -1
    // when the observer refused the part holding pos (message says why).
    int readyBeyond(int pos, QString& message);

  private:
    bool makePart(EntryBatch* looks, int from, int to);
    void work(EntryBatch* looks);

    const BatchPlan& plan_;
    BatchPlan* const looking_;
    EntryBatch* const runLooks_;
    RunObserver* const observer_;
    const int count_;
    // The run's side without a thread: where the next part starts.
    int madeUpTo_ = 0;
    int partSize_ = kFirstPart;
    QString message_;  // set before a refusal is published
    // Positions ready (shifted left by one) and, in the lowest bit, a
    // refusal of the part that starts there.
    std::atomic<std::uint64_t> state_{0};
    std::atomic<bool> quit_{false};
    std::unique_ptr<EntryBatch> threadLooks_;
    std::thread thread_;
};

}  // namespace nw
