/*
 * Writes small pictures with chosen EXIF fields into a temporary folder and checks the date, time,
 * offset and UTC instant that readCaptureTime finds in them. Further tests cover what is no
 * picture or no regular file, where the EXIF block may lie, how much of a file is read, and
 * reading from several threads. The last part puts CaptureTimeCache in front of the reader and
 * counts the reads, or changes files under a kept key, to tell a stored answer from a fresh one.
 * Several tests rely on Linux paths such as /proc/self/io and /dev/zero.
 */
#include "photo/capturetime.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "fixtures.h"

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

using test::ExifField;

// Every case runs in Berlin time, so an offset-less capture time has a
// known instant (summer: UTC+2, winter: UTC+1).
class CaptureTimeTest : public ::testing::Test {
  protected:
    // Runs once before the first test of a suite, and for the derived cache fixture as well. The
    // zone belongs to the whole process and is not put back afterwards.
    static void SetUpTestSuite() {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString path(const QString& name) const { return tmp.filePath(name); }
    // With no fields the bytes are written exactly as given; the cases that are no pictures, and
    // those with hand-placed segments, depend on that. The checks are EXPECTs because an ASSERT
    // cannot be used in a function that returns a value.
    QString picture(const QString& name, const QByteArray& bytes,
                    const std::vector<ExifField>& fields) {
        const QString p = path(name);
        EXPECT_TRUE(test::writeFile(p, bytes));
        if (!fields.empty()) {
            EXPECT_TRUE(test::setExif(p, fields)) << name.toStdString();
        }
        return p;
    }
    QTemporaryDir tmp;
};

// Takes its fields as UTC. A summer shot at 17:05:09 in Berlin is therefore expected as utc(2023,
// 8, 14, 15, 5, 9).
qint64 utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

TEST_F(CaptureTimeTest, ReadsTheCaptureTimeFieldsOfEachFormat) {
    struct Expected {
        QDate date;
        QTime time;
        // No offset and an offset of zero are different results: "+00:00" must give 0, a missing
        // or malformed one nothing.
        std::optional<qint32> offset;
        qint64 utcMsecs;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<ExifField> fields;
        std::optional<Expected> expected;
    };
    const QByteArray jpeg = test::jpegBytes();
    // Date and time are expected as written in the file; the offset, or else the Berlin zone, goes
    // into utcMsecs alone. "-05:30" is -(5 * 3600 + 30 * 60) = -19800 seconds, so 18:30 on the
    // 24th is midnight UTC on the 25th. Sub-second digits are a decimal fraction: "5" is 500 ms,
    // "25" is 250 ms and "047" is 47 ms.
    const Case cases[] = {
        {"no EXIF", jpeg, {}, std::nullopt},
        {"EXIF without any date", jpeg, {{0x010F, "Image", "Canon"}}, std::nullopt},
        {"DateTimeOriginal only, summer, local time",
         jpeg,
         {{test::kDateTimeOriginal, "Photo", "2023:08:14 17:05:09"}},
         Expected{{2023, 8, 14}, {17, 5, 9}, std::nullopt, utc(2023, 8, 14, 15, 5, 9)}},
        {"DateTimeOriginal only, winter, local time",
         jpeg,
         {{test::kDateTimeOriginal, "Photo", "2023:01:02 08:00:00"}},
         Expected{{2023, 1, 2}, {8, 0, 0}, std::nullopt, utc(2023, 1, 2, 7, 0, 0)}},
        {"DateTimeDigitized only",
         jpeg,
         {{test::kDateTimeDigitized, "Photo", "2020:02:29 23:59:59"}},
         Expected{{2020, 2, 29}, {23, 59, 59}, std::nullopt, utc(2020, 2, 29, 22, 59, 59)}},
        {"DateTime (the last edit) is no capture time",
         jpeg,
         {{test::kDateTime, "Image", "2024:05:01 10:00:00"}},
         std::nullopt},
        {"Original wins over Digitized and DateTime",
         jpeg,
         {{test::kDateTime, "Image", "2024:05:01 10:00:00"},
          {test::kDateTimeDigitized, "Photo", "2022:06:01 11:00:00"},
          {test::kDateTimeOriginal, "Photo", "2022:06:01 10:00:00"}},
         Expected{{2022, 6, 1}, {10, 0, 0}, std::nullopt, utc(2022, 6, 1, 8, 0, 0)}},
        {"an unset Original falls back to Digitized",
         jpeg,
         {{test::kDateTimeOriginal, "Photo", "0000:00:00 00:00:00"},
          {test::kDateTimeDigitized, "Photo", "2022:06:01 11:00:00"}},
         Expected{{2022, 6, 1}, {11, 0, 0}, std::nullopt, utc(2022, 6, 1, 9, 0, 0)}},
        {"blank Original and nothing else",
         jpeg,
         {{test::kDateTimeOriginal, "Photo", "    :  :     :  :  "}},
         std::nullopt},
        {"sub-seconds",
         jpeg,
         {{test::kDateTimeOriginal, "Photo", "2023:08:14 17:05:09"},
          {test::kSubSecTimeOriginal, "Photo", "047"}},
         Expected{{2023, 8, 14}, {17, 5, 9, 47}, std::nullopt, utc(2023, 8, 14, 15, 5, 9, 47)}},
        {"offset +02:00 with sub-seconds",
         jpeg,
         {{test::kDateTimeOriginal, "Photo", "2023:12:24 18:30:00"},
          {test::kSubSecTimeOriginal, "Photo", "5"},
          {test::kOffsetTimeOriginal, "Photo", "+02:00"}},
         Expected{{2023, 12, 24}, {18, 30, 0, 500}, 7200, utc(2023, 12, 24, 16, 30, 0, 500)}},
        {"offset -05:30",
         jpeg,
         {{test::kDateTimeOriginal, "Photo", "2023:12:24 18:30:00"},
          {test::kOffsetTimeOriginal, "Photo", "-05:30"}},
         Expected{{2023, 12, 24}, {18, 30, 0}, -19800, utc(2023, 12, 25, 0, 0, 0)}},
        {"a malformed offset is none",
         jpeg,
         {{test::kDateTimeOriginal, "Photo", "2023:12:24 18:30:00"},
          {test::kOffsetTimeOriginal, "Photo", "   :  "}},
         Expected{{2023, 12, 24}, {18, 30, 0}, std::nullopt, utc(2023, 12, 24, 17, 30, 0)}},
        {"Digitized takes its own sub-seconds and offset, not Original's",
         jpeg,
         {{test::kDateTimeDigitized, "Photo", "2023:12:24 18:30:00"},
          {test::kSubSecTimeOriginal, "Photo", "9"},
          {test::kOffsetTimeOriginal, "Photo", "+09:00"},
          {test::kSubSecTimeDigitized, "Photo", "25"},
          {test::kOffsetTimeDigitized, "Photo", "+01:00"}},
         Expected{{2023, 12, 24}, {18, 30, 0, 250}, 3600, utc(2023, 12, 24, 17, 30, 0, 250)}},
        {"raw-like TIFF",
         test::tiffBytes(),
         {{test::kDateTimeOriginal, "Photo", "2019:04:30 06:07:08"},
          {test::kOffsetTimeOriginal, "Photo", "+00:00"}},
         Expected{{2019, 4, 30}, {6, 7, 8}, 0, utc(2019, 4, 30, 6, 7, 8)}},
        {"TIFF/EP Original in the first image directory",
         test::tiffBytes(),
         {{test::kDateTimeOriginal, "Image", "2019:04:30 06:07:08"}},
         Expected{{2019, 4, 30}, {6, 7, 8}, std::nullopt, utc(2019, 4, 30, 4, 7, 8)}},
        {"PNG",
         test::pngBytes(),
         {{test::kDateTimeOriginal, "Photo", "2021:07:01 12:00:00"}},
         Expected{{2021, 7, 1}, {12, 0, 0}, std::nullopt, utc(2021, 7, 1, 10, 0, 0)}},
        {"not a picture", "Dies ist kein Bild, nur Text.\n", {}, std::nullopt},
        {"empty file", QByteArray(), {}, std::nullopt},
        {"JPEG start and nothing else", jpeg.left(2), {}, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number keeps the cases in separate files. The ending .bin tells nothing about the
        // format, so it has to be recognised from the content.
        const QString p = picture(u"case%1.bin"_s.arg(n++), c.bytes, c.fields);
        const std::optional<CaptureTime> t = readCaptureTime(p);
        // Fatal, because the lines below read both optionals once t holds a value.
        ASSERT_EQ(t.has_value(), c.expected.has_value());
        if (!t)
            continue;
        EXPECT_EQ(t->date, c.expected->date);
        EXPECT_EQ(t->time, c.expected->time);
        EXPECT_EQ(t->offsetSeconds, c.expected->offset);
        EXPECT_EQ(t->utcMsecs, c.expected->utcMsecs);
    }
}

TEST_F(CaptureTimeTest, WhatIsNoRegularFileHasNoneAndDoesNotBlock) {
    const QString fifo = path(u"pipe.jpg"_s);
    // A pipe without a writer blocks an ordinary open for reading, so a reader that did not guard
    // against it would hang here rather than fail.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(readCaptureTime(fifo));
    EXPECT_FALSE(readCaptureTime(path(u"missing.jpg"_s)));
    EXPECT_FALSE(readCaptureTime(tmp.path()));
    // A device that can be opened and delivers bytes without end; it must be turned down by its
    // type, not by its content.
    EXPECT_FALSE(readCaptureTime(u"/dev/zero"_s));
    EXPECT_FALSE(readCaptureTime(QString()));
}

TEST_F(CaptureTimeTest, ANameWithAStrayByteIsReadThroughItsDecodedForm) {
    // "Bild\xE4.jpg" in Latin-1: the stray byte comes back as U+DCE4.
    const QByteArray raw = QFile::encodeName(tmp.path()) + "/Bild\xE4.jpg";
    // The picture is made under a plain name and then renamed with the C call, which takes the raw
    // bytes of the new name as they are.
    const QString p = picture(u"plain.jpg"_s, test::jpegBytes(),
                              {{test::kDateTimeOriginal, "Photo", "2023:08:14 17:05:09"}});
    ASSERT_EQ(::rename(QFile::encodeName(p).constData(), raw.constData()), 0);
    const std::optional<CaptureTime> t =
        readCaptureTime(tmp.path() + u"/Bild"_s + QChar(0xDCE4) + u".jpg"_s);
    ::unlink(raw.constData());  // QTemporaryDir cannot remove such a name
    // Checked after the unlink, since a failing ASSERT leaves the test at once and the file would
    // stay behind.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->date, QDate(2023, 8, 14));
}

// An application segment of `total` bytes, marker and length included.
QByteArray segment(char marker, qsizetype total) {
    // The length field counts itself and the payload but not the two marker bytes, high byte
    // first. A total of 20000 gives 19998, stored as 0x4E 0x1E. The field has 16 bits, so total
    // may be at most 65537, and it must be at least 4 for the header to fit.
    const qsizetype length = total - 2;
    // The filler holds no 0xFF, so nothing inside the payload can look like a marker.
    QByteArray s(total, 'x');
    s[0] = char(0xFF);
    s[1] = marker;
    s[2] = char(length >> 8);
    s[3] = char(length & 0xFF);
    return s;
}

TEST_F(CaptureTimeTest, FindsTheExifSegmentWhereverItLiesInTheFilesStart) {
    // The file's start is read in steps: the EXIF segment must be found
    // whether it lies in the first page, runs past it, starts across its
    // edge, or comes only behind other segments, near or far.
    const std::string date = "2023:08:14 17:05:09";
    const QString model =
        picture(u"model.jpg"_s, test::jpegBytes(), {{test::kDateTimeOriginal, "Photo", date}});
    const QByteArray small = test::readFile(model);
    // Four bytes stand before the identifier, two of marker and two of length, so app1 is where
    // the segment's marker begins. The literal keeps both zero bytes in the search. If nothing is
    // found the result is -5 and the next line stops the test.
    const qsizetype app1 = small.indexOf(QByteArrayLiteral("Exif\0\0")) - 4;
    ASSERT_GT(app1, 0);
    // The description of 20000 characters makes the block far longer than a page of 4096 bytes.
    const QString longModel =
        picture(u"long.jpg"_s, test::jpegBytes(),
                {{0x010E, "Image", std::string(20000, 'd')},  // ImageDescription
                 {test::kDateTimeOriginal, "Photo", date}});
    const QByteArray large = test::readFile(longModel);
    ASSERT_GT(large.size(), 20000);
    // Offset 2 is just behind the JPEG's start marker, so the new segments come before everything
    // else and move the EXIF segment back by their size. The bytes are taken by value, which
    // leaves small and large unchanged for the other cases.
    const auto behind = [](QByteArray bytes, const QByteArray& segments) {
        return bytes.insert(2, segments);
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Pages are 4096 bytes. A filler of 4096 - 7 - app1 moves the marker to offset 4089 and the
    // identifier to 4093, so "Exi" ends the first page and "f" starts the next. With 4096 - 2 -
    // app1 the marker takes offsets 4094 and 4095, and its length is already on the second page.
    // The 90000 bytes of the last case are spread over three segments, as one cannot hold that
    // many.
    const Case cases[] = {
        {"a small block in the first page", small},
        {"a small block in the first page of a long file", small + QByteArray(100000, '\0')},
        {"a block that runs past the first page", large},
        {"a block whose identifier straddles the first page's end",
         behind(small, segment(char(0xE2), 4096 - 7 - app1))},
        {"a block whose marker is the first page's last bytes",
         behind(small, segment(char(0xE2), 4096 - 2 - app1))},
        {"a block behind a segment of 20 KiB", behind(small, segment(char(0xE2), 20000))},
        {"a long block behind a segment of 30 KiB", behind(large, segment(char(0xED), 30000))},
        {"a block behind 90 KiB of other segments",
         behind(small, segment(char(0xE2), 30000) + segment(char(0xE2), 30000) +
                           segment(char(0xE2), 30000))},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty field list matters: writing EXIF again could move the segment these cases have
        // placed.
        const QString p = picture(u"place%1.jpg"_s.arg(n++), c.bytes, {});
        const std::optional<CaptureTime> t = readCaptureTime(p);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->date, QDate(2023, 8, 14));
        EXPECT_EQ(t->time, QTime(17, 5, 9));
    }
}

TEST_F(CaptureTimeTest, PhotosOfOneSecondAreOrderedBySubSeconds) {
    // ".9" is later than ".10": the digits are a fraction, not a number.
    const auto shot = [&](const char* name, const char* subSeconds) {
        return readCaptureTime(picture(QString::fromLatin1(name), test::jpegBytes(),
                                       {{test::kDateTimeOriginal, "Photo", "2023:08:14 17:05:09"},
                                        {test::kSubSecTimeOriginal, "Photo", subSeconds}}));
    };
    const auto a = shot("a.jpg", "9");
    const auto b = shot("b.jpg", "10");
    const auto c = shot("c.jpg", "0999");
    ASSERT_TRUE(a && b && c);
    // The three fractions are 900 ms for "9", 100 ms for "10" and 99 ms for "0999".
    EXPECT_LT(c->utcMsecs, b->utcMsecs);
    EXPECT_LT(b->utcMsecs, a->utcMsecs);
    // 900 - 99 = 801: digits past the millisecond are cut off. Rounding 99.9 up to 100 would give
    // 800 and make c equal to b.
    EXPECT_EQ(a->utcMsecs - c->utcMsecs, 801);
}

TEST(CaptureTimeText, DatesAndTimesThatDoNotExistAreNone) {
    // 2023 is no leap year, so its 29 February is refused like month 13 or hour 24. The last text
    // has a letter where its final digit belongs.
    for (const char* text : {"2023:02:29 10:00:00", "2023:13:01 10:00:00", "2023:01:01 24:00:00",
                             "2023:01:01 10:60:00", "2023:01:01 10:00:61", "20230101 10:00:00",
                             "2023:01:01", "", "2023:01:01 10:00:0x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(captureTimeFromExifText(text, "", ""));
    }
    // Other separators than the colon, and trailing bytes, are taken.
    const auto t = captureTimeFromExifText("2023-01-01T10:00:00Z", "", "");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->time, QTime(10, 0));
    // One hour digit, 60 minutes, 19 hours, no sign, and a dash for the colon. A bad offset costs
    // the offset alone; the capture time itself is still returned.
    for (const char* offset : {"+2:00", "+02:60", "+19:00", "02:00", "+02-00"}) {
        SCOPED_TRACE(offset);
        const auto u = captureTimeFromExifText("2023:01:01 10:00:00", "", offset);
        ASSERT_TRUE(u);
        EXPECT_FALSE(u->offsetSeconds);
    }
}

// /proc/self/io counts every byte a read call of this process returned.
qint64 bytesReadSoFar() {
    // The count covers the whole process, so no other thread may read while a test measures. Bytes
    // reached through a memory mapping are not in it.
    QFile f(u"/proc/self/io"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The number follows the six characters of "rchar:". If the file cannot be opened or has no
    // such line the result is -1, which the caller checks before it measures.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

TEST_F(CaptureTimeTest, AHugeFileIsReadOnlyAtItsStart) {
    const QString p = picture(u"huge.jpg"_s, test::jpegBytes(),
                              {{test::kDateTimeOriginal, "Photo", "2023:08:14 17:05:09"}});
    ASSERT_TRUE(QFile::resize(p, qint64(1) << 30));  // sparse: a gigabyte of holes
    const qint64 before = bytesReadSoFar();
    ASSERT_GE(before, 0);
    const std::optional<CaptureTime> t = readCaptureTime(p);
    // The difference also holds what the first call read from /proc/self/io, a small amount next
    // to the limit of 1 MiB.
    const qint64 read = bytesReadSoFar() - before;
    ASSERT_TRUE(t);
    EXPECT_EQ(t->date, QDate(2023, 8, 14));
    EXPECT_LT(read, 1 << 20) << "bytes read: " << read;
}

TEST_F(CaptureTimeTest, ThreadsReadSideBySide) {
    std::vector<QString> paths;
    for (int i = 0; i < 40; ++i) {
        // Padded to two digits as EXIF needs it: 7 becomes "07". File number i thus carries second
        // i, which tells the files apart below.
        const QString second = u"%1"_s.arg(i, 2, 10, QChar(u'0'));
        paths.push_back(picture(
            u"t%1.jpg"_s.arg(i), test::jpegBytes(),
            {{test::kDateTimeOriginal, "Photo", ("2023:08:14 17:05:" + second).toStdString()}}));
    }
    // The threads just count their errors; the test checks the sum after they have been joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (int i = 0; i < int(paths.size()); ++i) {
                    // Thread t starts 7 * t files further on and wraps around, so the threads
                    // start at files 0, 7, 14 and 21 and still read all 40 in each round.
                    const int k = (i + t * 7) % int(paths.size());
                    const auto c = readCaptureTime(paths[size_t(k)]);
                    // A result mixed up between two threads would show as the wrong second.
                    if (!c || c->time != QTime(17, 5, k))
                        ++wrong;
                }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

class CaptureTimeCacheTest : public CaptureTimeTest {
  protected:
    // The reader counts its calls, so a test can tell a stored answer from a read one. As reads is
    // declared below, it is initialised after the cache, and the lambda must not run before that.
    CaptureTimeCache cache{[this](const QString& p) {
        ++reads;
        return readCaptureTime(p);
    }};
    // Atomic because one test calls the cache from four threads.
    std::atomic<int> reads{0};

    static void setMtime(const QString& p, time_t seconds, long nanos) {
        // UTIME_OMIT leaves the access time alone. The last-write time is set to the nanosecond,
        // so a test can give two states of a file the same time or times that differ by one.
        const timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanos}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0), 0);
    }
};

TEST_F(CaptureTimeCacheTest, AnUnchangedFileIsReadOnceAChangedOneAgain) {
    const QString p = picture(u"a.jpg"_s, test::jpegBytes(),
                              {{test::kDateTimeOriginal, "Photo", "2023:08:14 17:05:09"}});
    setMtime(p, 1700000000, 100);
    const auto first = cache.get(p);
    ASSERT_TRUE(first);
    // Equal results alone would not show that the store answered; the count of one read does.
    EXPECT_EQ(cache.get(p), first);
    EXPECT_EQ(reads, 1);

    // A renamed file is the same file.
    const QString renamed = path(u"b.jpg"_s);
    ASSERT_TRUE(QFile::rename(p, renamed));
    // The rename kept the file's identity, size and last-write time, so the entry is found
    // although the path is new.
    EXPECT_EQ(cache.get(renamed), first);
    EXPECT_EQ(reads, 1);

    // A nanosecond more of last-write time is a new content.
    ASSERT_TRUE(
        test::setExif(renamed, {{test::kDateTimeOriginal, "Photo", "2001:01:01 01:01:01"}}));
    // Taken after the new EXIF data is written, as the base for the ten bytes added below.
    const qint64 size = QFileInfo(renamed).size();
    setMtime(renamed, 1700000000, 101);
    const auto second = cache.get(renamed);
    EXPECT_EQ(reads, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->date, QDate(2001, 1, 1));

    // The same last-write time but another size.
    ASSERT_TRUE(QFile::resize(renamed, size + 10));
    // Resizing changes the last-write time too. Setting it back leaves the size as the one
    // difference.
    setMtime(renamed, 1700000000, 101);
    cache.get(renamed);
    EXPECT_EQ(reads, 3);

    // Another file put in its place with the same size and time.
    const QString other = path(u"other.jpg"_s);
    ASSERT_TRUE(QFile::copy(renamed, other));
    // The copy has the same size and now the same time, but it is another file on disk. After the
    // rename its identity is what makes the cache read again.
    setMtime(other, 1700000000, 101);
    ASSERT_TRUE(::rename(QFile::encodeName(other).constData(),
                         QFile::encodeName(renamed).constData()) == 0);
    cache.get(renamed);
    EXPECT_EQ(reads, 4);
}

TEST_F(CaptureTimeCacheTest, WithoutAReaderOfItsOwnItReadsTheFilesAndGoesByTheirKeys) {
    // This cache has no counting reader, so the test tells a stored answer from a new one by
    // changing the date inside the file.
    CaptureTimeCache own;
    const QString p = picture(u"a.jpg"_s, test::jpegBytes(),
                              {{test::kDateTimeOriginal, "Photo", "2023:08:14 17:05:09"}});
    setMtime(p, 1700000000, 100);
    const qint64 size = QFileInfo(p).size();
    const auto first = own.get(p);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->date, QDate(2023, 8, 14));

