#pragma once
// The text form of a journal, written and read here alone (described in
// docs/journal.md): the records of a plan, and what undo and redo read back.
#include "batch/plan/plan.h"
#include "platform/filesystem.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace nw {

// The lines that stand alone: the plan is complete, the batch ended, and
// (first form) the batch was taken back.
inline constexpr char kPlanEnd[] = "plan-end";
inline constexpr char kCompleteMark[] = "complete";
inline constexpr char kUndoneMark[] = "undone";

// The head of a journal: the form and the batch's kind and size.
QByteArray journalHead(const BatchPlan& plan);
// Appends the records of the walk positions [from, to) to text; returns how
// many. Only steps the run would touch get one. looks: where each renamed
// entry's identity is asked, just before its part runs (none: no identity).
int appendRecords(QByteArray& text, const BatchPlan& plan, int from, int to, EntryBatch* looks);
// Appends the line that closes the plan.
void appendPlanEnd(QByteArray& text);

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

// Reads what the plan said; a line cut short by a crash ends the reading,
// and lines of kinds it does not know (older journals' outcome and parked
// lines) are passed over. nullopt when the file cannot be read or is no
// journal.
std::optional<JournalContent> readJournal(const QString& file);

}  // namespace nw
