/*
 * Checks that a batch plan foretells what running it does. The tests fill a World, in memory or on
 * the real disk, let a plan function classify the entries, and compare the classes with the
 * expected ones. Several then hand the plan to executePlan and compare outcomes, reported failures
 * or the folder's contents with what the classes promised. The files must be in place before the
 * plan is made and stay untouched until it runs, since the classes describe the folder as the plan
 * found it. Further tests cover cancelling, large folders, looks shared between threads and a
 * preview made on a worker thread.
 */
#include "batch/plan/classify.h"
#include "batch/plan/dateplans.h"
#include "batch/plan/makeplan.h"
#include "batch/plan/renameplans.h"
#include "batch/run/execute.h"
#include "platform/random.h"

#include "batch/world.h"
#include "common/recordingreporter.h"
#include "common/runbatch.h"
#include "common/texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <thread>

#include <sys/stat.h>

#include "batch/rules/dates.h"

namespace nw {
namespace {

using test::german;
using test::u;

using test::RecordingReporter;
using test::World;

// The modification is picked by its German name, which also decides what p1 and p2 mean:
// "Dateinamen kürzen" takes p1 as the length to keep, so abc1.txt with 3 becomes abc.txt, while
// "Ausdruck einfügen" puts p1 in at position p2.
BatchPlan modify(World& w, const QStringList& entries, const char* modification,
                 const QString& p1 = {}, const QString& p2 = {}) {
    Random random;
    return planNameModification(w.fs(), entries, {u(modification), p1, p2}, random, 7, german());
}

// A step keeps its new path as a name beside the old path's folder where it
// can; every form must give back exactly the path it was given.
TEST(PlanStepPaths, EveryNewPathComesBackAsGiven) {
    struct Case {
        const char* oldPath;
        const char* newPath;
        bool inFolder;
        const char* name;  // the part after the old path's folder
        bool keeps;
    };
    const std::vector<Case> cases = {
        {"C:\\F\\a.jpg", "C:\\F\\b.jpg", true, "b.jpg", false},
        {"C:\\F\\a.jpg", "C:\\F\\a.jpg", true, "a.jpg", true},
        {"C:\\F\\a.jpg", "C:\\F\\", true, "", false},
        {"C:\\F\\a.jpg", "C:\\G\\a.jpg", false, "", false},
        {"C:\\F\\a.jpg", "C:\\F\\x\\y", true, "x\\y", false},
        {"C:\\a.jpg", "C:\\b", true, "b", false},
        {"", "", true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldPath) + " -> " + c.newPath);
        const PlanStep s = PlanStep::rename(u(c.oldPath), u(c.newPath));
        EXPECT_EQ(s.newPath(), u(c.newPath));
        EXPECT_EQ(s.newPathInFolder(), c.inFolder);
        EXPECT_EQ(s.newName().toString(), u(c.name));
        EXPECT_EQ(s.keepsPath(), c.keeps);
        // A copy and a name set anew say the same.
        const PlanStep copy = s;
        EXPECT_EQ(copy.newPath(), u(c.newPath));
        // A name alone can rebuild only a path in the old path's folder, so the row leading to
        // C:\G is left out, and so is the one with an empty old path.
        if (c.inFolder && *c.oldPath != 0) {
            PlanStep named;
            named.oldPath = u(c.oldPath);
            named.setNewName(u(c.name));
            EXPECT_EQ(named.newPath(), u(c.newPath));
            EXPECT_EQ(named.keepsPath(), c.keeps);
        }
    }
}

// The parameter picks the World: true puts the files on the real disk, false keeps them in memory.
// Both must give the same classes.
class PlanClasses : public ::testing::TestWithParam<bool> {};

// One case per class: a folder, a plan over it, the class of every row. The
// run must then do exactly what the plan says.
TEST_P(PlanClasses, EachClassAndTheRunFollowsIt) {
    using Make = std::function<BatchPlan(World&)>;
    struct Row {
        StepClass cls;
        // Row, counted from 0, of the entry that is in the way; -1 leaves the step's value
        // unchecked.
        int other = -1;
    };
    struct Case {
        const char* what;
        Make make;
        std::vector<Row> rows;
    };
    const QString longName(300, u'x');
    const std::vector<Case> cases = {
        {"unchanged and plain",
         [](World& w) {
             // Row 0 is in capitals already and keeps its name, so ABC.TXT does not become free
             // for row 1. That makes it TargetExists with row 0 as the other, not
             // TargetFreedBySelection.
             return modify(w, {w.file("ABC.TXT"), w.file("abc.txt")}, "Alles groß schreiben");
         },
         {{StepClass::Unchanged}, {StepClass::TargetExists, 0}}},
        {"target exists outside the batch",
         [](World& w) {
             // Numbering from 1 with n in front gives n1.txt and n2.txt. The second name belongs
             // to a file outside the selection, so there is no row to point at.
             w.file("n2.txt");
             return planNumeric(w.fs(), {w.file("a.txt"), w.file("b.txt")}, {"1", "n", ""});
         },
         {{StepClass::Ok}, {StepClass::TargetExists}}},
        {"same new name",
         [](World& w) {
             // Cut to three characters the names are abc.txt, abc.txt and abd.txt. The first row
             // to want a name gets it; the second points back at row 0.
             return modify(w, {w.file("abc1.txt"), w.file("abc2.txt"), w.file("abde.txt")},
                           "Dateinamen kürzen", "3");
         },
         {{StepClass::Ok}, {StepClass::SameNewName, 0}, {StepClass::Ok}}},
        {"target freed later in the walk",
         [](World& w) {
             // The new names are 2, 3 and 4. In list order row 0 meets the file 2 that row 1 has
             // yet to move, and row 1 meets 3 in the same way; row 2 finds 4 free.
             return planNumeric(w.fs(), {w.file("1"), w.file("2"), w.file("3")}, {"2", "", ""});
         },
         {{StepClass::TargetFreedBySelection, 1},
          {StepClass::TargetFreedBySelection, 2},
          {StepClass::Ok}}},
        {"target freed earlier in the walk is fine",
         [](World& w) {
             // The file 2 becomes 1 first, so its old name is free when the file 3 asks for it.
             return planNumeric(w.fs(), {w.file("2"), w.file("3")}, {"1", "", ""});
         },
         {{StepClass::Ok}, {StepClass::Ok}}},
        {"swap",
         [](World& w) {
             // Each new name is the other entry's old one, so no order of the walk would help.
             // Without resolving, both steps fail.
             return modify(w, {w.file("a.TXT"), w.file("A.txt")},
                           "Groß- / Kleinschreibung umkehren");
         },
         {{StepClass::TargetFreedBySelection, 1}, {StepClass::TargetFreedBySelection, 0}}},
        {"invalid names",
         [longName](World& w) {
             // The length counts the part before the extension: cut to 0, README is left with no
             // name at all, while x.txt becomes .txt and is merely hidden.
             BatchPlan p = modify(w, {w.file("README"), w.file("x.txt")}, "Dateinamen kürzen", "0");
             BatchPlan q =
                 modify(w, {w.file("y.txt"), w.file("z.txt")}, "Ausdruck einfügen", u("\x01"), "0");
             BatchPlan r = modify(w, {w.file("q.txt")}, "Ausdruck einfügen", longName, "0");
             // The control character and the overlong name need plans of their own. A step carries
             // its own paths, so the first step of each can be appended here and one run meets all
             // four rows.
             p.steps.push_back(q.steps[0]);
             p.steps.push_back(r.steps[0]);
             return p;
         },
         {{StepClass::InvalidName},
          {StepClass::BecomesHidden},
          {StepClass::InvalidName},
          {StepClass::InvalidName}}},
        {"becomes hidden",
         [](World& w) { return modify(w, {w.file("a.txt")}, "Ausdruck einfügen", ".", "0"); },
         {{StepClass::BecomesHidden}}},
        {"entry missing",
         [](World& w) {
             return planNumeric(w.fs(), {w.path("gone.txt"), w.file("b.txt")}, {"1", "n", ""});
         },
         {{StepClass::EntryMissing}, {StepClass::Ok}}},
        {"parent renamed earlier",
         [](World& w) {
             // The folder d becomes x1 first, so the path d\in.txt no longer leads anywhere when
             // its own step comes.
             w.dir("d");
             return planNumeric(w.fs(), {w.path("d"), w.file("d\\in.txt")}, {"1", "x", ""});
         },
         {{StepClass::Ok}, {StepClass::ParentRenamedEarlier, 0}}},
        {"parent renamed later (replace walks backwards)",
         [](World& w) {
             // The same nesting as in the case before, but the file is reached before its folder,
             // so its old path still holds.
             w.dir("dd");
             return modify(w, {w.path("dd"), w.file("dd\\dd.txt")}, "Ausdruck ersetzen", "dd", "e");
         },
         {{StepClass::Ok}, {StepClass::Ok}}},
        {"expression not contained",
         [](World& w) {
             // c.txt contains no b. Its step is passed over: the run neither renames it nor
             // reports a failure.
             return modify(w, {w.file("ab.txt"), w.file("c.txt")}, "Ausdruck löschen", "b");
         },
         {{StepClass::Ok}, {StepClass::Passed}}},
        {"dates",
         [](World& w) {
             w.dir("dir");
             return planFixedDate(
                 w.fs(),
                 {w.path("dir"), w.file("ro.txt", 0, true), w.file("ok.txt"), w.path("gone.txt")},
                 QDate(2020, 5, 17));
         },
         {{StepClass::IsDirectory},
          {StepClass::IsReadOnly},
          {StepClass::Ok},
          {StepClass::EntryMissing}}},
        {"time not storable",
         [](World& w) { return planFixedDate(w.fs(), {w.file("a.txt")}, QDate(40000, 1, 1)); },
         {{StepClass::TimeNotStorable}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w(GetParam());
        BatchPlan plan = c.make(w);
        const QStringList before = w.names();
        ASSERT_EQ(plan.steps.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(plan.steps[i].cls, c.rows[i].cls) << i;
            if (c.rows[i].other >= 0) {
                EXPECT_EQ(plan.steps[i].other, c.rows[i].other) << i;
            }
        }
        EXPECT_EQ(w.names(), before) << "a plan changes nothing";

        RecordingReporter reporter;
        std::vector<StepOutcome> outcomes;
        // The first option is false, so chains are not resolved: a step classed
        // TargetFreedBySelection must fail here, as its target is still there when its turn comes.
        executePlan(w.fs(), plan, reporter, {false, nullptr, &outcomes});
        QStringList failures;
        for (size_t i = 0; i < plan.steps.size(); ++i) {
            const PlanStep& s = plan.steps[i];
            // Unchanged counts as moving, since the run reports Done for a step whose new name is
            // its old one.
            const bool moves = s.cls == StepClass::Ok || s.cls == StepClass::BecomesHidden ||
                               s.cls == StepClass::Unchanged;
            if (plan.isDates()) {
                // Date plans differ from renames: an entry that is a directory, read-only, missing
                // or given a time that cannot be stored is skipped as NotRun, not reported as
                // Failed.
                EXPECT_EQ(outcomes[i],
                          s.cls == StepClass::Ok ? StepOutcome::Done : StepOutcome::NotRun)
                    << i;
                continue;
            }
            if (s.cls == StepClass::Passed) {
                EXPECT_EQ(outcomes[i], StepOutcome::NotRun) << i;
                continue;
            }
            EXPECT_EQ(outcomes[i], moves ? StepOutcome::Done : StepOutcome::Failed) << i;
            if (!moves)
                failures << s.oldPath;
        }
        // Compares the order as well: the expected list is built in list order. The case that
        // walks backwards has no failing row, so it says nothing about order.
        EXPECT_EQ(reporter.failures, failures);
    }
}

TEST(PlanTexts, OnePlaceForEveryText) {
    // The other row is counted from 0 but shown from 1, so 4 appears as "Eintrag 5".
    EXPECT_EQ(stepClassText(StepClass::SameNewName, 4), u("Gleicher neuer Name wie Eintrag 5"));
    EXPECT_EQ(stepClassText(StepClass::TargetExists), u("Ziel existiert bereits"));
    EXPECT_EQ(stepClassText(StepClass::TargetFreedBySelection),
              u("Ziel wird erst durch diese Auswahl frei"));
    EXPECT_EQ(stepClassText(StepClass::ParentRenamedEarlier),
              u("Übergeordneter Ordner wird vorher umbenannt"));
    // The second argument says whether chains are resolved. If they are, a target that the
    // selection itself frees is no obstacle any more.
    EXPECT_TRUE(isProblem(StepClass::TargetFreedBySelection, false));
    EXPECT_FALSE(isProblem(StepClass::TargetFreedBySelection, true));
    EXPECT_FALSE(isProblem(StepClass::BecomesHidden));
}

// A cancelled computation gives up early and says so.
TEST(PlanCancel, StopRequestEndsThePlan) {
    World w(false);
    QStringList entries;
    for (int i = 0; i < 5000; ++i)
        entries << w.file(QStringLiteral("f%1").arg(i));
    std::stop_source source;
    source.request_stop();
    // The stop is requested before planning begins, so the plan has to notice a token that is
    // already set, not just one that changes on the way.
    const BatchPlan plan = planNumeric(w.fs(), entries, {"1", "", ""}, {source.get_token()});
    EXPECT_TRUE(plan.cancelled);
    // The same entries without a token must finish, which shows that the stop, not the number of
    // entries, ended the first plan.
    EXPECT_FALSE(planNumeric(w.fs(), entries, {"1", "", ""}).cancelled);
}

// A folder too large for one pass over a single table: its names are read
// on a second thread (on the real disk) and sorted into pieces. Every class
// and every identity must come out as for a small one.
TEST_P(PlanClasses, LargeFolder) {
    World w(GetParam());
    QStringList entries;
    for (int i = 0; i < 6000; ++i)
        entries << w.file(QStringLiteral("a%1").arg(i));
    entries << w.file("n2");  // row 6000, renamed after row 1 wants its name
    w.file("n6");             // not selected: row 5's target
    w.remove("a7");           // row 7 vanished after it was listed
    const BatchPlan plan = planNumeric(w.fs(), entries, {"1", "n", ""});
    ASSERT_EQ(plan.steps.size(), size_t(6001));
    // Row i wants n followed by i + 1: row 1 wants n2, which row 6000 gives up only later, and row
    // 5 wants n6, which stays. Rows not listed here must be Ok.
    std::map<int, StepClass> expected = {{1, StepClass::TargetFreedBySelection},
                                         {5, StepClass::TargetExists},
                                         {7, StepClass::EntryMissing}};
    for (int row = 0; row < 6001; ++row) {
        const PlanStep& s = plan.steps[size_t(row)];
        const auto special = expected.find(row);
        EXPECT_EQ(s.cls, special == expected.end() ? StepClass::Ok : special->second) << row;
        // The identity is compared with the inode number, which only the real disk has. Row 7 is
        // left out because its file is gone and stat would fail.
        if (GetParam() && row != 7) {
            struct stat st;
            ASSERT_EQ(::stat(w.host(s.oldPath.mid(3)).constData(), &st), 0);
            EXPECT_EQ(s.id, quint64(st.st_ino)) << row;
        }
    }
    EXPECT_EQ(plan.steps[1].other, 6000);
}

// A stop that comes while a date plan looks at its entries ends it too.
TEST(PlanCancel, StopDuringTheLooksEndsADatePlan) {
    class Stopping : public MemoryFileSystem {
      public:
        std::stop_source source;
        int looks = 0;
        // Counts the looks and asks for the stop at the hundredth, so the request falls in the
        // middle of planning without depending on timing.
        std::optional<EntryState> entryState(const QString& path) override {
            if (++looks == 100)
                source.request_stop();
            return MemoryFileSystem::entryState(path);
        }
    } fs;
    fs.addDrive(u'D', DriveType::Fixed);
    QStringList entries;
    for (int i = 0; i < 5000; ++i) {
        entries << QStringLiteral("D:\\f%1").arg(i);
        fs.addFile(entries.back(), AttrArchive, 0);
    }
    const BatchPlan plan = planFixedDate(fs, entries, QDate(2003, 12, 24), {fs.source.get_token()});
    EXPECT_TRUE(plan.cancelled);
    // Fewer looks than entries shows that the plan gave up on the way; setting cancelled after
    // looking at everything would not be enough.
    EXPECT_LT(fs.looks, 5000);
}

// A large date plan shares its looks between two threads: every class, old
// time and identity comes out as one thread gives them, in list order, over
// two folders and every kind of entry.
TEST(PlanThreads, TwoThreadsPlanDatesAsOneDoes) {
    World w(true);
    QStringList kinds;
    for (const QString& folder : {u("a"), u("b")}) {
        w.dir(folder);
        for (int i = 0; i < 20; ++i) {
            const QString rel = folder + QStringLiteral("\\f%1.txt").arg(i);
            // Files 3, 10 and 17 of each folder are read-only.
            kinds << w.file(rel, i, i % 7 == 3);
            // Each file its own old time, so a step given another's look shows.
            const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000 + i * 1000, 0}};
            ::utimensat(AT_FDCWD, w.host(rel).constData(), times, 0);
        }
        kinds << w.dir(folder + u("\\sub")) << World::path(folder + u("\\missing"));
        ::symlink("f1.txt", w.host(folder + u("\\link")).constData());
        ::symlink("nowhere", w.host(folder + u("\\dangling")).constData());
        kinds << World::path(folder + u("\\link")) << World::path(folder + u("\\dangling"));
    }
    // Enough for the second thread to start while blocks are left.
    QStringList entries;
    // Each folder gives 24 kinds: 20 files, a directory, a missing path and two links. Steps of 7
    // through the 48 reach every kind, since 7 and 48 share no factor: 0, 7, 14 and so on to 42,
    // then 1. Each kind comes up 250 times, and neighbouring entries differ, so a result put in
    // the wrong place shows.
    for (int i = 0; i < 12000; ++i)
        entries << kinds[(i * 7) % kinds.size()];

    PlanOptions oneThread;
    // A threshold no list can reach keeps planning on one thread; a threshold of 1 below makes
    // this list qualify for two.
    oneThread.twoThreadsFrom = std::numeric_limits<size_t>::max();
    PlanOptions twoThreads;
    twoThreads.twoThreadsFrom = 1;
    const QDateTime start(QDate(1995, 1, 1), QTime(15, 15));
    const QDateTime end(QDate(2026, 12, 1), QTime(15, 15));
    const std::function<BatchPlan(const PlanOptions&)> plans[] = {
        [&](const PlanOptions& o) {
            return planFixedDate(w.fs(), entries, QDate(2003, 12, 24), o);
        },
        [&](const PlanOptions& o) {
            // Made anew in each call, so both plans draw the same numbers. A generator shared by
            // the two calls would give different new times whatever the threads did.
            Random random(5);
            return planRandomDates(w.fs(), entries, start, end, random, o);
        },
    };
    for (const auto& plan : plans) {
        const BatchPlan one = plan(oneThread);
        const BatchPlan two = plan(twoThreads);
        ASSERT_EQ(one.steps.size(), size_t(entries.size()));
        ASSERT_EQ(two.steps.size(), one.steps.size());
        EXPECT_FALSE(two.cancelled);
        std::set<StepClass> seen;
        for (size_t i = 0; i < one.steps.size(); ++i) {
            const PlanStep& a = one.steps[i];
            const PlanStep& b = two.steps[i];
            SCOPED_TRACE(testing::Message() << i << " " << a.oldPath.toStdString());
            ASSERT_EQ(b.oldPath, a.oldPath);
            EXPECT_EQ(b.cls, a.cls);
            EXPECT_EQ(b.oldTime, a.oldTime);
            EXPECT_EQ(b.hasOldTime, a.hasOldTime);
            EXPECT_EQ(b.id, a.id);
            EXPECT_EQ(b.newTime, a.newTime);
            seen.insert(a.cls);
        }
        // Makes sure the comparison above met each of the four classes; two plans that were wrong
        // in the same way, say Ok throughout, would otherwise pass.
        EXPECT_EQ(seen, (std::set<StepClass>{StepClass::Ok, StepClass::EntryMissing,
                                             StepClass::IsDirectory, StepClass::IsReadOnly}));
    }
}

// Random folders, random selections, random settings: the run does what
// its plan says, and the plan alone touches nothing.
TEST_P(PlanClasses, RunEqualsPlan) {
    // Fixed seeds make a failing round repeatable, and the two worlds get different sequences.
    // Adding or removing a draw from gen changes everything drawn after it.
    std::mt19937 gen(GetParam() ? 11 : 12);
    const char* modifications[] = {"Ausdruck ersetzen",
                                   "Ausdruck löschen",
                                   "Dateinamen kürzen",
                                   "Alles klein schreiben",
                                   "Groß- / Kleinschreibung umkehren",
                                   "Umlaute durch ue, oe, ae ersetzen",
                                   "Ausdruck einfügen"};
    // File names draw from all eight pieces. The settings below use the first six, leaving out x
    // and the blank. So few pieces on short names make collisions and chains frequent.
    const char* pieces[] = {"a", "A", "ä", "1", "2", ".", "x", " "};
    for (int round = 0; round < 60; ++round) {
        World w(GetParam());
        QStringList entries;
        const int files = 2 + int(gen() % 12);
        for (int i = 0; i < files; ++i) {
            QString name;
            const int len = 1 + int(gen() % 4);
            for (int k = 0; k < len; ++k)
                name += u(pieces[gen() % std::size(pieces)]);
            // The names . and .. stand for folders, and a name drawn twice would not give a second
            // file, so both are skipped. A round may thus hold fewer files than drawn.
            if (name == u".." || name == u"." || w.exists(name))
                continue;
            const QString p = w.file(name, i);
            // About one file in four stays unselected, so that some targets are blocked by files
            // the batch does not move.
            if (gen() % 4 != 0)
                entries << p;
        }
        std::shuffle(entries.begin(), entries.end(), gen);
        BatchPlan plan;
        switch (gen() % 3) {
            case 0:
                plan = planNumeric(w.fs(), entries,
                                   {QString::number(gen() % 3), u(pieces[gen() % 6]), ""});
                break;
            case 1:
                plan = planAlphabetic(w.fs(), entries, {u("a"), u(pieces[gen() % 6]), ""});
                break;
            default:
                plan = modify(w, entries, modifications[gen() % std::size(modifications)],
                              u(pieces[gen() % 6]), u(pieces[gen() % 6]) + u(pieces[gen() % 2]));
                // A drawn setting may be refused, and such a plan is not walked entry by entry.
                // The continue belongs to the for loop, so it drops the whole round, not just the
                // switch.
                if (plan.run != BatchPlan::Run::Walk)
                    continue;
                break;
        }
        const bool resolve = gen() % 2 == 0;
        // What the folder must hold afterwards: every moving entry under its new name.
        std::map<QString, int> rebuilt = w.tags();
        // All old names are taken out before any new one goes in. In a single pass over 1 to 2 and
        // 2 to 3, the first step would store its file under 2 and the second would erase it again.
        for (const PlanStep& s : plan.steps) {
            const bool moves = s.cls == StepClass::Ok || s.cls == StepClass::BecomesHidden ||
                               (resolve && s.cls == StepClass::TargetFreedBySelection);
            if (moves)
                rebuilt.erase(s.oldPath.mid(3));
        }
        // Read afresh because rebuilt has lost the moved entries by now. The plan has changed
        // nothing, so the world still holds the old names.
        const std::map<QString, int> start = w.tags();
        for (const PlanStep& s : plan.steps) {
            const bool moves = s.cls == StepClass::Ok || s.cls == StepClass::BecomesHidden ||
                               (resolve && s.cls == StepClass::TargetFreedBySelection);
            if (moves)
                rebuilt[s.newPath().mid(3)] = start.at(s.oldPath.mid(3));
        }

        RecordingReporter reporter;
        std::vector<StepOutcome> outcomes;
        // Uses the same resolve as the expectation above; with it on, a step classed
        // TargetFreedBySelection must succeed, otherwise fail.
        executePlan(w.fs(), plan, reporter, {resolve, nullptr, &outcomes});
        for (size_t i = 0; i < plan.steps.size(); ++i) {
            const PlanStep& s = plan.steps[i];
            SCOPED_TRACE(s.oldPath.toStdString() + " -> " + s.newPath().toStdString());
            if (s.cls == StepClass::Passed)
                EXPECT_EQ(outcomes[i], StepOutcome::NotRun);
            else if (s.cls == StepClass::Ok || s.cls == StepClass::BecomesHidden ||
                     s.cls == StepClass::Unchanged ||
                     (resolve && s.cls == StepClass::TargetFreedBySelection))
                EXPECT_EQ(outcomes[i], StepOutcome::Done);
            else
                EXPECT_EQ(outcomes[i], StepOutcome::Failed);
        }
        // Tags tell the files apart, so this catches two files that ended up under each other's
        // names, which a list of names would miss.
        EXPECT_EQ(w.tags(), rebuilt) << "round " << round;
        // Progress is reported once for every step, including those that fail or are passed over.
        EXPECT_EQ(int(reporter.positions.size()), int(plan.steps.size()));
    }
}

// Runs the three PlanClasses tests, the large folder and the random rounds among them, once in
// each kind of world.
INSTANTIATE_TEST_SUITE_P(Both, PlanClasses, ::testing::Bool(), test::worldName);

}  // namespace
}  // namespace nw