    // Another date of the same length under the same key: the entry serves.
    QByteArray bytes = test::readFile(p);
    const qsizetype at = bytes.indexOf("2023:08:14 17:05:09");
    ASSERT_GT(at, 0);
    // Both texts have 19 characters, so the size stays as it was. The time is set back afterwards
    // because writing changes it.
    ASSERT_TRUE(test::writeFile(p, bytes.replace(at, 19, "2001:01:01 01:01:01")));
    ASSERT_EQ(QFileInfo(p).size(), size);
    setMtime(p, 1700000000, 100);
    // The file now says 2001; the answer of 2023 can come only from the store.
    EXPECT_EQ(own.get(p), first);

    // A new last-write time: the file is read again.
    setMtime(p, 1700000000, 101);
    const auto second = own.get(p);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->date, QDate(2001, 1, 1));
    // The new state took the place of the old one: the file still has one entry, not one per
    // last-write time.
    EXPECT_EQ(own.size(), 1u);

    EXPECT_FALSE(own.get(path(u"missing.jpg"_s)));
    EXPECT_FALSE(own.get(tmp.path()));
    // A missing file and a folder give no capture time and leave no entry behind.
    EXPECT_EQ(own.size(), 1u);
}

TEST_F(CaptureTimeCacheTest, AFileWithoutCaptureTimeIsNotReadAgainEither) {
    const QString p = picture(u"plain.jpg"_s, test::jpegBytes(), {});
    EXPECT_FALSE(cache.get(p));
    EXPECT_FALSE(cache.get(p));
    // That a file has no capture time is stored as well; otherwise such files would be read anew
    // on each call.
    EXPECT_EQ(reads, 1);
    // Nothing to look at: no read at all.
    EXPECT_FALSE(cache.get(path(u"missing.jpg"_s)));
    EXPECT_EQ(reads, 1);
}

