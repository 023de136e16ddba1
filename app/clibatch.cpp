/*
 * Carries out renaming and date batches from the command line, without a window. parseBatchLine()
 * turns the raw arguments into a BatchLine or a refusal; runBatchLine() lays that line over a
 * preset, gathers the entries, has a plan made and executes it only if the line asks for that.
 * Printer then renders the same plan as text or JSON, with the outcomes after a run. Paths arrive
 * as host bytes, are planned as drive-letter paths and are turned back into host bytes for output.
 * Nothing is printed here: the texts and the exit status go back to the caller in a BatchOutcome.
 */
#include "app/clibatch.h"

#include "batch/plan/makeplan.h"
#include "batch/plan/metadatacapturetimes.h"
#include "batch/rules/capturepattern.h"
#include "batch/rules/dates.h"
#include "batch/rules/regexreplace.h"
#include "batch/run/execute.h"
#include "batch/run/journal/store.h"
#include "batch/run/journal/writer.h"
#include "batch/run/reporter.h"
#include "platform/clock.h"
#include "platform/namecodec.h"
#include "platform/random.h"
#include "selection/filelist.h"
#include "selection/fileselection.h"
#include "selection/recursive.h"
#include "selection/selectionlist.h"

#include <sys/stat.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cstdlib>
#include <vector>

