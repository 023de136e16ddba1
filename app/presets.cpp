/*
 * Turns a Preset into an INI file of plain words and back again. Saving checks the name and the
 * values, then writes each field as text: enums through word tables, dates in ISO form, switches
 * as true or false. Loading looks the words up in the same tables through a Reader, which stops
 * reading at the first failure; only when the last key has passed is the Preset filled. The store
 * maps names to files in one folder and checks a name before it uses its path, while
 * loadPresetFile takes a path from anywhere. Failures come back as German messages, never as
 * exceptions thrown here.
 */
#include "app/presets.h"

#include "batch/rules/namepart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>
#include <algorithm>
#include <utility>

namespace nw {

namespace {

// Appended by fileOf and cut off by length in list, so both must go by this one text.
const QString kSuffix = QStringLiteral(".ini");
// Counts the encoded bytes of the name without its suffix: with ".ini" a file name has at most
// 204. In UTF-8 an umlaut takes two bytes, so 100 of them already fill the limit.
constexpr qsizetype kMaxNameBytes = 200;

// Keys are ASCII so that the file reads the same in any editor; the values
// are the words the window shows.
const QString kVersion = QStringLiteral("Vorlage/Version");
// The part before the slash becomes the section: Namen/Zusatz stands as Zusatz under [Namen]. Save
// and load share these constants, and a changed key makes load refuse the files already written,
// because the entry it looks for is missing.
const QString kTab = QStringLiteral("Vorlage/Register");
const QString kCounting = QStringLiteral("Namen/Zaehlweise");
const QString kExample = QStringLiteral("Namen/Beispiel");
const QString kAddition = QStringLiteral("Namen/Zusatz");
const QString kExtension = QStringLiteral("Namen/Erweiterung");
const QString kFolderName = QStringLiteral("Namen/VerzeichnisnameAlsZusatz");
const QString kOrder = QStringLiteral("Namen/Reihenfolge");
const QString kDateChoice = QStringLiteral("Datum/Auswahl");
const QString kFixedDate = QStringLiteral("Datum/Datum");
const QString kRangeStart = QStringLiteral("Datum/Von");
const QString kRangeEnd = QStringLiteral("Datum/Bis");
const QString kModification = QStringLiteral("Modifikationen/Modifikation");
const QString kParam1 = QStringLiteral("Modifikationen/Parameter1");
const QString kParam2 = QStringLiteral("Modifikationen/Parameter2");
const QString kPart = QStringLiteral("Modifikationen/GiltFuer");
const QString kChains = QStringLiteral("Einstellungen/Umbenennungsketten");
const QString kSidecars = QStringLiteral("Einstellungen/Begleitdateien");
const QString kDuplicates = QStringLiteral("Einstellungen/GleicheNamenNummerieren");

// The position of a word is the value of its PresetTab: save picks the word by int(tab) and load
// casts the found index back. "Datum" at index 1 is PresetTab::Dates, so the order must follow the
// enum, and a reworded entry would no longer be found in older files.
const QStringList& tabNames() {
    static const QStringList names = {QStringLiteral("Namen"), QStringLiteral("Datum"),
                                      QStringLiteral("Modifikationen")};
    return names;
}

// Ordered as Counting is, for the same cast in both directions: 0 is Numeric, 1 is Alphabetic.
const QStringList& countingNames() {
    static const QStringList names = {QStringLiteral("numerisch"), QStringLiteral("alphabetisch")};
    return names;
}

// Ordered as DateChoice is: Random, Fixed, CaptureTime.
const QStringList& dateChoiceNames() {
    static const QStringList names = {QStringLiteral("Zuf\u00e4llig"),
                                      QStringLiteral("Auf das Datum"),
                                      QStringLiteral("Aufnahmedatum \u00fcbernehmen")};
    return names;
}

// German quotation marks, for names and values inside messages; what goes into the file is not
// passed through here.
QString quoted(const QString& text) {
    return QStringLiteral("\u201e") + text + QStringLiteral("\u201c");
}

// The only two words that Reader::flag takes back.
QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Gives ten characters for a four-digit year, as in 2024-05-01, which is the length Reader::date
// insists on. An invalid date would give an empty text, so save refuses those beforehand.
QString dateText(const QDate& date) {
    return date.toString(Qt::ISODate);
}

// Reads the keys of one file and keeps the first reason to refuse it.
class Reader {
  public:
    // Keeps a reference to the settings, which must therefore outlive the reader. The file name
    // serves the messages only.
    Reader(QSettings& settings, QString file) : settings_(settings), file_(std::move(file)) {}

