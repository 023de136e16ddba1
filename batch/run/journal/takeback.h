#pragma once
// What undo and redo share: the result they give, the journal read (or set
// aside), the check that an entry is still the one journaled, and the
// entries they could not handle, reported together at the end, never one
// box each.
#include "batch/run/journal/format.h"
#include "batch/run/reporter.h"
#include "platform/filesystem.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace nw {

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

// Passes the gauge on and collects the failed renames.
class CollectingReporter : public BatchReporter {
  public:
    explicit CollectingReporter(BatchReporter& inner) : inner_(inner) {}
    void setProgressMaximum(int maximum) override { inner_.setProgressMaximum(maximum); }
    void setProgressPosition(int position) override { inner_.setProgressPosition(position); }
    void renameFailed(const QString& oldPath) override { failed << oldPath; }
    void setCountText(const QString&) override {}
    QStringList failed;

  private:
    BatchReporter& inner_;
};

// The journal's content; nullopt when it cannot be read, and then it is set
// aside (result says where), for left in place it would be "the latest" for
// ever and hide every batch before it.
std::optional<JournalContent> readOrSetAside(const QString& file, UndoResult& result);

// Whether now is the entry journaled. A journal without a stamp knows the
// number alone. A birth time must be the same; a change time, moved on by
// the batch's own rename, must lie between the journaled one and the end of
// the batch (endNanos, when known): a file made under a handed-on number
// after the batch is younger.
bool sameEntry(const EntryIdentity& journaled, const std::optional<EntryIdentity>& now,
               std::optional<qint64> endNanos);

// "N von M Einträgen konnten nicht <what> werden:" and the first paths, one
// per line.
QString notHandledMessage(const QStringList& paths, int entries, const QString& what);

}  // namespace nw
