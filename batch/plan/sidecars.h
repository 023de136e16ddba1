#pragma once
// Sidecar files ("Begleitdateien"): a renamed file takes along the files of
// its folder that belong to it, so a raw photo keeps its edits and its
// developed copy.
//
// The members of a file F with the name B.E are the other files of its
// folder named B.X (the same name before the extension, another extension:
// IMG_0001.xmp and IMG_0001.JPG beside IMG_0001.CR2) and B.E.X (F's whole
// name with an extension added: IMG_0001.CR2.xmp). A member keeps its own
// extension behind F's new name: with F renamed to N.e, B.X becomes N.X and
// B.E.X becomes N.e.X.
//
// - Names compare exactly, character for character, as the folder holds
//   them: the file systems here tell img_0001.xmp from IMG_0001.xmp, and
//   two such files may well belong to two photos.
// - Only files take members and only files are members. A folder's name has
//   no extension to keep, so "Urlaub" would drag "Urlaub.txt" and
//   "Urlaub.zip" along, and a folder taken along for a file would move
//   everything inside it.
// - Hidden files (a name starting with a full stop) are never members: the
//   file list does not show them, and nothing the user cannot see moves.
// - A selected file is never a member: it is renamed as its own row.
// - A file that would be a member of two selected files goes with the one
//   whose whole name it extends (IMG_0001.CR2.xmp with IMG_0001.CR2), else
//   with the first of them in the selection; the other leaves it alone.
// - A member whose new name is its old one stays out of the group.
#include "batch/plan/classify.h"

namespace nw {

// classifyRenames, with every renaming file's members found (one read per
// folder, a look at a file only where it has namesakes) and put in
// plan.sidecars. The members are classified like steps, each just before
// its file in the walk: a target taken, a name taken by another step or
// member, an invalid name, a path too long. A member's problem becomes its
// row's class (the row's sidecar names the member), and a row whose new
// name waits for a group that cannot move is blocked as a chain is.
void classifyWithSidecars(FileSystem& fs, BatchPlan& plan, const std::stop_token& stop = {},
                          const std::function<FolderNames*()>& readAlready = {},
                          bool resolveChains = false);

// The new name of a member: the file's old and new name and the member's
// old name (names, not paths).
QString sidecarNewName(QStringView fileName, QStringView fileNewName, QStringView memberName);

// The sidecars text of a row for the preview's tooltip
// ("+ 2 Begleitdateien: IMG_0001.xmp, IMG_0001.JPG"); empty without any.
QString sidecarSummary(const BatchPlan& plan, int row);

}  // namespace nw
