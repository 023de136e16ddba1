// Sequential renaming of 100,000 files by the engine against a plain
// renameat2 loop over the same number of fresh files.
#include "bench.h"
#include "common/runbatch.h"
#include "platform/posixfilesystem.h"

#include <fcntl.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace nw::bench {
namespace {

constexpr int kFiles = 100000;

void makeFiles(const QByteArray& dir) {
    char path[4096];
    for (int i = 0; i < kFiles; ++i) {
        std::snprintf(path, sizeof path, "%s/f%07d.jpg", dir.constData(), i);
        const int fd = ::open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // Both sides start on a file system that has written its journal, not
    // on one still busy with the creations.
    ::sync();
}

double engineRun(const QByteArray& dir) {
    makeFiles(dir);
    PosixFileSystem fs{DriveTable({{QLatin1Char('C'), DriveType::Fixed, "/"}})};
    const QString base = QStringLiteral("C:") + QString::fromUtf8(dir).replace('/', '\\');
    QStringList entries;
    entries.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        entries << base + QStringLiteral("\\f%1.jpg").arg(i, 7, 10, QLatin1Char('0'));
    }
    QuietReporter reporter;
    const NamingSettings settings{QStringLiteral("0000001"), QStringLiteral("Urlaub "), {}};
    // In list order without a journal: the renames alone, as the baseline.
    const double t = timeIt([&] {
        PlanRequest request = test::namingRequest(BatchKind::Numeric, entries, settings);
        test::runBatch(fs, request, reporter, {.resolveChains = false});
    });
    if (reporter.failures != 0) {
        std::fprintf(stderr, "engine: %d renames failed\n", reporter.failures);
    }
    return t;
}

double baselineRun(const QByteArray& dir) {
    makeFiles(dir);
    int failures = 0;
    const double t = timeIt([&] {
        char from[4096];
        char to[4096];
        for (int i = 0; i < kFiles; ++i) {
            std::snprintf(from, sizeof from, "%s/f%07d.jpg", dir.constData(), i);
            std::snprintf(to, sizeof to, "%s/Urlaub %07d.jpg", dir.constData(), i + 1);
            if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
                ++failures;
            }
        }
    });
    if (failures != 0) {
        std::fprintf(stderr, "baseline: %d renames failed\n", failures);
    }
    return t;
}

void renameNumeric100k() {
    compareBestOf(
        "rename_numeric_100k",
        [] {
            QTemporaryDir a;
            return engineRun(QFile::encodeName(a.path()));
        },
        [] {
            QTemporaryDir b;
            return baselineRun(QFile::encodeName(b.path()));
        });
}

const Register reg("rename_numeric_100k", renameNumeric100k);

}  // namespace
}  // namespace nw::bench
