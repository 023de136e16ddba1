// Chains, the journal and undo over 100,000 files, each against a plain
// renameat2 loop that renames the same files in the right order.
#include "batch/plan/renameplans.h"
#include "batch/run/execute.h"
#include "batch/run/journal/redo.h"
#include "batch/run/journal/store.h"
#include "batch/run/journal/undo.h"
#include "batch/run/journal/writer.h"
#include "bench.h"
#include "platform/posixfilesystem.h"

#include <fcntl.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace nw::bench {
namespace {

constexpr int kFiles = 100000;

// The pattern takes the folder and then the number. The files are empty and numbered first to
// first + kFiles - 1.
void makeFiles(const QByteArray& dir, const char* pattern, int first) {
    char path[4096];
    for (int i = first; i < first + kFiles; ++i) {
        std::snprintf(path, sizeof path, pattern, dir.constData(), i);
        const int fd = ::open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    // Neither side should pay for writing out the new files.
    ::sync();
}

QStringList entries(const QByteArray& dir, const char* namePattern, int first) {
    // Spells the host folder as a path on drive C:, which rootFs() maps to "/": "/tmp/x" becomes
    // "C:\tmp\x\". Unlike makeFiles, the pattern here takes the number alone.
    const QString base = QStringLiteral("C:") + QString::fromUtf8(dir).replace('/', '\\') + '\\';
    QStringList out;
    out.reserve(kFiles);
    char name[256];
    for (int i = first; i < first + kFiles; ++i) {
        std::snprintf(name, sizeof name, namePattern, i);
        out << base + QString::fromUtf8(name);
    }
    return out;
}

PosixFileSystem rootFs() {
    return PosixFileSystem{DriveTable({{QLatin1Char('C'), DriveType::Fixed, "/"}})};
}

// renames i -> to(i) for i in order, as a plain loop
double plainLoop(const QByteArray& dir, const char* fromPattern, const char* toPattern, int first,
                 int step, int shift) {
    int failures = 0;
    const double t = timeIt([&] {
        char from[4096];
        char to[4096];
        for (int k = 0; k < kFiles; ++k) {
            // Only the sign of step counts. With first 1 and step -1, i runs from 100000 down to
            // 1, so a shift of 1 renames 100000 to 100001 before 99999 needs the name 100000.
            const int i = step > 0 ? first + k : first + kFiles - 1 - k;
            std::snprintf(from, sizeof from, fromPattern, dir.constData(), i);
            std::snprintf(to, sizeof to, toPattern, dir.constData(), i + shift);
            // With RENAME_NOREPLACE a taken target makes the call fail, so a wrong order shows up
            // as failures instead of overwriting files.
            if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0)
                ++failures;
        }
    });
    if (failures != 0)
        std::fprintf(stderr, "baseline: %d renames failed\n", failures);
    return t;
}

// Every file takes the name of the next one, so each target but the last is still occupied when
// the batch starts. Both sides get a new folder in each round, since a run uses up the names it
// starts from, and making the files stays outside the timing.
void renumber100k() {
    double project = 1e9;
    double baseline = 1e9;
    const auto baselineRound = [&] {
        QTemporaryDir tmp;
        const QByteArray dir = QFile::encodeName(tmp.path());
        makeFiles(dir, "%s/%07d.jpg", 1);
        // From the free end: the last file first.
        baseline = std::min(baseline, plainLoop(dir, "%s/%07d.jpg", "%s/%07d.jpg", 1, -1, 1));
    };
    const auto projectRound = [&] {
        QTemporaryDir tmp;
        const QByteArray dir = QFile::encodeName(tmp.path());
        makeFiles(dir, "%s/%07d.jpg", 1);
        PosixFileSystem fs = rootFs();
        const QStringList list = entries(dir, "%07d.jpg", 1);
        QuietReporter quiet;
        project = std::min(
            project, timeIt([&] {
                // Planning is timed together with the run. Numbering from 0000002 turns
                // 0000001.jpg into 0000002.jpg, the same renames as the baseline's shift of 1.
                const BatchPlan plan = planNumeric(fs, list, {QStringLiteral("0000002"), {}, {}});
                ExecuteOptions options;
                options.resolveChains = true;
                executePlan(fs, plan, quiet, options);
            }));
        if (quiet.failures != 0)
            std::fprintf(stderr, "renumber: %d renames failed\n", quiet.failures);
    };
    for (int round = 0; round < rounds(5); ++round)
        inTurn(round, baselineRound, projectRound);
    printRatio("renumber_100k", project, baseline);
}

// The journaled batch and its undo, each against the plain loop.
void journal100k() {
    double batch = 1e9;
    double batchRunOnly = 1e9;
    double batchBaseline = 1e9;
    double undo = 1e9;
    double undoBaseline = 1e9;
    const auto baselineRound = [&] {
        QTemporaryDir tmp;
        const QByteArray dir = QFile::encodeName(tmp.path());
        makeFiles(dir, "%s/f%07d.jpg", 0);
        // f0000000.jpg becomes "Urlaub 0000001.jpg". No new name is also an old one, so the order
        // is free here.
        batchBaseline =
            std::min(batchBaseline, plainLoop(dir, "%s/f%07d.jpg", "%s/Urlaub %07d.jpg", 0, 1, 1));
        // Starts from the names the loop above left, so it has to come second: number 100000 goes
        // back to f0099999.jpg first, number 1 to f0000000.jpg last.
        undoBaseline =
            std::min(undoBaseline, plainLoop(dir, "%s/Urlaub %07d.jpg", "%s/f%07d.jpg", 1, -1, -1));
    };
    const auto projectRound = [&] {
        QTemporaryDir tmp;
        // The journal gets a new folder of its own in each round, so undoLatest finds only the
        // journal of this round's batch.
        QTemporaryDir state;
        const QByteArray dir = QFile::encodeName(tmp.path());
        makeFiles(dir, "%s/f%07d.jpg", 0);
        PosixFileSystem fs = rootFs();
        const QStringList list = entries(dir, "f%07d.jpg", 0);
        const JournalStore store(state.path());
        QuietReporter quiet;
        // The plan's own share is timed apart: the window may run the
        // plan its preview made.
        double runOnly = 0;
        // The outer time covers planning and the journaled run, the inner one the run alone. Each
        // keeps its own best, so the two printed figures may come from different rounds.
        batch =
            std::min(batch, timeIt([&] {
                         const BatchPlan plan = planNumeric(
                             fs, list, {QStringLiteral("0000001"), QStringLiteral("Urlaub "), {}});
                         runOnly = timeIt([&] { runJournaled(fs, plan, quiet, store, true); });
                     }));
        batchRunOnly = std::min(batchRunOnly, runOnly);
        UndoResult result;
        // Undoes the batch just run, so it must follow it in the same folder and with the same
        // store.
        undo = std::min(undo, timeIt([&] { result = undoLatest(fs, store, quiet); }));
        // A batch that renamed too little would make both times look good, so the restored count
        // must also equal kFiles.
        if (quiet.failures != 0 || result.notRestored != 0 || result.restored != kFiles)
            std::fprintf(stderr, "journal: %d failed, %d restored, %d not\n", quiet.failures,
                         result.restored, result.notRestored);
    };
    // At least five rounds; with exactly five the baseline goes first in three of them.
    for (int round = 0; round < rounds(5); ++round)
        inTurn(round, baselineRound, projectRound);
    printRatio("rename_numeric_100k_journal", batch, batchBaseline);
    printRatio("rename_numeric_100k_journal_planned", batchRunOnly, batchBaseline);
    printRatio("undo_100k", undo, undoBaseline);
}

const Register reg1("renumber_100k", renumber100k);
// One registered name prints three ratio lines, and it is journal_100k that the command line
// takes, not the printed names.
const Register reg2("journal_100k", journal100k);

}  // namespace
}  // namespace nw::bench
