#pragma once
// Writes the journal of one batch run.
//
// Before a batch changes anything, its plan is written to a journal file in
// the user's state folder and flushed to disk once (the file and the
// folder). A batch whose entries do not wait for each other (dates, renames
// without a chain) writes and flushes it part by part instead, each part
// before any of its entries changes, while the run works on the parts
// before. At its end the journal gets its complete mark. Undo looks at the
// disk (one read per folder) to see where each entry is, so a journal whose
// tail was lost in a crash still takes back everything the batch did.
#include "batch/run/execute.h"
#include "batch/run/journal/store.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <thread>

namespace nw {

// Pass it as ExecuteOptions::observer. When the journal cannot be written,
// begin() refuses and the batch changes nothing; the message is meant for
// status panel 0.
//
// Threads: the writer is made, begun and finished on the run's thread.
// part() comes in walk order, one part at a time, either from the run's
// thread or from the part feed's thread while the run's thread works on
// the parts before (see PartFeed); the feed's thread has ended before
// finish(). The writer keeps no outcomes, so the run's outcome() calls
// touch nothing the feed's thread uses. Identities asked from the feed's
// thread go through an entry batch of their own (see looks()).
class JournalWriter : public RunObserver {
  public:
    // fs: where each renamed entry's identity is looked up as its part is
    // written (none: numbers alone, as journals of the first form).
    explicit JournalWriter(const JournalStore& store, FileSystem* fs = nullptr);
    ~JournalWriter() override;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    bool begin(const BatchPlan& plan, bool inParts, QString& message) override;
    bool part(const BatchPlan& plan, int from, int to, QString& message) override;
    void finish() override;

    // The journal's file name instead of a new one (redo: the place of the
    // batch it applies again). Empty until the journal is made.
    void setFile(const QString& file) { wantedFile_ = file; }
    const QString& file() const { return file_; }

  private:
    bool create(const QByteArray& text, QString& message);
    EntryBatch* looks();

    const JournalStore& store_;
    FileSystem* const fs_;
    // Looks for the thread the writer was made on and for the part feed's.
    const std::thread::id owner_ = std::this_thread::get_id();
    std::unique_ptr<EntryBatch> looks_;
    std::unique_ptr<EntryBatch> threadLooks_;
    QString wantedFile_;
    QString file_;
    int fd_ = -1;
};

// The message when the journal cannot be written.
QString journalWriteFailedMessage();
// The message when a journal written in parts cannot take the next one: the
// batch stopped there.
QString journalCutOffMessage();

// One batch: plan written and flushed, then run with chains resolved as
// asked. A journal that cannot be written stops it before any change; one
// written in parts that cannot take the next part stops it there. A plan
// whose looks come in the run is filled as executePlan says.
BatchResult runJournaled(FileSystem& fs, const BatchPlan& plan, BatchReporter& reporter,
                         const JournalStore& store, bool resolveChains);
BatchResult runJournaled(FileSystem& fs, BatchPlan&& plan, BatchReporter& reporter,
                         const JournalStore& store, bool resolveChains);

}  // namespace nw
