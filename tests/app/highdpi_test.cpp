// The window on a screen with twice the pixels: pictures are drawn at device
// resolution, not enlarged from their small bitmaps.
#include "app/control.h"
#include "app/pictures.h"
#include "app/tform1.h"
#include "support/fixedclock.h"
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>
#include <QApplication>

namespace nw {
namespace {

using test::control;

// True when image is nothing but small, scaled up by factor 2 one way or another.
bool isEnlarged(const QImage& small, const QImage& image) {
    const QSize twice = small.size() * 2;
    for (Qt::TransformationMode mode : {Qt::FastTransformation, Qt::SmoothTransformation}) {
        if (small.scaled(twice, Qt::IgnoreAspectRatio, mode) == image) {
            return true;
        }
    }
    return false;
}

TEST(HighDpiTest, TheScreenHasTwiceThePixels) {
    EXPECT_EQ(qApp->devicePixelRatio(), 2.0);
}

TEST(HighDpiTest, ButtonPicturesAreDrawnAtDeviceResolution) {
    const struct {
        const char* what;
        QIcon icon;
        QSize size;
    } cases[] = {
        {"apply", pictures::apply(), QSize(31, 32)},
        {"quit", pictures::quit(), QSize(34, 33)},
        {"select all", pictures::selectAll(), QSize(24, 24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QPixmap sharp = c.icon.pixmap(c.size, 2.0);
        EXPECT_EQ(sharp.size(), c.size * 2);
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
        EXPECT_EQ(sharp.deviceIndependentSize().toSize(), c.size);
        const QPixmap plain = c.icon.pixmap(c.size, 1.0);
        ASSERT_EQ(plain.size(), c.size);
        EXPECT_FALSE(
            isEnlarged(plain.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                       sharp.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    }
}

TEST(HighDpiTest, ListPicturesAreDrawnAtDeviceResolution) {
    for (int index = 0; index < 6; ++index) {
        const QPixmap picture = pictures::tree(index);
        EXPECT_EQ(picture.size(), QSize(32, 32)) << index;
        EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(16, 16)) << index;
    }
    for (const QPixmap& picture : {pictures::program(), pictures::plainFile()}) {
        EXPECT_EQ(picture.size(), QSize(32, 32));
        EXPECT_EQ(picture.devicePixelRatio(), 2.0);
    }
}

TEST(HighDpiTest, TheFileListShowsSharpPictures) {
    MemoryFileSystem fs;
    fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
    fs.addDirectory(QStringLiteral("C:\\F"));
    fs.addFile(QStringLiteral("C:\\F\\bild.jpg"));
    fs.setStartDirectory(QStringLiteral("C:\\F"));
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)};
    TForm1 form(Services{&fs, &clock, QLocale::c()});
    const QAbstractItemModel* model = control<QListView>(form, "FileListBox1")->model();
    ASSERT_EQ(model->rowCount(), 1);
    const QPixmap picture = model->index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
    EXPECT_EQ(picture.size(), QSize(32, 32));
    EXPECT_EQ(picture.devicePixelRatio(), 2.0);
    // The window's own pictures at twice the pixels, laid out at the designed size.
    form.show();
    const QPixmap shot = control<QToolButton>(form, "SpeedButton2")->grab();
    EXPECT_EQ(shot.devicePixelRatio(), 2.0);
    EXPECT_EQ(shot.deviceIndependentSize().toSize(), QSize(126, 60));
}

// The program's icon comes in every size a desktop asks for, drawn from the
// scalable icon when the program was built.
TEST(HighDpiTest, TheProgramIconHasLargeSizes) {
    const QIcon icon = pictures::application();
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    }
    EXPECT_EQ(icon.pixmap(QSize(48, 48), 2.0).size(), QSize(96, 96));
}

}  // namespace
}  // namespace nw

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