namespace nw {

namespace {

// The options of a batch line and how many values each takes.
struct KnownOption {
    // Compared byte for byte with the argument, so a letter outside ASCII stands here as its UTF-8
    // bytes.
    const char* name;
    // Exactly this many values are taken, neither fewer nor more; 0 marks a plain switch.
    int values;
};
// A new option needs more than its entry here. Without a branch in parseBatchLine() it would be
// accepted and do nothing, without a place in tabOf() it would not count as a setting of a tab,
// and the help text is written by hand.
constexpr KnownOption kOptions[] = {
    {"--vorlage", 1},     {"--numerisch", 1},     {"--alphabetisch", 1}, {"--zusatz", 1},
    {"--erweiterung", 1}, {"--modifikation", 1},  {"--parameter1", 1},   {"--parameter2", 1},
    {"--datum", 1},       {"--zufallsdatum", 2},  {"--rekursiv", 0},     {"--filter", 1},
    {"--versteckte", 0},  {"--verzeichnisse", 0}, {"--ausfuehren", 0},   {"--ausf\xC3\xBChren", 0},
    {"--json", 0},
};

// Whole names only: an abbreviation such as --num is unknown and gives null. The pointer leads
// into the constant table, so it stays valid and nobody has to free it.
const KnownOption* findOption(const QByteArray& name) {
    for (const KnownOption& option : kOptions) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

QString quoted(const QString& text) {
    return QStringLiteral("\u201e") + text + QStringLiteral("\u201c");
}

// For option names and option values. Paths do not go through here, because decoding could lose
// bytes that are not valid in the locale's encoding, and the file would no longer be found.
QString text(const QByteArray& arg) {
    return QString::fromLocal8Bit(arg);
}

// Returns the date, or nothing together with a message in error; on success error is left alone.
std::optional<QDate> dateOf(const QString& value, QString& error) {
    const QDate date = QDate::fromString(value, QStringLiteral("dd.MM.yyyy"));
    // The length test insists on all ten characters: 01.02.2024 passes, while 1.2.2024 has eight
    // and is refused whatever the parser makes of it. A day that does not exist, such as
    // 31.02.2024, fails isValid().
    if (value.size() != 10 || !date.isValid()) {
        error = QStringLiteral("%1 ist kein Datum der Form TT.MM.JJJJ.").arg(quoted(value));
        return std::nullopt;
    }
    // The window's pickers keep no earlier date.
    if (date < QDate(1980, 1, 1)) {
        error = QStringLiteral("Das Datum %1 liegt vor dem 01.01.1980.").arg(quoted(value));
        return std::nullopt;
    }
    return date;
}

// Which tab of the window an option's setting belongs to.
std::optional<PresetTab> tabOf(const QByteArray& option) {
    for (const char* name : {"--numerisch", "--alphabetisch", "--zusatz", "--erweiterung"}) {
        if (option == name) {
            return PresetTab::Names;
        }
    }
    for (const char* name : {"--datum", "--zufallsdatum"}) {
        if (option == name) {
            return PresetTab::Dates;
        }
    }
    for (const char* name : {"--modifikation", "--parameter1", "--parameter2"}) {
        if (option == name) {
            return PresetTab::Modifications;
        }
    }
    // Nothing means that the option goes with any tab, as --vorlage, --filter or --json do.
    // parseBatchLine() then neither checks it against other settings nor counts it as something to
    // do.
    return std::nullopt;
}

}  // namespace

// Decides only whether the arguments are meant as a batch; one known option before "--" is enough,
// and element 0, the program name, is skipped. Wrong or missing values are not looked at, so that
// parseBatchLine() can report them.
bool isBatchLine(const QList<QByteArray>& args) {
    for (qsizetype i = 1; i < args.size() && args[i] != "--"; ++i) {
        const qsizetype equals = args[i].indexOf('=');
        // The part before an equals sign is looked up, so --filter=*.jpg is recognised by
        // --filter.
        if (findOption(equals < 0 ? args[i] : args[i].left(equals))) {
            return true;
        }
    }
    return false;
}

// One pass from left to right that ends at the first error. What can be judged only with the whole
// line, such as a missing path, is checked after the loop. The result holds either a line or a
// message.
BatchLineParse parseBatchLine(const QList<QByteArray>& args) {
    BatchLine line;
    QSet<QByteArray> seen;
    std::optional<PresetTab> tab;
    // The option that last confirmed the tab, as it was typed; the message about mixed tabs quotes
    // it.
    QByteArray tabOption;
    // Turns false at the first "--". From then on each argument is a path, even one that starts
    // with a minus sign or is a second "--".
    bool options = true;
    auto refuse = [](const QString& message) { return BatchLineParse{std::nullopt, message}; };
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QByteArray& arg = args[i];
        if (options && arg == "--") {
            options = false;
            continue;
        }
        // A lone "-" is an ordinary path here. A file whose name starts with a minus sign has to
        // come after "--" or be written with a folder, as in ./-x.
        if (!options || !arg.startsWith('-') || arg == "-") {
            if (arg.isEmpty()) {
                return refuse(QStringLiteral("Ein Pfad ist leer."));
            }
            line.paths << arg;
            continue;
        }
        QByteArray name = arg;
        std::optional<QByteArray> inlineValue;
        // Split at the first equals sign, so --zusatz=a=b has the value "a=b". An argument with a
        // single minus sign is not split and ends as an unknown option.
        if (const qsizetype equals = arg.indexOf('='); equals > 0 && arg.startsWith("--")) {
            name = arg.left(equals);
            inlineValue = arg.mid(equals + 1);
        }
        const KnownOption* known = findOption(name);
        if (known == nullptr) {
            return refuse(QStringLiteral("Unbekannte Option %1.").arg(quoted(text(name))));
        }
        // Both spellings are one option.
        const QByteArray key = name == "--ausf\xC3\xBChren" ? QByteArray("--ausfuehren") : name;
        if (seen.contains(key)) {
            return refuse(
                QStringLiteral("Die Option %1 ist mehrmals angegeben.").arg(quoted(text(name))));
        }
        seen.insert(key);
        QList<QByteArray> values;
        if (inlineValue) {
            // The form with an equals sign carries exactly one value. It therefore fits neither a
            // switch nor --zufallsdatum, whose two dates have to be separate arguments.
            if (known->values != 1) {
                return refuse(QStringLiteral("Die Option %1 nimmt keinen Wert mit =.")
                                  .arg(quoted(text(name))));
            }
            values << *inlineValue;
        } else {
            // The next arguments are taken as they are, even if they look like options: after
            // --zusatz, a following --json is the text. Advancing i keeps them from being read
            // again: for --zufallsdatum at index 3 the values are arguments 4 and 5, and the loop
            // goes on at 6.
            for (int v = 0; v < known->values; ++v) {
                if (i + 1 >= args.size()) {
                    return refuse(known->values == 1
                                      ? QStringLiteral("Die Option %1 braucht einen Wert.")
                                            .arg(quoted(text(name)))
                                      : QStringLiteral("Die Option %1 braucht %2 Werte.")
                                            .arg(quoted(text(name)))
                                            .arg(known->values));
                }
                values << args[++i];
            }
        }
        if (const std::optional<PresetTab> own = tabOf(key)) {
            // One batch is one tab of the window.
            if (tab && *tab != *own) {
                return refuse(QStringLiteral("%1 und %2 gehören zu verschiedenen Registern; "
                                             "ein Aufruf macht eine Änderung.")
                                  .arg(quoted(text(tabOption)), quoted(text(name))));
            }
            tab = own;
            tabOption = name;
        }
        // Empty for a switch. An option given with an empty value still sets its field in line, so
        // it differs from an option that was left out.
        const QString value = values.isEmpty() ? QString() : text(values.first());
        QString error;
        if (key == "--vorlage") {
            line.preset = value;
        } else if (key == "--numerisch" || key == "--alphabetisch") {
            // A repeated option was refused above, so a value already present can only come from
            // the other of the two.
            if (line.counting) {
                return refuse(
                    QStringLiteral("--numerisch und --alphabetisch schließen einander aus."));
            }
            line.counting = key == "--numerisch" ? Counting::Numeric : Counting::Alphabetic;
            line.example = value;
        } else if (key == "--zusatz") {
            line.addition = value;
        } else if (key == "--erweiterung") {
            line.extension = value;
        } else if (key == "--modifikation") {
            // Checked here because overridden() later dereferences the result of
            // modificationByName() for this name without a test.
            if (!modificationByName(value)) {
                return refuse(QStringLiteral("Unbekannte Modifikation %1; die Namen nennt "
                                             "namwandel --help.")
                                  .arg(quoted(value)));
            }
            line.modification = value;
        } else if (key == "--parameter1") {
            line.param1 = value;
        } else if (key == "--parameter2") {
            line.param2 = value;
        } else if (key == "--datum" || key == "--zufallsdatum") {
            // As with the counters, a date already present must come from the other option.
            // Looking at rangeStart is enough, since the two ends of the range are stored
            // together.
            if (line.fixedDate || line.rangeStart) {
                return refuse(QStringLiteral("--datum und --zufallsdatum schließen einander aus."));
            }
            const std::optional<QDate> first = dateOf(value, error);
            if (!first) {
                return refuse(error);
            }
            if (key == "--datum") {
                line.fixedDate = first;
            } else {
                const std::optional<QDate> last = dateOf(text(values[1]), error);
                if (!last) {
                    return refuse(error);
                }
                // Stored only after both dates have been read. overridden() relies on this: it
                // tests rangeStart alone and then uses both.
                line.rangeStart = first;
                line.rangeEnd = last;
            }
        } else if (key == "--rekursiv") {
            line.recursive = true;
        } else if (key == "--filter") {
            if (value.isEmpty()) {
                return refuse(QStringLiteral("Die Maske von --filter ist leer."));
            }
            line.filter = value;
        } else if (key == "--versteckte") {
            line.hidden = true;
        } else if (key == "--verzeichnisse") {
            line.directories = true;
        } else if (key == "--ausfuehren") {
            line.run = true;
        } else if (key == "--json") {
            line.json = true;
        }
    }
    // A tab is set only by an option that changes something. A line with just --filter, --json or
    // --ausfuehren and a path does not say what should happen and is refused.
    if (!line.preset && !tab) {
        return refuse(
            QStringLiteral("Es fehlt, was geschehen soll: --vorlage NAME oder eine "
                           "Einstellung wie --numerisch BEISPIEL."));
    }
    if (line.recursive && line.directories) {
        // The recursive walk marks files, as "Alle Dateien in allen
        // Unterverzeichnissen markieren" does.
        return refuse(QStringLiteral("--rekursiv nimmt nur Dateien, nicht --verzeichnisse."));
    }
    if (line.paths.isEmpty()) {
        return refuse(QStringLiteral("Es fehlt ein PFAD, auf den die Änderung wirkt."));
    }
    return {line, {}};
}

// Makes a path printable without ambiguity: each escape in the output stands for exactly one byte
// of the path, and the other characters appear unchanged.
QString printablePath(const QByteArray& hostPath) {
    const QString decoded = decodeName(hostPath);
    QString out;
    out.reserve(decoded.size());
    // Two digits in upper case, padded with a zero: a tab becomes \x09. The fixed width shows
    // where the escape ends when a digit follows in the name.
    auto hex = [&out](unsigned byte) {
        out += QStringLiteral("\\x") +
               QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    };
    for (const QChar c : decoded) {
        const char16_t u = c.unicode();
        if (isEscapedByte(u)) {
            hex(u >= 0xDC80 ? u - 0xDC80 + 0x80 : u - 0xDC00);
        } else if (u == u'\\') {
            // Doubled so that a backslash in a name cannot pass for the start of an escape: a file
            // really called a\x41 is printed as a\\x41.
            out += QStringLiteral("\\\\");
        } else if (u < 0x20 || u == 0x7F) {
            hex(u);
        } else {
            out += c;
        }
    }
    return out;
}

// The settings a line without --vorlage starts from. The caller passes the day in, so the result
// depends on no clock read here.
Preset windowStartPreset(const QDate& today) {
    Preset preset;
    preset.example = QStringLiteral("0001");
    preset.modification = modificationNames().first();
    preset.fixedDate = today;
    // Counted in days, not calendar years: for 01.03.2025 the range starts on 02.03.2023, because
    // a leap day lies in between.
    preset.rangeStart = today.addDays(-730);
    preset.rangeEnd = today;
    return preset;
}

namespace {

// The parameter fields the window shows for a modification, and what it
// puts into them when the modification is chosen.
struct ParameterUse {
    bool first = false;
    bool second = false;
    QString firstDefault;
    QString secondDefault;
};

// Used twice: overridden() takes the defaults from it and refusedModification() the fields that
// must be filled. A modification with parameters that is not listed here would get no defaults,
// and nobody would ask for its parameters.
ParameterUse parametersOf(Modification m) {
    switch (m) {
        case Modification::ReplaceExpression:
        case Modification::InsertExpression:
        case Modification::RegexReplace:
            return {true, true, {}, {}};
        case Modification::DeleteExpression:
        case Modification::ShortenNames:
            return {true, false, {}, {}};
        case Modification::RandomNames:
            // These defaults let the modification run without further options. In the two cases
            // below only the first field has a default, so --parameter2 has to be given when the
            // modification is newly chosen.
            return {true, true, QStringLiteral("5"), QStringLiteral("10")};
        case Modification::InsertCaptureDate:
            return {true, true, defaultCapturePattern(), {}};
        case Modification::InsertCounter:
            return {true, true, QStringLiteral("0001"), {}};
        default:
            return {};
    }
}

// The preset with the line's settings in place of its own.
Preset overridden(Preset preset, const BatchLine& line) {
    // A setting on the line also selects its tab, whatever tab the preset was saved with. Since
    // parseBatchLine() refuses settings of different tabs, these blocks cannot compete for it.
    if (line.counting || line.addition || line.extension) {
        preset.tab = PresetTab::Names;
    }
    // The parser sets counting and example together, so one test covers both.
    if (line.counting) {
        preset.counting = *line.counting;
        preset.example = *line.example;
    }
    if (line.addition) {
        // Text given wins over the folder's name.
        preset.addition = *line.addition;
        preset.folderNameAsAddition = false;
    }
    if (line.extension) {
        preset.extension = *line.extension;
    }
    if (line.modification || line.param1 || line.param2) {
        preset.tab = PresetTab::Modifications;
    }
    // Naming the modification the preset already has keeps the preset's parameters, so that
    // --parameter2 alone can be replaced. The defaults must be put in before the two tests below,
    // or they would overwrite what the line gives.
    if (line.modification && *line.modification != preset.modification) {
        // As the choice box does: another modification starts with its own
        // parameters.
        preset.modification = *line.modification;
        const ParameterUse use = parametersOf(*modificationByName(preset.modification));
        preset.param1 = use.firstDefault;
        preset.param2 = use.secondDefault;
    }
    if (line.param1) {
        preset.param1 = *line.param1;
    }
    if (line.param2) {
        preset.param2 = *line.param2;
    }
    // Choosing the date here also sets the kind of choice; otherwise a preset saved with random
    // dates would ignore the day given on the line.
    if (line.fixedDate) {
        preset.tab = PresetTab::Dates;
        preset.dateChoice = DateChoice::Fixed;
        preset.fixedDate = *line.fixedDate;
    }
    if (line.rangeStart) {
        preset.tab = PresetTab::Dates;
        preset.dateChoice = DateChoice::Random;
        preset.rangeStart = *line.rangeStart;
        preset.rangeEnd = *line.rangeEnd;
    }
    return preset;
}

// Why the window would refuse these modification settings before planning.
std::optional<QString> refusedModification(const Preset& preset) {
    // Looked up again although the parser did so, because the name may come from a stored preset
    // instead of the line. Returning nothing at the end means that the settings are acceptable.
    const std::optional<Modification> m = modificationByName(preset.modification);
    if (!m) {
        return QStringLiteral("Unbekannte Modifikation %1.").arg(quoted(preset.modification));
    }
    const ParameterUse use = parametersOf(*m);
    // A parameter counts wherever it came from: a value from the preset or a default satisfies
    // this as well as --parameter1 does.
    if (use.first && preset.param1.isEmpty()) {
        return QStringLiteral("Die Modifikation %1 braucht --parameter1.")
            .arg(quoted(preset.modification));
    }
    // An empty replacement deletes what the regular expression matches.
    if (use.second && preset.param2.isEmpty() && *m != Modification::RegexReplace) {
        return QStringLiteral("Die Modifikation %1 braucht --parameter2.")
            .arg(quoted(preset.modification));
    }
    // The answer is the field at fault, which lets the message end with the option to correct.
    if (const std::optional<ParameterField> field =
            refusedParameter(preset.modificationSettings())) {
        return QStringLiteral(
                   "Die Längen zufälliger Namen müssen zwischen 0 und 255 liegen, "
                   "die Mindestlänge nicht über der Höchstlänge (%1).")
            .arg(*field == ParameterField::First ? QStringLiteral("--parameter1")
                                                 : QStringLiteral("--parameter2"));
    }
    // Tested before any entry is read, so a faulty expression is reported once and not for each
    // name.
    if (*m == Modification::RegexReplace) {
        if (const std::optional<QString> error = regexPatternError(preset.param1)) {
            return *error;
        }
    }
    return std::nullopt;
}

// The entries the paths stand for, as drive-letter paths, and the folder
// whose name "Verzeichnisname als Dateizusatz" takes.
struct Entries {
    // Without duplicates, in the order in which the entries were first met.
    QStringList paths;
    // Comes from the first path on the line; later paths do not change it.
    QString firstFolder;
    // When this is not empty, the other two fields are incomplete and must not be used.
    QString error;
};

QByteArray realFolder(const QByteArray& hostPath) {
    // With a null buffer realpath() allocates the result itself, so it is copied and then released
    // with free(). It resolves links, "." and "..", which gives one folder the same path however
    // it was written. An empty result means that this failed.
    char* resolved = ::realpath(hostPath.constData(), nullptr);
    if (resolved == nullptr) {
        return {};
    }
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

// Works through the given paths in turn and stops at the first one that cannot be used, so a
// mistyped path ends the whole batch instead of being left out.
Entries entriesOf(PosixFileSystem& fs, const BatchLine& line) {
    Entries result;
    QSet<QString> taken;
    // An entry reached twice counts once, at its first mention: with b.txt on the line followed by
    // its folder holding a.txt and b.txt, the result is b.txt, a.txt.
    auto add = [&](const QString& path) {
        if (!taken.contains(path)) {
            taken.insert(path);
            result.paths << path;
        }
    };
    const QString mask = line.filter.value_or(QStringLiteral("*.*"));
    for (const QByteArray& given : line.paths) {
        const QString shown = quoted(printablePath(given));
        struct stat info {};
        // lstat() looks at the entry itself, so a link whose target is gone still exists and can
        // be renamed.
        if (::lstat(given.constData(), &info) != 0) {
            result.error = QStringLiteral("Den Pfad %1 gibt es nicht.").arg(shown);
            return result;
        }
        // stat() follows links: a link to a folder stands for the entries of that folder, while a
        // link to a file or to nothing is not a folder and stands for itself.
        const bool folder = ::stat(given.constData(), &info) == 0 && S_ISDIR(info.st_mode);
        QByteArray host;
        if (folder) {
            host = realFolder(given);
        } else {
            // The entry itself, a link included: its folder is resolved,
            // its own name kept.
            QByteArray parent = given;
            while (parent.size() > 1 && parent.endsWith('/')) {
                parent.chop(1);
            }
            const qsizetype slash = parent.lastIndexOf('/');
            const QByteArray name = slash < 0 ? parent : parent.mid(slash + 1);
            // Three cases: bilder/a.jpg has its slash at 6 and gives the parent "bilder"; a.jpg
            // has none and lies in "."; /a.jpg has it at 0 and lies in "/", where left(0) would
            // give an empty path.
            parent = slash < 0    ? QByteArray(".")
                     : slash == 0 ? QByteArray("/")
                                  : parent.left(slash);
            host = realFolder(parent);
            if (!host.isEmpty()) {
                // The resolved folder ends with a slash only if it is the root, and a second one
                // is avoided there.
                host += (host.endsWith('/') ? "" : "/") + name;
            }
        }
        // A folder that could not be resolved and a host path that the drive table cannot express
        // end in the same message.
        const std::optional<QString> path =
            host.isEmpty() ? std::nullopt : fs.driveTable().fromHost(host);
        if (!path) {
            result.error =
                QStringLiteral("Der Pfad %1 hat keinen Pfad, den Namwandel anzeigen kann.")
                    .arg(shown);
            return result;
        }
        // For a file this is the part before the last backslash: C:\Bilder\a.jpg gives C:\Bilder.
        const QString dir = folder ? *path : path->left(path->lastIndexOf(u'\\'));
        if (result.firstFolder.isEmpty()) {
            result.firstFolder = dir;
        }
        if (!folder) {
            add(*path);
            continue;
        }
        if (line.recursive) {
            const QString pattern = (dir.endsWith(u'\\') ? dir : dir + u'\\') + mask;
            for (const QString& found : CollectFiles(fs, pattern).paths) {
                add(found);
            }
            continue;
        }
        FileList list(fs);
        // Folder, mask and types are set before reload(), which does the reading and tells whether
        // it worked.
        list.setDirectory(*path);
        list.setMask(mask);
        // The switches only add bits to the default types, so ordinary files stay in the list with
        // either of them.
        list.setFileTypes(kDefaultFileTypes | (line.directories ? quint32(FtDirectory) : 0u) |
                          (line.hidden ? quint32(FtHidden) : 0u));
        if (!list.reload()) {
            result.error = QStringLiteral("Der Ordner %1 kann nicht gelesen werden.").arg(shown);
            return result;
        }
        for (const QString& entry : FileListEntryPaths(*path, list.rows())) {
            add(entry);
        }
    }
    return result;
}

// The class of a step as scripts read it.
QString classId(StepClass cls) {
    // These words are the values of "klasse" in the JSON output, so changing one breaks scripts
    // that compare it. Leaving out a default label lets the compiler warn about a class without a
    // word.
    switch (cls) {
        case StepClass::Ok:
            return QStringLiteral("ok");
        case StepClass::Unchanged:
            return QStringLiteral("unveraendert");
        case StepClass::Passed:
            return QStringLiteral("uebergangen");
        case StepClass::TargetExists:
            return QStringLiteral("ziel-existiert");
        case StepClass::SameNewName:
            return QStringLiteral("gleicher-neuer-name");
        case StepClass::TargetFreedBySelection:
            return QStringLiteral("ziel-wird-frei");
        case StepClass::InvalidName:
            return QStringLiteral("ungueltiger-name");
        case StepClass::BecomesHidden:
            return QStringLiteral("wird-versteckt");
        case StepClass::EntryMissing:
            return QStringLiteral("eintrag-fehlt");
        case StepClass::ParentRenamedEarlier:
            return QStringLiteral("ordner-vorher-umbenannt");
        case StepClass::ChainBlocked:
            return QStringLiteral("kette-blockiert");
        case StepClass::PathTooLong:
            return QStringLiteral("pfad-zu-lang");
        case StepClass::IsDirectory:
            return QStringLiteral("verzeichnis");
        case StepClass::IsReadOnly:
            return QStringLiteral("schreibgeschuetzt");
        case StepClass::TimeNotStorable:
            return QStringLiteral("zeit-nicht-speicherbar");
        case StepClass::NoCaptureTime:
            return QStringLiteral("kein-aufnahmedatum");
    }
    return QStringLiteral("ok");
}

QString outcomeId(StepOutcome outcome) {
    switch (outcome) {
        case StepOutcome::Done:
            return QStringLiteral("erledigt");
        case StepOutcome::Failed:
            return QStringLiteral("fehlgeschlagen");
        case StepOutcome::NotRun:
            // Leaves the switch for the common return below, which also serves values the cases do
            // not name.
            break;
    }
    return QStringLiteral("nicht-ausgefuehrt");
}

// Prints the plan's entries and, after a run, what became of each.
class Printer {
  public:
    // The file system, the plan and the outcomes are held by reference or pointer and must outlive
    // the printer. A null outcomes pointer means a preview: text() and json() then say nothing
    // about results.
    Printer(PosixFileSystem& fs, const BatchPlan& plan, bool resolveChains,
            const std::vector<StepOutcome>* outcomes)
        : fs_(fs), plan_(plan), resolveChains_(resolveChains), outcomes_(outcomes) {}

    // A path without a host form becomes empty and is printed as such.
    QByteArray host(const QString& path) const { return fs_.hostPath(path).value_or(QByteArray()); }

    // Done, or passed by the walk because there was nothing to do (the
    // expression does not occur in the name). A skipped folder under a date
    // batch, or an entry the run never reached, did not succeed.
    bool succeeded(int row) const {
        const StepOutcome outcome = outcome_(row);
        return outcome == StepOutcome::Done || (outcome == StepOutcome::NotRun &&
                                                plan_.steps[size_t(row)].cls == StepClass::Passed);
    }

    // At most one note per entry: numbering comes before a missing capture time, and both come
    // before the general reason for the class. An empty text means that there is nothing to say.
    QString note(const PlanStep& step, int row) const {
        if (step.numbered) {
            return QStringLiteral("Nummeriert, Name war vergeben");
        }
        if (step.noCaptureTime) {
            return noCaptureTimeWarning();
        }
        return stepReason(plan_, row);
    }

    QString text() const {
        QString out;
        const LocaleFormats formats;
        for (int row = 0; row < int(plan_.steps.size()); ++row) {
            const PlanStep& step = plan_.steps[size_t(row)];
            // The number is filled in first and the path last. The other way round, a %1 inside a
            // file name would be taken for the marker of the next arg().
            out += QStringLiteral("%1 %2").arg(row + 1).arg(printablePath(host(step.oldPath)));
            if (plan_.isDates()) {
                // Times are shown in the local format here, whereas the JSON output uses UTC. An
                // old time that is not known appears as a question mark.
                out +=
                    QStringLiteral(": ") +
                    (step.hasOldTime ? formats.localDateTime(step.oldTime) : QStringLiteral("?")) +
                    QStringLiteral(" \u2192 ") + formats.localDateTime(step.newTime);
            } else {
                // Only the last component of the new path is shown, as the full old path stands
                // before it. If there is no slash, lastIndexOf() gives -1 and the whole text is
                // kept.
                const QByteArray newHost = host(step.newPath());
                out += QStringLiteral(" \u2192 ") +
                       printablePath(newHost.mid(newHost.lastIndexOf('/') + 1));
            }
            const QString reason = note(step, row);
            if (!reason.isEmpty()) {
                // Whether a class is a conflict depends on resolveChains_ too, so the same class
                // can be a conflict in one batch and a mere hint in another.
                out += (isProblem(step.cls, resolveChains_) ? QStringLiteral(" \u2014 Konflikt: ")
                                                            : QStringLiteral(" \u2014 Hinweis: ")) +
                       reason;
            }
            if (outcomes_ != nullptr) {
                const StepOutcome outcome = outcome_(row);
                out += outcome == StepOutcome::Done ? QStringLiteral(" \u2014 erledigt")
                       : outcome == StepOutcome::Failed
                           ? QStringLiteral(" \u2014 fehlgeschlagen")
                           : QStringLiteral(" \u2014 nicht ausgeführt");
            }
            out += u'\n';
            // The companions of all rows lie in one flat vector: sidecarStart holds a row's first
            // index and sidecarCount() their number. With start 4 and count 2 these are elements 4
            // and 5.
            for (int m = 0; m < plan_.sidecarCount(row); ++m) {
                const PlanStep& member =
                    plan_.sidecars[size_t(plan_.sidecarStart[size_t(row)] + m)];
                const QByteArray newHost = host(member.newPath());
                // Both names go into a single arg() call, which replaces the markers in one step;
                // a %2 in the old name is left as it is.
                out += QStringLiteral("  + %1 \u2192 %2\n")
                           .arg(printablePath(host(member.oldPath)),
                                printablePath(newHost.mid(newHost.lastIndexOf('/') + 1)));
            }
        }
        return out;
    }

    QJsonObject pathFields(const QString& key, const QString& path) const {
        QJsonObject fields;
        const QByteArray bytes = host(path);
        fields.insert(key, printablePath(bytes));
        // Scripts get the bytes themselves where the text cannot be them.
        if (printablePath(bytes).toUtf8() != bytes) {
            // A single byte FC is printed as the four characters \xFC, which differ from it, so
            // alterPfadBytes carries the whole path in hexadecimal. A backslash or a control
            // character in the name leads to this field as well.
            fields.insert(key + QStringLiteral("Bytes"), QString::fromLatin1(bytes.toHex()));
        }
        return fields;
    }

    // Serves entries and their companions alike. With member set, row is that of the main entry.
    QJsonObject stepObject(const PlanStep& step, int row, bool member) const {
        QJsonObject object;
        for (auto [key, path] : {std::pair{QStringLiteral("alterPfad"), step.oldPath},
                                 std::pair{QStringLiteral("neuerPfad"), step.newPath()}}) {
            // A date batch leaves the names alone, so a new path would say nothing.
            if (plan_.isDates() && key == QStringLiteral("neuerPfad")) {
                continue;
            }
            const QJsonObject fields = pathFields(key, path);
            // Copies one or two fields, depending on whether pathFields() added the raw bytes.
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                object.insert(it.key(), it.value());
            }
        }
        if (plan_.isDates()) {
            // The field is left out when the old time is unknown, so scripts must not expect it in
            // each entry.
            if (step.hasOldTime) {
                object.insert(QStringLiteral("alteZeit"),
                              QDateTime::fromMSecsSinceEpoch(step.oldTime, Qt::UTC)
                                  .toString(Qt::ISODateWithMs));
            }
            // UTC with milliseconds, so the value does not depend on the time zone or language of
            // the machine.
            object.insert(
                QStringLiteral("neueZeit"),
                QDateTime::fromMSecsSinceEpoch(step.newTime, Qt::UTC).toString(Qt::ISODateWithMs));
        }
        object.insert(QStringLiteral("klasse"), classId(step.cls));
        object.insert(QStringLiteral("konflikt"), isProblem(step.cls, resolveChains_));
        // A companion gets the plain text of its own class, because note() would look up the
        // reason of the main entry in row.
        object.insert(QStringLiteral("grund"),
                      member ? stepClassText(step.cls, step.other) : note(step, row));
        return object;
    }

    QJsonArray json() const {
        QJsonArray entries;
        for (int row = 0; row < int(plan_.steps.size()); ++row) {
            const PlanStep& step = plan_.steps[size_t(row)];
            QJsonObject object = stepObject(step, row, false);
            // The field "ergebnis" exists only after --ausfuehren, and "begleitdateien" only where
            // an entry has companions.
            if (outcomes_ != nullptr) {
                object.insert(QStringLiteral("ergebnis"), outcomeId(outcome_(row)));
            }
            if (plan_.sidecarCount(row) > 0) {
                QJsonArray members;
                for (int m = 0; m < plan_.sidecarCount(row); ++m) {
                    members.append(stepObject(
                        plan_.sidecars[size_t(plan_.sidecarStart[size_t(row)] + m)], row, true));
                }
                object.insert(QStringLiteral("begleitdateien"), members);
            }
            entries.append(object);
        }
        return entries;
    }

  private:
    // Rows without a recorded outcome count as not run. That covers a preview as well as a run
    // that never started, for which the vector is still empty.
    StepOutcome outcome_(int row) const {
        return outcomes_ != nullptr && size_t(row) < outcomes_->size() ? (*outcomes_)[size_t(row)]
                                                                       : StepOutcome::NotRun;
    }

    PosixFileSystem& fs_;
    const BatchPlan& plan_;
    bool resolveChains_;
    const std::vector<StepOutcome>* outcomes_;
};

// "3 Einträge", "1 Eintrag".
QString entriesText(int count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" Eintrag") : QStringLiteral(" Eintr\u00e4ge"));
}