namespace nw {
namespace {

// The window's way: a preview plan from a copy of the generator, made on a
// worker thread, then the run with the program's own generator gives the
// times the preview showed.
TEST(PlanRequests, PreviewOnAWorkerThreadMatchesTheRun) {
    World w(true);
    QStringList entries;
    for (int i = 0; i < 20; ++i)
        entries << w.file(QStringLiteral("f%1.txt").arg(i), i);
    Random program(99);
    PlanRequest request;
    request.kind = BatchKind::RandomDates;
    request.entries = entries;
    request.rangeStart = QDateTime(QDate(2010, 3, 1), QTime(15, 15, 9, 500));
    request.rangeEnd = QDateTime(QDate(2012, 3, 1), QTime(15, 15, 23, 680));
    // Planning draws from this copy, so program still stands at its start when the run uses it.
    // Had the preview drawn from program itself, the run would go on with later numbers and give
    // other times.
    request.random = program;
    BatchPlan preview;
    const LocaleFormats locale = german();
    // The worker writes preview and reads request and locale by reference, so preview may be read
    // only after the join.
    std::thread worker([&] { preview = makePlan(w.fs(), request, locale); });
    worker.join();
    // An assertion rather than an expectation, because the loop at the end indexes the preview's
    // steps by entry.
    ASSERT_EQ(preview.steps.size(), size_t(entries.size()));

    RecordingReporter reporter;
    PlanRequest run =
        test::randomDatesRequest(entries, request.rangeStart, request.rangeEnd, program);
    // Plans again from the run's own request instead of executing preview, so equal times show
    // that both plans drew the same numbers.
    test::runBatch(w.fs(), run, reporter);
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(w.time(QStringLiteral("f%1.txt").arg(i)), preview.steps[i].newTime) << i;
}

}  // namespace
}  // namespace nw
