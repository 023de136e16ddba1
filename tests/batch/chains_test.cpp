/*
 * Runs rename batches whose targets are still held by other entries of the same batch, and checks
 * that chains and cycles end with each file's content under its expected name. Each test builds
 * files with integer tags in a World, gets a BatchPlan from a planner or from handPlan, and hands
 * it to executePlan with resolving switched on. Names and tags are then compared, since a tag
 * shows which content sits behind a name. HookFs wraps the world's file system where a test has to
 * interfere between two renames or refuse one.
 */
#include "batch/plan/classify.h"
#include "batch/plan/dateplans.h"
#include "batch/plan/makeplan.h"
#include "batch/plan/renameplans.h"
#include "batch/run/execute.h"
#include "platform/random.h"

#include "batch/world.h"
#include "common/recordingreporter.h"
#include "common/texts.h"

#include <functional>
#include <random>
#include <set>

namespace nw {
namespace {

using test::u;

using test::RecordingReporter;
using test::World;

// Passes everything on to another file system and lets a test act after a
// chosen rename: another program creating a file in the middle of a batch.
class HookFs : public FileSystem {
  public:
    // The wrapped file system is held by reference and not owned, so the World it comes from must
    // outlive the hook.
    explicit HookFs(FileSystem& inner) : inner_(inner) {}
    // Called after failed renames too, with ok false, and also for moves to or from a temporary
    // name. A hook must therefore check ok and the paths before it acts.
    std::function<void(const QString& from, const QString& to, bool ok)> afterRename;

    std::vector<Drive> drives() const override { return inner_.drives(); }
    std::unique_ptr<DirectoryReader> openDirectory(const QString& dir,
                                                   EntryDetail detail) override {
        return inner_.openDirectory(dir, detail);
    }
    RenameResult renameEntry(const QString& from, const QString& to) override {
        // The rename is finished before the hook runs, so a file created in the hook can take the
        // name just freed. The result is already fixed by then and goes back to the caller
        // unchanged.
        const RenameResult result = inner_.renameEntry(from, to);
        // An empty std::function throws when called; this check lets subclasses and tests leave
        // the hook unset.
        if (afterRename)
            afterRename(from, to, result == RenameResult::Done);
        return result;
    }
    bool setLastWriteTime(const QString& path, qint64 msecs) override {
        return inner_.setLastWriteTime(path, msecs);
    }
    bool setLastWriteTimeExact(const QString& path, qint64 msecs, qint32 nanos) override {
        return inner_.setLastWriteTimeExact(path, msecs, nanos);
    }
    std::optional<EntryIdentity> identity(const QString& path) override {
        return inner_.identity(path);
    }
    QString startDirectory() const override { return inner_.startDirectory(); }
    std::optional<NameList> readNames(const QString& dir) override { return inner_.readNames(dir); }
    std::optional<EntryState> entryState(const QString& path) override {
        return inner_.entryState(path);
    }

