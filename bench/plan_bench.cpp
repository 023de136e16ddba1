// The plan of a batch over 100,000 files of one folder, classification
// included, against one plain readdir of that folder plus computing the same
// new names in a bare loop.
#include "batch/plan/classify.h"
#include "batch/plan/dateplans.h"
#include "batch/plan/makeplan.h"
#include "batch/plan/renameplans.h"
#include "batch/rules/modifications.h"
#include "bench.h"
#include "platform/posixfilesystem.h"
#include "platform/random.h"
#include "platform/winpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace nw::bench {
namespace {

constexpr int kFiles = 100000;

// Creates the files under their Unix paths and returns the same files as drive paths, in index
// order. With dir "/tmp/x" and the pattern "f%07d.jpg" the first entry is "C:\tmp\x\f0000000.jpg",
// which resolves because measure maps C to "/".
QStringList makeFiles(const QByteArray& dir, const char* pattern) {
    char path[4096];
    QStringList entries;
    entries.reserve(kFiles);
    const QString base = QStringLiteral("C:") + QString::fromUtf8(dir).replace('/', '\\') + '\\';
    for (int i = 0; i < kFiles; ++i) {
        char name[256];
        // The pattern is used as the format string itself, so it must hold exactly one int
        // conversion, and the result must fit the 256 bytes.
        std::snprintf(name, sizeof name, pattern, i);
        std::snprintf(path, sizeof path, "%s/%s", dir.constData(), name);
        const int fd = ::open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
        // Added whether or not the file could be created, so the list has kFiles entries and
        // entries[i] belongs to number i.
        entries << base + QString::fromUtf8(name);
    }
    return entries;
}

// Counts raw directory entries, "." and ".." included, so a full folder gives 100,002.
int plainReaddir(const QByteArray& dir) {
    DIR* d = opendir(dir.constData());
    int n = 0;
    while (readdir(d))
        ++n;
    closedir(d);
    return n;
}

// Times both sides in every round over one set of files and reports the smallest time of each.
// Nothing is renamed: plan only computes, so the folder stays the same from round to round.
void measure(const char* name, const char* pattern,
             const std::function<BatchPlan(FileSystem&, const QStringList&)>& plan,
             const std::function<QString(const QString&, int)>& newPath) {
    QTemporaryDir tmp;
    const QByteArray dir = QFile::encodeName(tmp.path());
    const QStringList entries = makeFiles(dir, pattern);
    PosixFileSystem fs{DriveTable({{QLatin1Char('C'), DriveType::Fixed, "/"}})};
    // Starts far above any real time, so the first round replaces it.
    double project = 1e9;
    double baseline = 1e9;
    size_t sink = 0;
    // A round takes a tenth of a second: enough of them that the best of
    // each side is one the machine did not disturb.
    for (int round = 0; round < rounds(15); ++round) {
        baseline = std::min(baseline, timeIt([&] {
                                sink += size_t(plainReaddir(dir));
                                std::vector<QString> names;
                                names.reserve(kFiles);
                                for (int i = 0; i < kFiles; ++i)
                                    names.push_back(newPath(entries[i], i));
                                // Feeding the results into sink, which is read after the loop,
                                // keeps the timed work from being optimised away.
                                sink += names.size();
                            }));
        project = std::min(project, timeIt([&] {
                               const BatchPlan p = plan(fs, entries);
                               sink += size_t(p.problems());
                           }));
    }
    if (sink == 0)
        std::fprintf(stderr, "nothing measured\n");
    printRatio(name, project, baseline);
}

void plan100k() {
    measure(
        "plan_100k_numeric", "f%07d.jpg",
        [](FileSystem& fs, const QStringList& entries) {
            // The start text is seven digits wide and begins at 1, matching numericCounter(1, i,
            // 7) in the bare loop.
            return planNumeric(fs, entries,
                               {QStringLiteral("0000001"), QStringLiteral("Urlaub "), {}});
        },
        [](const QString& entry, int i) {
            return sequentialNewPath(entry, QStringLiteral("Urlaub "), numericCounter(1, i, 7),
                                     QString());
        });
    const LocaleFormats locale{QLocale(QLocale::German, QLocale::Germany)};
    measure(
        "plan_100k_umlauts", "Grüße aus Köln %07d.jpg",
        [&](FileSystem& fs, const QStringList& entries) {
            // Built anew for each plan, so its construction counts towards the measured time.
            Random random;
            return planNameModification(
                fs, entries,
                {QStringLiteral("Umlaute durch ue, oe, ae ersetzen"), QString(), QString()}, random,
                1, locale);
        },
        [](const QString& entry, int) {
            // Only the name part is spelled out; the folder part is put back unchanged.
            return directoryPart(entry) + spellOutUmlauts(namePart(entry));
        });
}

const Register reg("plan_100k", plan100k);

}  // namespace
}  // namespace nw::bench