    // The message itself is the failure mark, so a failure must never be reported with an empty
    // text.
    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }

    void damaged(const QString& why) {
        // Both texts go in with one call of arg: a percent sign and digit in the file name are
        // then not taken for the place of the second text.
        fail(QStringLiteral("Die Vorlage %1 ist besch\u00e4digt: %2").arg(quoted(file_), why));
    }
    void fail(const QString& message) {
        if (error_.isEmpty()) {
            error_ = message;
        }
    }

    // The value when the key holds a single text; QSettings turns an
    // unquoted list or an @Variant into other types, which no key holds.
    std::optional<QString> text(const QString& key) {
        // After a failure no further key is looked up. That lets loadPresetFile read its keys in
        // one run and ask for failure once at the end, and the message stays that of the first bad
        // key.
        if (failed()) {
            return std::nullopt;
        }
        // A missing key is told apart from an empty value: an entry with nothing after its equals
        // sign passes as an empty text, as a preset without an addition needs.
        if (!settings_.contains(key)) {
            damaged(QStringLiteral("Der Eintrag %1 fehlt.").arg(quoted(key)));
            return std::nullopt;
        }
        const QVariant value = settings_.value(key);
        if (value.typeId() != QMetaType::QString) {
            damaged(QStringLiteral("Der Eintrag %1 ist kein einfacher Text.").arg(quoted(key)));
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<bool> flag(const QString& key) {
        const std::optional<QString> value = text(key);
        if (!value) {
            return std::nullopt;
        }
        // Compared exactly: "True" or "1" is refused rather than read as a guess.
        if (*value == QLatin1String("true") || *value == QLatin1String("false")) {
            return *value == QLatin1String("true");
        }
        damaged(QStringLiteral("Der Eintrag %1 ist weder true noch false, sondern %2.")
                    .arg(quoted(key), quoted(*value)));
        return std::nullopt;
    }

    std::optional<QDate> date(const QString& key) {
        const std::optional<QString> value = text(key);
        if (!value) {
            return std::nullopt;
        }
        const QDate date = QDate::fromString(*value, Qt::ISODate);
        // The length check turns away text that goes on after the date, such as 2024-05-01T12:00
        // with its 16 characters, even where the parser would take the beginning. A day that does
        // not exist, such as 2024-02-30, fails as invalid.
        if (!date.isValid() || value->size() != 10) {
            damaged(QStringLiteral("Der Eintrag %1 ist kein Datum (JJJJ-MM-TT), sondern %2.")
                        .arg(quoted(key), quoted(*value)));
            return std::nullopt;
        }
        return date;
    }

    // The index of the value among names, which must hold it exactly.
    std::optional<int> choice(const QString& key, const QStringList& names) {
        const std::optional<QString> value = text(key);
        if (!value) {
            return std::nullopt;
        }
        const qsizetype index = names.indexOf(*value);
        if (index < 0) {
            // Uses fail rather than damaged, so the message speaks of an unknown choice and not of
            // a damaged file.
            fail(QStringLiteral("Die Vorlage %1 nennt bei %2 eine unbekannte Auswahl: %3.")
                     .arg(quoted(file_), quoted(key), quoted(*value)));
            return std::nullopt;
        }
        // The index lies within names, and the caller casts it to the enum that the table stands
        // for. The table must therefore have no more words than the enum has values.
        return int(index);
    }

  private:
    QSettings& settings_;
    QString file_;
    // Empty as long as every read has succeeded; set once and then kept.
    QString error_;
};

}  // namespace

// Only works out the path and creates nothing; the folder is made by the first save. A relative
// value of the variable is passed over, as it would point elsewhere with each directory the
// program is started from.
QString defaultPresetFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/namwandel/vorlagen");
}

std::optional<QString> presetNameProblem(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("Der Name der Vorlage ist leer.");
    }
    // Together with the check for a leading full stop this keeps the path that fileOf joins
    // directly inside the preset folder.
    if (name.contains(u'/')) {
        return QStringLiteral("Der Name der Vorlage %1 enth\u00e4lt einen Schr\u00e4gstrich.")
            .arg(quoted(name));
    }
    // "." and ".." name folders; any other leading full stop would hide the
    // file from the user's file manager.
    if (name.startsWith(u'.')) {
        return QStringLiteral("Der Name der Vorlage %1 beginnt mit einem Punkt.").arg(quoted(name));
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // Takes in line breaks, tabs and the null character, which could otherwise stand in a file
        // name or break up a message.
        if (c.category() == QChar::Other_Control) {
            return QStringLiteral("Der Name der Vorlage enth\u00e4lt ein Steuerzeichen.");
        }
        // A lone half of a surrogate pair has no bytes on disk.
        if (c.isSurrogate() &&
            !(c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())) {
            return QStringLiteral("Der Name der Vorlage ist kein g\u00fcltiger Text.");
        }
        // The low half was checked together with the high one, so it is stepped over. U+1F600 is
        // stored as D83D DE00: without the step the next round would meet DE00 alone and refuse a
        // valid name.
        if (c.isHighSurrogate()) {
            ++i;
        }
    }
    // Well below the system's 255 bytes: saving writes a temporary file
    // with a longer name first.
    if (QFile::encodeName(name).size() > kMaxNameBytes) {
        return QStringLiteral("Der Name der Vorlage ist zu lang.");
    }
    return std::nullopt;
}

