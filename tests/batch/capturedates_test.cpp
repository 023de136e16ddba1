// Capture times as last-write times ("Aufnahmedatum übernehmen") and in
// names ("Aufnahmedatum einfügen"), planned and run as the window does.
#include "batch/plan/dateplans.h"
#include "batch/plan/makeplan.h"
#include "batch/run/journal/undo.h"
#include "platform/winpath.h"

#include "common/fixedcapturetimes.h"
#include "common/recordingreporter.h"
#include "common/runbatch.h"
#include "common/scopedzone.h"
#include "support/memoryfilesystem.h"
#include "world.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

namespace nw {
namespace {

using test::FixedCaptureTimes;
using test::RecordingReporter;
using test::ScopedZone;
using test::u;

qint64 utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

QString iso(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

CaptureTime withOffset(QDate date, QTime time, qint32 offsetSeconds) {
    CaptureTime t;
    t.date = date;
    t.time = time;
    t.offsetSeconds = offsetSeconds;
    t.utcMsecs =
        QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch() - qint64(offsetSeconds) * 1000;
    return t;
}

// C:\F in memory, in Berlin time, every file made at one known time.
class CaptureBatch : public ::testing::Test {
  protected:
    CaptureBatch() : zone("Europe/Berlin") {
        fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("C:\\F"));
        times = std::make_shared<FixedCaptureTimes>();
    }

    QString file(const char* name, quint32 attributes = AttrArchive) {
        const QString path = QStringLiteral("C:\\F\\") + u(name);
        fs.addFile(path, attributes);
        fs.setTime(path, kMade);
        return path;
    }

    PlanRequest request(BatchKind kind, const QStringList& entries) {
        PlanRequest r;
        r.kind = kind;
        r.entries = entries;
        r.captureTimes = times;
        return r;
    }

    QString timeOf(const QString& path) const { return iso(fs.lastWriteTime(path).value_or(-1)); }

    const qint64 kMade = utc(2001, 1, 1, 12, 0);
    ScopedZone zone;
    MemoryFileSystem fs;
    std::shared_ptr<FixedCaptureTimes> times;
    RecordingReporter reporter;
};

// With an offset the exact instant; without one the wall clock in Berlin,
// a time in the spring gap moved to its end, a repeated hour the earlier.
TEST_F(CaptureBatch, LastWriteTimeBecomesTheCaptureTime) {
    const struct {
        const char* name;
        std::optional<CaptureTime> taken;
        qint64 expected;
    } cases[] = {
        {"east.jpg", withOffset({2024, 7, 14}, {9, 30, 5, 250}, 2 * 3600),
         utc(2024, 7, 14, 7, 30, 5, 250)},
        {"west.jpg", withOffset({2024, 7, 14}, {9, 30, 5}, -5 * 3600), utc(2024, 7, 14, 14, 30, 5)},
        // The zone the program runs in plays no part where the file says.
        {"winter.jpg", withOffset({2024, 1, 10}, {23, 59, 59}, 0), utc(2024, 1, 10, 23, 59, 59)},
        {"summer.jpg", CaptureTime{{2024, 7, 14}, {9, 30, 5}, {}, 0}, utc(2024, 7, 14, 7, 30, 5)},
        {"winterlocal.jpg", CaptureTime{{2024, 1, 10}, {9, 0}, {}, 0}, utc(2024, 1, 10, 8, 0)},
        {"gap.jpg", CaptureTime{{2024, 3, 31}, {2, 30}, {}, 0}, utc(2024, 3, 31, 1, 0)},
        {"twice.jpg", CaptureTime{{2024, 10, 27}, {2, 30}, {}, 0}, utc(2024, 10, 27, 0, 30)},
    };
    QStringList entries;
    for (const auto& c : cases) {
        entries << file(c.name);
        times->set(entries.back(), *c.taken);
    }
    PlanRequest r = request(BatchKind::CaptureDates, entries);
    const test::BatchRun run = test::runBatch(fs, r, reporter);
    EXPECT_FALSE(run.result.stopped);
    for (int i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(timeOf(entries[i]), iso(cases[i].expected));
    }
    EXPECT_EQ(reporter.countTexts, QStringList{u("0 ohne Aufnahmedatum übersprungen.")});
    EXPECT_TRUE(reporter.failures.isEmpty());
}

// Files without a capture time are skipped and counted; folders and
// read-only files are skipped as under the other date options, with or
// without a capture time, and not counted. The preview's plan (looks made
// in the plan) and the run's (looks made in the run) agree.
TEST_F(CaptureBatch, SkipsFilesWithoutCaptureTimeFoldersAndReadOnlyFiles) {
    for (const bool looksInRun : {false, true}) {
        SCOPED_TRACE(looksInRun ? "looks in the run" : "looks in the plan");
        MemoryFileSystem fresh;
        fs = fresh;
        fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("C:\\F"));
        times = std::make_shared<FixedCaptureTimes>();
        reporter = {};
        const QString taken = file("taken.jpg");
        const QString none1 = file("none1.jpg");
        const QString none2 = file("none2.png");
        const QString readOnly = file("ro.jpg", AttrArchive | AttrReadOnly);
        const QString readOnlyNone = file("ronone.jpg", AttrArchive | AttrReadOnly);
        const QString dir = QStringLiteral("C:\\F\\Ordner");
        fs.addDirectory(dir);
        const QString dirNone = QStringLiteral("C:\\F\\Leer");
        fs.addDirectory(dirNone);
        const QString gone = QStringLiteral("C:\\F\\weg.jpg");
        for (const QString& p : {taken, readOnly, dir, gone})
            times->set(p, QDate(2024, 7, 14), QTime(9, 30));
        const QStringList entries = {taken, none1,        readOnly, dir,
                                     none2, readOnlyNone, dirNone,  gone};
        const qint64 dirTime = fs.lastWriteTime(dir).value();

        PlanRequest r = request(BatchKind::CaptureDates, entries);
        BatchPlan plan =
            makePlan(fs, r, test::german(), looksInRun ? PlanOptions::forRun() : PlanOptions());
        if (!looksInRun) {
            const std::vector<StepClass> expected = {
                StepClass::Ok,          StepClass::NoCaptureTime, StepClass::IsReadOnly,
                StepClass::IsDirectory, StepClass::NoCaptureTime, StepClass::IsReadOnly,
                StepClass::IsDirectory, StepClass::EntryMissing};
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(plan.steps[i].cls, expected[i]) << i;
            EXPECT_EQ(stepClassText(StepClass::NoCaptureTime), u("Kein Aufnahmedatum"));
            EXPECT_TRUE(isProblem(StepClass::NoCaptureTime));
            EXPECT_EQ(plan.problems(), 7);
        }
        const BatchResult result = executePlan(fs, std::move(plan), reporter, {});
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(timeOf(taken), iso(utc(2024, 7, 14, 7, 30)));
        for (const QString& p : {none1, none2, readOnly, readOnlyNone})
            EXPECT_EQ(timeOf(p), iso(kMade)) << p.toStdString();
        EXPECT_EQ(fs.lastWriteTime(dir), dirTime);
        EXPECT_EQ(reporter.countTexts, QStringList{u("2 ohne Aufnahmedatum übersprungen.")});
        EXPECT_EQ(reporter.maximums, std::vector<int>{7});
    }
}

TEST_F(CaptureBatch, WithoutASourceNoFileHasACaptureTime) {
    const QStringList entries = {file("a.jpg"), file("b.jpg")};
    PlanRequest r = request(BatchKind::CaptureDates, entries);
    r.captureTimes = nullptr;
    test::runBatch(fs, r, reporter);
    EXPECT_EQ(timeOf(entries[0]), iso(kMade));
    EXPECT_EQ(reporter.countTexts, QStringList{u("2 ohne Aufnahmedatum übersprungen.")});
}

// The journal's time records take the batch back, to the nanosecond, on a
// real disk; files skipped are not touched by the undo either.
TEST(CaptureBatchUndo, UndoGivesTheOldTimesBack) {
    ScopedZone zone("Europe/Berlin");
    test::World w(true);
    const QString a = w.file("a.jpg", 1);
    const QString b = w.file("b.jpg", 2);
    const QString none = w.file("none.jpg", 3);
    auto times = std::make_shared<FixedCaptureTimes>();
    times->set(a, QDate(2019, 6, 1), QTime(10, 0, 0, 500));
    times->set(b, withOffset({2018, 2, 3}, {4, 5, 6}, 9 * 3600));
    std::map<QString, std::optional<EntryState>> before;
    for (const QString& p : {a, b, none})
        before[p] = w.fs().entryState(p);

    QTemporaryDir state;
    const JournalStore store(state.path() + QStringLiteral("/namwandel"));
    PlanRequest r;
    r.kind = BatchKind::CaptureDates;
    r.entries = {a, b, none};
    r.captureTimes = times;
    RecordingReporter reporter;
    test::runBatch(w.fs(), r, reporter, {.journal = &store});
    EXPECT_EQ(iso(w.time("a.jpg").value()), iso(utc(2019, 6, 1, 8, 0, 0, 500)));
    EXPECT_EQ(iso(w.time("b.jpg").value()), iso(utc(2018, 2, 2, 19, 5, 6)));

    RecordingReporter undoReporter;
    const UndoResult undo = undoLatest(w.fs(), store, undoReporter);
    EXPECT_TRUE(undo.message.isEmpty()) << undo.message.toStdString();
    EXPECT_EQ(undo.notRestored, 0);
    for (const QString& p : {a, b, none}) {
        const std::optional<EntryState> now = w.fs().entryState(p);
        ASSERT_TRUE(now && before[p]);
        EXPECT_EQ(now->lastWriteMsecs, before[p]->lastWriteMsecs) << p.toStdString();
        EXPECT_EQ(now->lastWriteNanos, before[p]->lastWriteNanos) << p.toStdString();
    }
}

const QString kInsertCapture = u("Aufnahmedatum einfügen");

// The pattern filled from the capture time (or, without one, from the
// last-write time on the local clock) goes in as "Ausdruck einfügen" puts
// an expression: behind `position` characters, clamped to front and end.
TEST_F(CaptureBatch, InsertsThePatternAtThePosition) {
    const struct {
        const char* name;
        bool taken;
        const char* pattern;
        const char* position;
        const char* expected;
    } cases[] = {
        {"IMG_1.jpg", true, "JJJJ-MM-TT hh.mm.ss ", "0", "2024-07-04 09.03.05 IMG_1.jpg"},
        {"IMG_2.jpg", true, "_JJMMTT", "5", "IMG_2_240704.jpg"},
        {"IMG_3.jpg", true, " (TT.MM.JJJJ)", "99", "IMG_3.jpg (04.07.2024)"},
        {"README", true, "-hhmmss", "1000", "README-090305"},
        {"IMG_4.jpg", true, "Foto JJJJ ", "-3", "Foto 2024 IMG_4.jpg"},
        // Without a capture time: made 2001-01-01 12:00 UTC, 13:00 in Berlin.
        {"scan.png", false, "JJJJ-MM-TT hh.mm.ss ", "0", "2001-01-01 13.00.00 scan.png"},
    };
    QStringList entries;
    for (const auto& c : cases) {
        entries = {file(c.name)};
        if (c.taken)
            times->set(entries[0], QDate(2024, 7, 4), QTime(9, 3, 5, 678));
        PlanRequest r = request(BatchKind::Modification, entries);
        r.modification = {kInsertCapture, u(c.pattern), u(c.position)};
        const BatchPlan plan = makePlan(fs, r, test::german());
        ASSERT_EQ(plan.steps.size(), 1u) << c.name;
        EXPECT_EQ(namePart(plan.steps[0].newPath()), u(c.expected)) << c.name;
        EXPECT_EQ(plan.steps[0].cls, StepClass::Ok) << c.name;
        EXPECT_EQ(plan.steps[0].noCaptureTime, !c.taken) << c.name;
    }
}

TEST_F(CaptureBatch, RenamesEveryFileAndCountsNothing) {
    const QStringList entries = {file("a.jpg"), file("b.jpg")};
    times->set(entries[0], QDate(2024, 7, 4), QTime(9, 3, 5));
    PlanRequest r = request(BatchKind::Modification, entries);
    r.modification = {kInsertCapture, u("JJJJ "), u("0")};
    const test::BatchRun run = test::runBatch(fs, r, reporter);
    EXPECT_EQ(run.result.renamed, 2);
    EXPECT_TRUE(fs.exists(u("C:\\F\\2024 a.jpg")));
    EXPECT_TRUE(fs.exists(u("C:\\F\\2001 b.jpg")));
    EXPECT_TRUE(reporter.countTexts.isEmpty());
}

// What the fields hold decides as under "Ausdruck einfügen": an empty field
// gives no batch, a position that is no number stops it, and a name the
// pattern makes impossible is refused as an invalid name.
TEST_F(CaptureBatch, FieldsAndNamesTheInsertionRefuses) {
    const QString a = file("a.jpg");
    const QString b = file("b.jpg");
    times->set(a, QDate(2024, 7, 4), QTime(9, 3, 5));
    const auto plan = [&](const char* pattern, const char* position) {
        PlanRequest r = request(BatchKind::Modification, {a, b});
        r.modification = {kInsertCapture, u(pattern), u(position)};
        return makePlan(fs, r, test::german());
    };
    EXPECT_EQ(plan("", "0").run, BatchPlan::Run::Nothing);
    EXPECT_EQ(plan("JJJJ", "").run, BatchPlan::Run::Nothing);
    const BatchPlan stopped = plan("JJJJ", "x1");
    EXPECT_EQ(stopped.run, BatchPlan::Run::Stop);
    EXPECT_EQ(stopped.stopMessage, invalidIntegerMessage(u("x1")));

    const BatchPlan slash = plan("JJJJ/MM ", "0");
    EXPECT_EQ(slash.run, BatchPlan::Run::Walk);
    for (const PlanStep& step : slash.steps)
        EXPECT_EQ(step.cls, StepClass::InvalidName) << step.newPath().toStdString();
    // A name another file holds is taken, as for any modification.
    file("2024 a.jpg");
    EXPECT_EQ(plan("JJJJ ", "0").steps[0].cls, StepClass::TargetExists);
}

}  // namespace
}  // namespace nw
