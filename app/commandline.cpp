/*
 * Turns the argument bytes into a CommandLine, takes back the latest batch without a window,
 * checks the start folder and words the messages of a start that fails. parseCommandLine splits
 * the work in two: a line that isBatchLine recognises goes to parseBatchLine, any other goes
 * through QCommandLineParser. Mistakes on the line come back as an Action::Error with finished
 * text, and the undo returns its texts with an exit status, so the caller does the writing. Folder
 * names stay host bytes throughout and are decoded for messages alone, because decoding may not be
 * reversible. The functions share constants but no changing state.
 */
#include "app/commandline.h"

#include "app/texts.h"
#include "batch/run/journal/undo.h"
#include "batch/run/reporter.h"

#include <dirent.h>
#include <sys/stat.h>
#include <QCommandLineParser>
#include <QFile>
#include <cerrno>
#include <cstdlib>

namespace nw {

namespace {

// Both helpText and error append directly to this text, so it has to end with a line break.
const QString kUsage = QStringLiteral(
    "Aufruf: namwandel [Optionen] [ORDNER]\n"
    "       namwandel --rueckgaengig\n"
    "       namwandel [--vorlage NAME] [EINSTELLUNGEN] [AUSWAHL] [--ausfuehren] [--json]\n"
    "                 PFAD...\n");

// The arg() call binds to the middle literal before the additions happen, so a percent sign in
// kUsage or in batchLineHelp() is never taken for a placeholder.
QString helpText() {
    return kUsage +
           QStringLiteral(
               "%1 benennt Dateien und Verzeichnisse stapelweise um und ändert ihr "
               "Datum.\n"
               "\n"
               "Argumente:\n"
               "  ORDNER         Das Verzeichnis, das die Dateiliste beim Start zeigt.\n"
               "                 Ohne Angabe ist es das Verzeichnis, in dem das "
               "Programm\n"
               "                 gestartet wurde.\n"
               "\n"
               "Optionen:\n"
               "  -h, --help     Zeigt diese Hilfe an und beendet das Programm.\n"
               "  -v, --version  Zeigt die Version an und beendet das Programm.\n"
               "  --rueckgaengig, --rückgängig\n"
               "                 Nimmt die letzte Aktion zurück, ob sie im Fenster oder\n"
               "                 auf der Befehlszeile lief, ohne ein Fenster zu öffnen.\n"
               "                 Endet mit 0, wenn alles zurückgenommen wurde, mit 1,\n"
               "                 wenn etwas nicht zurückgenommen werden konnte oder es\n"
               "                 nichts zurückzunehmen gab.\n")
               .arg(texts::kAppTitleShort) +
           batchLineHelp();
}

// For messages only: bytes that are invalid in the locale's encoding are lost in decoding, so the
// result must not be used to reach the folder again.
QString shown(const QByteArray& hostPath) {
    return QStringLiteral("„") + QFile::decodeName(hostPath) + QStringLiteral("“");
}

// Expects the bare sentence without prefix or line break; both are added here, followed by the
// usage and the pointer to --help. Folder and batch stay empty in the result.
CommandLine error(const QString& message) {
    return {CommandLine::Action::Error,
            {},
            QStringLiteral("namwandel: ") + message + u'\n' + kUsage +
                QStringLiteral("Mehr dazu mit: namwandel --help\n"),
            {}};
}

}  // namespace

// Tries the batch form first, then help, version, parse errors, undo and at last the folder. The
// order decides which answer a mixed line gets: "--help --foo" shows the help, while "--foo
// --rueckgaengig" reports the unknown option and undoes nothing.
CommandLine parseCommandLine(const QList<QByteArray>& args) {
    if (isBatchLine(args)) {
        // Help and version win here too; undo is a command of its own.
        for (qsizetype i = 1; i < args.size() && args[i] != "--"; ++i) {
            // The leftmost of these arguments decides, so "-v -h" gives the version on a batch
            // line, whereas the parser branch below asks for help before version. After "--" the
            // loop has ended and "-h" is an ordinary path.
            if (args[i] == "-h" || args[i] == "--help") {
                return {CommandLine::Action::Help, {}, helpText(), {}};
            }
            if (args[i] == "-v" || args[i] == "--version") {
                return {CommandLine::Action::Version, {}, texts::kAppTitle + u'\n', {}};
            }
            // The arguments are raw bytes, so the umlauts are compared as UTF-8: C3 BC for ü and
            // C3 A4 for ä. The literal is split after \xBC because the following "c" is a
            // hexadecimal digit and would be read as part of the escape.
            if (args[i] == "--rueckgaengig" || args[i] ==
                                                   "--r\xC3\xBC"
                                                   "ckg\xC3\xA4ngig") {
                return error(
                    QStringLiteral("--r\u00fcckg\u00e4ngig nimmt keine weiteren Optionen."));
            }
        }
        BatchLineParse parsed = parseBatchLine(args);
        if (!parsed.line) {
            return error(parsed.error);
        }
        CommandLine result;
        result.action = CommandLine::Action::Batch;
        result.batch = std::move(*parsed.line);
        return result;
    }
    // Runs in step with args: texts[i] is args[i] decoded. The search for the folder's original
    // bytes further down depends on that.
    QStringList texts;
    for (const QByteArray& arg : args) {
        texts << QString::fromLocal8Bit(arg);
    }
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Zeigt diese Hilfe an."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Zeigt die Version an."));
    const QCommandLineOption undo(
        {QStringLiteral("rueckgaengig"), QStringLiteral("r\u00fcckg\u00e4ngig")},
        QStringLiteral("Nimmt die letzte Aktion zur\u00fcck."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(undo);
    parser.addPositionalArgument(QStringLiteral("ORDNER"), QStringLiteral("Startverzeichnis"),
                                 QStringLiteral("[ORDNER]"));
    // parse() just returns false on an error, where process() would print a message and end the
    // program itself. Options it recognised count as set even then, so the two checks below work
    // on a faulty line too.
    const bool parsed = parser.parse(texts);
    // Help and version win over anything else on the line, as users expect.
    if (parser.isSet(help)) {
        return {CommandLine::Action::Help, {}, helpText(), {}};
    }
    if (parser.isSet(version)) {
        return {CommandLine::Action::Version, {}, texts::kAppTitle + u'\n', {}};
    }
    if (!parsed) {
        // Name the option as it was typed: the parser splits "-abc" into
        // single letters.
        for (qsizetype i = 1; i < texts.size() && texts[i] != QStringLiteral("--"); ++i) {
            const QString& t = texts[i];
            // Known options are passed over so that the message names the argument at fault: for
            // "-v2 /tmp" style clusters the whole word is compared, not its letters.
            const bool known = t == QStringLiteral("-h") || t == QStringLiteral("--help") ||
                               t == QStringLiteral("-v") || t == QStringLiteral("--version") ||
                               t == QStringLiteral("--rueckgaengig") ||
                               t == QStringLiteral("--r\u00fcckg\u00e4ngig");
            // A lone "-" counts as a positional argument for the parser, hence the test for more
            // than one character.
            if (t.size() > 1 && t.startsWith(u'-') && !known) {
                return error(QStringLiteral("Unbekannte Option „%1“.").arg(t));
            }
        }
        return error(parser.errorText());
    }
    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(undo)) {
        // The latest batch is one for all folders: a folder here would
        // suggest a choice that is not made.
        if (!positional.isEmpty()) {
            return error(QStringLiteral("--r\u00fcckg\u00e4ngig nimmt keinen Ordner."));
        }
        return {CommandLine::Action::Undo, {}, {}, {}};
    }
    if (positional.size() > 1) {
        return error(QStringLiteral("Es kann nur ein Ordner angegeben werden."));
    }
    CommandLine result;
    if (positional.size() == 1) {
        // Take the bytes as given: a folder name need not be valid in the
        // locale's encoding, and decoding would change it.
        for (qsizetype i = args.size() - 1; i > 0; --i) {
            // Equal text at the same position means that args[i] holds the bytes as typed. Index 0
            // is left out because it is the program's own name.
            if (texts[i] == positional.first()) {
                result.folder = args[i];
                break;
            }
        }
        // Reached when no argument matched or the matching one was empty; the decoded name is then
        // encoded again as the next best source.
        if (result.folder.isEmpty()) {
            result.folder = QFile::encodeName(positional.first());
        }
        // An empty folder in the result means that none was given, so an empty argument has to end
        // in an error instead of starting in the default folder.
        if (result.folder.isEmpty()) {
            return error(QStringLiteral("Der Ordnername ist leer."));
        }
    }
    return result;
}

