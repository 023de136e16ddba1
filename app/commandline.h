#pragma once
// The program's command line: namwandel [ORDNER], --help, --version,
// --rueckgaengig and the batch line (app/clibatch.h).
#include "app/clibatch.h"
#include "batch/run/journal/store.h"
#include "platform/filesystem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace nw {

struct CommandLine {
    // Undo takes back the latest batch without a window; Batch plans (and
    // runs) the batch line without one.
    enum class Action { Run, Help, Version, Undo, Batch, Error };
    Action action = Action::Run;
    // The folder to start in, as the host path given; empty when none was.
    QByteArray folder;
    // The help or version text for standard output, or the error message
    // for standard error (each ends with a line break).
    QString text;
    // Action::Batch: what the line asks for.
    BatchLine batch;
};

// args are the program's arguments as given, the program's own name first.
CommandLine parseCommandLine(const QList<QByteArray>& args);

// What a command that needs no window prints, and how it ends.
struct CommandOutcome {
    int status = 0;
    QString out;  // for standard output
    QString err;  // for standard error
};

// --rueckgaengig: takes back the store's latest batch, as the window's undo
// does. Status 0 when every entry went back; 1 when some could not, when
// nothing was left to take back, or when the latest journal was unreadable
// and set aside (then nothing changed, and the next call reaches the batch
// before).
CommandOutcome undoLatestBatch(FileSystem& fs, const JournalStore& store);

// Why hostPath is no folder the program can start in, or nullopt when it is
// one: it must exist, be a directory and be readable.
std::optional<QString> folderProblem(const QByteArray& hostPath);

// The absolute host path of a folder, links resolved (as the working
// directory reads when the program is started in it).
QByteArray absoluteFolder(const QByteArray& hostPath);

// The message for a folder that no drive-letter path can name.
QString folderNotNameable(const QByteArray& hostPath);

// The message for a start without any display to show the window on.
QString noDisplayMessage();

// The message for a start whose display the window system cannot reach
// (DISPLAY or WAYLAND_DISPLAY names one that is not there).
QString displayUnreachableMessage();

// The first line for a start the window system refused for another reason
// than a missing display.
QString windowSystemFailedMessage();

// The message for help or version text that could not be written; reason
// is the system's word for why, or empty.
QString outputFailedMessage(const QString& reason);

}  // namespace nw
