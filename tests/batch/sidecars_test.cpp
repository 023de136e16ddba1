// Sidecar files taken along with renamed files: who belongs to whom, the
// names they get, conflicts of a member, chains through members, the run
// keeping a group together, and undo of whole groups.
#include "batch/plan/sidecars.h"
#include "batch/run/journal/undo.h"
#include "platform/random.h"
#include "platform/winpath.h"

#include "batch/world.h"
#include "common/recordingreporter.h"
#include "common/runbatch.h"
#include "common/texts.h"

#include <QTemporaryDir>
#include <random>

namespace nw {
namespace {

using test::RecordingReporter;
using test::u;
using test::World;

PlanRequest numbering(const QStringList& entries, const QString& example = QStringLiteral("0001"),
                      const QString& addition = QStringLiteral("Urlaub "), bool sidecars = true) {
    PlanRequest request =
        test::namingRequest(BatchKind::Numeric, entries, {example, addition, QString()});
    request.sidecars = sidecars;
    return request;
}

PlanRequest modification(const QStringList& entries, const char* name, const QString& p1 = {},
                         const QString& p2 = {}) {
    PlanRequest request = test::modificationRequest(entries, {u(name), p1, p2}, Random(1), 1);
    request.sidecars = true;
    return request;
}

BatchPlan planOf(World& w, PlanRequest request, bool resolveChains = true) {
    request.resolveChains = resolveChains;
    return makePlan(w.fs(), request, test::german(), PlanOptions::forRun(resolveChains));
}

// The old names of a row's members, in the plan's order.
QStringList membersOf(const BatchPlan& plan, int row) {
    QStringList out;
    for (int k = 0; k < plan.sidecarCount(row); ++k)
        out << namePart(plan.sidecars[size_t(plan.sidecarStart[size_t(row)] + k)].oldPath);
    return out;
}

class Sidecars : public ::testing::TestWithParam<bool> {
  protected:
    QTemporaryDir state;
    JournalStore store{state.path() + QStringLiteral("/namwandel")};
};

// Groups through a numeric renaming and through modifications (one that
// walks backwards), each member with its own extension, and undo of it all.
TEST_P(Sidecars, GroupsMoveTogetherAndComeBackWhole) {
    struct Case {
        const char* what;
        std::function<PlanRequest(const QStringList&)> request;
        std::map<QString, int> after;
    };
    const std::vector<Case> cases = {
        {"numeric",
         [](const QStringList& e) { return numbering(e); },
         {{"Urlaub 0001.cr2", 1},
          {"Urlaub 0001.xmp", 2},
          {"Urlaub 0001.JPG", 3},
          {"Urlaub 0001.cr2.xmp", 4},
          {"Urlaub 0002.cr2", 5},
          {"Urlaub 0002.xmp", 6},
          {"IMG_0003.xmp", 7},
          {"notiz.txt", 8}}},
        {"replace, walking backwards",
         [](const QStringList& e) {
             return modification(e, "Ausdruck ersetzen", QStringLiteral("IMG"),
                                 QStringLiteral("Foto"));
         },
         {{"Foto_0001.CR2", 1},
          {"Foto_0001.xmp", 2},
          {"Foto_0001.JPG", 3},
          {"Foto_0001.CR2.xmp", 4},
          {"Foto_0002.CR2", 5},
          {"Foto_0002.xmp", 6},
          {"IMG_0003.xmp", 7},
          {"notiz.txt", 8}}},
        {"lower case",
         [](const QStringList& e) { return modification(e, "Alles klein schreiben"); },
         {{"img_0001.cr2", 1},
          {"img_0001.xmp", 2},
          {"img_0001.JPG", 3},
          {"img_0001.cr2.xmp", 4},
          {"img_0002.cr2", 5},
          {"img_0002.xmp", 6},
          {"IMG_0003.xmp", 7},
          {"notiz.txt", 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w(GetParam());
        const QStringList entries = {w.file("IMG_0001.CR2", 1), w.file("IMG_0002.CR2", 5)};
        w.file("IMG_0001.xmp", 2);
        w.file("IMG_0001.JPG", 3);
        w.file("IMG_0001.CR2.xmp", 4);
        w.file("IMG_0002.xmp", 6);
        w.file("IMG_0003.xmp", 7);
        w.file("notiz.txt", 8);
        const auto before = w.tags();
        PlanRequest request = c.request(entries);
        RecordingReporter reporter;
        const test::BatchRun run = test::runBatch(w.fs(), request, reporter, {true, &store});
        EXPECT_EQ(run.result.renamed, 2);  // a group counts once
        EXPECT_EQ(run.result.failed, 0);
        EXPECT_EQ(w.tags(), c.after);
        RecordingReporter undoReporter;
        const UndoResult undo = undoLatest(w.fs(), store, undoReporter);
        EXPECT_EQ(undo.notRestored, 0) << undo.message.toStdString();
        EXPECT_EQ(w.tags(), before);
    }
}

// Who takes whom along.
TEST_P(Sidecars, MembersAreTheFilesNamedLikeAFileAndNoOthers) {
    World w(GetParam());
    const QString raw = w.file("IMG_1.CR2");
    const QString jpg = w.file("IMG_1.JPG");
    const QString xmp = w.file("IMG_1.xmp");
    w.file("IMG_1.JPG.xmp");  // extends the second file's whole name
    w.file("img_1.pp3");      // names compare exactly
    w.file(".IMG_1.xmp");     // hidden
    w.file("IMG_1");          // no extension: not "another extension"
    w.dir("IMG_1.d");         // a folder is never a member
    const QString folder = w.dir("Reise");
    w.file("Reise.txt");  // a folder takes nothing along
    const QString alone = w.file("IMG_2.CR2");
    w.file("IMG_2.CR2.xmp");
    w.file("IMG_2.xmp");

    // The shared xmp goes with the first file; the selected one is a row.
    {
        const BatchPlan plan = planOf(w, numbering({raw, jpg, folder, alone}));
        EXPECT_EQ(membersOf(plan, 0), QStringList{"IMG_1.xmp"});
        EXPECT_EQ(membersOf(plan, 1), QStringList{"IMG_1.JPG.xmp"});
        EXPECT_EQ(membersOf(plan, 2), QStringList{});
        EXPECT_EQ(membersOf(plan, 3), (QStringList{"IMG_2.CR2.xmp", "IMG_2.xmp"}));
        EXPECT_EQ(sidecarSummary(plan, 3), u("+ 2 Begleitdateien: IMG_2.CR2.xmp, IMG_2.xmp"));
        EXPECT_EQ(sidecarSummary(plan, 0), u("+ 1 Begleitdatei: IMG_1.xmp"));
        EXPECT_EQ(sidecarSummary(plan, 2), QString());
    }
    // A selected sidecar is renamed once, as its own row.
    {
        const BatchPlan plan = planOf(w, numbering({raw, xmp}));
        EXPECT_EQ(membersOf(plan, 0), QStringList{"IMG_1.JPG"});
        EXPECT_EQ(membersOf(plan, 1), QStringList{});
    }
    // The option off: no members, the plan as before.
    {
        const BatchPlan plan = planOf(w, numbering({raw, alone}, "0001", "Urlaub ", false));
        EXPECT_FALSE(plan.hasSidecars());
        EXPECT_TRUE(plan.sidecarStart.empty());
    }
}

TEST(SidecarNames, EachMemberKeepsItsOwnExtension) {
    struct Row {
        const char* file;
        const char* fileNew;
        const char* member;
        const char* memberNew;
    };
    const Row rows[] = {
        {"IMG_0001.CR2", "Urlaub 0001.cr2", "IMG_0001.xmp", "Urlaub 0001.xmp"},
        {"IMG_0001.CR2", "Urlaub 0001.cr2", "IMG_0001.JPG", "Urlaub 0001.JPG"},
        {"IMG_0001.CR2", "Urlaub 0001.cr2", "IMG_0001.CR2.xmp", "Urlaub 0001.cr2.xmp"},
        {"IMG_0001.CR2", "Urlaub 0001", "IMG_0001.xmp", "Urlaub 0001.xmp"},
        {"IMG_0001.CR2", "Urlaub 0001", "IMG_0001.CR2.xmp", "Urlaub 0001.xmp"},
        {"a.b.c", "x.y", "a.b.xmp", "x.xmp"},
        {"README", "Liesmich.txt", "README.md", "Liesmich.md"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(sidecarNewName(u(r.file), u(r.fileNew), u(r.member)), u(r.memberNew))
            << r.file << " / " << r.member;
    }
}

// A member's conflict marks its row, names the member, and the run leaves
// that group alone; the other group moves.
TEST_P(Sidecars, AMembersConflictStopsItsGroupBeforeAnythingMoves) {
    struct Case {
        const char* what;
        const char* blocker;  // a file beside the group, or none
        StepClass cls;
        const char* reason;
    };
    const Case cases[] = {
        {"target exists", "Urlaub 0001.xmp", StepClass::TargetExists,
         "Begleitdatei IMG_0001.xmp: Ziel existiert bereits"},
        {"same new name as its own file", "IMG_0001.cr2", StepClass::SameNewName,
         "Begleitdatei IMG_0001.cr2: Gleicher neuer Name wie Eintrag 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w(GetParam());
        const QStringList entries = {w.file("IMG_0001.CR2", 1), w.file("IMG_0002.CR2", 3)};
        w.file("IMG_0001.xmp", 2);
        w.file("IMG_0002.xmp", 4);
        w.file(u(c.blocker), 9);
        const BatchPlan plan = planOf(w, numbering(entries));
        EXPECT_EQ(plan.steps[0].cls, c.cls);
        EXPECT_EQ(stepReason(plan, 0), u(c.reason));
        EXPECT_TRUE(movesAsPlanned(plan.steps[1].cls));
        EXPECT_EQ(plan.problems(true), 1);

        const auto before = w.tags();
        RecordingReporter reporter;
        PlanRequest request = numbering(entries);
        const test::BatchRun run = test::runBatch(w.fs(), request, reporter, {true, &store});
        EXPECT_EQ(run.result.renamed, 1);
        EXPECT_EQ(run.result.failed, 1);
        auto after = w.tags();
        for (const char* name : {"IMG_0001.CR2", "IMG_0001.xmp"})
            EXPECT_EQ(after[u(name)], before.at(u(name))) << name;
        EXPECT_EQ(after[u("Urlaub 0002.cr2")], 3);
        EXPECT_EQ(after[u("Urlaub 0002.xmp")], 4);
        EXPECT_EQ(after.size(), before.size());
    }
}

// A member whose new name is invalid, or whose path is too long, marks its
// row the same way, though the file's own new name is fine.
TEST(SidecarConflicts, InvalidAndTooLongMembersMarkTheirRow) {
    World w(false);
    const QString file = w.file("a.CR2");
    // 255 characters, the most a name may have; four more in the new name.
    const QString member = "a.CR2." + QString(249, u'e');
    w.file(member);
    const BatchPlan plan = planOf(w, modification({file}, "Ausdruck einfügen", "bbbb", "1"));
    ASSERT_EQ(plan.sidecarCount(0), 1);
    EXPECT_EQ(plan.sidecars[0].cls, StepClass::InvalidName);
    EXPECT_EQ(plan.steps[0].cls, StepClass::InvalidName);
    EXPECT_EQ(stepReason(plan, 0), "Begleitdatei " + member + u(": Ungültiger Name"));

    // Path lengths count on a real disk only.
    World deep(true);
    QString rel;
    const QString part(100, u'd');
    while (deep.hostRoot().size() + rel.size() + 101 < 3990)
        rel += (rel.isEmpty() ? QString() : QStringLiteral("\\")) + part;
    deep.dir(rel);
    rel += u'\\';
    const qsizetype dirBytes = deep.fs().pathBytes(World::path(rel.chopped(1)));
    // The member's old path is as long as a path may be; its new one, with
    // the file's longer new name in front, is longer.
    const QString longMember = "x.CR2." + QString(FileSystem::kMaxPathBytes - dirBytes - 7, u'e');
    ASSERT_LT(longMember.size(), 200);
    const QString raw = deep.file(rel + "x.CR2");
    deep.file(rel + longMember);
    const BatchPlan longPlan = planOf(deep, numbering({raw}, "1", "yyyyyyyyyy"));
    ASSERT_EQ(longPlan.sidecarCount(0), 1);
    EXPECT_EQ(longPlan.sidecars[0].cls, StepClass::PathTooLong);
    EXPECT_EQ(longPlan.steps[0].cls, StepClass::PathTooLong);
    EXPECT_EQ(stepReason(longPlan, 0), "Begleitdatei " + longMember + u(": Pfad zu lang"));
}

// A member that fails in the run (a file took its name after the plan)
// stops its group: the file stays, the members moved go back.
TEST_P(Sidecars, AFailureInTheRunLeavesTheGroupAsItWas) {
    for (const char* taken : {"Urlaub 0001.xmp", "Urlaub 0001.cr2"}) {
        SCOPED_TRACE(taken);
        World w(GetParam());
        const QStringList entries = {w.file("IMG_0001.CR2", 1)};
        w.file("IMG_0001.JPG", 2);
        w.file("IMG_0001.xmp", 3);
        const BatchPlan plan = planOf(w, numbering(entries));
        ASSERT_EQ(plan.sidecarCount(0), 2);
        ASSERT_EQ(plan.steps[0].cls, StepClass::Ok);
        w.file(u(taken), 9);
        const auto before = w.tags();
        RecordingReporter reporter;
        ExecuteOptions options;
        options.resolveChains = true;
        const BatchResult r = executePlan(w.fs(), plan, reporter, options);
        EXPECT_EQ(r.failed, 1);
        EXPECT_EQ(w.tags(), before);
        EXPECT_EQ(reporter.failures, QStringList{entries[0]});
    }
}

// Renumbering by one, and a swap: the members' names are each other's, as
// are their files'; the chains run through the members.
TEST_P(Sidecars, ChainsRunThroughMembers) {
    struct Case {
        const char* what;
        std::function<PlanRequest(const QStringList&)> request;
        std::map<QString, int> after;
    };
    const std::vector<Case> cases = {
        {"renumbered by one",
         [](const QStringList& e) { return numbering(e, "2", "IMG_"); },
         {{"IMG_2.cr2", 1}, {"IMG_2.xmp", 2}, {"IMG_3.cr2", 3}, {"IMG_3.xmp", 4}}},
        {"swapped by letter case",
         [](const QStringList& e) { return modification(e, "Groß- / Kleinschreibung umkehren"); },
         {{"img_1.cr2", 1}, {"img_1.xmp", 2}, {"IMG_1.CR2", 3}, {"IMG_1.XMP", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w(GetParam());
        const bool swap = std::string(c.what).starts_with("swapped");
        QStringList entries;
        if (swap) {
            entries = {w.file("IMG_1.CR2", 1), w.file("img_1.cr2", 3)};
            w.file("IMG_1.xmp", 2);
            w.file("img_1.XMP", 4);
        } else {
            entries = {w.file("IMG_1.CR2", 1), w.file("IMG_2.CR2", 3)};
            w.file("IMG_1.xmp", 2);
            w.file("IMG_2.xmp", 4);
        }
        const auto before = w.tags();
        const BatchPlan plan = planOf(w, c.request(entries));
        EXPECT_EQ(plan.problems(true), 0) << stepReason(plan, 0).toStdString();
        PlanRequest request = c.request(entries);
        RecordingReporter reporter;
        const test::BatchRun run = test::runBatch(w.fs(), request, reporter, {true, &store});
        EXPECT_EQ(run.result.renamed, 2);
        EXPECT_EQ(w.tags(), c.after);
        RecordingReporter undoReporter;
        EXPECT_EQ(undoLatest(w.fs(), store, undoReporter).notRestored, 0);
        EXPECT_EQ(w.tags(), before);
    }
}

// Without chains resolved, a member whose new name another group holds
// until later waits as a file would: its row is marked.
TEST(SidecarChains, InListOrderAMemberWaitingForAnotherMarksItsRow) {
    World w(false);
    const QStringList entries = {w.file("IMG_1.CR2", 1), w.file("IMG_2.CR2", 3)};
    w.file("IMG_1.xmp", 2);
    w.file("IMG_2.xmp", 4);
    const BatchPlan plan = planOf(w, numbering(entries, "2", "IMG_"), false);
    EXPECT_TRUE(isProblem(plan.steps[0].cls, false));
    EXPECT_FALSE(isProblem(plan.steps[1].cls, false));
    RecordingReporter reporter;
    const BatchResult r = executePlan(w.fs(), plan, reporter);
    EXPECT_EQ(r.renamed, 1);
    EXPECT_EQ(w.tags(),
              (std::map<QString, int>{
                  {"IMG_1.CR2", 1}, {"IMG_1.xmp", 2}, {"IMG_3.cr2", 3}, {"IMG_3.xmp", 4}}));
}

// Random folders of photos and sidecars, random selections, random
// renamings: nothing is lost, a group moves whole or not at all, and undo
// gives the folder back.
TEST_P(Sidecars, RandomGroupsLoseNothingAndUndoWhole) {
    std::mt19937 gen(20240622);
    const QStringList bases = {"A", "B", "C", "a", "IMG_1", "IMG_2", "IMG_3"};
    const QStringList exts = {".CR2", ".cr2", ".xmp", ".JPG", ".CR2.xmp", ""};
    int withMembers = 0;
    for (int round = 0; round < (GetParam() ? 12 : 60); ++round) {
        World w(GetParam());
        QStringList all;
        int tag = 1;
        for (const QString& b : bases) {
            for (const QString& e : exts) {
                if (gen() % 2 == 0)
                    all << w.file(b + e, tag++);
            }
        }
        QStringList entries;
        for (const QString& p : all) {
            if (gen() % 3 == 0)
                entries << p;
        }
        std::shuffle(entries.begin(), entries.end(), gen);
        const bool chains = gen() % 2 == 0;
        PlanRequest request;
        switch (gen() % 3) {
            case 0:
                request = numbering(entries, QString::number(gen() % 3 + 1), "IMG_");
                break;
            case 1:
                request = modification(entries, "Groß- / Kleinschreibung umkehren");
                break;
            default:
                request = modification(entries, "Ausdruck ersetzen", "IMG_", "");
                break;
        }
        const auto before = w.tags();
        RecordingReporter reporter;
        const test::BatchRun run = test::runBatch(w.fs(), request, reporter, {chains, &store});
        const auto after = w.tags();
        std::multiset<int> tagsBefore, tagsAfter;
        for (const auto& [name, t] : before)
            tagsBefore.insert(t);
        for (const auto& [name, t] : after)
            tagsAfter.insert(t);
        ASSERT_EQ(tagsAfter, tagsBefore) << "round " << round;
        // Each member is where its file is: both moved, or both stayed.
        const BatchPlan& plan = run.plan;
        for (int row = 0; row < int(plan.steps.size()); ++row) {
            const PlanStep& s = plan.steps[size_t(row)];
            const bool moved = s.newPath() != s.oldPath && w.exists(namePart(s.newPath())) &&
                               after.at(namePart(s.newPath())) == before.at(namePart(s.oldPath));
            for (int k = 0; k < plan.sidecarCount(row); ++k) {
                const PlanStep& m = plan.sidecars[size_t(plan.sidecarStart[size_t(row)] + k)];
                const int memberTag = before.at(namePart(m.oldPath));
                const QString where = namePart(moved ? m.newPath() : m.oldPath);
                ASSERT_TRUE(after.count(where) && after.at(where) == memberTag)
                    << "round " << round << ": " << where.toStdString();
            }
        }
        withMembers += plan.hasSidecars() ? 1 : 0;
        RecordingReporter undoReporter;
        undoLatest(w.fs(), store, undoReporter);
        ASSERT_EQ(w.tags(), before) << "round " << round;
    }
    EXPECT_GT(withMembers, 3);
}

INSTANTIATE_TEST_SUITE_P(BothWorlds, Sidecars, ::testing::Bool(), test::worldName);

}  // namespace
}  // namespace nw
