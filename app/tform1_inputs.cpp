// The key filters of the input fields and the handlers of the change settings.
#include "app/tform1.h"

#include "app/keyfilter.h"
#include "app/texts.h"
#include "batch/rules/capturepattern.h"
#include "batch/rules/sequential.h"
#include "platform/winpath.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace nw {

namespace {

bool isReserved(char32_t c) {
    switch (c) {
        case u'/':
        case u'\\':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'>':
        case u'<':
        case u'|':
            return true;
        default:
            return false;
    }
}

// The digits 0 to 9 only; no other script's digits.
bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

const QString kShorten = QStringLiteral("Dateinamen kürzen");
const QString kInsert = QStringLiteral("Ausdruck einfügen");
const QString kRandomNames = QStringLiteral("zufällige Dateinamen vergeben");
const QString kInsertCaptureDate = QStringLiteral("Aufnahmedatum einfügen");
const QString kRegexReplace = QStringLiteral("Regulären Ausdruck ersetzen");
const QString kInsertCounter = QStringLiteral("Zähler einfügen");

}  // namespace

bool TForm1::keepTypedCharacter(QObject* field, char32_t c) const {
    if (field == beispiel) {
        if (alphnum->currentText() == texts::kNumeric) {
            return isDigit(c) || c == 8;
        }
        return !isDigit(c);
    }
    if (field == zusatz) {
        return !isReserved(c);
    }
    if (field == erweiterung) {
        return !isReserved(c) && c != u'.';
    }
    if (field == modausdr1) {
        // A pattern needs *, ?, |, \ and the rest.
        if (modifikation->currentText() == kRegexReplace) {
            return true;
        }
        if (modifikation->currentText() == kShorten) {
            return isDigit(c);
        }
        return !isReserved(c);
    }
    if (field == modausdr2) {
        if (modifikation->currentText() == kInsert ||
            modifikation->currentText() == kInsertCaptureDate ||
            modifikation->currentText() == kInsertCounter) {
            return isDigit(c);
        }
        return !isReserved(c);
    }
    return true;
}

