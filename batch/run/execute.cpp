#include "batch/run/execute.h"

#include "batch/run/partfeed.h"
#include "platform/winpath.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>

namespace nw {

QString chainTempPrefix() {
    return QStringLiteral(".namwandel-kette-");
}

QString chainTempName(unsigned counter) {
    return chainTempPrefix() +
           QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(counter);
}

namespace {

std::atomic<unsigned> tempCounter{0};

class Executor {
  public:
    // looking: the same plan, when its looks come in the run.
    Executor(FileSystem& fs, const BatchPlan& plan, BatchPlan* looking, BatchReporter& reporter,
             const ExecuteOptions& options)
        : fs_(fs),
          plan_(plan),
          looking_(looking),
          reporter_(reporter),
          options_(options),
          count_(static_cast<int>(plan.steps.size())),
          units_(count_ + static_cast<int>(plan.sidecars.size())),
          chains_(options.resolveChains || plan.chainsResolved),
          outcomes_(plan.steps.size(), StepOutcome::NotRun),
          memberOk_(plan.sidecars.size(), 0) {}

    BatchResult run() {
        // A cancelled plan is incomplete: it must never reach the disk.
        if (plan_.run == BatchPlan::Run::Nothing || plan_.cancelled)
            return result_;
        if (plan_.run == BatchPlan::Run::Stop) {
            if (plan_.stopShowsGauge && count_ > 0)
                gaugeStep();
            result_.stopped = true;
            result_.message = plan_.stopMessage;
            return result_;
        }
        const bool inParts = feedsInParts();
        if (options_.observer) {
            QString message;
            if (!options_.observer->begin(plan_, inParts, message)) {
                result_.stopped = true;
                result_.journalRefused = true;
                result_.message = message;
                return result_;
            }
        }
        std::unique_ptr<EntryBatch> entries;
        if (plan_.isDates()) {
            // Made for this run only: it may hold a folder open.
            entries = fs_.entryBatch();
        }
        if (inParts && count_ > 0) {
            feed_ = std::make_unique<PartFeed>(plan_, looking_, entries.get(), options_.observer);
            // The first part comes before the gauge, as a refused journal
            // does.
            if (!partReady(0))
                return result_;
        }
        if (plan_.gauge == GaugeStyle::Once)
            reporter_.setProgressMaximum(count_ - 1);
        if (plan_.isDates()) {
            runDates(*entries);
        } else if (chains_) {
            runResolvingChains();
        } else {
            runInWalkOrder();
        }
        feed_.reset();  // the thread's last part is in before the end
        if (plan_.count == CountStyle::AtEnd)
            reporter_.setCountText(countText());
        if (options_.observer)
            options_.observer->finish();
        if (options_.outcomes)
            *options_.outcomes = outcomes_;
        return result_;
    }

  private:
    void gaugeStep() {
        if (plan_.gauge == GaugeStyle::EveryStep) {
            reporter_.setProgressMaximum(count_ - 1);
            reporter_.setProgressPosition(position_ + 1);
        } else {
            reporter_.setProgressPosition(position_);
        }
        ++position_;
    }

    QString countText() const {
        return plan_.countPrefix + QString::number(counter_) + plan_.countSuffix;
    }

    void record(int row, StepOutcome outcome) {
        outcomes_[row] = outcome;
        if (options_.observer)
            options_.observer->outcome(row, outcome);
    }

    // Whether the plan goes to the observer in parts just ahead of the run:
    // where its looks come in the run, and for renames that wait for no
    // other entry (no chain to resolve). Otherwise the observer gets the
    // whole plan first.
    bool feedsInParts() const {
        if (looking_)
            return true;
        if (!options_.observer || plan_.isDates())
            return false;
        // Entries below a folder of the batch run out of list order.
        const auto waits = [](const PlanStep& s) {
            return s.cls == StepClass::TargetFreedBySelection;
        };
        return !chains_ || (plan_.parentStep.empty() &&
                            std::none_of(plan_.steps.begin(), plan_.steps.end(), waits) &&
                            std::none_of(plan_.sidecars.begin(), plan_.sidecars.end(), waits));
    }

