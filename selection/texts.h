#pragma once
// Count texts of the file selection, for status panel 1 and the window
// caption. n is written in decimal without leading zeros.
#include "version.h"

#include <QString>

namespace nw {

inline const QString kProgramTitle = QStringLiteral("Wobs' Namwandel " NAMWANDEL_VERSION);
inline const QString kNoEntriesMessage =
    QStringLiteral("Keine Dateien oder Verzeichnisse vorhanden!");

// Status panel 1 after a selection by hand (click, Ctrl+A).
QString SelectionCountText(qsizetype n);
// Window caption after a cyclic selection; a count of 1 is singular.
QString CyclicCountCaption(qsizetype n);
// Window captions after the recursive commands; no singular form.
QString SubdirectoryCountCaption(qsizetype n);
QString FoundFilesCaption(qsizetype n);
// The caption while a walk runs, and after Escape ended one early.
QString WalkRunningCaption(qsizetype found);
QString SubdirectoryWalkEndedCaption(qsizetype n);
QString FileWalkEndedCaption(qsizetype n);

}  // namespace nw