  private:
    FileSystem& inner_;
};

// A rename plan built by hand: pairs of names in one folder rel.
BatchPlan handPlan(FileSystem& fs, const QString& rel,
                   const std::vector<std::pair<QString, QString>>& renames) {
    BatchPlan plan;
    plan.kind = BatchKind::Modification;
    // The separator is added just for a named folder; with an empty rel the names go straight
    // behind the root path.
    const QString dir = World::path(rel.isEmpty() ? rel : rel + u'\\');
    for (const auto& [from, to] : renames) {
        PlanStep s;
        s.oldPath = dir + from;
        s.setNewPath(dir + to);
        plan.steps.push_back(s);
    }
    // Classification comes after the loop because it works on the whole plan: whether a target is
    // free depends on the other steps as well as on the files present.
    classifyRenames(fs, plan);
    return plan;
}

// Looks in the one folder given, not below it, so a caller working in a subfolder has to pass its
// rel.
bool anyTempName(World& w, const QString& rel = {}) {
    for (const QString& n : w.names(rel)) {
        if (n.startsWith(u(".namwandel")))
            return true;
    }
    return false;
}

class Chains : public ::testing::TestWithParam<bool> {};

TEST_P(Chains, ResolvedBatches) {
    struct Case {
        const char* what;
        // A function rather than a finished plan, because the plan must be made against the files
        // of one particular World, and each case is run in two of them.
        std::function<BatchPlan(World&)> make;
        std::map<QString, int> after;  // name -> tag in D:\ (or in the folder below)
        QString rel;
        int failures = 0;
    };
    const std::vector<Case> cases = {
        {"renumber by +1",
         [](World& w) {
             QStringList e;
             for (int i = 1; i <= 5; ++i)
                 e << w.file(QString::number(i), i);
             // Gives 1 to 2, 2 to 3, up to 5 to 6. Just 6 is free at the start, so the renames
             // have to run from the last entry back to the first.
             return planNumeric(w.fs(), e, {"2", "", ""});
         },
         {{"2", 1}, {"3", 2}, {"4", 3}, {"5", 4}, {"6", 5}},
         {},
         0},
        {"renumber by -1",
         [](World& w) {
             QStringList e;
             for (int i = 2; i <= 6; ++i)
                 e << w.file(QString::number(i), i);
             // The mirror case: 2 goes to 1, which is free, and each later entry moves to the name
             // its predecessor has just left, so the given order already works.
             return planNumeric(w.fs(), e, {"1", "", ""});
         },
         {{"1", 2}, {"2", 3}, {"3", 4}, {"4", 5}, {"5", 6}},
         {},
         0},
        {"swap by letter case",
         [](World& w) {
             Random random;
             // Inverting the case turns a.TXT into A.txt and A.txt into a.TXT, a cycle of two.
             // Both files exist side by side, so the world must tell names apart by letter case.
             return planNameModification(w.fs(), {w.file("a.TXT", 1), w.file("A.txt", 2)},
                                         {u("Groß- / Kleinschreibung umkehren"), {}, {}}, random, 1,
                                         LocaleFormats(QLocale(QLocale::German, QLocale::Germany)));
         },
         {{"A.txt", 1}, {"a.TXT", 2}},
         {},
         0},
        {"three-entry rotation",
         [](World& w) {
             w.file("a", 1);
             w.file("b", 2);
             w.file("c", 3);
             // No target is free in a closed cycle, so no order of direct renames can work and one
             // entry has to step aside first. Afterwards a holds the content of c, tag 3.
             return handPlan(w.fs(), {}, {{"a", "b"}, {"b", "c"}, {"c", "a"}});
         },
         {{"a", 3}, {"b", 1}, {"c", 2}},
         {},
         0},
        {"case-only rename onto an entry that stays",
         [](World& w) {
             Random random;
             // A.TXT is already in upper case and keeps its name, so a.txt can never get it.
             // Unlike in a chain, waiting does not free the target, hence the one expected
             // failure.
             return planNameModification(w.fs(), {w.file("A.TXT", 1), w.file("a.txt", 2)},
                                         {u("Alles groß schreiben"), {}, {}}, random, 1,
                                         LocaleFormats(QLocale(QLocale::German, QLocale::Germany)));
         },
         {{"A.TXT", 1}, {"a.txt", 2}},
         {},
         1},
        {"chains in two folders of a recursive selection",
         [](World& w) {
             w.dir("d1");
             w.dir("d2");
             // Numbering runs on across the folders: d1 gets 2 and 3, d2 gets 4 and 5. Each folder
             // thus holds its own chain, 2 to 3 before 1 to 2 and 4 to 5 before 3 to 4.
             return planNumeric(
                 w.fs(),
                 {w.file("d1\\1", 1), w.file("d1\\2", 2), w.file("d2\\3", 3), w.file("d2\\4", 4)},
                 {"2", "", ""});
         },
         {{"4", 3}, {"5", 4}},
         "d2",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w(GetParam());
        const BatchPlan plan = c.make(w);
        RecordingReporter reporter;
        const BatchResult r = executePlan(w.fs(), plan, reporter, {true, nullptr, nullptr});
        EXPECT_EQ(w.tags(c.rel), c.after);
        EXPECT_EQ(r.failed, c.failures);
        EXPECT_EQ(reporter.failures.size(), c.failures);
        EXPECT_FALSE(anyTempName(w, c.rel));
        // One gauge position per entry, whatever the order.
        EXPECT_EQ(reporter.positions.size(), plan.steps.size());
        // The table describes d2 alone, so the other folder is checked here.
        if (c.rel == u"d2") {
            EXPECT_EQ(w.tags(u("d1")), (std::map<QString, int>{{"2", 1}, {"3", 2}}));
        }
        // Without resolving, the same plan fails where the chain is held.
        World again(GetParam());
        // The first run has renamed its files, so the comparison needs a new world and a plan made
        // from it.
        const BatchPlan plain = c.make(again);
        RecordingReporter plainReporter;
        const BatchResult pr = executePlan(again.fs(), plain, plainReporter);
        // Taken in the given order, the steps must fail exactly as often as the plan itself counts
        // problems.
        EXPECT_EQ(pr.failed, plain.problems(false));
    }
}

// Another program creates a file at a name the chain has just freed: that
// step fails, nothing is replaced, the entries behind it keep their names.
TEST_P(Chains, ForeignFileInTheMiddleOfAChain) {
    World w(GetParam());
    QStringList e;
    for (int i = 1; i <= 4; ++i)
        e << w.file(QString::number(i), i);
    const BatchPlan plan = planNumeric(w.fs(), e, {"2", "", ""});
    HookFs hook(w.fs());
    // The chain runs 4 to 5, then 3 to 4. As soon as 3 is free the foreign file, tag 99, takes it,
    // before 2 can move there.
    hook.afterRename = [&](const QString& from, const QString&, bool ok) {
        if (ok && from == World::path(u("3")))
            w.file(u("3"), 99);
    };
    RecordingReporter reporter;
    const BatchResult r = executePlan(hook, plan, reporter, {true, nullptr, nullptr});
    EXPECT_EQ(w.tags(),
              (std::map<QString, int>{{"1", 1}, {"2", 2}, {"3", 99}, {"4", 3}, {"5", 4}}));
    // The order matters: 2 fails first because 3 is taken, and then 1 fails because 2 never left
    // its name.
    EXPECT_EQ(reporter.failures, (QStringList{World::path(u("2")), World::path(u("1"))}));
    EXPECT_EQ(r.failed, 2);
    EXPECT_FALSE(anyTempName(w));
}

// A rename inside a cycle that fails for its own reasons: everything done so
// far is backed out, the temporary name is gone, every entry keeps its name.
TEST_P(Chains, FailedStepInACycleBacksOut) {
    World w(GetParam());
    w.file(u("a"), 1);
    w.file(u("b"), 2);
    w.file(u("c"), 3);
    const BatchPlan plan = handPlan(w.fs(), {}, {{"a", "b"}, {"b", "c"}, {"c", "a"}});
    // b -> c is refused (as a locked entry would be).
    class Refusing : public HookFs {
      public:
        using HookFs::HookFs;
        RenameResult renameEntry(const QString& from, const QString& to) override {
            // The leading backslash makes this match the whole names b and c. Moves that involve a
            // temporary name, and the way back from c to b, pass through.
            if (from.endsWith(u"\\b") && to.endsWith(u"\\c"))
                return RenameResult::Failed;
            return HookFs::renameEntry(from, to);
        }
    } refusing(w.fs());
    RecordingReporter reporter;
    const BatchResult r = executePlan(refusing, plan, reporter, {true, nullptr, nullptr});
    EXPECT_EQ(w.tags(), (std::map<QString, int>{{"a", 1}, {"b", 2}, {"c", 3}}));
    // One rename is refused, yet all three entries count as failed, because none of them ends up
    // with its new name.
    EXPECT_EQ(r.failed, 3);
    EXPECT_EQ(r.renamed, 0);
    EXPECT_FALSE(anyTempName(w));
}

// Within a cycle, a name taken by another program blocks every way back:
// nothing is replaced, every entry is reported, and the one that stepped
// aside keeps its temporary name in the same folder (undo finds it there).
TEST_P(Chains, ForeignFileInACycleReplacesNothing) {
    World w(GetParam());
    w.file(u("a"), 1);
    w.file(u("b"), 2);
    w.file(u("c"), 3);
    const BatchPlan plan = handPlan(w.fs(), {}, {{"a", "b"}, {"b", "c"}, {"c", "a"}});
    HookFs hook(w.fs());
    hook.afterRename = [&](const QString& from, const QString& to, bool ok) {
        // Waits for a to step aside to its temporary name and then occupies a. That blocks c,
        // which wants the name, and also the return of a itself.
        if (ok && from == World::path(u("a")) && to.contains(u".namwandel"))
            w.file(u("a"), 99);
    };
    RecordingReporter reporter;
    const BatchResult r = executePlan(hook, plan, reporter, {true, nullptr, nullptr});
    EXPECT_EQ(r.failed, 3);
    // The temporary name is not known in advance, so contents are compared without names. A
    // multiset would also reveal a tag that is lost or present twice.
    std::multiset<int> contents;
    for (const auto& [name, tag] : w.tags())
        contents.insert(tag);
    EXPECT_EQ(contents, (std::multiset<int>{1, 2, 3, 99}));
    EXPECT_EQ(w.tag(u("a")), 99);
}

// Random names, random permutations as targets, some new names: every entry
// gets its name, the contents are all still there, no temporary name is left.
TEST(ChainsOnDisk, RandomPermutations) {
    // The fixed seed makes the generator deliver the same numbers on each run, so a failing round
    // can be repeated.
    std::mt19937 gen(5);
    for (int round = 0; round < 40; ++round) {
        World w(true);
        const int n = 2 + int(gen() % 20);
        std::vector<QString> names;
        std::vector<int> tags;
        for (int i = 0; i < n; ++i) {
            names.push_back(QStringLiteral("n%1").arg(gen() % 1000));
            // A name drawn twice is dropped, so a round may have fewer than n entries. Tags then
            // have gaps: if the draw for i = 1 collides, the tags start 0, 2. What counts is that
            // names and tags stay parallel.
            if (w.exists(names.back())) {
                names.pop_back();
                continue;
            }
            w.file(names.back(), i);
            tags.push_back(i);
        }
        std::vector<QString> targets = names;
        // A shuffle may leave an entry on its own name; the plan then contains a step without a
        // change, which still has to advance the gauge.
        std::shuffle(targets.begin(), targets.end(), gen);
        for (QString& t : targets) {
            // About one target in five becomes a new name, which opens cycles into chains. The
            // prefix keeps these names apart from the n names already on disk.
            if (gen() % 5 == 0)
                t = QStringLiteral("fresh%1").arg(gen());
        }
        std::vector<std::pair<QString, QString>> renames;
        std::map<QString, int> expected;
        for (size_t i = 0; i < names.size(); ++i) {
            renames.emplace_back(names[i], targets[i]);
            expected[targets[i]] = tags[i];
        }
        const BatchPlan plan = handPlan(w.fs(), {}, renames);
        RecordingReporter reporter;
        const BatchResult r = executePlan(w.fs(), plan, reporter, {true, nullptr, nullptr});
        EXPECT_EQ(r.failed, 0) << "round " << round;
        EXPECT_EQ(w.tags(), expected) << "round " << round;
        EXPECT_EQ(reporter.positions.size(), names.size());
    }
}

// Runs each Chains test with false and with true; the value goes to the World constructor, where
// true selects the real disk.
INSTANTIATE_TEST_SUITE_P(Both, Chains, ::testing::Bool(), test::worldName);

}  // namespace
}  // namespace nw
