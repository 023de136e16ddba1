/*
 * Turns file list rows into full paths, picks every N-th row, and builds the German count texts
 * and window captions. Both list functions send each row through one path builder, which gives no
 * path for the directory itself or its parent, so a result can be shorter than its input. Nothing
 * here keeps state between calls: a pool lives for one list call and is handed down to the path
 * builder.
 */
#include "selection/fileselection.h"

#include "selection/texts.h"

#include <algorithm>

namespace nw {

std::optional<QString> FileListEntryPath(const QString& currentDirectory, const FileListRow& row) {
    return FileListEntryPath(currentDirectory, QStringView(row.name), row.directory);
}

std::optional<QString> FileListEntryPath(const QString& currentDirectory, QStringView name,
                                         bool directory, StringPool* pool) {
    // Both the mark and the name must match. The list functions drop such a row without reporting
    // it.
    if (directory && (name == u"." || name == u".."))
        return std::nullopt;
    if (pool != nullptr)
        return pool->make({currentDirectory, u"\\", name});
    // One block per path: a folder of 100,000 entries is selected at once.
    QString path;
    // The 1 is for the backslash, which is put in even if currentDirectory already ends in one, so
    // callers pass it without.
    path.reserve(currentDirectory.size() + 1 + name.size());
    path.append(currentDirectory).append(QLatin1Char('\\')).append(name);
    return path;
}

QStringList FileListEntryPaths(const QString& currentDirectory,
                               const std::vector<FileListRow>& rows,
                               std::span<const int> selected) {
    QStringList paths;
    paths.reserve(qsizetype(selected.size()));
    StringPool pool;
    for (int row : selected) {
        // An index outside the rows is skipped. Paths follow the order of `selected`, and an index
        // given twice gives its path twice.
        if (row < 0 || size_t(row) >= rows.size())
            continue;
        const FileListRow& r = rows[size_t(row)];
        if (std::optional<QString> path =
                FileListEntryPath(currentDirectory, r.name, r.directory, &pool))
            paths.append(std::move(*path));
    }
    return paths;
}

QStringList FileListEntryPaths(const QString& currentDirectory,
                               const std::vector<FileListRow>& rows) {
    QStringList paths;
    paths.reserve(qsizetype(rows.size()));
    StringPool pool;
    for (const FileListRow& row : rows) {
        if (std::optional<QString> path =
                FileListEntryPath(currentDirectory, row.name, row.directory, &pool))
            paths.append(std::move(*path));
    }
    return paths;
}

std::vector<int> CyclicPositions(int step, int entryCount) {
    std::vector<int> rows;
    if (step <= 0 || entryCount <= 0)
        return rows;
    // With step 3 and 8 entries, 7 / 3 + 1 = 3 rows: 0, 3 and 6.
    rows.reserve(size_t((entryCount - 1) / step + 1));
    // A wide step must not overflow past the last row.
    for (qint64 row = 0; row < entryCount; row += step)
        rows.push_back(int(row));
    return rows;
}

QString WidenCounterExample(const QString& example, qsizetype count) {
    // Zero means no widening: any example is then wide enough and returns early, so width - 4
    // below is never negative.
    qsizetype width = 0;
    if (count >= 10000 && count < 100000)
        width = 5;
    else if (count >= 100000 && count < 1000000)
        width = 6;
    if (example.size() >= width)
        return example;
    // At most the zeros the original four-digit default lacks.
    const qsizetype zeros = std::min(width - example.size(), width - 4);
    // For 12,000 entries "0001" becomes "00001", but "1" only "01"; for 250,000, "0001" becomes
    // "000001".
    return QString(zeros, QLatin1Char('0')) + example;
}

QString SelectionCountText(qsizetype n) {
    if (n == 1)
        return QStringLiteral("--- 1 Datei markiert ---");
    return QStringLiteral(" --- %1 Dateien markiert ---").arg(n);
}

QString CyclicCountCaption(qsizetype n) {
    if (n == 1)
        return kProgramTitle + QStringLiteral(" --- 1 Datei markiert ---");
    // arg() binds before the +, so it fills only the literal and a percent sign in the title would
    // stay untouched.
    return kProgramTitle + QStringLiteral(" --- %1 Dateien markiert ---").arg(n);
}

QString SubdirectoryCountCaption(qsizetype n) {
    return kProgramTitle + QStringLiteral(" --- %1 Verzeichnisse markiert ---").arg(n);
}

QString FoundFilesCaption(qsizetype n) {
    return kProgramTitle + QStringLiteral(" --- %1 Dateien markiert ---").arg(n);
}

QString WalkRunningCaption(qsizetype found) {
    return kProgramTitle +
           QStringLiteral(" --- Suche l\u00e4uft: %1 gefunden (Esc bricht ab) ---").arg(found);
}

QString SubdirectoryWalkEndedCaption(qsizetype n) {
    return kProgramTitle +
           QStringLiteral(" --- Suche abgebrochen: %1 Verzeichnisse markiert ---").arg(n);
}

QString FileWalkEndedCaption(qsizetype n) {
    return kProgramTitle + QStringLiteral(" --- Suche abgebrochen: %1 Dateien markiert ---").arg(n);
}

}  // namespace nw
