#pragma once
// The batch command line: a preset or settings given directly, planned for
// the paths given and printed, or run through the journal as the window
// runs a batch. It is built from the engine alone (selection, plan, run),
// so it needs no window and no display.
#include "app/presets.h"
#include "platform/posixfilesystem.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace nw {

class JournalStore;

// What one batch command line asks for. Every setting is optional: given,
// it replaces the preset's value (or the window's start value without one).
struct BatchLine {
    std::optional<QString> preset;

    std::optional<Counting> counting;  // --numerisch / --alphabetisch
    std::optional<QString> example;
    std::optional<QString> addition;
    std::optional<QString> extension;
    std::optional<QString> modification;
    std::optional<QString> param1;
    std::optional<QString> param2;
    std::optional<QDate> fixedDate;
    std::optional<QDate> rangeStart;
    std::optional<QDate> rangeEnd;

    // Which entries a folder given stands for.
    bool recursive = false;
    std::optional<QString> filter;
    bool hidden = false;
    bool directories = false;

    bool run = false;   // --ausfuehren: not only planned
    bool json = false;  // --json

    // The paths as given, byte for byte.
    QList<QByteArray> paths;
};

// True when the arguments (the program's name first) hold an option only a
// batch line has; such a line is read by parseBatchLine.
bool isBatchLine(const QList<QByteArray>& args);

struct BatchLineParse {
    std::optional<BatchLine> line;
    QString error;  // without the program's name, when line is empty
};
BatchLineParse parseBatchLine(const QList<QByteArray>& args);

struct BatchOutcome {
    // 0: nothing conflicts (planned) or every entry succeeded (run);
    // 1: something conflicts or failed; 2: the line or the preset is refused.
    int status = 0;
    QString out;
    QString err;
};

// Plans the line's batch and, when asked, runs it. presets gives the preset
// named on the line; the journal store is the one the window uses; now
// gives the dates the window starts with and seeds the random draws.
BatchOutcome runBatchLine(PosixFileSystem& fs, const BatchLine& line, const PresetStore& presets,
                          const JournalStore& journal, const QDateTime& now);

// A host path as the command line prints it: valid UTF-8 as it is, a
// backslash doubled, and every byte that is no part of valid UTF-8, and
// every control character, as \xNN (two upper-case hex digits).
QString printablePath(const QByteArray& hostPath);

// The settings the window starts with on that day.
Preset windowStartPreset(const QDate& today);

// The help text's part on the batch line.
QString batchLineHelp();

}  // namespace nw
