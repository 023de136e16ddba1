#include "batch/plan/dateplans.h"
#include "batch/plan/renameplans.h"
#include "batch/run/execute.h"
#include "batch/run/journal/redo.h"
#include "batch/run/journal/store.h"
#include "batch/run/journal/takeback.h"
#include "batch/run/journal/undo.h"
#include "batch/run/journal/writer.h"
#include "platform/random.h"

#include "batch/run/journal/format.h"

#include "batch/world.h"
#include "common/recordingreporter.h"
#include "common/texts.h"
#include "platform/namecodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <functional>
#include <map>

namespace nw {
namespace {

using test::german;
using test::u;

using test::RecordingReporter;
using test::World;

struct Snapshot {
    std::map<QString, int> tags;
    std::map<QString, qint64> times;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshot(World& w) {
    Snapshot s;
    s.tags = w.tags();
    for (const auto& [name, tag] : s.tags)
        s.times[name] = w.time(name).value_or(-1);
    return s;
}

class Journal : public ::testing::TestWithParam<bool> {
  protected:
    QTemporaryDir state;
    JournalStore store{state.path() + QStringLiteral("/namwandel")};
};

TEST_P(Journal, UndoOfEachKindRestoresNamesContentsAndTimes) {
    using Make = std::function<BatchPlan(World&, const QStringList&)>;
    Random random(3);
    const std::vector<std::pair<const char*, Make>> kinds = {
        {"numeric, renumbered by +1",
         [](World& w, const QStringList& e) {
             return planNumeric(w.fs(), e, {"2", "", ""});
         }},
        {"alphabetic",
         [](World& w, const QStringList& e) {
             return planAlphabetic(w.fs(), e, {"aa", "x", ""});
         }},
        {"umlauts",
         [](World& w, const QStringList& e) {
             Random r;
             return planNameModification(
                 w.fs(), e, {u("Umlaute durch ue, oe, ae ersetzen"), {}, {}}, r, 1, german());
         }},
        {"swap by letter case",
         [](World& w, const QStringList& e) {
             Random r;
             return planNameModification(w.fs(), e, {u("Groß- / Kleinschreibung umkehren"), {}, {}},
                                         r, 1, german());
         }},
        {"random names",
         [](World& w, const QStringList& e) {
             Random r;
             return planNameModification(w.fs(), e, {u("zufällige Dateinamen vergeben"), "5", "9"},
                                         r, 42, german());
         }},
        {"fixed date",
         [](World& w, const QStringList& e) {
             return planFixedDate(w.fs(), e, QDate(2020, 5, 17));
         }},
        {"random dates",
         [&](World& w, const QStringList& e) {
             return planRandomDates(w.fs(), e, QDateTime(QDate(2001, 1, 1), QTime(15, 15, 9, 500)),
                                    QDateTime(QDate(2003, 1, 1), QTime(15, 15, 23, 680)), random);
         }},
        {"fixed date, looked at in the run",
         [](World& w, const QStringList& e) {
             PlanOptions later;
             later.looksInRun = true;
             return planFixedDate(w.fs(), e, QDate(2020, 5, 17), later);
         }},
    };
    for (const auto& [what, make] : kinds) {
        SCOPED_TRACE(what);
        World w(GetParam());
        const QStringList entries = {w.file("1", 1), w.file("2", 2), w.file("3", 3),
                                     w.file("Grün.TXT", 4), w.file("grün.txt", 5)};
        if (!w.real()) {
            for (int i = 0; i < entries.size(); ++i)
                w.memory().setTime(entries[i], 1'000'000'000'000 + i * 1000);
        }
        const Snapshot before = snapshot(w);
        const BatchPlan plan = make(w, entries);
        RecordingReporter reporter;
        const BatchResult r = runJournaled(w.fs(), plan, reporter, store, true);
        EXPECT_FALSE(r.stopped);
        EXPECT_NE(snapshot(w), before);
        EXPECT_FALSE(store.lastBatchUnfinished());

        RecordingReporter undoReporter;
        const UndoResult undo = undoLatest(w.fs(), store, undoReporter);
        EXPECT_TRUE(undo.message.isEmpty()) << undo.message.toStdString();
        EXPECT_EQ(undo.notRestored, 0);
        EXPECT_EQ(snapshot(w), before);
        EXPECT_TRUE(undoReporter.failures.isEmpty());
    }
    // Every batch was undone: nothing is left to take back.
    World w(GetParam());
    RecordingReporter reporter;
    EXPECT_TRUE(undoLatest(w.fs(), store, reporter).nothingToUndo);
}

// Another program changed things between the batch and its undo: what can
// go back goes back, nothing is replaced, the rest is listed in one message.
TEST_P(Journal, UndoAfterForeignChanges) {
    World w(GetParam());
    const QStringList entries = {w.file("a", 1), w.file("b", 2), w.file("c", 3), w.file("d", 4)};
    RecordingReporter reporter;
    runJournaled(w.fs(), planNumeric(w.fs(), entries, {"1", "n", ""}), reporter, store, false);
    ASSERT_EQ(w.names(), (QStringList{"n1", "n2", "n3", "n4"}));
    w.remove(u("n2"));   // gone
    w.file(u("c"), 99);  // its old name taken
    const UndoResult undo = undoLatest(w.fs(), store, reporter);
    EXPECT_EQ(w.tags(), (std::map<QString, int>{{"a", 1}, {"c", 99}, {"d", 4}, {"n3", 3}}));
    EXPECT_EQ(undo.restored, 2);
    EXPECT_EQ(undo.notRestored, 2);
    EXPECT_EQ(undo.message,
              u("2 von 4 Einträgen konnten nicht zurückgesetzt werden:\nD:\\b\nD:\\c"));
    EXPECT_TRUE(reporter.failures.isEmpty()) << "no box per entry";
}

// Entries inside a selected directory: the walk that renames the entries
// first, and the one in which they fail because their directory went first.
TEST_P(Journal, UndoInsideRenamedDirectories) {
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replace, last to first" : "numeric, first to last");
        World w(GetParam());
        w.dir(u("dd"));
        const QStringList entries = {World::path(u("dd")), w.file(u("dd\\dd.txt"), 1)};
        Random random;
        const BatchPlan plan =
            replace ? planNameModification(w.fs(), entries, {u("Ausdruck ersetzen"), "dd", "e"},
                                           random, 1, german())
                    : planNumeric(w.fs(), entries, {"1", "x", ""});
        RecordingReporter reporter;
        runJournaled(w.fs(), plan, reporter, store, true);
        ASSERT_FALSE(w.exists(u("dd")));
        const UndoResult undo = undoLatest(w.fs(), store, reporter);
        EXPECT_TRUE(undo.message.isEmpty()) << undo.message.toStdString();
        EXPECT_EQ(w.tags(u("dd")), (std::map<QString, int>{{"dd.txt", 1}}));
    }
}

// A time changed again by another program is not overwritten by undo.
TEST_P(Journal, UndoLeavesTimesChangedSince) {
    World w(GetParam());
    const QStringList entries = {w.file("a", 1), w.file("b", 2)};
    if (!w.real()) {
        w.memory().setTime(entries[0], 1000);
        w.memory().setTime(entries[1], 2000);
    }
    const Snapshot before = snapshot(w);
    RecordingReporter reporter;
    runJournaled(w.fs(), planFixedDate(w.fs(), entries, QDate(2020, 5, 17)), reporter, store, true);
    ASSERT_TRUE(w.fs().setLastWriteTime(entries[1], 1'234'567'000));
    const UndoResult undo = undoLatest(w.fs(), store, reporter);
    EXPECT_EQ(w.time(u("a")), before.times.at(u("a")));
    EXPECT_EQ(w.time(u("b")), 1'234'567'000);
    EXPECT_EQ(undo.message, u("1 von 2 Einträgen konnten nicht zurückgesetzt werden:\nD:\\b"));
}

// The tail of the journal was lost: outcomes and complete mark missing.
// The state at start shows an unfinished batch, and undo restores all.
TEST_P(Journal, TruncatedJournalStillUndoes) {
    World w(GetParam());
    QStringList entries;
    for (int i = 1; i <= 50; ++i)
        entries << w.file(QString::number(i), i);
    const Snapshot before = snapshot(w);
    RecordingReporter reporter;
    runJournaled(w.fs(), planNumeric(w.fs(), entries, {"2", "", ""}), reporter, store, true);
    const QString file = store.nextUndo()->file;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray text = f.readAll();
    const qsizetype cut = text.indexOf("plan-end\n") + 9 + 5;  // into the first outcome line
    ASSERT_TRUE(f.resize(cut));
    f.close();
    EXPECT_TRUE(store.lastBatchUnfinished());
    const UndoResult undo = undoLatest(w.fs(), store, reporter);
    EXPECT_TRUE(undo.message.isEmpty()) << undo.message.toStdString();
    EXPECT_EQ(snapshot(w), before);
    EXPECT_FALSE(store.lastBatchUnfinished());
    EXPECT_FALSE(store.nextUndo().has_value());
}

TEST_P(Journal, UnwritableJournalStopsBeforeAnyChange) {
    World w(GetParam());
    QFile blocker(state.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const JournalStore blocked(blocker.fileName() + QStringLiteral("/namwandel"));
    const QStringList entries = {w.file("a", 1)};
    RecordingReporter reporter;
    const BatchResult r =
        runJournaled(w.fs(), planNumeric(w.fs(), entries, {"1", "n", ""}), reporter, blocked, true);
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(r.journalRefused);
    EXPECT_EQ(r.message, journalWriteFailedMessage());
    EXPECT_EQ(w.names(), QStringList{"a"});
    EXPECT_TRUE(reporter.positions.empty());

    // A date batch looked at in the run: its first part with a record
    // cannot be written either, after 300 directories that needed none.
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << w.dir(QStringLiteral("d%1").arg(i));
    many << entries;
    const qint64 before = *w.time(u("a"));
    PlanOptions later;
    later.looksInRun = true;
    RecordingReporter dateReporter;
    const BatchResult d =
        runJournaled(w.fs(), planFixedDate(w.fs(), many, QDate(2020, 5, 17), later), dateReporter,
                     blocked, true);
    EXPECT_TRUE(d.stopped);
    EXPECT_TRUE(d.journalRefused);
    EXPECT_EQ(d.message, journalWriteFailedMessage());
    EXPECT_EQ(w.time(u("a")), before);
}

// A large date batch looked at in the run writes its journal in parts, each
// before its entries change, and its undo takes back every time, also of
// two names of one file that lie in different parts.
TEST_P(Journal, DatesLookedAtInTheRunAreJournaledInParts) {
    World w(GetParam());
    QStringList entries;
    for (int i = 0; i < 1500; ++i) {
        const QString rel = QStringLiteral("f%1").arg(i, 4, 10, QLatin1Char('0'));
        if (w.real() && i == 1400) {
            ASSERT_EQ(::link(w.host(u("f0000")).constData(), w.host(rel).constData()), 0);
            entries << World::path(rel);
        } else {
            entries << (i % 50 == 7 ? w.dir(rel) : w.file(rel, i));
        }
        if (!w.real())
            w.memory().setTime(entries.back(), 1'000'000'000'000 + i * 1000);
    }
    const Snapshot before = snapshot(w);
    PlanOptions later;
    later.looksInRun = true;
    Random random(9);
    BatchPlan plan = planRandomDates(w.fs(), entries, QDateTime(QDate(2001, 1, 1), QTime(15, 15)),
                                     QDateTime(QDate(2003, 1, 1), QTime(15, 15)), random, later);
    RecordingReporter reporter;
    const BatchResult r = runJournaled(w.fs(), std::move(plan), reporter, store, true);
    EXPECT_FALSE(r.stopped);
    ASSERT_NE(snapshot(w), before);

    QFile f(store.nextUndo()->file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_EQ(text.count("\nT\t"), 1500 - 30);
    // One folder line per part, the plan's end once after its last record.
    EXPECT_EQ(text.count("\nD\t"), 3);
    EXPECT_EQ(text.count("plan-end\n"), 1);
    EXPECT_GT(text.indexOf("plan-end\n"), text.lastIndexOf("\nT\t"));
    EXPECT_TRUE(text.endsWith("complete\n"));

    const UndoResult undo = undoLatest(w.fs(), store, reporter);
    EXPECT_TRUE(undo.message.isEmpty()) << undo.message.toStdString();
    EXPECT_EQ(snapshot(w), before);
}

// Twenty are kept; successive undos walk back through them.
TEST_P(Journal, KeepsTwentyAndUndoesOneAfterAnother) {
    World w(GetParam());
    w.file(u("x0"), 1);
    for (int i = 0; i < 23; ++i) {
        RecordingReporter reporter;
        const QString from = QStringLiteral("x%1").arg(i);
        runJournaled(w.fs(),
                     planNumeric(w.fs(), {World::path(from)}, {QString::number(i + 1), "x", ""}),
                     reporter, store, true);
        ASSERT_EQ(w.names(), QStringList{QStringLiteral("x%1").arg(i + 1)});
    }
    EXPECT_EQ(store.list().size(), 20u);
    RecordingReporter reporter;
    for (int i = 23; i > 3; --i) {
        ASSERT_EQ(w.names(), QStringList{QStringLiteral("x%1").arg(i)});
        undoLatest(w.fs(), store, reporter);
    }
    EXPECT_EQ(w.names(), QStringList{"x3"});
    EXPECT_TRUE(undoLatest(w.fs(), store, reporter).nothingToUndo);
}

// A batch that changes nothing leaves no journal to undo.
TEST_P(Journal, NothingToChangeLeavesNoJournal) {
    World w(GetParam());
    const QStringList entries = {w.file("A", 1), w.file("B", 2)};
    Random random;
    RecordingReporter reporter;
    runJournaled(w.fs(),
                 planNameModification(w.fs(), entries, {u("Alles groß schreiben"), {}, {}}, random,
                                      1, german()),
                 reporter, store, true);
    EXPECT_TRUE(store.list().empty());
    EXPECT_TRUE(undoLatest(w.fs(), store, reporter).nothingToUndo);

    // Dates looked at in the run, over directories only, in two parts.
    QStringList dirs;
    for (int i = 0; i < 300; ++i)
        dirs << w.dir(QStringLiteral("d%1").arg(i));
    PlanOptions later;
    later.looksInRun = true;
    runJournaled(w.fs(), planFixedDate(w.fs(), dirs, QDate(2020, 5, 17), later), reporter, store,
                 true);
    EXPECT_TRUE(store.list().empty());
}

// Renames that wait for no other entry are journaled in parts just ahead of
// the run; a renumbering, one long chain, writes its whole plan first. Both
// undo fully.
TEST_P(Journal, RenamesWithoutAChainAreJournaledInParts) {
    World w(GetParam());
    QStringList entries;
    for (int i = 1; i <= 1500; ++i)
        entries << w.file(QStringLiteral("f%1").arg(i), i);
    const Snapshot before = snapshot(w);
    for (const bool chain : {false, true}) {
        SCOPED_TRACE(chain ? "renumbered by one" : "new names");
        RecordingReporter reporter;
        const BatchResult r = runJournaled(
            w.fs(), planNumeric(w.fs(), entries, {chain ? "2" : "1", chain ? "f" : "n", ""}),
            reporter, store, true);
        EXPECT_FALSE(r.stopped);
        EXPECT_TRUE(reporter.failures.isEmpty());
        ASSERT_NE(snapshot(w), before);
        QFile f(store.nextUndo()->file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_EQ(text.count("\nR\t"), 1500);
        EXPECT_EQ(text.count("\nD\t"), chain ? 1 : 3);
        EXPECT_EQ(text.count("plan-end\n"), 1);
        EXPECT_GT(text.indexOf("plan-end\n"), text.lastIndexOf("\nR\t"));
        // The run adds nothing but its end to the plan: undo reads the disk.
        EXPECT_TRUE(text.endsWith("\nplan-end\ncomplete\n"));
        const UndoResult undo = undoLatest(w.fs(), store, reporter);
        EXPECT_TRUE(undo.message.isEmpty()) << undo.message.toStdString();
        EXPECT_EQ(snapshot(w), before);
    }
}

// The number of the entry under its new name, as a directory read gives it.
quint64 numberOf(World& w, const QString& name) {
    const auto names = w.fs().readNames(QStringLiteral("D:\\"));
    for (const NamedEntry& e : *names) {
        if (e.name == name)
            return e.id;
    }
    return 0;
}

// Puts number into the id field of the journal's rename records of
// oldName: the disk handed the batch's number on to a new file.
void handNumberOn(const QString& journal, const QByteArray& oldName, quint64 number) {
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    int changed = 0;
    for (QByteArray& line : lines) {
        QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 5 && fields[0] == "R" && fields[3] == oldName) {
            fields[2] = QByteArray::number(number);
            line = fields.join('\t');
            ++changed;
        }
    }
    ASSERT_EQ(changed, 1);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines.join('\n'));
}

// The batch renamed a to n1; n1 was then deleted and a new file made under
// that name got the freed number. Undo must not take the stranger for the
// batch's file: it stays, and a is listed as not restored.
TEST_P(Journal, UndoLeavesAFileThatGotAHandedOnNumber) {
    World w(GetParam());
    const QStringList entries = {w.file("a", 1), w.file("b", 2)};
    RecordingReporter reporter;
    runJournaled(w.fs(), planNumeric(w.fs(), entries, {"1", "n", ""}), reporter, store, false);
    ASSERT_EQ(w.names(), (QStringList{"n1", "n2"}));
    w.remove(u("n1"));
    w.file(u("n1"), 99);
    handNumberOn(store.nextUndo()->file, "a", numberOf(w, u("n1")));

    const UndoResult undo = undoLatest(w.fs(), store, reporter);
    EXPECT_EQ(w.tags(), (std::map<QString, int>{{"b", 2}, {"n1", 99}}));
    EXPECT_EQ(undo.restored, 1);
    EXPECT_EQ(undo.notRestoredPaths, QStringList{u("D:\\a")});
}

// Times the file system keeps below the millisecond come back to the
// nanosecond.
TEST_P(Journal, UndoRestoresTimesToTheNanosecond) {
    World w(GetParam());
    const QStringList entries = {w.file("a", 1), w.file("b", 2)};
    const qint64 msecs = 1'600'000'000'123;  // 2020-09-13 12:26:40.123 UTC
    const qint32 nanos[] = {456'789, 0};
    for (int i = 0; i < 2; ++i) {
        if (w.real()) {
            const timespec times[2] = {{0, UTIME_OMIT},
                                       {msecs / 1000, long(msecs % 1000 * 1'000'000 + nanos[i])}};
            ASSERT_EQ(::utimensat(AT_FDCWD, w.host(i == 0 ? u("a") : u("b")).constData(), times, 0),
                      0);
        } else {
            w.memory().setTime(entries[i], msecs, nanos[i]);
        }
    }
    RecordingReporter reporter;
    runJournaled(w.fs(), planFixedDate(w.fs(), entries, QDate(2020, 5, 17), PlanOptions::forRun()),
                 reporter, store, true);
    ASSERT_NE(w.time(u("a")), msecs);
    const UndoResult undo = undoLatest(w.fs(), store, reporter);
    EXPECT_TRUE(undo.message.isEmpty()) << undo.message.toStdString();
    for (int i = 0; i < 2; ++i) {
        const std::optional<EntryState> state = w.fs().entryState(entries[i]);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->lastWriteMsecs, msecs) << i;
        EXPECT_EQ(state->lastWriteNanos, nanos[i]) << i;
    }
}

// A newest journal that cannot be read is set aside once, with a message;
// the next undo reaches the batch before it.
TEST_P(Journal, UnreadableJournalIsSetAside) {
    const std::pair<const char*, QByteArray> broken[] = {
        {"empty", QByteArray()},
        {"garbled", QByteArray("\x01\x02 kein Journal\n")},
        {"head alone", QByteArray("NAMWANDEL-JOURNAL 2\n")},
    };
    for (const auto& [what, text] : broken) {
        SCOPED_TRACE(what);
        World w(GetParam());
        const QStringList entries = {w.file("a", 1)};
        RecordingReporter reporter;
        runJournaled(w.fs(), planNumeric(w.fs(), entries, {"1", "n", ""}), reporter, store, true);
        const QString bad = store.folder() + QStringLiteral("/journal-99999999T999999999-000.txt");
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        ASSERT_EQ(store.nextUndo()->file, bad);

        const UndoResult first = undoLatest(w.fs(), store, reporter);
        EXPECT_EQ(first.setAside, bad + u(".defekt"));
        EXPECT_EQ(
            first.message,
            u("Journal unlesbar, beiseitegelegt als journal-99999999T999999999-000.txt.defekt!"));
        EXPECT_TRUE(QFile::exists(bad + u(".defekt")));
        EXPECT_EQ(w.names(), QStringList{"n1"});

        const UndoResult second = undoLatest(w.fs(), store, reporter);
        EXPECT_TRUE(second.setAside.isEmpty());
        EXPECT_EQ(second.restored, 1);
        EXPECT_EQ(w.names(), QStringList{"a"});
        QFile::remove(bad + u(".defekt"));
    }
}

// Taking a batch back writes nothing into its journal (a full state folder
// cannot lose the mark), and journals of the first form marked by a line
// still count as taken back.
TEST_P(Journal, UndoneMarkNeedsNoRoom) {
    World w(GetParam());
    w.file(u("x0"), 1);
    RecordingReporter reporter;
    runJournaled(w.fs(), planNumeric(w.fs(), {World::path(u("x0"))}, {"1", "x", ""}), reporter,
                 store, true);
    runJournaled(w.fs(), planNumeric(w.fs(), {World::path(u("x1"))}, {"2", "x", ""}), reporter,
                 store, true);
    const QString newest = store.nextUndo()->file;
    const QByteArray before = [&] {
        QFile f(newest);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    undoLatest(w.fs(), store, reporter);
    ASSERT_EQ(store.list().size(), 2u);
    const JournalInfo undone = store.list()[0];
    EXPECT_TRUE(undone.undone);
    QFile f(undone.file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "the mark is the name, not a line";
    EXPECT_NE(store.nextUndo()->file, undone.file);

    // The older form: an "undone" line at the end.
    const QString older = store.nextUndo()->file;
    ASSERT_TRUE(appendMark(older, "undone"));
    EXPECT_FALSE(store.nextUndo().has_value());
}

// Undo and redo are one stack: undo 3, undo 2, redo gives 2 back, redo 3;
// a new batch after an undo leaves nothing to redo. Redo replaces nothing.
TEST_P(Journal, RedoIsTheOtherHalfOfTheStack) {
    World w(GetParam());
    w.file(u("x0"), 1);
    RecordingReporter reporter;
    for (int i = 0; i < 3; ++i) {
        runJournaled(w.fs(),
                     planNumeric(w.fs(), {World::path(QStringLiteral("x%1").arg(i))},
                                 {QString::number(i + 1), "x", ""}),
                     reporter, store, true);
    }
    ASSERT_EQ(w.names(), QStringList{"x3"});
    EXPECT_FALSE(store.nextRedo().has_value());
    undoLatest(w.fs(), store, reporter);
    undoLatest(w.fs(), store, reporter);
    ASSERT_EQ(w.names(), QStringList{"x1"});

    UndoResult redo = redoLatest(w.fs(), store, reporter, true);
    EXPECT_EQ(redo.restored, 1);
    EXPECT_TRUE(redo.message.isEmpty()) << redo.message.toStdString();
    EXPECT_EQ(w.names(), QStringList{"x2"});
    redo = redoLatest(w.fs(), store, reporter, true);
    EXPECT_EQ(w.names(), QStringList{"x3"});
    EXPECT_TRUE(redoLatest(w.fs(), store, reporter, true).nothingToUndo);
    EXPECT_EQ(store.list().size(), 3u);

    // The redone batches are taken back like any.
    undoLatest(w.fs(), store, reporter);
    EXPECT_EQ(w.names(), QStringList{"x2"});
    undoLatest(w.fs(), store, reporter);
    EXPECT_EQ(w.names(), QStringList{"x1"});
    // Its new name taken meanwhile: nothing replaced, listed.
    w.file(u("x2"), 7);
    redo = redoLatest(w.fs(), store, reporter, true);
    EXPECT_EQ(redo.restored, 0);
    EXPECT_EQ(redo.message, u("1 von 1 Einträgen konnten nicht wiederholt werden:\nD:\\x1"));
    EXPECT_EQ(w.tags(), (std::map<QString, int>{{"x1", 1}, {"x2", 7}}));
    w.remove(u("x2"));

    // A new batch: what was undone can no longer be redone.
    runJournaled(w.fs(), planNumeric(w.fs(), {World::path(u("x1"))}, {"1", "y", ""}), reporter,
                 store, true);
    EXPECT_FALSE(store.nextRedo().has_value());
    EXPECT_TRUE(redoLatest(w.fs(), store, reporter, true).nothingToUndo);
    EXPECT_EQ(w.names(), QStringList{"y1"});
}

// Redo of a swap follows the chain option; of dates, sets the times again
// where undo left them, and leaves a time changed since.
TEST_P(Journal, RedoOfSwapsAndDates) {
    World w(GetParam());
    const QStringList swap = {w.file("A", 1), w.file("a", 2)};
    Random random;
    RecordingReporter reporter;
    const auto invert = [&] {
        return planNameModification(w.fs(), swap, {u("Groß- / Kleinschreibung umkehren"), {}, {}},
                                    random, 1, german());
    };
    runJournaled(w.fs(), invert(), reporter, store, true);
    ASSERT_EQ(w.tags(), (std::map<QString, int>{{"A", 2}, {"a", 1}}));
    undoLatest(w.fs(), store, reporter);
    ASSERT_EQ(w.tags(), (std::map<QString, int>{{"A", 1}, {"a", 2}}));
    // Without chains the swap cannot run: nothing replaced, both listed.
    UndoResult redo = redoLatest(w.fs(), store, reporter, false);
    EXPECT_EQ(redo.notRestored, 2);
    EXPECT_EQ(w.tags(), (std::map<QString, int>{{"A", 1}, {"a", 2}}));
    redo = redoLatest(w.fs(), store, reporter, true);
    EXPECT_EQ(redo.restored, 2);
    EXPECT_EQ(w.tags(), (std::map<QString, int>{{"A", 2}, {"a", 1}}));

    const QStringList dated = {w.file("d1", 3), w.file("d2", 4)};
    if (!w.real()) {
        w.memory().setTime(dated[0], 1'000'000'000'000);
        w.memory().setTime(dated[1], 1'000'000'001'000);
    }
    runJournaled(w.fs(), planFixedDate(w.fs(), dated, QDate(2020, 5, 17)), reporter, store, true);
    const qint64 set = *w.time(u("d1"));
    undoLatest(w.fs(), store, reporter);
    ASSERT_NE(w.time(u("d1")), set);
    ASSERT_TRUE(w.fs().setLastWriteTime(dated[1], 1'234'567'000));
    redo = redoLatest(w.fs(), store, reporter, true);
    EXPECT_EQ(w.time(u("d1")), set);
    EXPECT_EQ(w.time(u("d2")), 1'234'567'000);
    EXPECT_EQ(redo.restored, 1);
    EXPECT_EQ(redo.notRestoredPaths, QStringList{u("D:\\d2")});
}

INSTANTIATE_TEST_SUITE_P(Both, Journal, ::testing::Bool(), test::worldName);

// Who an entry is: the birth time must match; a change time must lie
// between the journaled one and the end of the batch.
TEST(JournalIdentity, SameEntry) {
    using S = EntryIdentity::Stamp;
    const EntryIdentity born{7, 42, S::Birth, 1000};
    const EntryIdentity changed{7, 42, S::Change, 1000};
    struct Case {
        const char* what;
        EntryIdentity journaled;
        std::optional<EntryIdentity> now;
        std::optional<qint64> end;
        bool same;
    };
    const Case cases[] = {
        {"first form: the number alone", EntryIdentity{}, std::nullopt, std::nullopt, true},
        {"same birth", born, born, std::nullopt, true},
        {"other birth, same number", born, EntryIdentity{7, 42, S::Birth, 1001}, 5000, false},
        {"other device", born, EntryIdentity{8, 42, S::Birth, 1000}, std::nullopt, false},
        {"gone", born, std::nullopt, std::nullopt, false},
        {"changed by the batch's rename", changed, EntryIdentity{7, 42, S::Change, 3000}, 5000,
         true},
        {"made after the batch ended", changed, EntryIdentity{7, 42, S::Change, 6000}, 5000, false},
        {"batch cut off: no end known", changed, EntryIdentity{7, 42, S::Change, 6000},
         std::nullopt, true},
        {"older than the journaled time", changed, EntryIdentity{7, 42, S::Change, 999}, 5000,
         false},
        {"birth now, change journaled", changed, EntryIdentity{7, 42, S::Birth, 3000}, 5000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameEntry(c.journaled, c.now, c.end), c.same) << c.what;
}

// Journals of the first form (no identities, times in milliseconds) are
// still taken back.
TEST(JournalOnDisk, FirstFormStillUndoes) {
    World w(true);
    QTemporaryDir state;
    const JournalStore store(state.path());
    w.file(u("n1"), 1);
    QFile f(state.path() + u("/journal-20200101T000000000-000.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("NAMWANDEL-JOURNAL 1\nbatch\tnumerisch\t1\nD\tD:\\\nR\t0\t" +
            QByteArray::number(numberOf(w, u("n1"))) + "\ta\tn1\nplan-end\ncomplete\n");
    f.close();
    RecordingReporter reporter;
    const UndoResult undo = undoLatest(w.fs(), store, reporter);
    EXPECT_EQ(undo.restored, 1);
    EXPECT_EQ(w.tags(), (std::map<QString, int>{{"a", 1}}));
}

// Journals written before the outcome and parked lines were dropped hold
// them between the parts and behind the plan: they are still read and
// taken back, a cycle's entry found under its temporary name.
TEST(JournalOnDisk, OutcomeAndParkedLinesOfOlderJournalsAreRead) {
    World w(true);
    QTemporaryDir state;
    const JournalStore store(state.path());
    w.file(u("n1"), 1);
    w.file(u("n2"), 2);
    w.file(chainTempPrefix() + u("1-0"), 3);
    const QByteArray n1 = QByteArray::number(numberOf(w, u("n1")));
    const QByteArray n2 = QByteArray::number(numberOf(w, u("n2")));
    const QByteArray parked = QByteArray::number(numberOf(w, chainTempPrefix() + u("1-0")));
    QFile f(state.path() + u("/journal-20200101T000000000-000.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("NAMWANDEL-JOURNAL 2\nbatch\tnumerisch\t3\nD\tD:\\\nR\t0\t" + n1 +
            "\ta\tn1\t0\t-\nO\t0\td\nD\tD:\\\nR\t1\t" + n2 + "\tb\tn2\t0\t-\nR\t2\t" + parked +
            "\tc\tn3\t0\t-\nplan-end\nO\t1\td\nP\t2\t" + (chainTempPrefix() + u("1-0")).toUtf8() +
            "\nO\t2\tf\ncomplete\n");
    f.close();
    const std::optional<JournalContent> content = readJournal(f.fileName());
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->renames.size(), 3u);
    RecordingReporter reporter;
    const UndoResult undo = undoLatest(w.fs(), store, reporter);
    EXPECT_EQ(undo.restored, 3);
    EXPECT_TRUE(undo.message.isEmpty()) << undo.message.toStdString();
    EXPECT_EQ(w.tags(), (std::map<QString, int>{{"a", 1}, {"b", 2}, {"c", 3}}));
}

// Names that are not UTF-8, and names with tabs, newlines and "%", come back
// byte for byte.
TEST(JournalOnDisk, NamesSurviveByteForByte) {
    World w(true);
    QTemporaryDir state;
    const JournalStore store(state.path());
    const QByteArray odd[] = {QByteArray("\xff\xfe bild.jpg"), QByteArray("a\tb\nc%41.txt")};
    QStringList entries;
    for (const QByteArray& name : odd) {
        const QByteArray host = w.hostRoot() + '/' + name;
        const int fd = ::open(host.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        entries << World::path(decodeName(name));
    }
    RecordingReporter reporter;
    runJournaled(w.fs(), planNumeric(w.fs(), entries, {"1", "n", ""}), reporter, store, true);
    ASSERT_TRUE(reporter.failures.isEmpty());
    EXPECT_EQ(w.names().size(), 2);
    EXPECT_FALSE(w.names().contains(decodeName(odd[0])));
    undoLatest(w.fs(), store, reporter);
    for (const QByteArray& name : odd) {
        const QByteArray host = w.hostRoot() + '/' + name;
        EXPECT_EQ(::access(host.constData(), F_OK), 0) << name.toStdString();
        ::unlink(host.constData());  // the temporary folder cannot name it
    }
}

TEST(JournalFolder, FollowsXdgStateHome) {
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/tmp/state-x");
    EXPECT_EQ(defaultJournalFolder(), u("/tmp/state-x/namwandel"));
    qputenv("XDG_STATE_HOME", "relative");
    EXPECT_TRUE(defaultJournalFolder().endsWith(u("/.local/state/namwandel")));
    qputenv("XDG_STATE_HOME", saved);
}

}  // namespace
}  // namespace nw
