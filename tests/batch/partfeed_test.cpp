// Plans handed to the observer part by part during the run. Date batches
// that look at each entry then: the same result as a plan looked at
// beforehand, every part handed over before any of its entries changes, and
// a refused part stops the batch where it starts. Renames: in parts only
// where no chain waits to be resolved.
#include "batch/run/partfeed.h"
#include "batch/plan/dateplans.h"
#include "batch/plan/renameplans.h"
#include "batch/run/execute.h"
#include "platform/random.h"

#include "batch/world.h"
#include "common/recordingreporter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <QRegularExpression>
#include <algorithm>
#include <mutex>

namespace nw {
namespace {

using test::RecordingReporter;
using test::World;

constexpr qint64 kOldTime = 1'000'000'000'000;

void setTime(World& w, const QString& rel, qint64 msecs) {
    if (w.real()) {
        const timespec times[2] = {{0, UTIME_OMIT}, {msecs / 1000, (msecs % 1000) * 1'000'000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, w.host(rel).constData(), times, 0), 0);
    } else {
        w.memory().setTime(World::path(rel), msecs);
    }
}

// 3,000 entries, so that the run meets several parts: files with times of
// their own, and among them directories, read-only files and missing ones.
QStringList fill(World& w) {
    QStringList entries;
    for (int i = 0; i < 3000; ++i) {
        const QString rel = QStringLiteral("e%1").arg(i, 4, 10, QLatin1Char('0'));
        if (i % 97 == 5) {
            entries << w.dir(rel);
            setTime(w, rel, kOldTime + i * 1000);
        } else if (i % 101 == 7) {
            entries << World::path(rel);
        } else {
            entries << w.file(rel, i, i % 89 == 3);
            setTime(w, rel, kOldTime + i * 1000);
        }
    }
    return entries;
}

QString relOf(const QString& entry) {
    return entry.mid(3);
}

// Keeps the parts in the order they came, from whichever thread, and
// counts outcomes of entries whose part had not come yet. Refuses the
// part with the index refuse.
class PartRecorder : public RunObserver {
  public:
    explicit PartRecorder(int refuse = -1) : refuse_(refuse) {}
    bool begin(const BatchPlan&, bool inParts, QString&) override {
        begunInParts = inParts;
        return true;
    }
    bool part(const BatchPlan& plan, int from, int to, QString& message) override {
        const std::lock_guard lock(mutex_);
        for (int pos = from; pos < to; ++pos) {
            const PlanStep& s = plan.steps[plan.rowAt(pos)];
            if (s.cls == StepClass::Ok && !s.hasOldTime)
                ++notLookedAt;
        }
        if (int(parts.size()) == refuse_) {
            message = QStringLiteral("refused");
            return false;
        }
        parts.emplace_back(from, to);
        return true;
    }
    void outcome(int row, StepOutcome) override {
        const std::lock_guard lock(mutex_);
        // These batches walk in list order: the row is the walk position. A
        // plan begun whole was handed over at begin().
        if (begunInParts && std::none_of(parts.begin(), parts.end(), [&](const auto& p) {
                return p.first <= row && row < p.second;
            }))
            ++outcomesAhead;
    }
    void finish() override { finished = true; }

    std::vector<std::pair<int, int>> parts;
    int notLookedAt = 0;
    int outcomesAhead = 0;
    bool begunInParts = false;
    bool finished = false;

