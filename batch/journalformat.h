#pragma once
// What a journal file holds, as the writer, undo and redo share it (the
// text form is described in docs/journal.md). Internal to the batch library.
#include "platform/filesystem.h"

#include <QString>
#include <optional>
#include <vector>

namespace nw {

struct RenameRecord {
    quint64 id = 0;
    QString oldPath;
    QString newPath;
    // Who the entry was before the batch; stamp None in journals of the
    // first form and where the file system told nothing.
    EntryIdentity identity;
};

struct TimeRecord {
    qint64 oldTime = 0;
    qint32 oldNanos = 0;  // below the millisecond
    qint64 newTime = 0;
    QString path;
};

struct JournalContent {
    std::vector<RenameRecord> renames;
    std::vector<TimeRecord> times;
    bool empty() const { return renames.empty() && times.empty(); }
};

// Reads what the plan said; a line cut short by a crash ends the reading.
// nullopt when the file cannot be read or is no journal.
std::optional<JournalContent> readJournal(const QString& file);

// Appends a mark ("complete", "undone") as a line of its own.
bool appendMark(const QString& file, const char* mark);

// Marks a journal taken back: renamed to its undone name, which needs no
// room on the disk; where that fails, the "undone" line is appended.
bool markUndone(const QString& file);

// When the batch of a complete journal ended (its last write, in
// nanoseconds since 1970); nullopt for a journal cut off by a crash.
std::optional<qint64> journalEndNanos(const QString& file);

// Whether now is the entry journaled. A journal without a stamp knows the
// number alone. A birth time must be the same; a change time, moved on by
// the batch's own rename, must lie between the journaled one and the end of
// the batch (endNanos, when known): a file made under a handed-on number
// after the batch is younger.
bool sameEntry(const EntryIdentity& journaled, const std::optional<EntryIdentity>& now,
               std::optional<qint64> endNanos);

// The names of one journal in its two states: "journal-…-undone.txt" once
// it was taken back, "journal-….txt" otherwise.
QString undoneJournalName(const QString& file);
QString plainJournalName(const QString& file);

}  // namespace nw
