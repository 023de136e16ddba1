// The real window on the offscreen platform: its start in a folder of
// 150,000 files, and a numeric renaming of 100,000 files from Ctrl+A to the
// end of the final reset.
#include "app/tform1.h"
#include "bench.h"
#include "platform/clock.h"
#include "platform/collation.h"
#include "platform/posixfilesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace nw::bench {
namespace {

QLocale germanLocale() {
    return QLocale(QLocale::German, QLocale::Germany);
}

// One offscreen application for the whole benchmark.
struct Application {
    Application() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform's notes would break up the figure lines.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        app = std::make_unique<QApplication>(argc, argv);
    }
    int argc = 1;
    char name[16] = "namwandel_bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

struct Folder {
    QTemporaryDir tmp;
    QByteArray host;
    explicit Folder(int files, const char* prefix) {
        host = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
        char path[4096];
        for (int i = 0; i < files; ++i) {
            std::snprintf(path, sizeof path, "%s/%s%07d.jpg", host.constData(), prefix, i);
            const int fd = ::open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
        ::sync();
    }
};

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

qsizetype readAndSort(const QByteArray& dir, const CaseInsensitiveCollation& collation) {
    DIR* d = ::opendir(dir.constData());
    if (d == nullptr)
        return 0;
    SortKeyArena keys(collation);
    std::vector<std::pair<SortKeyArena::Handle, QString>> names;
    while (const dirent* e = ::readdir(d)) {
        QString name = QFile::decodeName(e->d_name);
        names.emplace_back(keys.add(name), std::move(name));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(),
              [&keys](const auto& a, const auto& b) { return keys.compare(a.first, b.first) < 0; });
    return qsizetype(names.size());
}

void windowStart150k() {
    Application app;
    Folder folder(150000, "IMG_");
    const InFolder in(folder.host);
    PosixFileSystem fs;
    Clock clock;
    const CaseInsensitiveCollation collation(germanLocale());
    qsizetype shown = 0;
    const auto project = [&] {
        TForm1 form(Services{&fs, &clock, germanLocale(), true});
        form.show();
        QApplication::processEvents();
        shown = form.findChild<QListView*>(QStringLiteral("FileListBox1"))->model()->rowCount();
    };
    qsizetype read = 0;
    const auto baseline = [&] { read = readAndSort(folder.host, collation); };
    project();  // warm caches for both
    baseline();
    compareBestOf(
        "window_start_150k", [&] { return timeIt(project); }, [&] { return timeIt(baseline); });
    if (shown < 150000)
        std::fprintf(stderr, "window_start_150k: %lld rows shown\n", static_cast<long long>(shown));
}

double windowRename(int files) {
    Folder folder(files, "f");
    const InFolder in(folder.host);
    PosixFileSystem fs;
    Clock clock;
    // As the program runs: previews on a worker, every batch journaled.
    QTemporaryDir state;
    const JournalStore journal(state.path());
    TForm1 form(Services{&fs, &clock, germanLocale(), true, &journal});
    form.show();
    QApplication::processEvents();
    form.findChild<QLineEdit*>(QStringLiteral("zusatz"))->setText(QStringLiteral("Urlaub "));
    const double t = timeIt([&] {
        form.findChild<QAction*>(QStringLiteral("Action1"))->trigger();  // Ctrl+A
        form.goClick();
    });
    if (form.fileList().entries().size() < files)
        std::fprintf(stderr, "window_rename_100k: file list not re-read\n");
    return t;
}

double plainRenames(int files) {
    Folder folder(files, "f");
    char from[4096];
    char to[4096];
    int failures = 0;
    const double t = timeIt([&] {
        for (int i = 0; i < files; ++i) {
            std::snprintf(from, sizeof from, "%s/f%07d.jpg", folder.host.constData(), i);
            std::snprintf(to, sizeof to, "%s/Urlaub %06d.jpg", folder.host.constData(), i + 1);
            if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0)
                ++failures;
        }
    });
    if (failures != 0)
        std::fprintf(stderr, "baseline: %d renames failed\n", failures);
    return t;
}

void windowRename100k() {
    Application app;
    constexpr int kFiles = 100000;
    compareBestOf(
        "window_rename_100k", [] { return windowRename(kFiles); },
        [] { return plainRenames(kFiles); });
}

const Register start("window_start_150k", windowStart150k);
const Register rename("window_rename_100k", windowRename100k);

}  // namespace
}  // namespace nw::bench
