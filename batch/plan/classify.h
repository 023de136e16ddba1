#pragma once
// The classification of a rename plan's steps against the disk.
#include "batch/plan/plan.h"

#include <functional>
#include <map>

namespace nw {

// Classifies the steps of a rename plan in walk order against the disk:
// one readNames per directory, then hash lookups. Used by the plan functions;
// public for plans built by hand (undo).
// Folders read already (by their path with the trailing backslash) are
// taken from what readAlready gives instead of being read again; it is
// asked once, when the names on disk are first needed, so a read started
// ahead on another thread has the longest time to finish.
using FolderNames = std::map<QString, NameList>;
// With resolveChains the classes are those of a run that resolves chains:
// a chain whose end cannot move blocks every member, and entries below a
// folder of the batch are not stale (they run before it moves).
void classifyRenames(FileSystem& fs, BatchPlan& plan, const std::stop_token& stop = {},
                     const std::function<FolderNames*()>& readAlready = {},
                     bool resolveChains = false);

}  // namespace nw