    // Waits for the part that holds walk position pos. False when the
    // observer refused it: the batch stops there, and what ran stays.
    bool partReady(int pos) {
        if (!feed_ || pos < ready_)
            return true;
        ready_ = feed_->readyBeyond(pos, result_.message);
        if (ready_ >= 0)
            return true;
        result_.stopped = true;
        // Refused before anything changed: as a journal that cannot be made.
        result_.journalRefused = !changed_;
        result_.cutOff = changed_;
        return false;
    }

    void runDates(EntryBatch& entries) {
        for (int pos = 0; pos < count_; ++pos) {
            if (!partReady(pos))
                return;
            fetchAhead(pos);
            const int row = plan_.rowAt(pos);
            const PlanStep& step = plan_.steps[row];
            gaugeStep();
            // What a date step counts comes with its class: the files the
            // capture-date batch skips for want of a capture time.
            counter_ += step.countAdd;
            // A file whose time cannot be set is skipped without a word.
            if (step.cls == StepClass::Ok) {
                changed_ = true;
                record(row, entries.setLastWriteTime(step.oldPath, step.newTime, step.id)
                                ? StepOutcome::Done
                                : StepOutcome::Failed);
            }
        }
    }

    // The disk work of one step; no reporting.
    bool attempt(const PlanStep& step) {
        if (step.cls == StepClass::Unchanged)
            return true;
        // Known to fail: a name no rename can give, an entry gone, a stale path.
        if (isSkippedByRun(step.cls))
            return false;
        if (mayNameAnother(step)) {
            const std::optional<EntryState> now = fs_.entryState(step.oldPath);
            if (!now || (now->id != 0 && now->id != step.id))
                return false;
        }
        changed_ = true;
        return fs_.rename(step.oldPath, step.newPath());
    }

    // Whether another step of this run may have put its entry at this
    // step's old path before this step comes: its old name is taken by
    // another step, and this one does not run before it (in list order,
    // or in a chain that cannot move).
    bool mayNameAnother(const PlanStep& step) const {
        return step.claimed && step.id != 0 && (!chains_ || !movesWhenChainsResolved(step.cls));
    }

    // The reporting of one step whose outcome is known.
    void report(int row, bool ok) {
        const PlanStep& step = plan_.steps[row];
        if (ok) {
            ++result_.renamed;
            counter_ += step.countAdd;
        } else {
            ++result_.failed;
            reporter_.renameFailed(step.oldPath);
        }
        record(row, ok ? StepOutcome::Done : StepOutcome::Failed);
        if (plan_.count == CountStyle::ClearEachStep)
            reporter_.setCountText(QString());
        else if (plan_.count == CountStyle::AfterEachAttempt)
            reporter_.setCountText(countText());
    }

    // A row, or a sidecar file (a unit at count_ and above) of a row.
    const PlanStep& unit(int u) const {
        return u < count_ ? plan_.steps[u] : plan_.sidecars[size_t(u - count_)];
    }

    void handle(int row) {
        if (row >= count_) {
            memberOk_[size_t(row - count_)] = attempt(unit(row));
            return;
        }
        runBelow(row);
        gaugeStep();
        const PlanStep& step = plan_.steps[row];
        if (step.cls == StepClass::Passed) {
            if (plan_.count == CountStyle::ClearEachStep)
                reporter_.setCountText(QString());
            return;
        }
        report(row, attemptGroup(row));
    }

    // The outcome of a unit renamed by a cycle.
    void finish(int u, bool ok) {
        if (u >= count_) {
            memberOk_[size_t(u - count_)] = ok;
            return;
        }
        gaugeStep();
        report(u, ok);
    }

    // A row's sidecar files go first, and the row only where every one of
    // them went: a group moves whole. A member's problem known from the
    // plan stops the group before anything moves; one found by the run
    // stops it there, and the members moved already go back, so a failed
    // group keeps its names and nothing is left apart from its file.
    bool runMembers(int row) {
        const int from = plan_.sidecars.empty() ? 0 : plan_.sidecarStart[size_t(row)];
        const int to = plan_.sidecars.empty() ? 0 : plan_.sidecarStart[size_t(row) + 1];
        for (int k = from; k < to; ++k) {
            const int u = count_ + k;
            if (!chains_)
                memberOk_[size_t(k)] = attempt(unit(u));
            else if (!done_[u])
                runStep(u);
            if (!memberOk_[size_t(k)])
                return false;
        }
        return true;
    }

