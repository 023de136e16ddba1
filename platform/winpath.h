#pragma once
// Paths inside the program are drive-letter paths with backslashes
// (C:\home\anna\bild.jpg). These helpers work on that form only.
#include <QString>

namespace nw {

// Position of the last backslash, -1 when there is none.
qsizetype lastBackslash(const QString& path);

// Everything up to and including the last backslash (empty when none).
QString directoryPart(const QString& path);

// Everything after the last backslash (the whole text when none).
QString namePart(const QString& path);

// The same two parts without copying, for hot paths.
QStringView directoryPartView(QStringView path);
QStringView namePartView(QStringView path);

// A name a rename may give: not empty, not "." or "..", free of separators
// and NUL, so an entry can never leave its directory. Control characters
// pass: a directory can hold them, and undo gives such names back; the
// batches refuse to make them.
bool isValidEntryName(QStringView name);

// "C:" or "C:\..." with a letter A to Z (either case).
bool hasDriveLetter(const QString& path);

}  // namespace nw
