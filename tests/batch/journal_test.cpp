#include "batch/journal.h"

#include "batch/world.h"
#include "common/recordingreporter.h"
#include "common/texts.h"
#include "platform/namecodec.h"

#include <fcntl.h>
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
        if (chain) {
            EXPECT_LT(text.indexOf("plan-end\n"), text.indexOf("\nO\t"));
        }
        const UndoResult undo = undoLatest(w.fs(), store, reporter);
        EXPECT_TRUE(undo.message.isEmpty()) << undo.message.toStdString();
        EXPECT_EQ(snapshot(w), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, Journal, ::testing::Bool(), test::worldName);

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
