#pragma once
// Presets ("Vorlagen"): the settings a batch reads, kept under a name as one
// human-readable INI file per preset, so that the same batch can be set up
// again, on this machine or another. A file is read whole and checked whole
// before anything is handed out: a damaged or foreign file changes nothing.
#include "batch/plan/order.h"
#include "batch/rules/modifications.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace nw {

// The format this program writes; files of a later one are refused, as
// their meaning may have changed.
inline constexpr int kPresetFormatVersion = 1;

enum class PresetTab { Names, Dates, Modifications };
enum class Counting { Numeric, Alphabetic };
// The choice of tab "Datum".
enum class DateChoice { Random, Fixed, CaptureTime };

struct Preset {
    PresetTab tab = PresetTab::Names;

    // Tab "Namen".
    Counting counting = Counting::Numeric;
    QString example;
    QString addition;
    QString extension;
    bool folderNameAsAddition = false;
    EntryOrder order = EntryOrder::Name;

    // Tab "Datum"; a date without a time, as its pickers hold.
    DateChoice dateChoice = DateChoice::Random;
    QDate fixedDate;
    QDate rangeStart;
    QDate rangeEnd;

    // Tab "Modifikationen": the name as the choice box lists it, both
    // fields exactly as typed, and "Gilt für".
    QString modification;
    QString param1;
    QString param2;
    NamePart part = NamePart::Whole;

    // The settings menu's options that change a batch.
    bool resolveChains = true;
    bool sidecars = false;
    bool numberDuplicates = false;

    ModificationSettings modificationSettings() const {
        return {modification, param1, param2, part};
    }

    bool operator==(const Preset&) const = default;
};

// $XDG_CONFIG_HOME/namwandel/vorlagen, or ~/.config/namwandel/vorlagen when
// that is unset or not absolute.
QString defaultPresetFolder();

// Why name cannot name a preset, or nullopt when it can. A name is a file
// name in the preset folder, chosen by the user or a command line: nothing
// that could reach outside the folder or hide the file.
std::optional<QString> presetNameProblem(const QString& name);

// The outcome of a load: a preset, or the German message that names the
// file and says why it was refused.
struct PresetLoad {
    std::optional<Preset> preset;
    QString error;
};

class PresetStore {
  public:
    explicit PresetStore(QString folder = defaultPresetFolder());

    const QString& folder() const { return folder_; }
    // The file that holds the preset of that name (the name unchecked).
    QString fileOf(const QString& name) const;

    // The names of the presets the folder holds, sorted; files whose names
    // no preset can have are left out.
    QStringList list() const;

    // Writes the preset under name, made anew (an older file of that name is
    // replaced only when replace is set). The message when it cannot be.
    std::optional<QString> save(const QString& name, const Preset& preset,
                                bool replace = false) const;
    PresetLoad load(const QString& name) const;
    // Renames a preset; an existing preset of the new name is kept.
    std::optional<QString> rename(const QString& from, const QString& to) const;
    std::optional<QString> remove(const QString& name) const;

  private:
    QString folder_;
};

// Reads and checks a preset file, wherever it lies.
PresetLoad loadPresetFile(const QString& file);

}  // namespace nw
