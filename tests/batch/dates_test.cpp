#include "batch/dates.h"

#include "common/recordingreporter.h"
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

qint64 utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

QString iso(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODateWithMs);
}

TEST(LocalToUtc, UsesTheOffsetInForceOnTheDate) {
    const struct {
        const char* zone;
        QDate date;
        QTime time;
        qint64 expected;
    } cases[] = {
        // Summer and winter, whatever the season today.
        {"Europe/Berlin", {2020, 5, 17}, {0, 0}, utc(2020, 5, 16, 22, 0)},
        {"Europe/Berlin", {2020, 1, 17}, {0, 0}, utc(2020, 1, 16, 23, 0)},
        {"Europe/Berlin", {2023, 3, 1}, {15, 15, 9, 500}, utc(2023, 3, 1, 14, 15, 9, 500)},
        // Germany kept no daylight saving time in 1975.
        {"Europe/Berlin", {1975, 6, 1}, {0, 0}, utc(1975, 5, 31, 23, 0)},
        // Clocks go forward at 02:00: the skipped hour moves to 03:00.
        {"Europe/Berlin", {2021, 3, 28}, {1, 59, 59, 999}, utc(2021, 3, 28, 0, 59, 59, 999)},
        {"Europe/Berlin", {2021, 3, 28}, {2, 0}, utc(2021, 3, 28, 1, 0)},
        {"Europe/Berlin", {2021, 3, 28}, {2, 30, 15, 250}, utc(2021, 3, 28, 1, 0)},
        {"Europe/Berlin", {2021, 3, 28}, {3, 0}, utc(2021, 3, 28, 1, 0)},
        {"Europe/Berlin", {2021, 3, 28}, {3, 0, 0, 1}, utc(2021, 3, 28, 1, 0, 0, 1)},
        // Clocks go back at 03:00: the repeated hour takes its first instant.
        {"Europe/Berlin", {2021, 10, 31}, {1, 59, 59, 999}, utc(2021, 10, 30, 23, 59, 59, 999)},
        {"Europe/Berlin", {2021, 10, 31}, {2, 0}, utc(2021, 10, 31, 0, 0)},
        {"Europe/Berlin", {2021, 10, 31}, {2, 30}, utc(2021, 10, 31, 0, 30)},
        {"Europe/Berlin", {2021, 10, 31}, {3, 0}, utc(2021, 10, 31, 2, 0)},
        // A repeated hour without a daylight-saving flag on either side.
        {"Europe/Moscow", {2014, 10, 26}, {1, 30}, utc(2014, 10, 25, 21, 30)},
        // A gap at midnight, and one of half an hour.
        {"America/Sao_Paulo", {2018, 11, 4}, {0, 0}, utc(2018, 11, 4, 3, 0)},
        {"Australia/Lord_Howe", {2021, 10, 3}, {2, 15}, utc(2021, 10, 2, 15, 30)},
        {"UTC", {2020, 5, 17}, {0, 0}, utc(2020, 5, 17, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.date.toString(Qt::ISODate).toStdString() + " " +
                     c.time.toString(u"HH:mm:ss.zzz").toStdString());
        ScopedZone zone(c.zone);
        const std::optional<qint64> got = localToUtcMsecs(c.date, c.time);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(iso(*got), iso(c.expected));
    }
}

// Many values in a row give what each gives alone, across the changes of
// the clocks (gaps, repeated hours, half hours) and in either order.
TEST(LocalToUtc, AConverterForManyValuesGivesWhatEachGivesAlone) {
    const struct {
        const char* zone;
        QDate around;
    } cases[] = {
        {"Europe/Berlin", {2021, 3, 28}},       {"Europe/Berlin", {2021, 10, 31}},
        {"Europe/Moscow", {2014, 10, 26}},      {"America/Sao_Paulo", {2018, 11, 4}},
        {"Australia/Lord_Howe", {2021, 10, 3}}, {"UTC", {2020, 5, 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.around.toString(Qt::ISODate).toStdString());
        ScopedZone zone(c.zone);
        LocalTimeConverter forward;
        LocalTimeConverter backward;
        std::vector<std::pair<QDate, QTime>> values;
        for (int day = -2; day <= 2; ++day) {
            for (int minute = 0; minute < 24 * 60; minute += 7)
                values.emplace_back(c.around.addDays(day), QTime(minute / 60, minute % 60, 0, 250));
        }
        for (const auto& [date, time] : values)
            ASSERT_EQ(forward.toUtcMsecs(date, time), localToUtcMsecs(date, time))
                << date.toString(Qt::ISODate).toStdString() << " "
                << time.toString(u"HH:mm").toStdString();
        for (auto it = values.rbegin(); it != values.rend(); ++it)
            ASSERT_EQ(backward.toUtcMsecs(it->first, it->second),
                      localToUtcMsecs(it->first, it->second));
    }
    LocalTimeConverter converter;
    EXPECT_FALSE(converter.toUtcMsecs(QDate(1600, 12, 31), QTime(23, 59)).has_value());
    EXPECT_FALSE(converter.toUtcMsecs(QDate(), QTime(0, 0)).has_value());
}

TEST(LocalToUtc, OnlyTheYearsAFileTimeCanHold) {
    ScopedZone zone("Europe/Berlin");
    EXPECT_FALSE(localToUtcMsecs(QDate(1600, 12, 31), QTime(23, 59)).has_value());
    EXPECT_TRUE(localToUtcMsecs(QDate(1601, 1, 1), QTime(0, 0)).has_value());
    EXPECT_TRUE(localToUtcMsecs(QDate(30827, 12, 31), QTime(23, 59)).has_value());
    EXPECT_FALSE(localToUtcMsecs(QDate(30828, 1, 1), QTime(0, 0)).has_value());
    EXPECT_FALSE(localToUtcMsecs(QDate(), QTime(0, 0)).has_value());
}

TEST(LowerBoundGuard, MovesValuesBefore1980ToItsFirstDay) {
    const struct {
        QDate date;
        QTime time;
        bool moves;
    } cases[] = {
        {{1979, 12, 31}, {23, 59, 59, 999}, true}, {{1979, 12, 31}, {15, 13, 16, 520}, true},
        {{1975, 6, 1}, {15, 15, 9, 500}, true},    {{1980, 1, 1}, {0, 0}, false},
        {{1980, 1, 1}, {15, 15, 23, 680}, false},  {{2020, 5, 17}, {15, 13, 16, 520}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const std::optional<QDate> moved = lowerBoundGuard(QDateTime(c.date, c.time));
        EXPECT_EQ(moved, c.moves ? std::optional<QDate>(QDate(1980, 1, 1)) : std::nullopt);
        // What the guard sets passes the guard.
        if (moved) {
            EXPECT_EQ(lowerBoundGuard(QDateTime(*moved, c.time)), std::nullopt);
        }
    }
}

TEST(WholeDays, CountsOnTheCalendarAndCutsTowardZero) {
    const QTime from = rangeStartPickerTime();
    const QTime to = rangeEndPickerTime();
    const struct {
        QDate start;
        QDate end;
        qint64 days;
    } cases[] = {
        {{2023, 3, 1}, {2023, 3, 1}, 0},
        {{2023, 3, 1}, {2023, 3, 4}, 3},
        {{2023, 3, 2}, {2023, 3, 1}, 0},  // less than a whole day back
        {{2023, 3, 3}, {2023, 3, 1}, -1},
        // Across the change to summer time a day is still a day.
        {{2023, 3, 25}, {2023, 3, 28}, 3},
        {{2022, 3, 1}, {2024, 3, 1}, 731},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " to " +
                     c.end.toString(Qt::ISODate).toStdString());
        ScopedZone zone("Europe/Berlin");
        EXPECT_EQ(wholeDaysBetween(c.start, from, c.end, to), c.days);
    }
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
        const BatchResult result = applyFixedDate(fs, entries, c.date, reporter);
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
    applyFixedDate(fs, {}, QDate(2020, 5, 17), reporter);
    applyRandomDates(fs, {}, QDateTime(QDate(2023, 3, 1), rangeStartPickerTime()),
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
        applyRandomDates(fs, entries, QDateTime(c.start, rangeStartPickerTime()),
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
    applyRandomDates(fs, entries, QDateTime(QDate(2023, 3, 1), rangeStartPickerTime()),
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
    applyRandomDates(fs, entries, QDateTime(QDate(2021, 3, 27), rangeStartPickerTime()),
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
        applyFixedDate(fs, {QStringLiteral("D:\\bild.jpg")}, c.date, reporter);
        struct stat st;
        ASSERT_EQ(::stat(host.constData(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, c.seconds);
        EXPECT_EQ(st.st_mtim.tv_nsec, 0);
        EXPECT_EQ(st.st_atim.tv_sec, atime.tv_sec);
    }
}

}  // namespace
}  // namespace nw
