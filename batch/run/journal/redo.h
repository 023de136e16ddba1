#pragma once
// Redo: a batch taken back applied again from its journal.
#include "batch/run/journal/store.h"
#include "batch/run/journal/takeback.h"
#include "batch/run/reporter.h"
#include "platform/filesystem.h"

#include <QString>

namespace nw {

// Applies an undone batch again: its records re-planned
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

}  // namespace nw
