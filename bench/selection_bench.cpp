// File selection on big folders: Ctrl+A over 150,000 entries, the file walk
// over 100,000 files, and the memory a million selection entries take.
#include "bench.h"
#include "platform/posixfilesystem.h"
#include "selection/filelist.h"
#include "selection/fileselection.h"
#include "selection/recursive.h"
#include "selection/selectionlist.h"
#include "selection/texts.h"
#include "support/memoryfilesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCollator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace nw::bench {
namespace {

// The user's locale of the program: German collation, umlauts and all.
QLocale userLocale() {
    return QLocale(QLocale::German, QLocale::Germany);
}

// Sorting with the same collation the plain way: one Qt sort key per path.
void sortWithQtKeys(const QStringList& paths) {
    QCollator collator(userLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keyed;
    keyed.reserve(size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i)
        keyed.emplace_back(collator.sortKey(paths[i]), i);
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(paths.size());
    for (const auto& k : keyed)
        sorted.append(paths[k.second]);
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

void selectAll150k() {
    constexpr int kFiles = 150000;
    const QString dir = QStringLiteral("D:\\Fotos");
    MemoryFileSystem fs;
    fs.addDrive(QLatin1Char('D'), DriveType::Fixed);
    fs.addDirectory(dir);
    std::vector<int> order(kFiles);
    for (int i = 0; i < kFiles; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    QStringList diskOrder;  // the paths as the disk gives them, for the baseline
    for (int i : order) {
        fs.addFile(dir + QLatin1Char('\\') + fileName(i));
        diskOrder << dir + QLatin1Char('\\') + fileName(i);
    }
    FileList files(fs, userLocale());
    files.setDirectory(dir);
    files.reload();

    double project = 1e9;
    double baseline = 1e9;
    SelectionList selection(userLocale());
    QString example = QStringLiteral("0001");
    QString panel;
    for (int round = 0; round < 3; ++round) {
        project = std::min(project, timeIt([&] {
                               selection.clear();
                               selection.assign(FileListEntryPaths(dir, files.rows()));
                               example =
                                   WidenCounterExample(QStringLiteral("0001"), selection.count());
                               panel = SelectionCountText(selection.count());
                           }));
        baseline = std::min(baseline, timeIt([&] { sortWithQtKeys(diskOrder); }));
    }
    if (selection.count() != kFiles || example != u"000001")
        std::fprintf(stderr, "select_all_150k: %d entries, example %s\n", selection.count(),
                     qPrintable(example));
    printRatio("select_all_150k", project, baseline);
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
    PosixFileSystem fs{DriveTable({{QLatin1Char('D'), DriveType::Fixed, root}})};
    SelectionList selection(userLocale());
    QString caption;
    qint64 found = 0;
    const auto engine = [&] {
        selection.clear();
        CollectedFiles files = CollectFiles(fs, AllFilesPattern(QStringLiteral("D:")));
        found = files.foundFileCount;
        selection.assign(files.paths);
        caption = FoundFilesCaption(found);
    };
    const auto plain = [&] {
        QStringList paths;
        readTree(root, paths);
        sortWithQtKeys(paths);
    };
    engine();  // both meet a warm cache
    plain();
    double project = 1e9;
    double baseline = 1e9;
    for (int round = 0; round < 3; ++round) {
        project = std::min(project, timeIt(engine));
        baseline = std::min(baseline, timeIt(plain));
    }
    if (found != kDirs * kPerDir || selection.count() != kDirs * kPerDir)
        std::fprintf(stderr, "collect_files_100k: found %lld\n", static_cast<long long>(found));
    printRatio("collect_files_100k", project, baseline);
}

long statusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stol(line.substr(n + 1)) * 1024;
    }
    return -1;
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
