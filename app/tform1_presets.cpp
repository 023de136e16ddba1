// Presets ("Vorlagen") in the window: the Extras menu saves the present
// settings under a name, sets the window from a saved preset, and renames
// or deletes presets. A preset is read and checked whole before any field
// changes, so a refused file leaves the window as it was.
#include "app/texts.h"
#include "app/tform1.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace nw {

namespace {

// Puts the text between the German quotation marks U+201E and U+201C, so the name Urlaub reads
// „Urlaub“ in messages and in the status bar.
QString quoted(const QString& text) {
    return QStringLiteral("\u201e") + text + QStringLiteral("\u201c");
}

// A name as a menu item shows it: an ampersand is no mnemonic.
QString menuText(QString name) {
    return name.replace(u'&', QStringLiteral("&&"));
}

// Counts as consent only when Yes itself is chosen. No is the default button, so pressing Enter at
// once declines, and closing the box declines too.
bool askYes(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Asks for a preset's name; nullopt when the user cancels.
std::optional<QString> askName(QWidget* parent, const QString& caption, const QString& start) {
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Vorlagenname"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(QStringLiteral("Name der Vorlage:"));
    dialog.setTextValue(start);
    // Cancelling is kept apart from an empty entry: an empty text that is accepted comes back as
    // an empty string, so judging the name is left to the caller.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

}  // namespace

void TForm1::setupPresets() {
    Extras1->addSeparator();
    AlsVorlagespeichern1 = Extras1->addAction(QStringLiteral("Als Vorlage speichern\u2026"));
    AlsVorlagespeichern1->setObjectName(QStringLiteral("AlsVorlagespeichern1"));
    Vorlageladen1 = Extras1->addMenu(QStringLiteral("Vorlage laden"));
    Vorlageladen1->setObjectName(QStringLiteral("Vorlageladen1"));
    Vorlagenverwalten1 = Extras1->addAction(QStringLiteral("Vorlagen verwalten\u2026"));
    Vorlagenverwalten1->setObjectName(QStringLiteral("Vorlagenverwalten1"));
    const bool kept = services_.presets != nullptr;
    AlsVorlagespeichern1->setEnabled(kept);
    Vorlageladen1->setEnabled(kept);
    Vorlagenverwalten1->setEnabled(kept);
    connect(AlsVorlagespeichern1, &QAction::triggered, this, &TForm1::AlsVorlagespeichern1Click);
    // Listed anew each time it opens: presets come and go outside the window.
    connect(Vorlageladen1, &QMenu::aboutToShow, this, &TForm1::fillPresetMenu);
    connect(Vorlagenverwalten1, &QAction::triggered, this, &TForm1::Vorlagenverwalten1Click);
}

void TForm1::fillPresetMenu() {
    // Clearing deletes the actions the menu owns, and their connections go with them, so repeated
    // opening piles up no old handlers.
    Vorlageladen1->clear();
    const QStringList names =
        services_.presets != nullptr ? services_.presets->list() : QStringList();
    if (names.isEmpty()) {
        // A disabled entry stands in for an empty list, so the submenu still has something to
        // show.
        Vorlageladen1->addAction(QStringLiteral("(keine Vorlagen)"))->setEnabled(false);
        return;
    }
    for (const QString& name : names) {
        // Only the label has its ampersands doubled. The lambda keeps its own copy of the plain
        // name, so a preset called A & B is shown as "A && B" to the menu but loaded as "A & B".
        connect(Vorlageladen1->addAction(menuText(name)), &QAction::triggered, this,
                [this, name] { loadPreset(name); });
    }
}

// Reads the controls into a preset and changes nothing in the window; applyPreset is the way back.
// A setting added here has to be added there too, or it is saved but not restored.
Preset TForm1::currentPreset() const {
    Preset preset;
    const QWidget* tab = Register2->currentWidget();
    // A tab that is neither of the two tested counts as Names. The counting and the date choice
    // below fall back in the same way, to Numeric and Random.
    preset.tab = tab == daenderung       ? PresetTab::Dates
                 : tab == modifikationen ? PresetTab::Modifications
                                         : PresetTab::Names;
    preset.counting =
        alphnum->currentText() == texts::kAlphabetic ? Counting::Alphabetic : Counting::Numeric;
    preset.example = beispiel->text();
    preset.addition = zusatz->text();
    preset.extension = erweiterung->text();
    preset.folderNameAsAddition = CheckBox1->isChecked();
    preset.order = entryOrderByName(reihenfolge->currentText());
    preset.dateChoice = RadioButton2->isChecked()   ? DateChoice::Fixed
                        : RadioButton4->isChecked() ? DateChoice::CaptureTime
                                                    : DateChoice::Random;
    // The three dates are taken whichever date choice is active, so switching the choice after
    // loading finds the saved values.
    preset.fixedDate = DateTimePicker1->date();
    preset.rangeStart = DateTimePicker2->date();
    preset.rangeEnd = DateTimePicker3->date();
    const ModificationSettings settings = modificationSettings();
    preset.modification = settings.modification;
    preset.param1 = settings.param1;
    preset.param2 = settings.param2;
    preset.part = settings.part;
    preset.resolveChains = resolveChains();
    preset.sidecars = takeSidecars();
    preset.numberDuplicates = numberDuplicates();
    return preset;
}

// Sets the controls from a preset that has already been read. Many of these setters send change
// signals that call schedulePreview; each call restarts the same single-shot timer, so the whole
// run of changes ends in one new plan instead of one per field.
void TForm1::applyPreset(const Preset& preset) {
    // Each choice first, then its fields: choosing resets them as a user's
    // choice does.
    alphnum->setCurrentIndex(preset.counting == Counting::Alphabetic ? 1 : 0);
    beispiel->setText(preset.example);
    CheckBox1->setChecked(preset.folderNameAsAddition);
    if (preset.folderNameAsAddition) {
        // The name of the folder chosen now, not of the one it was saved in.
        CheckBox1Click();
    } else {
        zusatz->setText(preset.addition);
    }
    erweiterung->setText(preset.extension);
    // The enum value serves as the row, so the box must list its entries in the order of the enum.
    // A changed row also runs the handler from setupOrder, which stores the order in the settings,
    // so loading a preset changes the remembered order as well.
    reihenfolge->setCurrentIndex(int(preset.order));

    DateTimePicker1->setDate(preset.fixedDate);
    DateTimePicker2->setDate(preset.rangeStart);
    DateTimePicker3->setDate(preset.rangeEnd);
    // setChecked sends toggled but not clicked, so the click handler is called by hand after the
    // button is set.
    switch (preset.dateChoice) {
        case DateChoice::Fixed:
            RadioButton2->setChecked(true);
            radiobutton2Click();
            break;
        case DateChoice::Random:
            RadioButton3->setChecked(true);
            RadioButton3Click();
            break;
        case DateChoice::CaptureTime:
            RadioButton4->setChecked(true);
            RadioButton4Click();
            break;
    }

    // The modification is found by its name, unlike the order and the name part, whose enum values
    // are used as rows.
    modifikation->setCurrentIndex(int(modificationNames().indexOf(preset.modification)));
    modausdr1->setText(preset.param1);
    modausdr2->setText(preset.param2);
    giltfuer->setCurrentIndex(int(preset.part));

    // The options are remembered as the user's clicks remember them.
    Umbenennungskettenaufloesen1->setChecked(preset.resolveChains);
    Umbenennungskettenaufloesen1Click();
    Begleitdateienmitnehmen1->setChecked(preset.sidecars);
    Begleitdateienmitnehmen1Click();
    GleicheneueNamennummerieren1->setChecked(preset.numberDuplicates);
    GleicheneueNamennummerieren1Click();

    Register2->setCurrentWidget(preset.tab == PresetTab::Dates           ? daenderung
                                : preset.tab == PresetTab::Modifications ? modifikationen
                                                                         : naenderung);
    // Called outright because a setter given the value already present sends no signal, so a
    // preset equal to the current settings would otherwise refresh nothing.
    updateExample();
    schedulePreview();
}

// Reached from the entries of fillPresetMenu, which exist only when the store listed a name, so
// services_.presets is not null here.
void TForm1::loadPreset(const QString& name) {
    const PresetLoad load = services_.presets->load(name);
    if (!load.preset) {
        showErrorBox(load.error);
        return;
    }
    applyPreset(*load.preset);
    sbar->setPanelText(0, QStringLiteral("Vorlage %1 geladen.").arg(quoted(name)));
}

// Saves in two steps: the first attempt does not ask to replace, and only after the user agrees is
// the same preset saved again with the replace flag set.
void TForm1::AlsVorlagespeichern1Click() {
    const QString caption = QStringLiteral("Als Vorlage speichern");
    const std::optional<QString> name = askName(this, caption, QString());
    if (!name) {
        return;
    }
    const Preset preset = currentPreset();
    std::optional<QString> problem = services_.presets->save(*name, preset);
    // The question is asked only if saving failed, the name itself is acceptable and a preset of
    // that name is listed. A bad name, or a failure with a new name, goes straight to the error
    // box.
    if (problem && !presetNameProblem(*name) && services_.presets->list().contains(*name)) {
        if (!askYes(
                this, caption,
                QStringLiteral("Eine Vorlage %1 gibt es schon. Ersetzen?").arg(quoted(*name)))) {
            return;
        }
        problem = services_.presets->save(*name, preset, true);
    }
    if (problem) {
        showErrorBox(*problem);
        return;
    }
    sbar->setPanelText(0, QStringLiteral("Vorlage %1 gespeichert.").arg(quoted(*name)));
}

// Builds the dialog on the stack and runs it modally. The lambdas capture locals by reference,
// which holds because exec returns only after the dialog closes and their connections end with the
// dialog.
void TForm1::Vorlagenverwalten1Click() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("Vorlagenverwalten"));
    dialog.setWindowTitle(QStringLiteral("Vorlagen verwalten"));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("Vorlagenliste"));
    list->setAccessibleName(QStringLiteral("Vorlagen"));
    auto* label = new QLabel(QStringLiteral("&Vorlagen:"), &dialog);
    // The buddy makes the label's mnemonic, Alt+V, move the focus to the list.
    label->setBuddy(list);
    auto* rename = new QPushButton(QStringLiteral("&Umbenennen\u2026"), &dialog);
    rename->setObjectName(QStringLiteral("Umbenennen"));
    auto* remove = new QPushButton(QStringLiteral("&L\u00f6schen"), &dialog);
    remove->setObjectName(QStringLiteral("Loeschen"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* side = new QVBoxLayout;
    side->addWidget(rename);
    side->addWidget(remove);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(list);
    row->addLayout(side);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addWidget(buttons);

    // Lists the store anew and selects the given name, or the first row if it is not found. With
    // A, B and C listed, refill("B") selects row 1 and refill(QString()) row 0.
    const auto refill = [this, list](const QString& current) {
        list->clear();
        list->addItems(services_.presets->list());
        const QList<QListWidgetItem*> found = list->findItems(current, Qt::MatchExactly);
        list->setCurrentRow(found.isEmpty() ? 0 : list->row(found.first()));
    };
    // Returns a copy of the text, which stays valid when refill clears the list and deletes its
    // items.
    const auto chosen = [list]() -> std::optional<QString> {
        if (list->currentItem() == nullptr) {
            return std::nullopt;
        }
        return list->currentItem()->text();
    };
    const auto update = [list, rename, remove] {
        const bool any = list->currentItem() != nullptr;
        rename->setEnabled(any);
        remove->setEnabled(any);
    };
    connect(list, &QListWidget::currentRowChanged, &dialog, update);
    connect(rename, &QPushButton::clicked, &dialog, [&, this] {
        const std::optional<QString> from = chosen();
        if (!from) {
            return;
        }
        const std::optional<QString> to =
            askName(&dialog, QStringLiteral("Vorlage umbenennen"), *from);
        // Cancelling and leaving the name unchanged both end here, so the store is not asked to
        // rename a preset to itself.
        if (!to || *to == *from) {
            return;
        }
        if (const std::optional<QString> problem = services_.presets->rename(*from, *to)) {
            showErrorBox(*problem);
            return;
        }
        refill(*to);
    });
    connect(remove, &QPushButton::clicked, &dialog, [&, this] {
        const std::optional<QString> name = chosen();
        // The test for a chosen name comes first, so the question never reads an empty optional.
        if (!name || !askYes(&dialog, QStringLiteral("Vorlage l\u00f6schen"),
                             QStringLiteral("Die Vorlage %1 l\u00f6schen?").arg(quoted(*name)))) {
            return;
        }
        if (const std::optional<QString> problem = services_.presets->remove(*name)) {
            showErrorBox(*problem);
        }
        // Runs after a failure too, so the list shows what the store holds now rather than what it
        // held before.
        refill(QString());
    });
    refill(QString());
    // With no presets the current row stays at -1 and currentRowChanged is not sent, so the
    // buttons are disabled by this direct call.
    update();
    dialog.exec();
}

}  // namespace nw
