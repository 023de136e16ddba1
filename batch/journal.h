#pragma once
// The journal of a batch and its undo.
//
// Before a batch changes anything, its plan is written to a journal file in
// the user's state folder and flushed to disk once (the file and the
// folder). A batch whose entries do not wait for each other (dates, renames
// without a chain) writes and flushes it part by part instead, each part
// before any of its entries changes, while the run works on the parts
// before.
// While it runs, the outcome of each entry is appended in blocks;
// at its end the journal gets its complete mark. Undo never trusts the
// outcomes alone: it looks at the disk (one read per folder) to see where
// each entry is, so a journal whose tail was lost in a crash still takes
// back everything the batch did. A batch taken back can be applied again
// (redo) from its journal. The text form is described in docs/journal.md.
#include "batch/execute.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace nw {

// $XDG_STATE_HOME/namwandel, or ~/.local/state/namwandel when that is unset
// or not absolute.
QString defaultJournalFolder();

struct JournalInfo {
    QString file;  // full host path of the journal
    bool complete = false;
    bool undone = false;
};

// The journals of one folder; the newest `keep` are kept.
class JournalStore {
  public:
    explicit JournalStore(QString folder = defaultJournalFolder(), int keep = 20);

    const QString& folder() const { return folder_; }
    int keep() const { return keep_; }

    // Newest first.
    std::vector<JournalInfo> list() const;
    // The newest journal not yet undone: what "undo" takes back next.
    std::optional<JournalInfo> nextUndo() const;
    // What "redo" applies again: of the journals undone above every batch
    // not undone, the oldest. A batch after an undo leaves nothing to redo.
    std::optional<JournalInfo> nextRedo() const;
    // True when that journal never got its complete mark: the program ended
    // in the middle of the batch (offer its undo at start).
    bool lastBatchUnfinished() const;

    // Removes all but the newest `keep` journals.
    void prune() const;

  private:
    QString folder_;
    int keep_;
};

// Writes the journal of one run: pass it as ExecuteOptions::observer. When
// the journal cannot be written, begin() refuses and the batch changes
// nothing; the message is meant for status panel 0.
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
    void outcome(int row, StepOutcome outcome) override;
    void parked(int row, const QString& tempName) override;
    void finish() override;

    // The journal's file name instead of a new one (redo: the place of the
    // batch it applies again). Empty until the journal is made.
    void setFile(const QString& file) { wantedFile_ = file; }
    const QString& file() const { return file_; }

  private:
    bool create(const QByteArray& text, QString& message);
    void flushBlock();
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
    QByteArray block_;
};

// The message when the journal cannot be written.
QString journalWriteFailedMessage();
// The message when a journal written in parts cannot take the next one: the
// batch stopped there.
QString journalCutOffMessage();

// The outcome of an undo, or of a redo (then "restored" counts the entries
// changed again, and the message says "wiederholt").
struct UndoResult {
    bool nothingToUndo = false;
    int entries = 0;      // entries the batch meant to change
    int restored = 0;     // taken back now
    int notRestored = 0;  // could not be taken back
    QStringList notRestoredPaths;
    // Empty when everything went back; otherwise "N von M Einträgen konnten
    // nicht zurückgesetzt werden:" and the first paths, one per line.
    QString message;
    // The journal could not be read and was set aside under this name (the
    // message says so); nothing was changed.
    QString setAside;
    // Redo: its journal could not be written; nothing was changed.
    bool refused = false;
};

// A journal that cannot be read (empty, garbled) would block every older
// one: it is renamed to "<name>.defekt". Returns the new name, or the old
// one when even that rename fails.
QString setJournalAside(const QString& file);
// Status text for a journal set aside.
QString journalSetAsideMessage(const QString& asideFile);
// True when undo can read the journal and it holds a record.
bool journalReadable(const QString& file);

// Takes back the batch of one journal: renames in reverse order through the
// no-replace rename (chains and swaps resolved), last-write times back to
// their old values. The reporter sees the gauge only; entries that cannot
// be taken back are collected into the message, never reported one by one.
// The journal is then marked undone.
UndoResult undoJournal(FileSystem& fs, const QString& journalFile, BatchReporter& reporter);

// Takes back store.nextUndo(); nothingToUndo when there is none.
UndoResult undoLatest(FileSystem& fs, const JournalStore& store, BatchReporter& reporter);

// Applies an undone batch again (batch/redo.cpp): its records re-planned
// against the disk now and classified like any plan (nothing replaced; an
// entry whose identity is not the journaled one, or whose time changed
// since the undo, is left as it is and listed), then run journaled with
// chains resolved as asked. The redo's journal takes the place of the
// undone one, so undo and redo stay one stack.
UndoResult redoJournal(FileSystem& fs, const JournalStore& store, const QString& journalFile,
                       BatchReporter& reporter, bool resolveChains);
// Applies store.nextRedo() again; nothingToUndo when there is none.
UndoResult redoLatest(FileSystem& fs, const JournalStore& store, BatchReporter& reporter,
                      bool resolveChains);

// One batch: plan written and flushed, then run with chains resolved as
// asked. A journal that cannot be written stops it before any change; one
// written in parts that cannot take the next part stops it there. A plan
// whose looks come in the run is filled as executePlan says.
BatchResult runJournaled(FileSystem& fs, const BatchPlan& plan, BatchReporter& reporter,
                         const JournalStore& store, bool resolveChains);
BatchResult runJournaled(FileSystem& fs, BatchPlan&& plan, BatchReporter& reporter,
                         const JournalStore& store, bool resolveChains);

}  // namespace nw
