// The option that numbers taken new names instead of refusing them.
#include "app/tform1.h"

namespace nw {

namespace {

// Setup reads and the click handler writes under this one key; changing it would lose the user's
// stored choice.
const QString kNumberDuplicatesKey = QStringLiteral("GleicheNamenNummerieren");

}  // namespace

void TForm1::setupNumberDuplicates() {
    GleicheneueNamennummerieren1 =
        Einstellunge1->addAction(QStringLiteral("Gleiche neue Namen nummerieren"));
    GleicheneueNamennummerieren1->setCheckable(true);
    // Off when there is no settings store or no stored value.
    GleicheneueNamennummerieren1->setChecked(
        services_.settings != nullptr &&
        services_.settings->value(kNumberDuplicatesKey, false).toBool());
    // setChecked never emits triggered, so restoring the state starts no preview.
    connect(GleicheneueNamennummerieren1, &QAction::triggered, this,
            &TForm1::GleicheneueNamennummerieren1Click);
}

// The menu action holds the state, so setupNumberDuplicates must run first.
bool TForm1::numberDuplicates() const {
    return GleicheneueNamennummerieren1->isChecked();
}

void TForm1::GleicheneueNamennummerieren1Click() {
    // Qt has already toggled the action here, so the new state is stored.
    if (services_.settings != nullptr) {
        services_.settings->setValue(kNumberDuplicatesKey, numberDuplicates());
    }
    schedulePreview();
}

}  // namespace nw
