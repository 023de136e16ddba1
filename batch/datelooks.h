#pragma once
// The looks of a date plan made while it runs. Each step's look depends on
// its own entry alone, so the run need not wait for all of them: a second
// thread looks at the entries part by part just ahead of the changes, and
// hands each part to the observer (the journal, which writes and flushes
// it) before the run may change any entry of that part. Where looks must all
// come from one thread, the run makes each part itself when it gets there.
#include "batch/execute.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace nw {

class DateLooks {
  public:
    // Parts grow from the first, so the run starts soon, to the largest, so
    // the journal is flushed only a few times.
    static constexpr int kFirstPart = 256;
    static constexpr int kLargestPart = 8192;

    // runLooks is the run's own batch; the thread gets one of its own.
    DateLooks(BatchPlan& plan, EntryBatch& runLooks, RunObserver* observer);
    ~DateLooks();
    DateLooks(const DateLooks&) = delete;
    DateLooks& operator=(const DateLooks&) = delete;

    // Waits until the step at walk position pos is looked at and its part
    // is with the observer; returns the end of the positions ready, or -1
    // when the observer refused the part holding pos (message says why).
    int readyBeyond(int pos, QString& message);

  private:
    bool makePart(EntryBatch& looks, int from, int to);
    void work(EntryBatch& looks);

    BatchPlan& plan_;
    EntryBatch& runLooks_;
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
