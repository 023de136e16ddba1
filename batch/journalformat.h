#pragma once
// What a journal file holds, as the writer and undo share it (the text form
// is described in docs/journal.md). Internal to the batch library.
#include <QString>
#include <optional>
#include <vector>

namespace nw {

struct RenameRecord {
    quint64 id = 0;
    QString oldPath;
    QString newPath;
};

struct TimeRecord {
    qint64 oldTime = 0;
    qint64 newTime = 0;
    QString path;
};

struct JournalContent {
    std::vector<RenameRecord> renames;
    std::vector<TimeRecord> times;
};

// Reads what the plan said; a line cut short by a crash ends the reading.
std::optional<JournalContent> readJournal(const QString& file);

// Appends a mark ("complete", "undone") as a line of its own.
bool appendMark(const QString& file, const char* mark);

}  // namespace nw