TEST_F(CaptureTimeCacheTest, TheCallersKeyDecides) {
    const QString p = picture(u"a.jpg"_s, test::jpegBytes(),
                              {{test::kDateTimeOriginal, "Photo", "2023:08:14 17:05:09"}});
    const std::optional<FileKey> key = fileKeyOf(p);
    ASSERT_TRUE(key);
    EXPECT_TRUE(cache.get(p, *key));
    EXPECT_TRUE(cache.get(p, *key));
    EXPECT_EQ(reads, 1);
    // The file itself does not change. One nanosecond more in the key passed in is enough for a
    // second read.
    FileKey later = *key;
    later.lastWriteNanos += 1;
    EXPECT_TRUE(cache.get(p, later));
    EXPECT_EQ(reads, 2);
    // A folder has no key, so there is nothing to store for it.
    EXPECT_FALSE(fileKeyOf(tmp.path()));
}

TEST_F(CaptureTimeCacheTest, AFileSwappedInAfterItsKeyWasTakenIsNotKeptUnderThatKey) {
    // Two photos trade names between the look at a.jpg and its reading, as
    // another program may do while the preview reads.
    CaptureTimeCache own;
    const QString a = picture(u"a.jpg"_s, test::jpegBytes(),
                              {{test::kDateTimeOriginal, "Photo", "2011:11:11 11:11:11"}});
    const QString b = picture(u"b.jpg"_s, test::jpegBytes(),
                              {{test::kDateTimeOriginal, "Photo", "2022:02:22 22:22:22"}});
    const std::optional<FileKey> keyOfA = fileKeyOf(a);
    ASSERT_TRUE(keyOfA);
    const QString moved = path(u"c.jpg"_s);
    // The first photo has to leave its name before b.jpg can take it, as QFile::rename does not
    // overwrite an existing file.
    ASSERT_TRUE(QFile::rename(a, moved));
    ASSERT_TRUE(QFile::rename(b, a));

    // The answer is that of the file now at the path...
    const auto now = own.get(a, *keyOfA);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->date, QDate(2022, 2, 22));
    // ...and the first photo, under its own key, still has its own time.
    const auto first = own.get(moved);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->date, QDate(2011, 11, 11));
}

TEST_F(CaptureTimeCacheTest, ThreadsShareOneCache) {
    std::vector<QString> paths;
    for (int i = 0; i < 50; ++i)
        paths.push_back(picture(u"s%1.jpg"_s.arg(i), test::jpegBytes(),
                                {{test::kDateTimeOriginal, "Photo", "2023:08:14 17:05:09"}}));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 3; ++round)
                for (const QString& p : paths)
                    if (!cache.get(p))
                        ++wrong;
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    // The photos share one capture time but are separate files, so the store holds 50 entries.
    EXPECT_EQ(cache.size(), paths.size());
    // Threads may meet on a file not yet stored, never read it once it is.
    EXPECT_LE(reads.load(), int(paths.size()) * 4);
    // After the joins the store holds all the files, so one more pass must not add a read.
    const int settled = reads.load();
    for (const QString& p : paths)
        cache.get(p);
    EXPECT_EQ(reads.load(), settled);
}

}  // namespace
}  // namespace nw