PresetStore::PresetStore(QString folder) : folder_(std::move(folder)) {}

// A plain join: the folder /p and the name Urlaub give /p/Urlaub.ini. Save, load, rename and
// remove check the name before they call this.
QString PresetStore::fileOf(const QString& name) const {
    return folder_ + u'/' + name + kSuffix;
}

// A folder that does not exist yet gives an empty list, not an error.
QStringList PresetStore::list() const {
    QStringList names;
    const QStringList files =
        QDir(folder_).entryList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::Hidden);
    for (const QString& file : files) {
        const QString name = file.chopped(kSuffix.size());
        // The same check that load, rename and remove make, so a listed name is not turned away by
        // them for its form.
        if (!presetNameProblem(name)) {
            names << name;
        }
    }
    // Upper and lower case sort together, so "berg" stands between "Auto" and "Zoo". Names that
    // differ only in case fall back to the exact comparison, "Berg" before "berg"; without it
    // their order would be left to std::sort, which keeps none for equal elements.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

std::optional<QString> PresetStore::save(const QString& name, const Preset& preset,
                                         bool replace) const {
    // The checks down to the one for an existing file come before anything is written, so a preset
    // refused by them leaves the folder and an older file as they were.
    if (const std::optional<QString> problem = presetNameProblem(name)) {
        return problem;
    }
    // What the file could not give back is refused now, not at the next load.
    if (!modificationByName(preset.modification)) {
        return QStringLiteral("Die Modifikation %1 ist unbekannt.")
            .arg(quoted(preset.modification));
    }
    // A new Preset has no dates set. The caller has to fill in all three even when the choice is
    // Random, because load insists on each of them.
    if (!preset.fixedDate.isValid() || !preset.rangeStart.isValid() || !preset.rangeEnd.isValid()) {
        return QStringLiteral("Ein Datum der Vorlage fehlt.");
    }
    const QString file = fileOf(name);
    if (!replace && QFileInfo::exists(file)) {
        return QStringLiteral("Eine Vorlage %1 gibt es schon.").arg(quoted(name));
    }
    // Creates missing parent folders too, and succeeds when the folder is already there.
    if (!QDir().mkpath(folder_)) {
        return QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(quoted(folder_));
    }
    QSettings settings(file, QSettings::IniFormat);
    // A replaced file keeps nothing of its old keys.
    settings.clear();
    settings.setValue(kVersion, QString::number(kPresetFormatVersion));
    settings.setValue(kTab, tabNames()[int(preset.tab)]);
    settings.setValue(kCounting, countingNames()[int(preset.counting)]);
    // The free texts may hold anything: QSettings quotes a value with a comma and doubles a
    // leading @, so that each comes back as the single text Reader::text asks for.
    settings.setValue(kExample, preset.example);
    settings.setValue(kAddition, preset.addition);
    settings.setValue(kExtension, preset.extension);
    settings.setValue(kFolderName, boolText(preset.folderNameAsAddition));
    // This table and the one for kPart belong to the batch code. Load goes back through the same
    // two by index, so their order is part of the file's meaning.
    settings.setValue(kOrder, entryOrderNames()[int(preset.order)]);
    settings.setValue(kDateChoice, dateChoiceNames()[int(preset.dateChoice)]);
    settings.setValue(kFixedDate, dateText(preset.fixedDate));
    settings.setValue(kRangeStart, dateText(preset.rangeStart));
    settings.setValue(kRangeEnd, dateText(preset.rangeEnd));
    settings.setValue(kModification, preset.modification);
    settings.setValue(kParam1, preset.param1);
    settings.setValue(kParam2, preset.param2);
    settings.setValue(kPart, namePartNames()[int(preset.part)]);
    settings.setValue(kChains, boolText(preset.resolveChains));
    settings.setValue(kSidecars, boolText(preset.sidecars));
    settings.setValue(kDuplicates, boolText(preset.numberDuplicates));
    // Writes the file now, so that status below tells how the writing went. Left to the
    // destructor, a failure would come after the answer had been given.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        return QStringLiteral("Die Vorlage %1 kann nicht geschrieben werden.").arg(quoted(file));
    }
    return std::nullopt;
}

