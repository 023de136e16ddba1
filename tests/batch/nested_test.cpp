// Folders renamed in the same batch as what lies inside them, chains whose
// end cannot move, entries gone since the plan: what the plan says is what
// the run does, and undo takes it all back.
#include "batch/plan/classify.h"
#include "batch/plan/dateplans.h"
#include "batch/plan/makeplan.h"
#include "batch/plan/renameplans.h"
#include "batch/run/execute.h"
#include "batch/run/journal/redo.h"
#include "batch/run/journal/store.h"
#include "batch/run/journal/undo.h"
#include "batch/run/journal/writer.h"
#include "platform/random.h"

#include "batch/world.h"
#include "common/recordingreporter.h"
#include "common/texts.h"

#include <sys/stat.h>
#include <QDirIterator>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace nw {
namespace {

using test::u;

using test::RecordingReporter;
using test::World;

// Every entry below D:\ by its identity (the inode on disk), so a test sees
// which entry ended up where, contents included.
std::map<quint64, QString> entriesById(World& w, const QString& rel = {}) {
    std::map<quint64, QString> out;
    const QString dir = rel.isEmpty() ? QStringLiteral("D:\\") : World::path(rel) + u'\\';
    const auto names = w.fs().readNames(dir);
    if (!names)
        return out;
    for (const NamedEntry& e : *names) {
        const QString r = rel.isEmpty() ? e.name.toString() : rel + u'\\' + e.name.toString();
        out[e.id] = r;
        const auto state = w.fs().entryState(World::path(r));
        if (state && (state->attributes & AttrDirectory))
            out.merge(entriesById(w, r));
    }
    return out;
}

class Nested : public ::testing::TestWithParam<bool> {
  protected:
    QTemporaryDir state;
    JournalStore store{state.path() + QStringLiteral("/namwandel")};

