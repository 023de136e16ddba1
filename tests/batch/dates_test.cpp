#include "batch/rules/dates.h"
#include "batch/plan/makeplan.h"
#include "platform/random.h"

#include "common/recordingreporter.h"
#include "common/runbatch.h"
#include "common/scopedzone.h"
#include "platform/posixfilesystem.h"
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <string>

namespace nw {
namespace {

using test::RecordingReporter;

using test::ScopedZone;

// Plan and run as the window does them, without a journal.
BatchResult runFixedDate(FileSystem& fs, const QStringList& entries, QDate date,
                         BatchReporter& reporter) {
    PlanRequest request = test::fixedDateRequest(entries, date);
    return test::runBatch(fs, request, reporter).result;
}

// The generator goes on from where the plan left it.
BatchResult runRandomDates(FileSystem& fs, const QStringList& entries, const QDateTime& start,
                           const QDateTime& end, Random& random, BatchReporter& reporter) {
    PlanRequest request = test::randomDatesRequest(entries, start, end, random);
    const BatchResult result = test::runBatch(fs, request, reporter).result;
    random = request.random;
    return result;
}

qint64 utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

QString iso(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Files in C:\F of an in-memory disk, with a directory and a read-only file
// that a batch must pass over, all in Berlin time.
class DateBatch : public ::testing::Test {
  protected:
    DateBatch() : zone("Europe/Berlin") {
        fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("C:\\F"));
        fs.addDirectory(kDir);
        fs.addFile(kReadOnly, AttrArchive | AttrReadOnly);
        dirTime = fs.lastWriteTime(kDir);
        readOnlyTime = fs.lastWriteTime(kReadOnly);
    }

    // The directory and the read-only file keep the time they were made with.
    void expectSkippedUntouched() const {
        ASSERT_TRUE(dirTime.has_value());
        EXPECT_EQ(fs.lastWriteTime(kDir), dirTime);
        EXPECT_EQ(fs.lastWriteTime(kReadOnly), readOnlyTime);
    }

    QStringList files(int n) {
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            paths << QStringLiteral("C:\\F\\f%1.jpg").arg(i);
            if (!fs.exists(paths.back()))
                fs.addFile(paths.back());
        }
        return paths;
    }

    qint64 timeOf(const QString& path) const { return fs.lastWriteTime(path).value_or(-1); }

