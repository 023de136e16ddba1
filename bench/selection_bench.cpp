// File selection on big folders in the real window (offscreen): Ctrl+A over
// 150,000 entries and the file walk over 100,000 files, each against ICU's
// sort of the same paths; and the memory a million selection entries take.
#include "app/tform1.h"
#include "bench.h"
#include "platform/clock.h"
#include "platform/posixfilesystem.h"
#include "selection/filelist.h"
#include "selection/fileselection.h"
#include "selection/recursive.h"
#include "selection/selectionlist.h"
#include "selection/texts.h"
#include "windowkit.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace nw::bench {
namespace {

// The user's locale of the program: German collation, umlauts and all.
QLocale userLocale() {
    return QLocale(QLocale::German, QLocale::Germany);
}

// Names as a camera folder holds them, in both cases and with umlauts.
QString fileName(int i) {
    switch (i % 4) {
        case 0:
            return QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'));
        case 1:
            return QStringLiteral("bild %1.jpg").arg(i);
        case 2:
            return QStringLiteral("\u00c4pfel_%1.png").arg(i);
        default:
            return QStringLiteral("Urlaub-%1.heic").arg(i * 7919 % 150000);
    }
}

// The preview the window plans after a change of the selection runs on a
// worker; it has landed before the next side is timed.
void settle(TForm1& form) {
    waitUntil(
        [&] {
            const BatchPlan* plan = form.preview().plan();
            const int count = form.selection().count();
            return !form.preview().pending() &&
                   (count == 0 || (plan != nullptr && plan->steps.size() == size_t(count)));
        },
        60);
}

// The window's Ctrl+A through its file list of a folder of 150,000 files,
// up to the full selection.
void selectAll150k() {
    constexpr int kFiles = 150000;
    OffscreenApp app;
    const FileFolder folder(kFiles, [](int i) { return QFile::encodeName(fileName(i)); });
    const InFolder in(folder.host);
    PosixFileSystem fs;
    Clock clock;
    TForm1 form(Services{&fs, &clock, userLocale(), true});
    form.show();
    waitUntil([&] { return form.fileList().rowCount() == kFiles; });
    auto* selectAll = form.findChild<QAction*>(QStringLiteral("Action1"));
    // The paths as the disk gives them, for the baseline.
    QStringList diskOrder;
    for (const QString& name : readNames(folder.host))
        diskOrder << QFile::decodeName(folder.host) + QLatin1Char('/') + name;
    qsizetype sorted = 0;
    const auto project = [&] {
        form.selection().clear();
        settle(form);
        const double t = timeIt([&] {
            selectAll->trigger();
            waitUntil([&] { return form.selection().count() == kFiles; });
        });
        settle(form);
        return t;
    };
    const auto baseline = [&] { return timeIt([&] { sorted = sortByIcuKeys(diskOrder).size(); }); };
    compareBestOf("select_all_150k", project, baseline, 3);
    if (form.selection().count() != kFiles || sorted != kFiles)
        std::fprintf(stderr, "select_all_150k: %d entries selected, %lld sorted\n",
                     form.selection().count(), static_cast<long long>(sorted));
}

// Plain recursion over readdir, as a program that knows nothing of the
// rules would walk: the baseline's half of the file walk.
void readTree(const QByteArray& dir, QStringList& out) {
    DIR* d = ::opendir(dir.constData());
    if (!d)
        return;
    std::vector<QByteArray> subdirs;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        const QByteArray path = dir + '/' + e->d_name;
        if (e->d_type == DT_DIR)
            subdirs.push_back(path);
        else
            out.append(QString::fromUtf8(path));
    }
    ::closedir(d);
    for (const QByteArray& s : subdirs)
        readTree(s, out);
}

void collectFiles100k() {
    constexpr int kDirs = 1000;
    constexpr int kPerDir = 100;
    QTemporaryDir tmp;
    const QByteArray root = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
    char path[4096];
    for (int d = 0; d < kDirs; ++d) {
        std::snprintf(path, sizeof path, "%s/Ordner %04d", root.constData(), d);
        ::mkdir(path, 0755);
        for (int f = 0; f < kPerDir; ++f) {
            const QByteArray name = QFile::encodeName(fileName(d * kPerDir + f));
            std::snprintf(path, sizeof path, "%s/Ordner %04d/%s", root.constData(), d,
                          name.constData());
            const int fd = ::open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }
    OffscreenApp app;
    const InFolder in(root);
    PosixFileSystem fs;
    Clock clock;
    TForm1 form(Services{&fs, &clock, userLocale(), true});
    form.show();
    waitUntil([&] { return form.fileList().directory().size() > 0; });
    auto* walk =
        form.findChild<QAction*>(QStringLiteral("AlleDateieninallenUnterverzeichnissenmarkieren1"));
    const int files = kDirs * kPerDir;
    const auto project = [&] {
        form.selection().clear();
        settle(form);
        const double t = timeIt([&] {
            walk->trigger();
            waitUntil([&] { return form.selection().count() == files; });
        });
        settle(form);
        return t;
    };
    qsizetype sorted = 0;
    const auto baseline = [&] {
        return timeIt([&] {
            QStringList paths;
            readTree(root, paths);
            sorted = sortByIcuKeys(paths).size();
        });
    };
    project();  // both meet a warm cache
    baseline();
    compareBestOf("collect_files_100k", project, baseline, 3);
    if (form.FoundFileCount != files || form.selection().count() != files || sorted != files)
        std::fprintf(stderr, "collect_files_100k: found %lld\n",
                     static_cast<long long>(form.FoundFileCount));
}

// In a child process, so neither earlier benchmarks' heap nor this one's
// leftovers touch the figure: the peak resident size above what the child
// held when it started, with freed heap given back first.
void selectionMemory1m() {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return;
    }
    if (child == 0) {
        constexpr int kEntries = 1000000;
        ::malloc_trim(0);
        const long before = statusBytes("VmRSS");
        { std::ofstream("/proc/self/clear_refs") << "5"; }  // peak := now
        SelectionList selection(userLocale());
        {
            QStringList paths;
            paths.reserve(kEntries);
            for (int d = 0; d < kEntries / 1000; ++d) {
                const QString dir = QStringLiteral("C:\\home\\anna\\Fotos\\Urlaub %1\\").arg(d);
                for (int f = 0; f < 1000; ++f)
                    paths.append(dir + fileName(d * 1000 + f));
            }
            selection.assign(paths);
        }
        const long peak = statusBytes("VmHWM");
        if (selection.count() != kEntries || before < 0 || peak < 0) {
            std::fprintf(stderr, "selection_memory_1m: could not measure\n");
            ::_exit(1);
        }
        std::printf("selection_memory_1m: %ld bytes per entry\n", (peak - before) / kEntries);
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

const Register selectAll("select_all_150k", selectAll150k);
const Register collect("collect_files_100k", collectFiles100k);
const Register memory("selection_memory_1m", selectionMemory1m);

}  // namespace
}  // namespace nw::bench
