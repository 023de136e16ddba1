#pragma once
// Turning file list entries into selection paths: by hand, all at once and
// every N-th entry.
#include "platform/stringpool.h"
#include "selection/filelist.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace nw {

// The path a file list row stands for: the current directory, a backslash
// and the row's name, whatever the row shows ("[alt]" may be a file's own
// name). The directory itself and its parent stand for none. A drive alone
// ("E:") gives "E:\name".
std::optional<QString> FileListEntryPath(const QString& currentDirectory, const FileListRow& row);
// The same for a row given by its name and mark (a view of the list's own
// characters, so no string is made for it); in the pool where one is given,
// as for the thousands of paths of a whole folder.
std::optional<QString> FileListEntryPath(const QString& currentDirectory, QStringView name,
                                         bool directory, StringPool* pool = nullptr);

// The paths of the given rows, in row order, skipping the rows that stand
// for none.
QStringList FileListEntryPaths(const QString& currentDirectory,
                               const std::vector<FileListRow>& rows, std::span<const int> selected);
// The same for every row (Ctrl+A).
QStringList FileListEntryPaths(const QString& currentDirectory,
                               const std::vector<FileListRow>& rows);

// Rows selected by the cyclic selection with the step N over entryCount rows:
// 0, N, 2N, ... below entryCount. A step of 0 or below selects nothing.
std::vector<int> CyclicPositions(int step, int entryCount);

// The counter example after a selection by hand of `count` entries: from
// 10,000 entries on it needs five digits, from 100,000 six; below 10,000 and
// from 1,000,000 on it is left alone. Zeros go in front only as far as the
// width is missing (one for five digits, two for six at most), so an example
// that is wide enough already stays as it is.
QString WidenCounterExample(const QString& example, qsizetype count);

}  // namespace nw