    void backOut(int row) {
        if (plan_.sidecars.empty())
            return;
        for (int k = plan_.sidecarStart[size_t(row) + 1] - 1; k >= plan_.sidecarStart[size_t(row)];
             --k) {
            const PlanStep& member = plan_.sidecars[size_t(k)];
            if (memberOk_[size_t(k)] && fs_.rename(member.newPath(), member.oldPath))
                memberOk_[size_t(k)] = 0;
        }
    }

    bool attemptGroup(int row) {
        const PlanStep& step = plan_.steps[row];
        if (plan_.sidecarCount(row) == 0 || step.cls == StepClass::Unchanged)
            return attempt(step);
        if (isSkippedByRun(step.cls))
            return false;
        const bool ok = runMembers(row) && attempt(step);
        if (!ok)
            backOut(row);
        return ok;
    }

    // Each path is a heap block of its own: the paths of a step a few
    // positions ahead are fetched early, so the renames do not wait for
    // memory between system calls.
    void fetchAhead(int pos) const {
        constexpr int kAhead = 8;
        if (pos + kAhead < count_) {
            const PlanStep& next = plan_.steps[plan_.rowAt(pos + kAhead)];
            __builtin_prefetch(next.oldPath.constData());
            __builtin_prefetch(next.newName().data());
        }
    }

    void runInWalkOrder() {
        for (int pos = 0; pos < count_; ++pos) {
            if (!partReady(pos))
                return;
            fetchAhead(pos);
            handle(plan_.rowAt(pos));
        }
    }

    void runResolvingChains() {
        done_.assign(units_, 0);
        mark_.assign(units_, -1);
        listChildren();
        for (int pos = 0; pos < count_; ++pos) {
            if (!partReady(pos))
                return;
            fetchAhead(pos);
            runStep(plan_.rowAt(pos));
        }
    }

    void runStep(int row) {
        if (done_[row])
            return;
        if (unit(row).cls == StepClass::TargetFreedBySelection) {
            runChain(row);
        } else {
            done_[row] = 1;
            handle(row);
        }
    }

    // The rows whose nearest folder of the batch above them is each row, in
    // walk order: they run before that folder moves, under their old paths.
    void listChildren() {
        if (plan_.parentStep.empty())
            return;
        childStart_.assign(count_ + 1, 0);
        for (int row = 0; row < count_; ++row) {
            if (plan_.parentStep[row] >= 0)
                ++childStart_[plan_.parentStep[row] + 1];
        }
        for (int row = 0; row < count_; ++row)
            childStart_[row + 1] += childStart_[row];
        children_.assign(childStart_[count_], 0);
        std::vector<int> fill(childStart_.begin(), childStart_.end() - 1);
        for (int pos = 0; pos < count_; ++pos) {
            const int row = plan_.rowAt(pos);
            if (plan_.parentStep[row] >= 0)
                children_[fill[plan_.parentStep[row]]++] = row;
        }
    }

    void runBelow(int row) {
        if (children_.empty() || row >= count_ || childStart_[row] == childStart_[row + 1])
            return;
        for (int i = childStart_[row]; i < childStart_[row + 1]; ++i)
            runStep(children_[i]);
    }