namespace {

// A field the user types text into, with an undo of its own: a line edit
// (also inside a combo box or a spin box), an editable combo box, a spin
// box or date picker.
bool isTextField(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget) != nullptr ||
        qobject_cast<const QAbstractSpinBox*>(widget) != nullptr) {
        return true;
    }
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo != nullptr && combo->isEditable();
}

}  // namespace

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Ctrl+A marks all wherever the focus is, also in a field that
        // would take it for its own text. Undo and redo keys belong to a
        // text field while it has the focus (they take back typing there);
        // elsewhere (lists, tree, buttons) they take back or redo a batch.
        const QKeyCombination combination = key->keyCombination();
        const bool undoKey =
            combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Z) ||
            combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
            combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
        if (widget != nullptr && widget->window() == this &&
            (combination == QKeyCombination(Qt::ControlModifier, Qt::Key_A) ||
             (undoKey && !isTextField(widget)))) {
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == DateTimePicker1) {
            DateTimePicker1Change();
        } else if (watched == DateTimePicker2) {
            DateTimePicker2Exit();
        } else if (watched == DateTimePicker3) {
            DateTimePicker3Exit();
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only typed text is filtered, one character at a time; a key that
        // edits or moves passes whatever character it carries.
        if (const auto typed = TypedCharacters(key->key(), key->text())) {
            for (const char32_t c : *typed) {
                if (!keepTypedCharacter(watched, c)) {
                    return true;
                }
            }
        }
    }
    // Sent once the frame's palette follows a new scheme (the application's
    // own notice comes before that).
    if (watched == GroupBox5 && event->type() == QEvent::PaletteChange) {
        colourExampleLines();
    }
    if (event->type() == QEvent::InputMethod) {
        // Text composed from several keys (dead keys, Compose, an input
        // method) arrives as one commit, yet it is typed all the same: what
        // the field refuses is left out of it.
        auto* input = static_cast<QInputMethodEvent*>(event);
        const QString commit = input->commitString();
        QString kept;
        for (const char32_t c : commit.toUcs4()) {
            if (keepTypedCharacter(watched, c)) {
                kept += QString::fromUcs4(&c, 1);
            }
        }
        if (kept != commit) {
            input->setCommitString(kept, input->replacementStart(), input->replacementLength());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::alphnumChange() {
    const QSignalBlocker block(beispiel);
    beispiel->setText(alphnum->currentText() == texts::kNumeric ? QStringLiteral("0001")
                                                                : QStringLiteral("aaaa"));
    updateExample();
}

void TForm1::CheckBox1Click() {
    if (CheckBox1->isChecked()) {
        const QString dir = CurrentDirectory();
        const qsizetype slash = dir.lastIndexOf(QLatin1Char('\\'));
        zusatz->setText(dir.mid(slash + 1) + QLatin1Char(' '));
    } else {
        zusatz->clear();
    }
}

void TForm1::modifikationChange() {
    struct Row {
        const char16_t* text;
        const char16_t* label1;
        const char16_t* label2;
    };
    static const Row rows[] = {
        {u"Ausdruck ersetzen", u"alter Ausdruck:", u"neuer Ausdruck:"},
        {u"Ausdruck löschen", u"Ausdruck:", u""},
        {u"Ausdruck einfügen", u"Ausdruck:", u"einfügen ab Zeichen #:"},
        {u"Dateinamen kürzen", u"Kürzen auf Zeichen (Anzahl):", u""},
        {u"Alles groß schreiben", u"", u""},
        {u"Alles klein schreiben", u"", u""},
        {u"Groß- / Kleinschreibung umkehren", u"", u""},
        {u"Wortanfänge groß, Rest klein", u"", u""},
        {u"Wortanfänge groß, Rest egal", u"", u""},
        {u"Wortanfänge groß schreiben", u"", u""},
        {u"Leerzeichen am Anf./Ende entfernen", u"", u""},
        {u"Umlaute durch ue, oe, ae ersetzen", u"", u""},
        {u"zufällige Dateinamen vergeben", u"Mindestlänge:", u"Höchstlänge:"},
        {u"Aufnahmedatum einfügen", u"Muster:", u"einfügen ab Zeichen #:"},
        {u"Regulären Ausdruck ersetzen", u"Suchmuster:", u"ersetzen durch:"},
        {u"Zähler einfügen", u"Zähler (Beispiel):", u"einfügen ab Zeichen #:"},
    };
    modausdr1->clear();
    modausdr2->clear();
    const QString text = modifikation->currentText();
    for (const Row& row : rows) {
        if (text == QStringView(row.text)) {
            modlabel1->setText(QString::fromUtf16(row.label1));
            modlabel2->setText(QString::fromUtf16(row.label2));
            break;
        }
    }
    if (text == kRandomNames) {
        modausdr1->setText(QStringLiteral("5"));
        modausdr2->setText(QStringLiteral("10"));
    }
    // The pattern starts as the program sets it, as the random lengths do;
    // the position is the user's, as under "Ausdruck einfügen".
    if (text == kInsertCaptureDate) {
        modausdr1->setText(defaultCapturePattern());
    }
    // The counter starts as on tab "Namen".
    if (text == kInsertCounter) {
        modausdr1->setText(QStringLiteral("0001"));
    }
    // Only the regular expression's fields explain themselves.
    const bool regex = text == kRegexReplace;
    modausdr1->setToolTip(
        regex ? QStringLiteral("Regulärer Ausdruck (Perl-kompatibel); (?i) am Anfang "
                               "ignoriert Groß- und Kleinschreibung.")
              : QString());
    modausdr2->setToolTip(regex ? QStringLiteral("$1 bis $9 (oder \\1 bis \\9) setzen die "
                                                 "Gruppen ein, $0 den ganzen Treffer, $$ ein "
                                                 "Dollarzeichen; (?i) im Suchmuster ignoriert "
                                                 "Groß- und Kleinschreibung.")
                                : QString());
    for (auto [label, field] : {std::pair{modlabel1, modausdr1}, std::pair{modlabel2, modausdr2}}) {
        if (label->text().isEmpty()) {
            field->hide();
            field->clear();
        } else {
            field->show();
        }
    }
}

void TForm1::updateExample() {
    if (selection_->isEmpty()) {
        for (QLabel* line : {namealt, nameneu}) {
            line->clear();
            line->setToolTip(QString());
        }
        return;
    }
    // The entry the counter starts with: the first row, which takes the
    // plan's order once the plan has landed.
    const QString& first = selection_->at(preview_->entryAt(0));
    namealt->setText(namePart(first));
    const NamingSettings settings{beispiel->text(), zusatz->text(), erweiterung->text()};
    const QString style = alphnum->currentText();
    // A style the apply command would not run shows no new name.
    std::optional<QString> next;
    if (style == texts::kNumeric || style == texts::kAlphabetic) {
        next = firstSequentialName(first, style == texts::kAlphabetic, settings);
    }
    nameneu->setText(next ? namePart(*next) : QString());
    // Two lines may not hold a long name: the tooltip does.
    for (QLabel* line : {namealt, nameneu}) {
        line->setToolTip(line->text());
    }
}

}  // namespace nw
