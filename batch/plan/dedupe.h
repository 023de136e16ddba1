#pragma once
// "Gleiche neue Namen nummerieren": a new name that is taken, by an entry
// outside the batch or by an earlier step of it, becomes "Name (2).ext",
// "Name (3).ext", … instead of a conflict.
//
// - Taken means what the classification calls a conflict: the target
//   exists, an earlier step takes the same name, or (in list order, chains
//   not resolved) an entry of the batch holds it until later. With chains
//   resolved a name freed by an entry of the batch is no conflict and stays
//   as it is. A chain blocked at an end that cannot move numbers the step
//   just before that end, which lets the rest of the chain move.
// - The number is the first one free at plan time: no name of the folder's
//   one read, no new name of another step or sidecar file, numbered or not,
//   and no old name of the batch holds it, compared exactly as the
//   classification compares. Folder names are never taken over, so a
//   numbered name never starts a new chain.
// - A file's sidecar files get the same number ("IMG (2).CR2" takes
//   "IMG (2).xmp"): the number is free for the whole group or not used. A
//   group whose members would take the file's own new name keeps its
//   conflict: no number parts them.
// - A numbered name that is invalid (longer than a name may be) or makes the
//   path too long is not used: the step keeps its conflict.
// - Numbered steps are marked (PlanStep::numbered); the classification of
//   the numbered plan is the plan's.
#include "batch/plan/classify.h"

namespace nw {

// classifyRenames (classifyWithSidecars with sidecars), with each conflict
// numbered as above. One read per folder serves every pass.
void classifyNumberingDuplicates(FileSystem& fs, BatchPlan& plan, const std::stop_token& stop,
                                 const std::function<FolderNames*()>& readAlready,
                                 bool resolveChains, bool sidecars);

// The tooltip of a numbered row.
QString numberedNote();

}  // namespace nw