PresetLoad PresetStore::load(const QString& name) const {
    // Keeps load to files of the preset folder, since loadPresetFile itself sets no such bounds.
    if (const std::optional<QString> problem = presetNameProblem(name)) {
        return {std::nullopt, *problem};
    }
    return loadPresetFile(fileOf(name));
}

PresetLoad loadPresetFile(const QString& file) {
    const QFileInfo info(file);
    // QSettings takes a missing file for empty settings without an error. Unchecked, it would be
    // reported as damaged for want of its version.
    if (!info.exists()) {
        return {std::nullopt, QStringLiteral("Die Vorlage %1 gibt es nicht.").arg(quoted(file))};
    }
    if (!info.isFile() || !info.isReadable()) {
        return {std::nullopt,
                QStringLiteral("Die Vorlage %1 kann nicht gelesen werden.").arg(quoted(file))};
    }
    QSettings settings(file, QSettings::IniFormat);
    // The file can change between the check above and its opening, so the outcome of the opening
    // is asked for as well.
    if (settings.status() == QSettings::AccessError) {
        return {std::nullopt,
                QStringLiteral("Die Vorlage %1 kann nicht gelesen werden.").arg(quoted(file))};
    }
    Reader read(settings, file);
    if (settings.status() == QSettings::FormatError) {
        read.damaged(QStringLiteral("Sie ist keine INI-Datei."));
        return {std::nullopt, read.error()};
    }
    // The version first: a later format may lack or mean keys otherwise.
    if (const std::optional<QString> version = read.text(kVersion)) {
        bool number = false;
        // With format 1, "1" passes, "2" counts as newer, and "0", "1a" or a number too large for
        // int is no format number.
        const int value = version->toInt(&number);
        if (!number || value < 1) {
            read.damaged(
                QStringLiteral("Die Version %1 ist keine Formatnummer.").arg(quoted(*version)));
        } else if (value > kPresetFormatVersion) {
            read.fail(QStringLiteral("Die Vorlage %1 stammt aus einer neueren Version von "
                                     "Namwandel (Format %2; dieses Programm liest Format %3).")
                          .arg(quoted(file))
                          .arg(value)
                          .arg(kPresetFormatVersion));
        }
    }
    // Ends here so that a newer file is reported as newer, and not for the first key it happens to
    // lack.
    if (read.failed()) {
        return {std::nullopt, read.error()};
    }

    // Everything into a value first: the caller gets all of it or nothing.
    Preset preset;
    // The order of the reads decides which message the user sees when several entries are bad.
    const std::optional<int> tab = read.choice(kTab, tabNames());
    const std::optional<int> counting = read.choice(kCounting, countingNames());
    const std::optional<QString> example = read.text(kExample);
    const std::optional<QString> addition = read.text(kAddition);
    const std::optional<QString> extension = read.text(kExtension);
    const std::optional<bool> folderName = read.flag(kFolderName);
    const std::optional<int> order = read.choice(kOrder, entryOrderNames());
    const std::optional<int> dateChoice = read.choice(kDateChoice, dateChoiceNames());
    const std::optional<QDate> fixedDate = read.date(kFixedDate);
    const std::optional<QDate> rangeStart = read.date(kRangeStart);
    const std::optional<QDate> rangeEnd = read.date(kRangeEnd);
    const std::optional<QString> modification = read.text(kModification);
    // Empty when this read or an earlier one failed, so it is tested before it is dereferenced.
    if (modification && !modificationByName(*modification)) {
        read.fail(QStringLiteral("Die Vorlage %1 nennt eine unbekannte Modifikation: %2.")
                      .arg(quoted(file), quoted(*modification)));
    }
    const std::optional<QString> param1 = read.text(kParam1);
    const std::optional<QString> param2 = read.text(kParam2);
    const std::optional<int> part = read.choice(kPart, namePartNames());
    const std::optional<bool> chains = read.flag(kChains);
    const std::optional<bool> sidecars = read.flag(kSidecars);
    const std::optional<bool> duplicates = read.flag(kDuplicates);
    // Every way a read returns nullopt also leaves an error, so past this point each optional
    // holds a value. The dereferences below rest on that; a new key must be read above this check.
    if (read.failed()) {
        return {std::nullopt, read.error()};
    }
    preset.tab = PresetTab(*tab);
    preset.counting = Counting(*counting);
    preset.example = *example;
    preset.addition = *addition;
    preset.extension = *extension;
    preset.folderNameAsAddition = *folderName;
    preset.order = EntryOrder(*order);
    preset.dateChoice = DateChoice(*dateChoice);
    preset.fixedDate = *fixedDate;
    preset.rangeStart = *rangeStart;
    preset.rangeEnd = *rangeEnd;
    preset.modification = *modification;
    preset.param1 = *param1;
    preset.param2 = *param2;
    preset.part = NamePart(*part);
    preset.resolveChains = *chains;
    preset.sidecars = *sidecars;
    preset.numberDuplicates = *duplicates;
    // A filled preset goes with an empty error; the refusals above return the reverse.
    return {preset, {}};
}