BatchOutcome refused(const QString& message) {
    // Status 2, nothing for the regular output, and the message with the program's name for the
    // error output.
    return {2, {}, QStringLiteral("namwandel: ") + message + u'\n'};
}

}  // namespace

// Settings, entries, plan, run, output, in this order. Each refusal comes before executePlan(), so
// status 2 also means that no entry was changed.
BatchOutcome runBatchLine(PosixFileSystem& fs, const BatchLine& line, const PresetStore& presets,
                          const JournalStore& journal, const QDateTime& now) {
    // The local day, not the UTC one: shortly after midnight the two can differ.
    Preset preset = windowStartPreset(now.toLocalTime().date());
    if (line.preset) {
        const PresetLoad load = presets.load(*line.preset);
        if (!load.preset) {
            return refused(load.error);
        }
        // Replaces the start values as a whole; the line's own settings are laid over the result
        // next.
        preset = *load.preset;
    }
    preset = overridden(preset, line);
    // Checked only for the tab that will be used, so unusable parameters on another tab of a
    // preset do not stop a date batch.
    if (preset.tab == PresetTab::Modifications) {
        if (const std::optional<QString> problem = refusedModification(preset)) {
            return refused(*problem);
        }
    }
    const Entries entries = entriesOf(fs, line);
    if (!entries.error.isEmpty()) {
        return refused(entries.error);
    }
    // Has to come after entriesOf(), which finds the folder. C:\Bilder\Urlaub gives the addition
    // "Urlaub " with a space before the counter. A text given with --zusatz has already switched
    // this off in overridden().
    if (preset.folderNameAsAddition) {
        preset.addition =
            entries.firstFolder.mid(entries.firstFolder.lastIndexOf(u'\\') + 1) + u' ';
    }

    // The selection list's order, as the window's list would hold them.
    SelectionList selection;
    selection.assign(entries.paths);
    PlanRequest request;
    // Taken back from the selection list and not from entries, because its order decides which
    // entry gets which counter.
    request.entries = selection.paths();
    // The seed depends only on now, so the same moment gives the same random values. A preview and
    // a later run start at different moments and will normally pick different ones.
    const std::uint32_t seed = millisecondsSinceMidnightUtc(now);
    request.random = Random(seed);
    switch (preset.tab) {
        case PresetTab::Names:
            request.kind =
                preset.counting == Counting::Numeric ? BatchKind::Numeric : BatchKind::Alphabetic;
            request.naming = {preset.example, preset.addition, preset.extension};
            break;
        case PresetTab::Modifications:
            request.kind = BatchKind::Modification;
            request.modification = preset.modificationSettings();
            request.randomSeed = seed;
            break;
        case PresetTab::Dates:
            switch (preset.dateChoice) {
                case DateChoice::Fixed:
                    request.kind = BatchKind::FixedDate;
                    request.fixedDate = preset.fixedDate;
                    break;
                case DateChoice::Random:
                    request.kind = BatchKind::RandomDates;
                    // The preset holds days only; the two picker functions add the times of day at
                    // which the range begins and ends.
                    request.rangeStart = QDateTime(preset.rangeStart, rangeStartPickerTime());
                    request.rangeEnd = QDateTime(preset.rangeEnd, rangeEndPickerTime());
                    break;
                case DateChoice::CaptureTime:
                    request.kind = BatchKind::CaptureDates;
                    break;
            }
            break;
    }
    request.resolveChains = preset.resolveChains;
    request.sidecars = preset.sidecars;
    request.numberDuplicates = preset.numberDuplicates;
    request.order = preset.order;
    request.captureTimes = std::make_shared<MetadataCaptureTimes>(fs);

    const LocaleFormats locale;
    // Shown, a date plan tells each entry's class; run, it leaves its looks
    // to the run, as the window's does.
    PlanOptions options = line.run && request.kind != BatchKind::Numeric &&
                                  request.kind != BatchKind::Alphabetic &&
                                  request.kind != BatchKind::Modification
                              ? PlanOptions::forRun(preset.resolveChains)
                              : PlanOptions();
    // Needed for the options built by default, which do not know the preset's choice; forRun() has
    // already been given it.
    options.resolveChains = preset.resolveChains;
    BatchPlan plan = makePlan(fs, request, locale, options);
    // Here the batch as a whole is refused. Conflicts of single entries stay in the plan and are
    // reported with it.
    if (plan.run == BatchPlan::Run::Stop) {
        return refused(plan.stopMessage);
    }

    BatchOutcome outcome;
    std::vector<StepOutcome> outcomes;
    BatchResult result;
    // If the plan is not to be walked or has no steps, nothing is executed and outcomes stays
    // empty, which makes the printer report each entry as not run.
    if (line.run && plan.run == BatchPlan::Run::Walk && !plan.steps.empty()) {
        SilentReporter reporter;
        JournalWriter writer(journal, &fs);
        ExecuteOptions execute;
        execute.resolveChains = preset.resolveChains;
        // The writer is only pointed to, so it has to live until executePlan() has returned; the
        // same goes for outcomes.
        execute.observer = &writer;
        execute.outcomes = &outcomes;
        // Filled in place: the looks a date run makes give its classes.
        result = executePlan(fs, std::move(plan), reporter, execute);
        journal.prune();
    }
    // Built after the run so that it shows the classes the run has filled in. Reading plan here
    // requires that executePlan() takes it by reference: a parameter by value would leave an
    // emptied plan behind.
    const Printer printer(fs, plan, preset.resolveChains, line.run ? &outcomes : nullptr);
    const int total = int(plan.steps.size());
    // Counted after the run as well, for the same reason: a date run learns some classes only on
    // its way.
    int problems = plan.problems(preset.resolveChains);
    int done = 0;
    if (line.run) {
        for (int row = 0; row < total; ++row) {
            // Entries that were passed over because there was nothing to do count as done, so they
            // do not turn the status into a failure.
            done += printer.succeeded(row) ? 1 : 0;
        }
    }
    if (line.json) {
        QJsonObject document;
        // Tells whether --ausfuehren was given, not whether something changed; "erledigt" gives
        // the number that succeeded.
        document.insert(QStringLiteral("ausgefuehrt"), line.run);
        document.insert(QStringLiteral("eintraege"), printer.json());
        document.insert(QStringLiteral("konflikte"), problems);
        if (line.run) {
            document.insert(QStringLiteral("erledigt"), done);
            if (!result.message.isEmpty()) {
                document.insert(QStringLiteral("meldung"), result.message);
            }
        }
        outcome.out = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
    } else {
        outcome.out = printer.text();
        if (line.run) {
            // With 2 of 3 entries done this reads "Erledigt: 2 von 3 Einträgen."; a total of 1
            // takes the singular.
            outcome.out +=
                QStringLiteral("Erledigt: %1 von %2 %3.\n")
                    .arg(done)
                    .arg(total)
                    .arg(total == 1 ? QStringLiteral("Eintrag") : QStringLiteral("Eintr\u00e4gen"));
        } else {
            // Three entries with one conflict give "3 Einträge, 1 Konflikt."; zero takes the
            // plural in both places.
            outcome.out += QStringLiteral("%1, %2.\n")
                               .arg(entriesText(total),
                                    problems == 1 ? QStringLiteral("1 Konflikt")
                                                  : QStringLiteral("%1 Konflikte").arg(problems));
        }
    }
    if (line.run) {
        // The message goes to the error output in either format, so with --json it appears there
        // and under "meldung".
        if (!result.message.isEmpty()) {
            outcome.err = QStringLiteral("namwandel: ") + result.message + u'\n';
        }
        // Full success is needed for 0: 2 of 3 entries give 1, and so does a run whose journal was
        // refused or that was cut off, even if the count is complete.
        outcome.status = done == total && !result.journalRefused && !result.cutOff ? 0 : 1;
    } else {
        // In a preview conflicts alone decide; a mere hint leaves the status at 0.
        outcome.status = problems > 0 ? 1 : 0;
    }
    return outcome;
}

}  // namespace nw

