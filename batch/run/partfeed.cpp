#include "batch/run/partfeed.h"

#include "batch/plan/dateplans.h"

#include <algorithm>
#include <system_error>

namespace nw {

PartFeed::PartFeed(const BatchPlan& plan, BatchPlan* looking, EntryBatch* runLooks,
                   RunObserver* observer)
    : plan_(plan),
      looking_(looking),
      runLooks_(runLooks),
      observer_(observer),
      count_(static_cast<int>(plan.steps.size())) {
    if (count_ <= kFirstPart)
        return;
    if (looking_) {
        threadLooks_ = runLooks->forAnotherThread();
        if (!threadLooks_)
            return;
    }
    try {
        thread_ = std::thread([this] { work(threadLooks_.get()); });
    } catch (const std::system_error&) {
        // No thread to be had: the run makes each part itself.
    }
}

PartFeed::~PartFeed() {
    quit_.store(true, std::memory_order_relaxed);
    if (thread_.joinable())
        thread_.join();
}

// Looks at the walk positions [from, to) where wanted and hands them to the
// observer.
bool PartFeed::makePart(EntryBatch* looks, int from, int to) {
    // A date plan walks in list order: positions are rows.
    if (looking_)
        lookAtDateSteps(*looks, *looking_, size_t(from), size_t(to));
    return observer_ == nullptr || observer_->part(plan_, from, to, message_);
}

void PartFeed::work(EntryBatch* looks) {
    int from = 0;
    int size = kFirstPart;
    while (from < count_ && !quit_.load(std::memory_order_relaxed)) {
        const int to = std::min(count_, from + size);
        const bool ok = makePart(looks, from, to);
        // Release: the run reads the steps (and a refusal's message) after
        // it has seen the new state.
        state_.store((std::uint64_t(ok ? to : from) << 1) | (ok ? 0 : 1),
                     std::memory_order_release);
        state_.notify_one();
        if (!ok)
            return;
        from = to;
        size = std::min(size * 2, kLargestPart);
    }
}

int PartFeed::readyBeyond(int pos, QString& message) {
    if (!thread_.joinable()) {
        // Without a thread, and for a plan of one part.
        while (madeUpTo_ <= pos) {
            const int to = std::min(count_, madeUpTo_ + partSize_);
            if (!makePart(runLooks_, madeUpTo_, to)) {
                message = message_;
                return -1;
            }
            madeUpTo_ = to;
            partSize_ = std::min(partSize_ * 2, kLargestPart);
        }
        return madeUpTo_;
    }
    std::uint64_t s = state_.load(std::memory_order_acquire);
    while (int(s >> 1) <= pos && (s & 1) == 0) {
        state_.wait(s, std::memory_order_acquire);
        s = state_.load(std::memory_order_acquire);
    }
    if (int(s >> 1) <= pos) {
        message = message_;
        return -1;
    }
    return int(s >> 1);
}

}  // namespace nw
