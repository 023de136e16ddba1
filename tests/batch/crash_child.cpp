// Runs one journaled batch over a folder and kills itself with SIGKILL after
// a given number of renames, as a crash in the middle of a batch would.
// Usage: journal_crash_child FOLDER JOURNALFOLDER RENAMES-BEFORE-KILL [parts]
// Without "parts" the batch renumbers by +1 (one chain, journaled whole);
// with it, it gives new names (no chain, journaled in parts).
#include "batch/plan/renameplans.h"
#include "batch/run/journal/redo.h"
#include "batch/run/journal/store.h"
#include "batch/run/journal/undo.h"
#include "batch/run/journal/writer.h"
#include "platform/posixfilesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>

namespace {

class KillingFs : public nw::PosixFileSystem {
  public:
    KillingFs(nw::DriveTable table, int killAfter)
        : PosixFileSystem(std::move(table)), left_(killAfter) {}
    nw::RenameResult renameEntry(const QString& from, const QString& to) override {
        if (left_-- == 0)
            std::raise(SIGKILL);
        return PosixFileSystem::renameEntry(from, to);
    }

  private:
    int left_;
};

class Quiet : public nw::BatchReporter {
  public:
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void renameFailed(const QString&) override {}
    void setCountText(const QString&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s FOLDER JOURNALFOLDER RENAMES [parts]\n", argv[0]);
        return 2;
    }
    const QByteArray root = argv[1];
    KillingFs fs(nw::DriveTable({{u'D', nw::DriveType::Fixed, root}}), std::atoi(argv[3]));
    QStringList names = QDir(QFile::decodeName(root)).entryList(QDir::Files, QDir::Name);
    QStringList entries;
    for (const QString& n : names)
        entries << QStringLiteral("D:\\") + n;
    const bool parts = argc == 5 && QByteArrayView(argv[4]) == "parts";
    // Renumbered by +1: one long chain, every rename waits for the next.
    // New names wait for nothing.
    const nw::BatchPlan plan = parts ? nw::planNumeric(fs, entries, {"00001", "n", ""})
                                     : nw::planNumeric(fs, entries, {"00002", "", ""});
    nw::JournalStore store(QString::fromLocal8Bit(argv[2]));
    Quiet quiet;
    nw::runJournaled(fs, plan, quiet, store, true);
    return 0;
}