    // From start, follow each target to the entry that holds it until a
    // target is free: that end runs first. Coming back to start is a cycle.
    void runChain(int start) {
        std::vector<int> chain{start};
        mark_[start] = start;
        bool cycle = false;
        int cur = start;
        // An entry planned as fine may still wait for one later in the
        // walk when the chain runs early: follow every holder not yet run.
        while (true) {
            const int h = unit(cur).holder;
            if (h < 0 || done_[h] || !movesWhenChainsResolved(unit(h).cls))
                break;
            if (mark_[h] == start) {
                cycle = h == start;
                break;
            }
            mark_[h] = start;
            chain.push_back(h);
            cur = h;
        }
        for (int row : chain)
            done_[row] = 1;
        if (cycle) {
            runCycle(chain);
            return;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            handle(*it);
    }

    // chain[0] takes chain[1]'s name, ..., the last takes chain[0]'s name.
    // chain[0] steps aside to a temporary name, the others follow from the
    // last, then chain[0] takes its new name. When a step fails, what was
    // done is undone in reverse, so the entries keep their old names; nothing
    // is ever replaced.
    void runCycle(const std::vector<int>& chain) {
        for (int row : chain)
            runBelow(row);
        // The sidecar files of the cycle's rows go first; where one cannot,
        // the cycle does not move, and the members moved go back.
        bool membersMoved = true;
        for (int row : chain) {
            if (row < count_ && !runMembers(row)) {
                membersMoved = false;
                break;
            }
        }
        if (!membersMoved) {
            for (int i = int(chain.size()) - 1; i >= 0; --i) {
                if (chain[i] < count_)
                    backOut(chain[i]);
                finish(chain[i], false);
            }
            return;
        }
        changed_ = true;
        const PlanStep& first = unit(chain[0]);
        const QString dir = directoryPart(first.oldPath);
        QString temp;
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString candidate = dir + chainTempName(tempCounter++);
            const RenameResult moved = fs_.renameEntry(first.oldPath, candidate);
            if (moved == RenameResult::Done) {
                temp = candidate;
                break;
            }
            // Another name helps only where this one is taken.
            if (moved != RenameResult::TargetExists)
                break;
        }
        const int n = static_cast<int>(chain.size());
        std::vector<char> ok(n, 0);
        if (temp.isEmpty()) {
            for (int i = n - 1; i >= 0; --i) {
                if (chain[i] < count_)
                    backOut(chain[i]);
                finish(chain[i], false);
            }
            return;
        }
        int failedAt = -1;
        for (int i = n - 1; i >= 1; --i) {
            const PlanStep& s = unit(chain[i]);
            if (!fs_.rename(s.oldPath, s.newPath())) {
                failedAt = i;
                break;
            }
            ok[i] = 1;
        }
        if (failedAt < 0 && fs_.rename(temp, first.newPath())) {
            ok[0] = 1;
        } else {
            // Back out in reverse; a name taken meanwhile by another program
            // ends the backing out, and those entries keep their new names.
            for (int i = failedAt < 0 ? 1 : failedAt + 1; i < n; ++i) {
                const PlanStep& s = unit(chain[i]);
                if (!fs_.rename(s.newPath(), s.oldPath))
                    break;
                ok[i] = 0;
            }
            fs_.rename(temp, first.oldPath);
        }
        for (int i = n - 1; i >= 0; --i) {
            if (!ok[i] && chain[i] < count_)
                backOut(chain[i]);
            finish(chain[i], ok[i] != 0);
        }
    }

    FileSystem& fs_;
    const BatchPlan& plan_;
    BatchPlan* const looking_;
    BatchReporter& reporter_;
    const ExecuteOptions& options_;
    const int count_;
    const int units_;  // the rows and their sidecar files
    const bool chains_;
    std::vector<StepOutcome> outcomes_;
    std::vector<char> memberOk_;   // per sidecar file: renamed
    std::vector<int> childStart_;  // children_[childStart_[row], childStart_[row + 1])
    std::vector<int> children_;
    std::vector<char> done_;
    std::vector<int> mark_;
    BatchResult result_;
    qint32 counter_ = 0;
    int position_ = 0;
    std::unique_ptr<PartFeed> feed_;
    int ready_ = 0;         // walk positions below it are with the observer
    bool changed_ = false;  // a step has tried to change the disk
};

}  // namespace

BatchResult executePlan(FileSystem& fs, const BatchPlan& plan, BatchReporter& reporter,
                        const ExecuteOptions& options) {
    if (plan.looksInRun) {
        BatchPlan copy = plan;
        return executePlan(fs, std::move(copy), reporter, options);
    }
    return Executor(fs, plan, nullptr, reporter, options).run();
}

BatchResult executePlan(FileSystem& fs, BatchPlan&& plan, BatchReporter& reporter,
                        const ExecuteOptions& options) {
    return Executor(fs, plan, plan.looksInRun ? &plan : nullptr, reporter, options).run();
}

}  // namespace nw