namespace {

// "3 von 4 Einträgen", "1 von 1 Eintrag".
QString ofEntriesText(int part, int whole) {
    // The noun follows the whole and not the part: 1 of 4 gives "1 von 4 Einträgen".
    return QStringLiteral("%1 von %2 ").arg(part).arg(whole) +
           (whole == 1 ? QStringLiteral("Eintrag") : QStringLiteral("Eintr\u00e4gen"));
}

}  // namespace

// Maps the undo's result to texts and a status. The cases without a count come first; after them
// the number of restored entries always goes to standard output, even when others failed.
CommandOutcome undoLatestBatch(FileSystem& fs, const JournalStore& store) {
    SilentReporter reporter;
    const UndoResult result = undoLatest(fs, store, reporter);
    // Runs before the early returns, so the store is pruned whatever the undo came to.
    store.prune();
    if (result.nothingToUndo) {
        return {1, {}, QStringLiteral("namwandel: Nichts r\u00fcckg\u00e4ngig zu machen.\n")};
    }
    if (!result.setAside.isEmpty()) {
        return {1, {}, QStringLiteral("namwandel: ") + result.message + u'\n'};
    }
    CommandOutcome outcome;
    outcome.out = QStringLiteral("R\u00fcckg\u00e4ngig gemacht: ") +
                  ofEntriesText(result.restored, result.entries) + QStringLiteral(".\n");
    // A partial undo fills both texts: with 3 of 4 entries restored, out says so, err carries the
    // message and the status is 1.
    if (!result.message.isEmpty() || result.notRestored > 0) {
        outcome.status = 1;
        outcome.err = QStringLiteral("namwandel: ") + result.message;
        // The message may bring its own line break; a second one would leave a blank line.
        if (!outcome.err.endsWith(u'\n')) {
            outcome.err += u'\n';
        }
    }
    return outcome;
}

