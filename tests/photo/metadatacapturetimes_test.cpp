#include "batch/plan/metadatacapturetimes.h"
#include "platform/posixfilesystem.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>

#include "fixtures.h"

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

// A photo whose name is no valid UTF-8, reached as drive D: the program's
// path decodes the stray byte, and the reader must get back to that byte.
class MetadataCaptureTimesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
        fs = std::make_unique<PosixFileSystem>(DriveTable({{u'D', DriveType::Fixed, root}}));
        const QString plain = tmp.filePath(u"plain.jpg"_s);
        ASSERT_TRUE(test::writeFile(plain, test::jpegBytes()));
        ASSERT_TRUE(
            test::setExif(plain, {{test::kDateTimeOriginal, "Photo", "2024:07:14 09:30:05"}}));
        ASSERT_EQ(
            ::rename(QFile::encodeName(plain).constData(), (root + "/Bild\xFC.jpg").constData()),
            0);
    }
    // The photo's program path, as a read of its folder names it.
    QString photoPath() {
        const std::optional<NameList> names = fs->readNames(u"D:"_s);
        EXPECT_TRUE(names && names->size() == 1);
        return names && !names->empty() ? u"D:\\"_s + names->name(0).toString() : QString();
    }
    QTemporaryDir tmp;
    QByteArray root;
    std::unique_ptr<PosixFileSystem> fs;
};

TEST_F(MetadataCaptureTimesTest, ANameThatIsNoUtf8ReachesItsFileByteForByte) {
    const QString path = photoPath();
    EXPECT_EQ(fs->hostPath(path), root + "/Bild\xFC.jpg");
    MetadataCaptureTimes times(*fs);
    const std::optional<CaptureTime> t = times.of(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->date, QDate(2024, 7, 14));
    EXPECT_EQ(t->time, QTime(9, 30, 5));
    EXPECT_FALSE(times.of(u"D:\\fehlt.jpg"_s));
    EXPECT_FALSE(times.of(u"Q:\\Bild.jpg"_s));  // no such drive: no host path
}

TEST_F(MetadataCaptureTimesTest, AFileIsReadOnceThroughTheSharedCacheEvenWhenRenamed) {
    std::atomic<int> reads = 0;
    auto cache = std::make_shared<CaptureTimeCache>([&reads](const QString& host) {
        ++reads;
        return readCaptureTime(host);
    });
    MetadataCaptureTimes times(*fs, cache);
    const QString path = photoPath();
    ASSERT_TRUE(times.of(path));
    ASSERT_TRUE(fs->rename(path, u"D:\\neu.jpg"_s));
    const std::optional<CaptureTime> again = times.of(u"D:\\neu.jpg"_s);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->time, QTime(9, 30, 5));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(cache->size(), 1u);
}

}  // namespace
}  // namespace nw
