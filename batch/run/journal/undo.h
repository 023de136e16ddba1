#pragma once
// Undo: the batch of a journal taken back, from where the disk says its
// entries are now.
#include "batch/run/journal/store.h"
#include "batch/run/journal/takeback.h"
#include "batch/run/reporter.h"
#include "platform/filesystem.h"

#include <QString>

namespace nw {

// Takes back the batch of one journal: renames in reverse order through the
// no-replace rename (chains and swaps resolved), last-write times back to
// their old values. The reporter sees the gauge only; entries that cannot
// be taken back are collected into the message, never reported one by one.
// The journal is then marked undone.
UndoResult undoJournal(FileSystem& fs, const QString& journalFile, BatchReporter& reporter);

// Takes back store.nextUndo(); nothingToUndo when there is none.
UndoResult undoLatest(FileSystem& fs, const JournalStore& store, BatchReporter& reporter);

}  // namespace nw