    BatchPlan numeric(World& w, const QStringList& entries, const QString& example) {
        PlanOptions options;
        options.resolveChains = true;
        return planNumeric(w.fs(), entries, {example, "", ""}, options);
    }
};

// Two parent folders swap their names while their subfolders are renamed
// too, in every order the list may hold them: each subfolder keeps its own
// contents and gets its own new name.
TEST_P(Nested, SwappedParentsKeepTheirChildren) {
    QStringList order = {u("T\\10"), u("T\\9"), u("T\\10\\s"), u("T\\9\\s")};
    std::sort(order.begin(), order.end());
    do {
        SCOPED_TRACE(order.join(u' ').toStdString());
        World w(GetParam());
        for (const char* d : {"T", "T\\10", "T\\10\\s", "T\\9", "T\\9\\s"})
            w.dir(u(d));
        w.file(u("T\\10\\s\\who"), 10);
        w.file(u("T\\9\\s\\who"), 9);
        const auto before = entriesById(w);
        QStringList entries;
        std::map<QString, QString> newName;
        for (const QString& rel : order) {
            newName[rel] = QString::number(9 + entries.size());
            entries << World::path(rel);
        }
        const BatchPlan plan = numeric(w, entries, "9");
        EXPECT_EQ(plan.problems(true), 0);
        RecordingReporter reporter;
        const BatchResult r = runJournaled(w.fs(), plan, reporter, store, true);
        EXPECT_EQ(r.failed, 0);
        EXPECT_EQ(reporter.positions.size(), 4u);
        for (const int tag : {9, 10}) {
            const QString parent = QStringLiteral("T\\%1").arg(tag);
            EXPECT_EQ(
                w.tag(u("T\\") + newName[parent] + u'\\' + newName[parent + u("\\s")] + u("\\who")),
                tag);
        }

        const UndoResult undo = undoLatest(w.fs(), store, reporter);
        EXPECT_TRUE(undo.message.isEmpty()) << undo.message.toStdString();
        EXPECT_EQ(undo.restored,
                  std::count_if(plan.steps.begin(), plan.steps.end(),
                                [](const PlanStep& s) { return s.newPath() != s.oldPath; }));
        EXPECT_EQ(entriesById(w), before);
    } while (std::next_permutation(order.begin(), order.end()));
}

// A folder below a parent that moves as part of a chain is renamed, under
// the parent's path at that moment.
TEST_P(Nested, FolderBelowAParentInAChain) {
    World w(GetParam());
    for (const char* d : {"T", "T\\0001", "T\\0001\\sub", "T\\0002"})
        w.dir(u(d));
    w.file(u("T\\0001\\sub\\fa"), 1);
    w.file(u("T\\0002\\fb"), 2);
    const auto before = entriesById(w);
    const BatchPlan plan = numeric(
        w, {World::path(u("T\\0001")), World::path(u("T\\0001\\sub")), World::path(u("T\\0002"))},
        "0002");
    EXPECT_EQ(plan.problems(true), 0);
    RecordingReporter reporter;
    const BatchResult r = runJournaled(w.fs(), plan, reporter, store, true);
    EXPECT_EQ(r.failed, 0);
    EXPECT_TRUE(reporter.failures.isEmpty());
    EXPECT_EQ(w.tag(u("T\\0002\\0003\\fa")), 1);
    EXPECT_EQ(w.tag(u("T\\0004\\fb")), 2);

    const UndoResult undo = undoLatest(w.fs(), store, reporter);
    EXPECT_TRUE(undo.message.isEmpty()) << undo.message.toStdString();
    EXPECT_EQ(entriesById(w), before);
}

// Without resolving chains the walk keeps its order: an entry below a folder
// renamed before it is marked and never touched, whatever now has its path.
TEST_P(Nested, InListOrderAStalePathIsNeverUsed) {
    World w(GetParam());
    w.dir(u("a"));
    w.dir(u("b"));
    w.file(u("a\\x"), 1);
    w.file(u("b\\x"), 2);
    // a -> c, then b -> a, then a\x: its path now names b's file.
    BatchPlan plan;
    plan.kind = BatchKind::Modification;
    for (const auto& [from, to] : {std::pair{"a", "c"}, {"b", "a"}, {"a\\x", "a\\y"}}) {
        PlanStep s;
        s.oldPath = World::path(u(from));
        s.setNewPath(World::path(u(to)));
        plan.steps.push_back(s);
    }
    classifyRenames(w.fs(), plan);
    EXPECT_EQ(plan.steps[2].cls, StepClass::ParentRenamedEarlier);
    RecordingReporter reporter;
    const BatchResult r = executePlan(w.fs(), plan, reporter);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(w.tag(u("c\\x")), 1);
    EXPECT_EQ(w.tag(u("a\\x")), 2);
}

// 0001 to 0005 renumbered by one, 0006 a folder outside the selection: the
// chain cannot start, so every member is marked with the reason of its end.
TEST_P(Nested, AChainBlockedAtItsEndBlocksEveryMember) {
    World w(GetParam());
    QStringList entries;
    for (int i = 1; i <= 5; ++i)
        entries << w.file(QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')), i);
    w.dir(u("0006"));
    const BatchPlan plan = numeric(w, entries, "0002");
    EXPECT_EQ(plan.problems(true), 5);
    EXPECT_EQ(plan.steps[4].cls, StepClass::TargetExists);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(plan.steps[row].cls, StepClass::ChainBlocked) << row;
        EXPECT_EQ(stepReason(plan, row),
                  u("Kette blockiert bei Eintrag 5: Ziel existiert bereits"));
    }
    RecordingReporter reporter;
    const BatchResult r = runJournaled(w.fs(), plan, reporter, store, true);
    EXPECT_EQ(r.failed, 5);
    EXPECT_EQ(w.names(), (QStringList{"0001", "0002", "0003", "0004", "0005", "0006"}));
}

// 0002 was deleted by another program after it was selected: its name is
// free, and its own step never moves the file that took that name.
TEST_P(Nested, AnEntryGoneSinceSelectionFreesItsName) {
    for (const bool chains : {true, false}) {
        SCOPED_TRACE(chains ? "chains resolved" : "list order");
        World w(GetParam());
        const QStringList entries = {w.file(u("0001"), 1), w.file(u("0002"), 2)};
        w.remove(u("0002"));
        PlanOptions options;
        options.resolveChains = chains;
        const BatchPlan plan = planNumeric(w.fs(), entries, {"0002", "", ""}, options);
        EXPECT_EQ(plan.steps[0].cls, StepClass::Ok);
        EXPECT_EQ(plan.steps[1].cls, StepClass::EntryMissing);
        EXPECT_EQ(plan.problems(chains), 1);
        RecordingReporter reporter;
        const BatchResult r = executePlan(w.fs(), plan, reporter, {chains, nullptr, nullptr});
        EXPECT_EQ(r.renamed, 1);
        EXPECT_EQ(reporter.failures, QStringList{World::path(u("0002"))});
        EXPECT_EQ(w.tags(), (std::map<QString, int>{{"0002", 1}}));
    }
}

// The same when the entry vanishes between the plan and the run: the step
// finds another entry at its path and leaves it alone.
TEST_P(Nested, AnEntryGoneSinceThePlanNeverMovesAnother) {
    World w(GetParam());
    const QStringList entries = {w.file(u("0001"), 1), w.file(u("0002"), 2)};
    const BatchPlan plan = planNumeric(w.fs(), entries, {"0002", "", ""});
    ASSERT_EQ(plan.steps[0].cls, StepClass::TargetFreedBySelection);
    w.remove(u("0002"));
    RecordingReporter reporter;
    const BatchResult r = executePlan(w.fs(), plan, reporter);
    EXPECT_EQ(r.renamed, 1);
    EXPECT_EQ(w.tags(), (std::map<QString, int>{{"0002", 1}}));
}

INSTANTIATE_TEST_SUITE_P(Both, Nested, ::testing::Bool(), test::worldName);

// A new full path longer than the system allows is marked before the run.
TEST(NestedOnDisk, PathLongerThanTheSystemAllows) {
    World w(true);
    QString rel;
    const QString part(100, u'd');
    while (w.hostRoot().size() + rel.size() + 101 < 3990)
        rel += (rel.isEmpty() ? QString() : QStringLiteral("\\")) + part;
    w.dir(rel);
    const QString shortName = w.file(rel + u("\\a"), 1);
    const QString fits = w.file(rel + u("\\b"), 2);
    const qsizetype room = FileSystem::kMaxPathBytes - w.fs().pathBytes(World::path(rel)) - 1;
    BatchPlan plan;
    plan.kind = BatchKind::Modification;
    plan.steps.push_back(
        PlanStep::rename(shortName, World::path(rel) + u'\\' + QString(room + 1, u'n')));
    plan.steps.push_back(PlanStep::rename(fits, World::path(rel) + u'\\' + QString(room, u'n')));
    classifyRenames(w.fs(), plan);
    EXPECT_EQ(plan.steps[0].cls, StepClass::PathTooLong);
    ASSERT_LT(room, 255);
    EXPECT_EQ(plan.steps[1].cls, StepClass::Ok);
    EXPECT_EQ(stepReason(plan, 0), u("Pfad zu lang"));
}

// Random trees of folders and files, random selections over several levels
// in random order, renumbering and permutations (swaps, rotations): the
// disk after the run is what the plan says, and undo restores every entry.
TEST(NestedOnDisk, RandomTreesPlanEqualsRunAndUndoRestores) {
    std::mt19937 gen(19);
    QTemporaryDir state;
    const JournalStore store(state.path() + QStringLiteral("/namwandel"), 3);
    int withFoldersMovedAboveEntries = 0;  // the cases this property is about
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        World w(true);
        // Folders at up to three levels, named by small numbers so that
        // renumbering collides with names that are there.
        std::vector<QString> all;
        std::vector<QString> folders{QString()};
        const int count = 4 + int(gen() % 14);
        for (int i = 0; i < count; ++i) {
            const QString& in = folders[gen() % folders.size()];
            if (in.count(u'\\') >= 2 && !in.isEmpty())
                continue;
            const QString name = QString::number(1 + gen() % 6);
            const QString rel = in.isEmpty() ? name : in + u'\\' + name;
            if (w.exists(rel))
                continue;
            if (gen() % 2) {
                w.dir(rel);
                folders.push_back(rel);
            } else {
                w.file(rel, i);
            }
            all.push_back(rel);
        }
        std::shuffle(all.begin(), all.end(), gen);
        const size_t take = 1 + gen() % all.size();
        QStringList entries;
        for (size_t i = 0; i < take; ++i)
            entries << World::path(all[i]);
        const auto before = entriesById(w);

        BatchPlan plan;
        if (gen() % 2) {
            PlanOptions options;
            options.resolveChains = true;
            plan = planNumeric(w.fs(), entries, {QString::number(1 + gen() % 4), "", ""}, options);
        } else {
            // Each folder's selected names permuted among themselves, a few
            // to names of their own.
            std::map<QString, std::vector<int>> byFolder;
            for (int row = 0; row < entries.size(); ++row)
                byFolder[entries[row].left(entries[row].lastIndexOf(u'\\') + 1)].push_back(row);
            plan.kind = BatchKind::Modification;
            plan.steps.resize(size_t(entries.size()));
            for (auto& [dir, rows] : byFolder) {
                std::vector<int> to = rows;
                std::shuffle(to.begin(), to.end(), gen);
                for (size_t i = 0; i < rows.size(); ++i) {
                    PlanStep& s = plan.steps[size_t(rows[i])];
                    s.oldPath = entries[rows[i]];
                    s.setNewPath(gen() % 6 == 0 ? dir + QStringLiteral("n%1").arg(gen() % 3)
                                                : entries[to[i]]);
                }
            }
            classifyRenames(w.fs(), plan, {}, {}, true);
        }

        // What the plan says the disk becomes: every entry that moves as
        // planned takes its new name, wherever its folder went.
        std::map<QString, QString> newName;
        for (const PlanStep& s : plan.steps) {
            if (s.cls == StepClass::Ok || s.cls == StepClass::BecomesHidden ||
                s.cls == StepClass::TargetFreedBySelection)
                newName[s.oldPath.mid(3)] = s.newPath().mid(s.newPath().lastIndexOf(u'\\') + 1);
        }
        std::map<quint64, QString> expected;
        for (const auto& [id, rel] : before) {
            const QStringList parts = rel.split(u'\\');
            QString out;
            QString old;
            for (const QString& part : parts) {
                old += (old.isEmpty() ? QString() : QStringLiteral("\\")) + part;
                const auto it = newName.find(old);
                out += (out.isEmpty() ? QString() : QStringLiteral("\\")) +
                       (it != newName.end() ? it->second : part);
            }
            expected[id] = out;
        }

        for (size_t row = 0; row < plan.parentStep.size(); ++row) {
            const qint32 parent = plan.parentStep[row];
            if (parent >= 0 && newName.count(plan.steps[size_t(parent)].oldPath.mid(3)) &&
                newName.count(plan.steps[row].oldPath.mid(3))) {
                ++withFoldersMovedAboveEntries;
                break;
            }
        }

        RecordingReporter reporter;
        const BatchResult r = runJournaled(w.fs(), plan, reporter, store, true);
        ASSERT_EQ(entriesById(w), expected) << "run";
        EXPECT_EQ(r.failed, plan.problems(true));
        EXPECT_EQ(reporter.positions.size(), plan.steps.size());

        const UndoResult undo = undoLatest(w.fs(), store, reporter);
        ASSERT_EQ(entriesById(w), before) << "undo: " << undo.message.toStdString();
        EXPECT_EQ(undo.notRestored, 0);
        store.prune();
    }
    EXPECT_GT(withFoldersMovedAboveEntries, 50);
}

}  // namespace
}  // namespace nw