  private:
    std::mutex mutex_;
    const int refuse_;
};

class DateLooksInRun : public ::testing::TestWithParam<bool> {};

TEST_P(DateLooksInRun, GiveWhatALookedPlanGives) {
    // The same entries in two worlds: one runs a plan looked at beforehand,
    // the other one whose looks come in the run.
    World looked(GetParam());
    World inRun(GetParam());
    const QStringList entries = fill(looked);
    ASSERT_EQ(fill(inRun), entries);
    const QDateTime start(QDate(1995, 1, 1), QTime(15, 15));
    const QDateTime end(QDate(2026, 12, 1), QTime(15, 15));

    Random random1(5);
    const BatchPlan before = planRandomDates(looked.fs(), entries, start, end, random1);
    std::vector<StepOutcome> outcomes1;
    ExecuteOptions options1;
    options1.outcomes = &outcomes1;
    RecordingReporter reporter1;
    executePlan(looked.fs(), before, reporter1, options1);

    Random random2(5);
    PlanOptions later;
    later.looksInRun = true;
    BatchPlan during = planRandomDates(inRun.fs(), entries, start, end, random2, later);
    ASSERT_TRUE(during.looksInRun);
    PartRecorder recorder;
    std::vector<StepOutcome> outcomes2;
    ExecuteOptions options2;
    options2.outcomes = &outcomes2;
    options2.observer = &recorder;
    RecordingReporter reporter2;
    const BatchResult r = executePlan(inRun.fs(), std::move(during), reporter2, options2);

    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(outcomes2, outcomes1);
    EXPECT_EQ(reporter2.positions, reporter1.positions);
    EXPECT_EQ(reporter2.maximums, reporter1.maximums);
    int changed = 0;
    for (int row = 0; row < entries.size(); ++row) {
        SCOPED_TRACE(row);
        // Filled in place by the run.
        EXPECT_EQ(during.steps[row].cls, before.steps[row].cls);
        EXPECT_EQ(during.steps[row].oldTime, before.steps[row].oldTime);
        const QString rel = relOf(entries[row]);
        EXPECT_EQ(inRun.time(rel), looked.time(rel));
        changed +=
            before.steps[row].cls == StepClass::Ok && looked.time(rel) != kOldTime + row * 1000;
    }
    EXPECT_GT(changed, 2800);

    // Parts in walk order, growing, covering every entry once, each before
    // any change in it.
    const std::vector<std::pair<int, int>> parts = {
        {0, 256}, {256, 768}, {768, 1792}, {1792, 3000}};
    EXPECT_EQ(recorder.parts, parts);
    EXPECT_EQ(recorder.notLookedAt, 0);
    EXPECT_EQ(recorder.outcomesAhead, 0);
    EXPECT_TRUE(recorder.finished);
}

TEST_P(DateLooksInRun, ARefusedPartStopsTheBatchWhereItStarts) {
    for (const int refuse : {2, 0}) {
        SCOPED_TRACE(refuse);
        World w(GetParam());
        const QStringList entries = fill(w);
        PlanOptions later;
        later.looksInRun = true;
        PartRecorder recorder(refuse);
        ExecuteOptions options;
        options.observer = &recorder;
        RecordingReporter reporter;
        const BatchResult r = executePlan(
            w.fs(), planFixedDate(w.fs(), entries, QDate(2003, 12, 24), later), reporter, options);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.message, QStringLiteral("refused"));
        // Refused before anything changed: as a journal that cannot be made.
        EXPECT_EQ(r.journalRefused, refuse == 0);
        EXPECT_EQ(r.cutOff, refuse != 0);
        const int stopAt = refuse == 0 ? 0 : 768;
        if (refuse == 0) {
            EXPECT_TRUE(reporter.maximums.empty());
            EXPECT_TRUE(reporter.positions.empty());
        } else {
            ASSERT_FALSE(reporter.positions.empty());
            EXPECT_EQ(reporter.positions.back(), stopAt - 1);
        }
        for (int row = 0; row < entries.size(); ++row) {
            const QString rel = relOf(entries[row]);
            if (!w.exists(rel) || w.time(rel) == std::nullopt || row % 97 == 5 || row % 89 == 3)
                continue;
            SCOPED_TRACE(row);
            EXPECT_EQ(w.time(rel) != kOldTime + row * 1000, row < stopAt);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Both, DateLooksInRun, ::testing::Bool(), test::worldName);

// Renames that wait for no other entry go to the observer in parts as well;
// a batch with a chain to resolve hands over its whole plan first.
class RenamesInParts : public ::testing::TestWithParam<bool> {};

TEST_P(RenamesInParts, OnlyWithoutAChainToResolve) {
    struct Case {
        const char* what;
        const char* start;  // the numbering's first value over f1 .. f1500
        bool resolveChains;
        int refuse;
        bool inParts;
        int renamed;
    };
    const Case cases[] = {
        {"new names", "1", true, -1, true, 1500},
        {"new names, third part refused", "1", true, 2, true, 768},
        {"renumbered by one: a chain", "2", true, -1, false, 1500},
        {"renumbered by one, chains not resolved", "2", false, -1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w(GetParam());
        QStringList entries;
        for (int i = 1; i <= 1500; ++i)
            entries << w.file(QStringLiteral("f%1").arg(i), i);
        const bool renumber = QByteArrayView(c.start) == "2";
        PartRecorder recorder(c.refuse);
        ExecuteOptions options;
        options.observer = &recorder;
        options.resolveChains = c.resolveChains;
        RecordingReporter reporter;
        const BatchResult r =
            executePlan(w.fs(), planNumeric(w.fs(), entries, {c.start, renumber ? "f" : "n", ""}),
                        reporter, options);
        EXPECT_EQ(recorder.begunInParts, c.inParts);
        EXPECT_EQ(recorder.outcomesAhead, 0);
        EXPECT_EQ(r.stopped, c.refuse >= 0);
        EXPECT_EQ(r.cutOff, c.refuse >= 0);
        EXPECT_FALSE(r.journalRefused);
        if (c.inParts && c.refuse < 0) {
            const std::vector<std::pair<int, int>> parts = {{0, 256}, {256, 768}, {768, 1500}};
            EXPECT_EQ(recorder.parts, parts);
        } else if (!c.inParts) {
            EXPECT_TRUE(recorder.parts.empty());
        }
        if (renumber) {
            // Without resolving, only the last entry finds its new name free.
            EXPECT_EQ(w.exists(QStringLiteral("f1501")), true);
            EXPECT_EQ(w.exists(QStringLiteral("f1")), c.renamed == 1);
        } else {
            EXPECT_EQ(int(w.names().filter(QRegularExpression(QStringLiteral("^n"))).size()),
                      c.renamed);
            // The walk goes in list order: what ran is the first part's.
            EXPECT_EQ(w.exists(QStringLiteral("f%1").arg(c.renamed + 1)), c.renamed < 1500);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Both, RenamesInParts, ::testing::Bool(), test::worldName);

}  // namespace
}  // namespace nw
