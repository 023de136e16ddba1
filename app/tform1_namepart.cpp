// "Gilt für:" on tab "Modifikationen", and the refusal of a regular
// expression that does not compile.
#include "app/tform1.h"

#include "batch/rules/namepart.h"
#include "batch/rules/regexreplace.h"

namespace nw {

void TForm1::buildNamePartChoice() {
    // Below the two fields, in the tab's free space; pick-only, so no typed
    // text can stand for a part that does not exist.
    giltfuerlabel = new QLabel(QStringLiteral("Gilt für:"), modifikationen);
    giltfuerlabel->setObjectName(QStringLiteral("giltfuerlabel"));
    giltfuerlabel->setGeometry(29, 104, 81, 17);
    giltfuer = new QComboBox(modifikationen);
    giltfuer->setObjectName(QStringLiteral("giltfuer"));
    giltfuer->setEditable(false);
    giltfuer->addItems(namePartNames());
    giltfuer->setGeometry(110, 100, 118, 21);
    giltfuerlabel->setBuddy(giltfuer);
    // A choice box reads out its choice as its name: the description says
    // what it is for.
    giltfuer->setAccessibleName(QStringLiteral("Gilt für"));
    giltfuer->setAccessibleDescription(
        QStringLiteral("Gilt für: welcher Teil des Namens geändert wird."));
    giltfuer->view()->setAccessibleName(QStringLiteral("Gilt für"));
    // Right after the modification's fields.
    setTabOrder(modausdr2, giltfuer);
    connect(giltfuer, &QComboBox::currentIndexChanged, this, [this] { schedulePreview(); });
}

bool TForm1::refuseRegexPattern() {
    if (modificationByName(modifikation->currentText()) != Modification::RegexReplace) {
        return false;
    }
    const std::optional<QString> error = regexPatternError(modausdr1->text());
    if (!error) {
        return false;
    }
    sbar->setPanelText(0, *error);
    modausdr1->setFocus();
    return true;
}

}  // namespace nw
