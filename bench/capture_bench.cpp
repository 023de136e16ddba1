// Capture times of 10,000 photos, read from their files and through the
// window's order "Aufnahmedatum", against opening each file and reading its
// first 64 KiB.
#include "app/tform1.h"
#include "bench.h"
#include "fixtures.h"
#include "photo/capturetime.h"
#include "platform/clock.h"
#include "platform/posixfilesystem.h"

#include <fcntl.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <memory>

namespace nw::bench {
namespace {

constexpr int kPhotos = 10000;
constexpr size_t kHeaderBytes = 64 * 1024;

// 10,000 JPEGs with an EXIF block and some 200 KiB of picture behind it,
// each with its own capture time. One picture is made through exiv2; the
// others are copies with the date digits changed in place.
struct PhotoFolder {
    QTemporaryDir tmp;
    QByteArray host;
    QStringList paths;
    PhotoFolder() {
        host = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
        QImage noise(480, 360, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate());
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "jpg", 95);
        const QString model = tmp.filePath(QStringLiteral("model.jpg"));
        const std::string date = "2024:07:14 09:30:05";
        if (!test::writeFile(model, jpeg) ||
            !test::setExif(model, {{test::kDateTimeOriginal, "Photo", date},
                                   {test::kSubSecTimeOriginal, "Photo", "25"}})) {
            std::fprintf(stderr, "capture benchmarks: no model picture\n");
            return;
        }
        QByteArray bytes = test::readFile(model);
        QFile::remove(model);
        const qsizetype at = bytes.indexOf(QByteArray::fromStdString(date));
        for (int i = 0; i < kPhotos; ++i) {
            // Seconds and minutes shuffled against the names' order.
            const int n = (i * 7919) % kPhotos;
            const QByteArray stamp = QStringLiteral("2024:07:14 %1:%2:%3")
                                         .arg(n / 3600 + 8, 2, 10, QLatin1Char('0'))
                                         .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                                         .arg(n % 60, 2, 10, QLatin1Char('0'))
                                         .toLatin1();
            bytes.replace(at, stamp.size(), stamp);
            paths << tmp.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
            test::writeFile(paths.last(), bytes);
        }
        ::sync();
    }
};

// Open, read up to 64 KiB, close: the least a reader of headers does.
qint64 readHeaders(const QStringList& paths) {
    static char buffer[kHeaderBytes];
    qint64 total = 0;
    for (const QString& path : paths) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        total += n > 0 ? n : 0;
        ::close(fd);
    }
    return total;
}

void captureDates10k() {
    const PhotoFolder folder;
    int found = 0;
    const auto project = [&] {
        // A new cache each round: every file is read.
        CaptureTimeCache cache;
        found = 0;
        for (const QString& path : folder.paths)
            found += cache.get(path).has_value();
    };
    const auto baseline = [&] { readHeaders(folder.paths); };
    project();
    baseline();
    // A round takes a tenth of a second: more of them make the best of each
    // side less a matter of what else the machine did.
    compareBestOf(
        "capture_dates_10k", [&] { return timeIt(project); }, [&] { return timeIt(baseline); }, 12);
    if (found != kPhotos)
        std::fprintf(stderr, "capture_dates_10k: %d of %d capture times\n", found, kPhotos);
}

// The program's start folder is the one it is started in.
struct InFolder {
    explicit InFolder(const QByteArray& dir) {
        before = QFile::encodeName(QDir::currentPath());
        if (::chdir(dir.constData()) != 0)
            std::perror("chdir");
    }
    ~InFolder() {
        if (::chdir(before.constData()) != 0)
            std::perror("chdir");
    }
    QByteArray before;
};

void orderByCapture10k() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    int argc = 1;
    char name[] = "namwandel_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const PhotoFolder folder;
    const InFolder in(folder.host);
    PosixFileSystem fs;
    Clock clock;
    TForm1 form(Services{&fs, &clock, QLocale(QLocale::German, QLocale::Germany), true});
    form.show();
    QApplication::processEvents();
    form.findChild<QAction*>(QStringLiteral("Action1"))->trigger();  // Ctrl+A
    auto* order = form.findChild<QComboBox*>(QStringLiteral("reihenfolge"));
    const auto choose = [&](const QString& text) {
        order->setCurrentIndex(order->findText(text));
        form.updatePreview();
    };
    choose(QStringLiteral("Aufnahmedatum"));  // the session's cache is warm from here on
    const auto* model = form.findChild<QAbstractItemView*>(QStringLiteral("ListBox1"))->model();
    QString last;
    const auto project = [&] {
        choose(QStringLiteral("Name"));
        const double t = timeIt([&] { choose(QStringLiteral("Aufnahmedatum")); });
        last = model->index(model->rowCount() - 1, 1).data().toString();
        return t;
    };
    compareBestOf("order_by_capture_10k", project,
                  [&] { return timeIt([&] { readHeaders(folder.paths); }); });
    if (model->rowCount() != kPhotos || last.isEmpty())
        std::fprintf(stderr, "order_by_capture_10k: %d rows, last new name \"%s\"\n",
                     model->rowCount(), qPrintable(last));
}

const Register dates("capture_dates_10k", captureDates10k);
const Register byCapture("order_by_capture_10k", orderByCapture10k);

}  // namespace
}  // namespace nw::bench
