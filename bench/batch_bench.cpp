// The batch kinds other than sequential renaming, over 100,000 files, each
// against the plain system-call loop that does the same work: one utimensat
// per file in a folder opened once for the dates, renameat2 with the same new
// names for the name modifications.
#include "batch/plan/makeplan.h"
#include "batch/rules/dates.h"
#include "batch/rules/modifications.h"
#include "batch/rules/regexreplace.h"
#include "bench.h"
#include "common/runbatch.h"
#include "platform/posixfilesystem.h"
#include "platform/random.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace nw::bench {
namespace {

constexpr int kFiles = 100000;

// Names with umlauts and capitals, so both modifications change every one.
QByteArray fileName(int i) {
    return QStringLiteral("\u00c4pfel und B\u00e4ume %1.JPG")
        .arg(i, 6, 10, QLatin1Char('0'))
        .toUtf8();
}

struct Folder {
    QTemporaryDir tmp;
    QByteArray host;
    QString drivePath;  // as the program names it
    QStringList entries;
    Folder() {
        host = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
        drivePath = QStringLiteral("D:");
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray path = host + '/' + fileName(i);
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
            entries << drivePath + QLatin1Char('\\') + QString::fromUtf8(fileName(i));
        }
        // Both sides start on a file system that has written its journal,
        // not on one still busy with the 100,000 creations.
        ::sync();
    }
};

// What the kernel needs at least: one utimensat per name, relative to the
// folder opened once, without following a symbolic link.
double plainTimesLoop(const Folder& f) {
    std::vector<QByteArray> names;
    names.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i)
        names.push_back(fileName(i));
    int failures = 0;
    const int dir = ::open(f.host.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const double t = timeIt([&] {
        timespec times[2];
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = 1'000'000'000;
        times[1].tv_nsec = 0;
        for (const QByteArray& name : names) {
            if (::utimensat(dir, name.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
                ++failures;
        }
    });
    if (dir >= 0)
        ::close(dir);
    if (failures != 0)
        std::fprintf(stderr, "baseline: %d times not set\n", failures);
    return t;
}

void setDates100k() {
    Folder f;
    PosixFileSystem fs{DriveTable({{QLatin1Char('D'), DriveType::Fixed, f.host}})};
    compareBestOf(
        "set_dates_100k",
        [&] {
            QuietReporter reporter;
            return timeIt([&] {
                PlanRequest request = test::fixedDateRequest(f.entries, QDate(2003, 12, 24));
                test::runBatch(fs, request, reporter);
            });
        },
        [&] { return plainTimesLoop(f); });
}

void randomDates100k() {
    Folder f;
    PosixFileSystem fs{DriveTable({{QLatin1Char('D'), DriveType::Fixed, f.host}})};
    Random random;
    random.setSeed(7);
    compareBestOf(
        "random_dates_100k",
        [&] {
            QuietReporter reporter;
            return timeIt([&] {
                PlanRequest request =
                    test::randomDatesRequest(f.entries, QDateTime(QDate(1995, 1, 1), QTime(15, 15)),
                                             QDateTime(QDate(2026, 12, 1), QTime(15, 15)), random);
                test::runBatch(fs, request, reporter);
                random = request.random;
            });
        },
        [&] { return plainTimesLoop(f); });
}

// The plain loop renames with new names computed beforehand, outside the
// timing, so it measures the kernel's renames alone.
void modify100k(const char* name, const QString& modification,
                const std::function<QString(const QString&)>& rule, const QString& p1 = {},
                const QString& p2 = {}) {
    const LocaleFormats locale(QLocale(QLocale::German, QLocale::Germany));
    compareBestOf(
        name,
        [&] {
            Folder f;
            PosixFileSystem fs{DriveTable({{QLatin1Char('D'), DriveType::Fixed, f.host}})};
            QuietReporter reporter;
            Random random;
            const double t = timeIt([&] {
                PlanRequest request = test::modificationRequest(
                    f.entries, ModificationSettings{modification, p1, p2}, random, 1);
                test::runBatch(fs, request, reporter, {.resolveChains = false, .locale = &locale});
            });
            if (reporter.failures != 0)
                std::fprintf(stderr, "%s: %d renames failed\n", name, reporter.failures);
            return t;
        },
        [&] {
            Folder f;
            std::vector<std::pair<QByteArray, QByteArray>> renames;
            for (int i = 0; i < kFiles; ++i) {
                const QByteArray from = fileName(i);
                renames.emplace_back(f.host + '/' + from,
                                     f.host + '/' + rule(QString::fromUtf8(from)).toUtf8());
            }
            int failures = 0;
            const double t = timeIt([&] {
                for (const auto& [from, to] : renames) {
                    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                                    RENAME_NOREPLACE) != 0)
                        ++failures;
                }
            });
            if (failures != 0)
                std::fprintf(stderr, "baseline: %d renames failed\n", failures);
            return t;
        });
}

const Register dates("set_dates_100k", setDates100k);
const Register randomDates("random_dates_100k", randomDates100k);
const Register umlauts("modify_umlauts_100k", [] {
    modify100k("modify_umlauts_100k", QStringLiteral("Umlaute durch ue, oe, ae ersetzen"),
               [](const QString& n) { return spellOutUmlauts(n); });
});
const Register lower("modify_lower_100k", [] {
    modify100k("modify_lower_100k", QStringLiteral("Alles klein schreiben"),
               [](const QString& n) { return allLowerCase(n); });
});
// Groups, a word class over umlauts and a case-blind part: the two words
// swapped in every name.
const Register regex("modify_regex_100k", [] {
    const QString pattern = QStringLiteral("^(\\w+) und (\\w+) (\\d+)\\.((?i)jpe?g)$");
    const QString replacement = QStringLiteral("$2 und $1 $3.$4");
    const RegexReplacement rule(pattern, replacement);
    modify100k(
        "modify_regex_100k", QStringLiteral("Regulären Ausdruck ersetzen"),
        [&rule](const QString& n) { return rule.apply(n).value_or(n); }, pattern, replacement);
});

}  // namespace
}  // namespace nw::bench
