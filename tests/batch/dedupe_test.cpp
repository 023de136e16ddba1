// "Gleiche neue Namen nummerieren": taken new names numbered instead of
// refused, against the folder, within the batch, with chains and sidecar
// files, run and taken back.
#include "batch/plan/dedupe.h"
#include "batch/run/journal/undo.h"
#include "platform/random.h"
#include "platform/winpath.h"

#include "batch/world.h"
#include "common/recordingreporter.h"
#include "common/runbatch.h"
#include "common/texts.h"

#include <QTemporaryDir>
#include <functional>
#include <random>

namespace nw {
namespace {

using test::RecordingReporter;
using test::u;
using test::World;

using MakeRequest = std::function<PlanRequest(const QStringList&)>;

// The result is a closure that turns a list of paths into a request, so a table row can name its
// batch before the folder exists. It captures the raw pointers, not the text, so the arguments
// must outlive it; string literals do. The fixed Random(1) keeps the requests repeatable.
MakeRequest modifying(const char* name, const char* p1 = "", const char* p2 = "") {
    return [=](const QStringList& entries) {
        return test::modificationRequest(entries, {u(name), u(p1), u(p2)}, Random(1), 1);
    };
}

// Counts from "0001" in entry order with the addition in front: with "Urlaub " the first selected
// file wants "Urlaub 0001" and the second "Urlaub 0002", each with its own extension.
MakeRequest numbering(const char* addition) {
    return [=](const QStringList& entries) {
        return test::namingRequest(BatchKind::Numeric, entries,
                                   {QStringLiteral("0001"), u(addition), QString()});
    };
}

// The bool parameter is passed on to World, so each test body runs against both kinds. The journal
// lives in a temporary folder of its own, apart from the files under test, so it cannot turn up in
// the compared tags.
class NumberDuplicates : public ::testing::TestWithParam<bool> {
  protected:
    QTemporaryDir state;
    // Must stay below state: members are initialised in declaration order and this path is built
    // from state.path().
    JournalStore store{state.path() + QStringLiteral("/namwandel")};
};

TEST_P(NumberDuplicates, TakenNamesGetTheFirstFreeNumber) {
    // The tail has 246 characters. Nine k's and the tail make 255, so " (2)" would bring that name
    // to 259 and is not used. "kkk (2)" and the tail come to 253 and still fit.
    const QString longTail = u(".") + QString(245, u'x');  // "kkkkkkkkk" + it: 255 characters
    struct Case {
        const char* what;
        // The order here is also the order of the selection, so it decides which file is row 0.
        // Files with a negative tag only lie in the folder, as obstacles or as sidecars.
        std::vector<std::pair<QString, int>> files;  // tag > 0: selected
        MakeRequest request;
        std::map<QString, int> after;
        // Indexes into the plan's steps, which follow the selected files only. Sidecars are
        // planned in a list of their own and get no row here.
        std::vector<int> numbered;  // rows
        bool chains = true;
        bool sidecars = false;
        int failed = 0;  // conflicts left, which the run tries and refuses
    };
    // An example of the search, from the case with numbers taken on disk: A.jpg wants a.jpg, which
    // exists, as does a (2).jpg. a (3).JPG differs in letter case, so a (3).jpg is free and row 0
    // gets it. A.JPG in row 1 then moves on to 4. P.txt in row 2 gets 3, because row 3 already
    // wants p (2).txt.
    const std::vector<Case> cases = {
        {"outside the batch",
         {{u("Foto.JPG"), 1}, {u("foto.jpg"), -1}},
         modifying("Alles klein schreiben"),
         {{u("foto (2).jpg"), 1}, {u("foto.jpg"), -1}},
         {0}},
        {"within the batch",
         {{u("B.TXT"), 1}, {u("b.TXT"), 2}},
         modifying("Alles klein schreiben"),
         {{u("b.txt"), 1}, {u("b (2).txt"), 2}},
         {1}},
        {"four equal names, one of them kept",
         {{u("Ab.txt"), 1}, {u("aB.txt"), 2}, {u("AB.TXT"), 3}, {u("ab.txt"), 4}},
         modifying("Alles groß schreiben"),
         {{u("AB.TXT"), 3}, {u("AB (2).TXT"), 1}, {u("AB (3).TXT"), 2}, {u("AB (4).TXT"), 4}},
         {0, 1, 3}},
        {"no extension, held by a step that keeps its name",
         {{u("README"), 1}, {u("Readme"), 2}},
         modifying("Alles groß schreiben"),
         {{u("README"), 1}, {u("README (2)"), 2}},
         {1}},
        {"several full stops",
         {{u("Foto.Tar.GZ"), 1}, {u("foto.tar.gz"), -1}},
         modifying("Alles klein schreiben"),
         {{u("foto.tar (2).gz"), 1}, {u("foto.tar.gz"), -1}},
         {0}},
        {"a hidden name has no extension",
         {{u(".Profil"), 1}, {u(".profil"), -1}},
         modifying("Alles klein schreiben"),
         {{u(".profil (2)"), 1}, {u(".profil"), -1}},
         {0}},
        {"numbers taken on disk and by other steps; letter case compared exactly",
         {{u("A.jpg"), 1},
          {u("A.JPG"), 2},
          {u("P.txt"), 3},
          {u("P (2).TXT"), 4},
          {u("a.jpg"), -1},
          {u("a (2).jpg"), -2},
          {u("a (3).JPG"), -3},
          {u("p.txt"), -4}},
         modifying("Alles klein schreiben"),
         {{u("a.jpg"), -1},
          {u("a (2).jpg"), -2},
          {u("a (3).JPG"), -3},
          {u("a (3).jpg"), 1},
          {u("a (4).jpg"), 2},
          {u("p.txt"), -4},
          {u("p (2).txt"), 4},
          {u("p (3).txt"), 3}},
         {0, 1, 2}},
        {"a swap with chains resolved is no conflict",
         {{u("Urlaub 0002.jpg"), 1}, {u("Urlaub 0001.jpg"), 2}},
         numbering("Urlaub "),
         {{u("Urlaub 0001.jpg"), 1}, {u("Urlaub 0002.jpg"), 2}},
         {}},
        {"a swap in list order numbers the name held until later",
         {{u("Urlaub 0002.jpg"), 1}, {u("Urlaub 0001.jpg"), 2}},
         numbering("Urlaub "),
         {{u("Urlaub 0001 (2).jpg"), 1}, {u("Urlaub 0002.jpg"), 2}},
         {0},
         false},
        {"a chain blocked at its end moves once the end is numbered",
         {{u("a.jpg"), 1}, {u("Urlaub 0001.jpg"), 2}, {u("Urlaub 0002.jpg"), -1}},
         numbering("Urlaub "),
         {{u("Urlaub 0001.jpg"), 1}, {u("Urlaub 0002 (2).jpg"), 2}, {u("Urlaub 0002.jpg"), -1}},
         {1}},
        {"the same chain in list order",
         {{u("a.jpg"), 1}, {u("Urlaub 0001.jpg"), 2}, {u("Urlaub 0002.jpg"), -1}},
         numbering("Urlaub "),
         {{u("Urlaub 0001 (2).jpg"), 1}, {u("Urlaub 0002 (2).jpg"), 2}, {u("Urlaub 0002.jpg"), -1}},
         {0, 1},
         false},
        {"sidecar files share the number free for the whole group",
         {{u("img_1.cr2"), 1},
          {u("img_1.xmp"), -1},
          {u("img_1.cr2.xmp"), -2},
          {u("img_2.cr2"), 2},
          {u("img_2.xmp"), -3},
          {u("Urlaub 0001.cr2"), -4},
          {u("Urlaub 0001 (2).xmp"), -5},
          {u("Urlaub 0002.xmp"), -6}},
         numbering("Urlaub "),
         {{u("Urlaub 0001.cr2"), -4},
          {u("Urlaub 0001 (2).xmp"), -5},
          {u("Urlaub 0001 (3).cr2"), 1},
          {u("Urlaub 0001 (3).xmp"), -1},
          {u("Urlaub 0001 (3).cr2.xmp"), -2},
          {u("Urlaub 0002.xmp"), -6},
          {u("Urlaub 0002 (2).cr2"), 2},
          {u("Urlaub 0002 (2).xmp"), -3}},
         {0, 1},
         true,
         true},
        {"a number that makes the name too long is not used",
         {{u("k") + longTail, 1}, {u("kkk") + longTail, 2}, {u("kkkkkkkkk") + longTail, -1}},
         modifying("Ausdruck ersetzen", "k", "kkk"),
         {{u("kkk (2)") + longTail, 1}, {u("kkk") + longTail, 2}, {u("kkkkkkkkk") + longTail, -1}},
         {0},
         true,
         false,
         1},
        {"a chain blocked at an end that keeps its conflict moves at the step before it",
         {{u("kkk") + longTail, 2}, {u("k") + longTail, 1}, {u("kkkkkkkkk") + longTail, -1}},
         modifying("Ausdruck ersetzen", "k", "kkk"),
         {{u("kkk (2)") + longTail, 1}, {u("kkk") + longTail, 2}, {u("kkkkkkkkk") + longTail, -1}},
         {1},
         true,
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so files left by one case cannot take names in the next. The
        // journal store, in contrast, is shared by all the cases.
        World w(GetParam());
        QStringList entries;
        for (const auto& [name, tag] : c.files) {
            const QString path = w.file(name, tag);
            if (tag > 0)
                entries << path;
        }
        // Taken before anything is renamed; the undo at the end of the case is measured against
        // this.
        const auto before = w.tags();

        // Off: the same batch has conflicts.
        PlanRequest off = c.request(entries);
        off.resolveChains = c.chains;
        off.sidecars = c.sidecars;
        // Only planned, never run, so the folder is still as it was for the real batch below.
        const BatchPlan refused =
            makePlan(w.fs(), off, test::german(), PlanOptions::forRun(c.chains));
        // Ties the two modes together: there are problems without numbering exactly when the case
        // expects numbered rows. The plain swap has none with chains resolved, but has one in list
        // order.
        EXPECT_EQ(refused.problems(c.chains) > 0, !c.numbered.empty());

        PlanRequest request = c.request(entries);
        request.sidecars = c.sidecars;
        request.numberDuplicates = true;
        RecordingReporter reporter;
        // The chain setting goes in through the run options here, not through the request as
        // above. Passing the store makes the run write a journal, which the undo below needs.
        const test::BatchRun run = test::runBatch(w.fs(), request, reporter, {c.chains, &store});
        std::vector<int> numbered;
        for (int row = 0; row < int(run.plan.steps.size()); ++row) {
            if (run.plan.steps[size_t(row)].numbered)
                numbered.push_back(row);
        }
        EXPECT_EQ(numbered, c.numbered);
        EXPECT_EQ(w.tags(), c.after);
        // Not zero only in the two cases with the long names: the row that wants the 255 character
        // name finds no usable number, keeps its conflict and stays where it is.
        EXPECT_EQ(run.result.failed, c.failed);

        RecordingReporter undoReporter;
        // Takes back the batch just run, sidecars included. It has to come before the next case,
        // which journals into the same store.
        const UndoResult undo = undoLatest(w.fs(), store, undoReporter);
        EXPECT_EQ(undo.notRestored, 0) << undo.message.toStdString();
        EXPECT_EQ(w.tags(), before);
    }
}

// The plan says what it numbered and leaves the rest; the run still checks
// the disk: a numbered name taken since planning fails and replaces nothing.
TEST_P(NumberDuplicates, PlanMarksNumberedRowsAndTheRunReplacesNothing) {
    World w(GetParam());
    const QStringList entries = {w.file("Foto.JPG", 1), w.file("Neu.TXT", 2)};
    // Left out of the entries on purpose: it holds the name that Foto.JPG wants in lower case, and
    // so forces the number 2.
    w.file("foto.jpg", 3);
    PlanRequest request = modifying("Alles klein schreiben")(entries);
    request.numberDuplicates = true;
    request.resolveChains = true;
    BatchPlan plan = makePlan(w.fs(), request, test::german(), PlanOptions::forRun(true));
    ASSERT_EQ(plan.steps.size(), 2u);
    EXPECT_EQ(plan.steps[0].newPath(), World::path(u("foto (2).jpg")));
    EXPECT_EQ(plan.steps[0].cls, StepClass::Ok);
    EXPECT_TRUE(plan.steps[0].numbered);
    EXPECT_FALSE(plan.steps[1].numbered);
    EXPECT_EQ(plan.problems(true), 0);
    EXPECT_EQ(numberedNote(), u("Nummeriert, Name war vergeben"));

    // Takes the numbered name between planning and running. The plan still calls step 0 Ok, so
    // only a check made during the run can notice it.
    w.file("foto (2).jpg", 4);
    RecordingReporter reporter;
    ExecuteOptions execute;
    execute.resolveChains = true;
    // The plan is moved away here, so everything expected of it has to be checked before this
    // line.
    const BatchResult result = executePlan(w.fs(), std::move(plan), reporter, execute);
    EXPECT_EQ(result.failed, 1);
    // One failure does not stop the batch: Neu.TXT is still renamed. Foto.JPG keeps its old name,
    // and tag 4 shows that the late file was not overwritten.
    EXPECT_EQ(
        w.tags(),
        (std::map<QString, int>{
            {u("Foto.JPG"), 1}, {u("neu.txt"), 2}, {u("foto.jpg"), 3}, {u("foto (2).jpg"), 4}}));
}

// Random folders and batches of few letters, so names collide often: the
// run does exactly the plan, every file is kept, nothing is replaced, and
// undo gives the folder back.
TEST_P(NumberDuplicates, RandomBatchesRunAsPlannedAndLoseNothing) {
    // A fixed seed, so a failing round number leads to the same folder and batch on the next run.
    // Adding or removing a draw changes all the rounds after it.
    std::mt19937 rng(23);
    const char* const modifications[] = {"Alles klein schreiben", "Alles groß schreiben",
                                         "Ausdruck löschen"};
    for (int round = 0; round < (GetParam() ? 20 : 80); ++round) {
        World w(GetParam());
        QStringList entries;
        const QString letters = QStringLiteral("aAbB");
        const QString extensions[] = {u(".txt"), u(".TXT"), u(""), u(" (2).txt")};
        std::set<QString> made;
        const int files = 3 + int(rng() % 8);
        for (int i = 0; i < files; ++i) {
            QString name;
            // The limit is drawn again on each pass. The first pass always runs, the second in
            // half the cases, and a third never, so names have one or two letters.
            for (int k = 0; k < 1 + int(rng() % 2); ++k)
                name += letters[int(rng() % 4)];
            name += extensions[rng() % 4];
            // Compared with exact letter case, so "a.txt" and "A.txt" are both made. An exact
            // repeat is dropped, which keeps the tags unique: they count the names made so far.
            if (!made.insert(name).second)
                continue;
            const QString path = w.file(name, int(made.size()));
            // About two files in three are selected; the others stay as obstacles.
            if (rng() % 3 != 0)
                entries << path;
        }
        if (entries.isEmpty())
            continue;
        const auto before = w.tags();
        const int modification = int(rng() % 3);
        PlanRequest request = modifying(modifications[modification], "b")(entries);
        request.numberDuplicates = true;
        // Letter case changed in extensions can make a group collide with
        // itself ("a.txt" and "a.TXT" both "A.TXT"), which no number parts.
        request.sidecars = modification == 2 && rng() % 2 == 0;
        // Without chains, a name that a later step would free counts as taken, so both settings
        // lead to different numbers.
        const bool chains = rng() % 2 == 0;
        RecordingReporter reporter;
        const test::BatchRun run = test::runBatch(w.fs(), request, reporter, {chains, &store});
        // What is left to fail is no conflict: a name that came out empty.
        int invalid = 0;
        // Counted from the plan, so that the number of failures in the run can be compared
        // exactly.
        for (const PlanStep& s : run.plan.steps)
            invalid += s.cls == StepClass::InvalidName ? 1 : 0;
        QString steps;
        for (const PlanStep& s : run.plan.steps)
            steps += s.oldPath + QStringLiteral(" -> ") + s.newPath() + QStringLiteral(" ") +
                     stepClassText(s.cls) + QStringLiteral("\n");
        ASSERT_EQ(run.result.failed, invalid) << "round " << round << (chains ? " chains" : "")
                                              << (request.sidecars ? " sidecars" : "") << "\n"
                                              << steps.toStdString();
        for (const PlanStep& s : run.plan.steps) {
            EXPECT_NE(s.cls, StepClass::TargetExists) << "round " << round;
            EXPECT_NE(s.cls, StepClass::SameNewName) << "round " << round;
            EXPECT_NE(s.cls, StepClass::ChainBlocked) << "round " << round;
            EXPECT_TRUE(chains || s.cls != StepClass::TargetFreedBySelection) << "round " << round;
        }
        // Every tag still there once, each planned file under its planned name.
        const auto after = w.tags();
        // Multisets, because a file present twice under one tag must show up as a difference;
        // plain sets would hide it.
        std::multiset<int> tagsBefore, tagsAfter;
        for (const auto& [name, tag] : before)
            tagsBefore.insert(tag);
        for (const auto& [name, tag] : after)
            tagsAfter.insert(tag);
        ASSERT_EQ(tagsAfter, tagsBefore) << "round " << round;
        // Sidecars have to arrive under their planned names just as the selected files do, so both
        // lists are checked together.
        std::vector<PlanStep> moved = run.plan.steps;
        moved.insert(moved.end(), run.plan.sidecars.begin(), run.plan.sidecars.end());
        for (const PlanStep& s : moved) {
            // The run leaves these steps alone, so their planned name says nothing about where the
            // file is now.
            if (isSkippedByRun(s.cls))
                continue;
            const QString oldName = namePart(s.oldPath);
            // Looks up the tag by new name after the run and by old name before it; equal tags
            // mean the very same file moved. at() throws if a planned name is absent, which also
            // fails the test.
            EXPECT_EQ(after.at(namePart(s.newPath())), before.at(oldName)) << "round " << round;
        }
        RecordingReporter undoReporter;
        undoLatest(w.fs(), store, undoReporter);
        // Stops the test at the first folder not given back, since later rounds use the same
        // store.
        ASSERT_EQ(w.tags(), before) << "round " << round;
    }
}

// Bool() supplies false and true, and worldName turns the value into the readable part of the test
// name.
INSTANTIATE_TEST_SUITE_P(BothWorlds, NumberDuplicates, ::testing::Bool(), test::worldName);

}  // namespace
}  // namespace nw