namespace nw {

// The options are described by hand and have to be kept in step with kOptions and with the
// branches of parseBatchLine().
QString batchLineHelp() {
    QString text = QStringLiteral(
        "\n"
        "Stapelverarbeitung ohne Fenster (keine Anzeige nötig):\n"
        "  --vorlage NAME Die Einstellungen der Vorlage NAME, die das Fenster unter\n"
        "                 \"Extras \u2192 Als Vorlage speichern\u2026\" gespeichert hat.\n"
        "  Ohne --ausfuehren zeigt Namwandel nur, was geschähe: eine Zeile je Eintrag\n"
        "  mit altem und neuem Namen und dem Grund jedes Konflikts. Es ändert nichts\n"
        "  und endet mit 0 ohne Konflikt, mit 1 bei einem Konflikt, mit 2 bei einem\n"
        "  falschen Aufruf oder einer abgelehnten Vorlage.\n"
        "  --ausfuehren, --ausführen\n"
        "                 Führt die Änderung aus, mit Journal wie im Fenster (also\n"
        "                 rückgängig zu machen), und nennt, was geschah. Endet nur\n"
        "                 dann mit 0, wenn jeder Eintrag gelang.\n"
        "  --json         Plan und Ergebnis als JSON: ein Objekt je Eintrag mit\n"
        "                 alterPfad, neuerPfad (oder alteZeit, neueZeit), klasse,\n"
        "                 konflikt, grund und nach --ausfuehren ergebnis.\n"
        "\n"
        "Einstellungen (sie ersetzen die Werte der Vorlage; ohne Vorlage gelten die\n"
        "Startwerte des Fensters):\n"
        "  --numerisch BEISPIEL, --alphabetisch BEISPIEL\n"
        "                 Fortlaufend umbenennen, mit diesem Zähler als Beispiel.\n"
        "  --zusatz TEXT  Der Text vor dem Zähler.\n"
        "  --erweiterung TEXT\n"
        "                 Die neue Dateinamenserweiterung (leer: die alte bleibt).\n"
        "  --modifikation NAME [--parameter1 TEXT] [--parameter2 TEXT]\n"
        "                 Eine Modifikation der Namen mit ihren Parametern.\n"
        "  --datum TT.MM.JJJJ\n"
        "                 Setzt das Änderungsdatum aller Dateien auf diesen Tag.\n"
        "  --zufallsdatum VON BIS\n"
        "                 Zufällige Änderungsdaten zwischen VON und BIS (TT.MM.JJJJ).\n"
        "  Einstellungen verschiedener Register (Namen, Datum, Modifikationen)\n"
        "  schließen einander aus.\n"
        "\n"
        "Auswahl:\n"
        "  PFAD           Eine Datei (oder eine Verknüpfung) steht für sich selbst,\n"
        "                 ein Ordner für seine Einträge, wie die Dateiliste sie zeigt.\n"
        "  --filter MASKE Nur Einträge eines Ordners, die auf MASKE passen (*.jpg).\n"
        "  --versteckte   Auch versteckte Dateien eines Ordners.\n"
        "  --verzeichnisse\n"
        "                 Auch die Verzeichnisse eines Ordners.\n"
        "  --rekursiv     Alle Dateien in einem Ordner und allen Unterverzeichnissen,\n"
        "                 wie \"Alle Dateien in allen Unterverzeichnissen markieren\".\n"
        "\n"
        "Pfade werden Byte für Byte genommen. In der Ausgabe steht jedes Byte, das\n"
        "kein gültiges UTF-8 ist, und jedes Steuerzeichen als \\xNN, ein Rückstrich\n"
        "als \\\\; in JSON trägt dann alterPfadBytes (neuerPfadBytes) die Bytes\n"
        "hexadezimal.\n"
        "\n"
        "Modifikationen:\n");
    // The names come from the program's own list, so a new modification appears in the help
    // without a change here.
    for (const QString& name : modificationNames()) {
        text += QStringLiteral("  ") + name + u'\n';
    }
    return text;
}

}  // namespace nw