// Checks from the outside in: reachable, a directory, readable. stat() follows links, so a link to
// a directory passes.
std::optional<QString> folderProblem(const QByteArray& hostPath) {
    struct stat info {};
    if (::stat(hostPath.constData(), &info) != 0) {
        // EACCES from stat() means that a directory on the way may not be searched. Missing read
        // permission on the folder itself shows only at opendir() below.
        if (errno == EACCES) {
            return QStringLiteral("Der Ordner %1 ist nicht zugänglich.").arg(shown(hostPath));
        }
        return QStringLiteral("Den Ordner %1 gibt es nicht.").arg(shown(hostPath));
    }
    if (!S_ISDIR(info.st_mode)) {
        return QStringLiteral("%1 ist kein Ordner.").arg(shown(hostPath));
    }
    // Opening the directory is the test itself, since its mode bits alone would not tell whether
    // this user may list it.
    DIR* dir = ::opendir(hostPath.constData());
    if (dir == nullptr) {
        return QStringLiteral("Der Ordner %1 kann nicht gelesen werden.").arg(shown(hostPath));
    }
    ::closedir(dir);
    return std::nullopt;
}

// A path that cannot be resolved is returned as it was given, so the result is absolute only if
// realpath() succeeds.
QByteArray absoluteFolder(const QByteArray& hostPath) {
    // With a null buffer realpath() allocates the result, which belongs to the caller; it is
    // copied into the QByteArray before being freed.
    char* resolved = ::realpath(hostPath.constData(), nullptr);
    if (resolved == nullptr) {
        return hostPath;
    }
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

namespace {

// How to start the installed program anyway.
const QString kVirtualDisplayHint = QStringLiteral(
    "Starten Sie Namwandel auf einer Arbeitsfläche oder unter einer virtuellen "
    "Anzeige:\n"
    "    xvfb-run -a namwandel\n");

}  // namespace

QString noDisplayMessage() {
    return QStringLiteral(
               "namwandel: Keine Anzeige gefunden (weder DISPLAY noch "
               "WAYLAND_DISPLAY ist gesetzt).\n") +
           kVirtualDisplayHint;
}

QString displayUnreachableMessage() {
    QString display = qEnvironmentVariable("DISPLAY");
    // A variable that is set but empty counts as missing here. If both are empty, the message
    // leaves the name out.
    if (display.isEmpty()) {
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    }
    const QString first =
        display.isEmpty()
            ? QStringLiteral("namwandel: Die Anzeige ist nicht erreichbar.\n")
            : QStringLiteral("namwandel: Die Anzeige „%1“ ist nicht erreichbar.\n").arg(display);
    return first + kVirtualDisplayHint;
}

QString windowSystemFailedMessage() {
    return QStringLiteral("namwandel: Die grafische Oberfläche kann nicht gestartet werden:\n");
}

QString outputFailedMessage(const QString& reason) {
    // Without a reason the parentheses vanish as well, so the sentence still ends in a plain full
    // stop.
    return QStringLiteral("namwandel: Die Ausgabe konnte nicht geschrieben werden") +
           (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)) +
           QStringLiteral(".\n");
}

QString folderNotNameable(const QByteArray& hostPath) {
    return QStringLiteral("Der Ordner %1 hat keinen Pfad, den Namwandel anzeigen kann.")
        .arg(shown(hostPath));
}

}  // namespace nw