    void expectGaugeOnly(int count) const {
        EXPECT_EQ(reporter.maximums, std::vector<int>{count - 1});
        std::vector<int> positions(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            positions[static_cast<size_t>(i)] = i;
        EXPECT_EQ(reporter.positions, positions);
        EXPECT_TRUE(reporter.countTexts.isEmpty());
        EXPECT_TRUE(reporter.failures.isEmpty());
    }

    const QString kDir = QStringLiteral("C:\\F\\dir");
    const QString kReadOnly = QStringLiteral("C:\\F\\ro.txt");
    ScopedZone zone;
    MemoryFileSystem fs;
    std::optional<qint64> dirTime;
    std::optional<qint64> readOnlyTime;
    RecordingReporter reporter;
};

TEST_F(DateBatch, FixedDateIsMidnightLocalOnThatDate) {
    const struct {
        QDate date;
        qint64 expected;
    } cases[] = {
        {{2020, 5, 17}, utc(2020, 5, 16, 22, 0)},
        {{2020, 12, 24}, utc(2020, 12, 23, 23, 0)},
        {{1980, 1, 1}, utc(1979, 12, 31, 23, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        reporter = {};
        QStringList entries = files(2);
        entries.insert(1, kDir);
        entries << kReadOnly << QStringLiteral("C:\\F\\gone.txt");
        const BatchResult result = runFixedDate(fs, entries, c.date, reporter);
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(iso(timeOf(entries[0])), iso(c.expected));
        EXPECT_EQ(iso(timeOf(entries[2])), iso(c.expected));
        expectSkippedUntouched();
        EXPECT_FALSE(fs.exists(QStringLiteral("C:\\F\\gone.txt")));
        expectGaugeOnly(5);
    }
}

TEST_F(DateBatch, EmptySelectionOnlySetsTheGauge) {
    Random random(1);
    runFixedDate(fs, {}, QDate(2020, 5, 17), reporter);
    runRandomDates(fs, {}, QDateTime(QDate(2023, 3, 1), rangeStartPickerTime()),
                   QDateTime(QDate(2023, 3, 4), rangeEndPickerTime()), random, reporter);
    EXPECT_EQ(reporter.maximums, (std::vector<int>{-1, -1}));
    EXPECT_TRUE(reporter.positions.empty());
}

// Each entry gets the start date plus r days at 15:15:09.500 plus h hours
// and m minutes, with r, h and m drawn in that order from the same seed.
TEST_F(DateBatch, RandomDatesFollowTheDrawsInOrder) {
    const struct {
        QDate start;
        QDate end;
        QDate base;
        std::uint32_t bound;
    } cases[] = {
        {{2023, 3, 1}, {2023, 3, 1}, {2023, 3, 1}, 0},
        {{2023, 3, 1}, {2023, 3, 4}, {2023, 3, 1}, 3},
        {{2023, 3, 2}, {2023, 3, 1}, {2023, 3, 2}, 0},  // one day back still counts 0
        {{2023, 3, 4}, {2023, 3, 1}, {2023, 3, 1}, 3},  // further back: used in order
        {{2021, 1, 1}, {2023, 1, 1}, {2021, 1, 1}, 730},
    };
    const std::uint32_t seed = 20230301;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " to " +
                     c.end.toString(Qt::ISODate).toStdString());
        reporter = {};
        QStringList entries = files(12);
        entries.insert(3, kDir);
        entries.insert(5, kReadOnly);
        Random random(seed);
        runRandomDates(fs, entries, QDateTime(c.start, rangeStartPickerTime()),
                       QDateTime(c.end, rangeEndPickerTime()), random, reporter);

        // Skipped entries use up their draws too.
        Random expected(seed);
        const QDateTime base(c.base, rangeStartPickerTime(), Qt::UTC);
        for (const QString& entry : entries) {
            const std::uint32_t r = expected.draw(c.bound);
            const std::uint32_t h = expected.draw(24);
            const std::uint32_t m = expected.draw(60);
            if (entry.contains(u"\\f")) {
                // Local wall clock computed as if in UTC, then read in Berlin by Qt.
                const QDateTime wall = base.addDays(r).addSecs(h * 3600 + m * 60);
                const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
                SCOPED_TRACE(entry.toStdString() + " " +
                             wall.toString(Qt::ISODateWithMs).toStdString());
                EXPECT_EQ(iso(timeOf(entry)), iso(local.toMSecsSinceEpoch()));
                EXPECT_LT(r, std::max<std::uint32_t>(c.bound, 1));
            }
        }
        expectSkippedUntouched();
        // Exactly three draws per entry: both generators are in step.
        EXPECT_EQ(random.draw(1'000'000), expected.draw(1'000'000));
        expectGaugeOnly(static_cast<int>(entries.size()));
    }
}

TEST_F(DateBatch, LatestTimeIsOneMinuteBeforeTheStartTimeOnTheEndDate) {
    // A seed whose draws for bounds 3, 24, 60 are the largest possible.
    std::optional<std::uint32_t> seed;
    for (std::uint32_t s = 0; s < 1'000'000 && !seed; ++s) {
        Random probe(s);
        if (probe.draw(3) == 2 && probe.draw(24) == 23 && probe.draw(60) == 59)
            seed = s;
    }
    ASSERT_TRUE(seed.has_value());
    const QStringList entries = files(1);
    Random random(*seed);
    runRandomDates(fs, entries, QDateTime(QDate(2023, 3, 1), rangeStartPickerTime()),
                   QDateTime(QDate(2023, 3, 4), rangeEndPickerTime()), random, reporter);
    // 2023-03-04 15:14:09.500 in Berlin winter time.
    EXPECT_EQ(iso(timeOf(entries[0])), iso(utc(2023, 3, 4, 14, 14, 9, 500)));
}

TEST_F(DateBatch, RandomTimesInTheSkippedHourMoveToItsEnd) {
    // From 2021-03-27 15:15:09.500 plus 10 h 50 min lands on 02:05:09.500 on
    // the 28th, which does not exist in Berlin.
    std::optional<std::uint32_t> seed;
    for (std::uint32_t s = 0; s < 1'000'000 && !seed; ++s) {
        Random probe(s);
        if (probe.draw(0) == 0 && probe.draw(24) == 10 && probe.draw(60) == 50)
            seed = s;
    }
    ASSERT_TRUE(seed.has_value());
    const QStringList entries = files(1);
    Random random(*seed);
    runRandomDates(fs, entries, QDateTime(QDate(2021, 3, 27), rangeStartPickerTime()),
                   QDateTime(QDate(2021, 3, 27), rangeEndPickerTime()), random, reporter);
    EXPECT_EQ(iso(timeOf(entries[0])), iso(utc(2021, 3, 28, 1, 0)));
}

// The same batch on real files: the disk holds the universal instant of
// local midnight, with summer or winter offset as the date has it.
TEST(DateBatchOnDisk, FixedDateReachesTheFileAsUniversalTime) {
    ScopedZone zone("Europe/Berlin");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray root = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
    PosixFileSystem fs(DriveTable({{u'D', DriveType::Fixed, root}}));
    const QByteArray host = root + "/bild.jpg";
    {
        QFile file(QFile::decodeName(host));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const timespec atime{1'000'000'000, 0};
    const timespec keep[2] = {atime, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, host.constData(), keep, 0), 0);

    const struct {
        QDate date;
        time_t seconds;
    } cases[] = {
        {{2020, 5, 17}, 1'589'666'400},  // 2020-05-16T22:00Z
        {{2020, 1, 17}, 1'579'215'600},  // 2020-01-16T23:00Z
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        RecordingReporter reporter;
        runFixedDate(fs, {QStringLiteral("D:\\bild.jpg")}, c.date, reporter);
        struct stat st;
        ASSERT_EQ(::stat(host.constData(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, c.seconds);
        EXPECT_EQ(st.st_mtim.tv_nsec, 0);
        EXPECT_EQ(st.st_atim.tv_sec, atime.tv_sec);
    }
}

}  // namespace
}  // namespace nw