std::optional<QString> PresetStore::rename(const QString& from, const QString& to) const {
    // The old name is checked as well, since it too becomes a path.
    for (const QString& name : {from, to}) {
        if (const std::optional<QString> problem = presetNameProblem(name)) {
            return problem;
        }
    }
    // Only the file's existence is asked for, not its content, so a damaged preset can be renamed
    // too.
    if (!QFileInfo::exists(fileOf(from))) {
        return QStringLiteral("Die Vorlage %1 gibt es nicht.").arg(quoted(from));
    }
    // Also refuses a rename to the same name, as that file exists.
    if (QFileInfo::exists(fileOf(to))) {
        return QStringLiteral("Eine Vorlage %1 gibt es schon.").arg(quoted(to));
    }
    // QFile::rename never replaces an existing file.
    if (!QFile::rename(fileOf(from), fileOf(to))) {
        return QStringLiteral("Die Vorlage %1 kann nicht umbenannt werden.").arg(quoted(from));
    }
    return std::nullopt;
}

std::optional<QString> PresetStore::remove(const QString& name) const {
    if (const std::optional<QString> problem = presetNameProblem(name)) {
        return problem;
    }
    // Tells a preset that is not there from one that cannot be deleted. The content is not read,
    // so damaged presets can be removed.
    if (!QFileInfo::exists(fileOf(name))) {
        return QStringLiteral("Die Vorlage %1 gibt es nicht.").arg(quoted(name));
    }
    if (!QFile::remove(fileOf(name))) {
        return QStringLiteral("Die Vorlage %1 kann nicht gel\u00f6scht werden.").arg(quoted(name));
    }
    return std::nullopt;
}

}  // namespace nw
