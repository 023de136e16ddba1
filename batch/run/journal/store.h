#pragma once
// Where the journals live and what state each is in: the folder, the files
// and their names, listing and pruning, the marks that say a batch ended or
// was taken back. Every file operation on journals is here; the writer and
// undo ask the store.
#include <QByteArray>
#include <QString>
#include <optional>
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

    // Makes a new journal holding text, flushed to disk with the folder
    // (made if need be), then prunes. Named wanted when given (it must not
    // exist yet), else by the time, so names sort in the order of the
    // batches. Returns the file descriptor, open for appending, and sets
    // file; -1 (and file empty) when the journal cannot be made.
    int create(const QString& wanted, const QByteArray& text, QString& file) const;

  private:
    QString folder_;
    int keep_;
};

// The names of one journal in its two states: "journal-…-undone.txt" once
// it was taken back, "journal-….txt" otherwise.
QString undoneJournalName(const QString& file);
QString plainJournalName(const QString& file);

// Appends a mark ("complete", "undone") as a line of its own.
bool appendMark(const QString& file, const char* mark);

// Marks a journal taken back: renamed to its undone name, which needs no
// room on the disk; where that fails, the "undone" line is appended.
bool markUndone(const QString& file);

// When the batch of a complete journal ended (its last write, in
// nanoseconds since 1970); nullopt for a journal cut off by a crash.
std::optional<qint64> journalEndNanos(const QString& file);

// A journal that cannot be read (empty, garbled) would block every older
// one: it is renamed to "<name>.defekt". Returns the new name, or the old
// one when even that rename fails.
QString setJournalAside(const QString& file);
// Status text for a journal set aside.
QString journalSetAsideMessage(const QString& asideFile);
// True when undo can read the journal and it holds a record.
bool journalReadable(const QString& file);

// All of size bytes to fd, through interruptions; false on an error.
bool writeAll(int fd, const char* data, qsizetype size);

}  // namespace nw
