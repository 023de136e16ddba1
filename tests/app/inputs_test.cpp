/*
 * Checks how the window's input fields react to typing, input method commits, pasted text and
 * changed settings. What a field accepts can depend on the text of a combo box: alphnum governs
 * beispiel, and modifikation governs modausdr1. The same combo texts also drive captions,
 * visibility, presets and the example name, so a test sets the combo first and then fills or reads
 * the fields. Text set by the program passes the filters, which is why the tests send real key
 * events wherever a filter is meant to act.
 */
#include "app/formfixture.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QSignalBlocker>
#include <QTest>

namespace nw {
namespace {

using test::control;

using test::FormTest;

class InputsTest : public FormTest {
  protected:
    void SetUp() override { showActive(); }
    // Types the text key by key into an emptied field.
    QString typeInto(QLineEdit* field, const QString& keys) {
        // Returns what the field kept, not what was typed. The keys go through typeText because
        // setText would bypass the filter under test.
        field->clear();
        field->setFocus();
        test::typeText(field, keys);
        return field->text();
    }
};

// Walks one window through several settings, so each block builds on the combo texts left by the
// one before.
TEST_F(InputsTest, KeyFilters) {
    TForm1& f = form();
    auto* beispiel = control<QLineEdit>(f, "beispiel");
    auto* modifikation = control<QComboBox>(f, "modifikation");
    auto* modausdr1 = control<QLineEdit>(f, "modausdr1");
    auto* modausdr2 = control<QLineEdit>(f, "modausdr2");
    EXPECT_EQ(typeInto(beispiel, QStringLiteral("12a")), QStringLiteral("12"));
    // Backspace passes the numeric filter of this field, unlike that of modausdr1 further down.
    QTest::keyClick(beispiel, Qt::Key_Backspace);
    EXPECT_EQ(beispiel->text(), QStringLiteral("1"));
    // Control characters are dropped in the numeric style.
    QTest::keyClick(beispiel, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(beispiel->text(), QStringLiteral("1"));

    // The alphabetic style refuses digits but is not limited to letters: of "b7?" the question
    // mark stays.
    control<QComboBox>(f, "alphnum")->setEditText(QStringLiteral("alphabetisch"));
    EXPECT_EQ(typeInto(beispiel, QStringLiteral("b7?")), QStringLiteral("b?"));

    // The nine characters that Windows forbids in file names are dropped, while digits and the dot
    // stay.
    EXPECT_EQ(typeInto(control<QLineEdit>(f, "zusatz"), QStringLiteral("x1.2/\\:*?\"<>|")),
              QStringLiteral("x1.2"));
    // The extension field refuses the dot as well, so "x1.2|" becomes "x12".
    EXPECT_EQ(typeInto(control<QLineEdit>(f, "erweiterung"), QStringLiteral("x1.2|")),
              QStringLiteral("x12"));

    modifikation->setEditText(QStringLiteral("Dateinamen kürzen"));
    EXPECT_EQ(typeInto(modausdr1, QStringLiteral("1a2")), QStringLiteral("12"));
    QTest::keyClick(modausdr1, Qt::Key_Backspace);  // dropped here too
    EXPECT_EQ(modausdr1->text(), QStringLiteral("12"));
    // Left puts the cursor between 1 and 2, so that Delete has the 2 to remove.
    QTest::keyClick(modausdr1, Qt::Key_Left);
    QTest::keyClick(modausdr1, Qt::Key_Delete);  // Delete is not filtered
    EXPECT_EQ(modausdr1->text(), QStringLiteral("1"));

    // Here the two fields follow different rules: the expression loses only the asterisk, the
    // position takes digits only.
    modifikation->setEditText(QStringLiteral("Ausdruck einfügen"));
    EXPECT_EQ(typeInto(modausdr1, QStringLiteral("ab*c")), QStringLiteral("abc"));
    EXPECT_EQ(typeInto(modausdr2, QStringLiteral("3x4")), QStringLiteral("34"));

    // This choice presets the lengths 5 and 10. Its first field does not filter letters, so code
    // that reads the bounds can meet text that is no number.
    modifikation->setEditText(QStringLiteral("zufällige Dateinamen vergeben"));
    EXPECT_EQ(modausdr1->text(), QStringLiteral("5"));
    EXPECT_EQ(modausdr2->text(), QStringLiteral("10"));
    EXPECT_EQ(typeInto(modausdr1, QStringLiteral("ab")), QStringLiteral("ab"));
}

// Characters composed from several keys (dead keys, Compose, an input
// method) arrive as one input method commit; the field's rule applies to
// each character of it as to a typed one.
TEST_F(InputsTest, InputMethodCommitsAreFiltered) {
    TForm1& f = form();
    auto* beispiel = control<QLineEdit>(f, "beispiel");
    auto* zusatz = control<QLineEdit>(f, "zusatz");
    auto* erweiterung = control<QLineEdit>(f, "erweiterung");
    auto* alphnum = control<QComboBox>(f, "alphnum");
    // Sends a commit without any preedit text. sendEvent delivers at once, so the field can be
    // read straight afterwards.
    const auto commit = [](QLineEdit* field, const QString& text) {
        field->setFocus();
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(field, &event);
        return field->text();
    };
    // Each row gives the style, the field, its text before, the committed text and the text
    // expected after. A mixed commit is not refused as a whole: "2²3" after "1" gives "123",
    // losing only the superscript. That same superscript passes in the alphabetic style, whose
    // rule drops the digit 4.
    const struct {
        const char* style;
        QLineEdit* field;
        const char* before;
        const char* commit;
        const char* after;
    } cases[] = {
        {"numerisch", beispiel, "1", "²", "1"},
        {"numerisch", beispiel, "1", "â", "1"},
        {"numerisch", beispiel, "1", "3", "13"},
        {"numerisch", beispiel, "1", "2²3", "123"},
        {"alphabetisch", beispiel, "a", "²", "a²"},
        {"alphabetisch", beispiel, "a", "4", "a"},
        {"numerisch", zusatz, "Foto", "\"", "Foto"},
        {"numerisch", zusatz, "Foto", "\\", "Foto"},
        {"numerisch", zusatz, "Foto", "â", "Fotoâ"},
        {"numerisch", zusatz, "Foto", "a\"b|c", "Fotoabc"},
        {"numerisch", erweiterung, "jp", ".", "jp"},
        {"numerisch", erweiterung, "jp", "é", "jpé"},
        {"numerisch", control<QLineEdit>(f, "modausdr1"), "a", "?", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.before + " + " + c.commit);
        {
            // A change of style normally rewrites the example field. With the signals blocked only
            // the combo's text changes, so these rows need a filter that looks at that text when
            // the commit arrives. The inner scope ends the block before the field is filled.
            const QSignalBlocker block(alphnum);
            alphnum->setEditText(QString::fromUtf8(c.style));
        }
        // setText leaves the cursor at the end, so the accepted characters are appended.
        c.field->setText(QString::fromUtf8(c.before));
        EXPECT_EQ(commit(c.field, QString::fromUtf8(c.commit)), QString::fromUtf8(c.after));
    }
    // A refused commit leaves a marked text alone, as a refused key does.
    zusatz->setText(QStringLiteral("Urlaub"));
    zusatz->selectAll();
    EXPECT_EQ(commit(zusatz, QStringLiteral("|")), QStringLiteral("Urlaub"));
    EXPECT_EQ(zusatz->selectedText(), QStringLiteral("Urlaub"));
}

// insert stands in for pasting here, since it sends neither key events nor a commit. A backslash
// that typing would lose stays in the field, so whatever reads these fields must cope with
// characters the filters refuse.
TEST_F(InputsTest, PastedTextIsNotFiltered) {
    TForm1& f = form();
    auto* zusatz = control<QLineEdit>(f, "zusatz");
    zusatz->clear();
    zusatz->insert(QStringLiteral("a\\b"));
    EXPECT_EQ(zusatz->text(), QStringLiteral("a\\b"));
}

// The style is compared as a whole and with regard to case. Any text other than "numerisch" gives
// the alphabetic example, including the half-typed word and "Numerisch" with a capital.
TEST_F(InputsTest, TypingTheStyleSwitchesTheExample) {
    TForm1& f = form();
    auto* alphnum = control<QComboBox>(f, "alphnum");
    auto* beispiel = control<QLineEdit>(f, "beispiel");
    alphnum->setFocus();
    // With everything marked, the first key replaces the old text instead of adding to it.
    alphnum->lineEdit()->selectAll();
    QTest::keyClick(alphnum, Qt::Key_N);
    EXPECT_EQ(beispiel->text(), QStringLiteral("aaaa"));
    QTest::keyClicks(alphnum, QStringLiteral("umerisc"));
    EXPECT_EQ(beispiel->text(), QStringLiteral("aaaa"));
    // The ninth letter completes the word, and only now does the example change from "aaaa" to
    // "0001".
    QTest::keyClick(alphnum, Qt::Key_H);
    EXPECT_EQ(alphnum->currentText(), QStringLiteral("numerisch"));
    EXPECT_EQ(beispiel->text(), QStringLiteral("0001"));
    alphnum->setEditText(QStringLiteral("Numerisch"));
    EXPECT_EQ(beispiel->text(), QStringLiteral("aaaa"));
}

// Types each modification into the combo box and checks both captions, which fields are shown, and
// that old contents are gone.
TEST_F(InputsTest, ModificationChoiceSetsCaptionsAndFields) {
    struct Case {
        const char* text;
        const char* label1;
        const char* label2;
        bool shown1;
        bool shown2;
    };
    // Sixteen rows, one more than the list offers, because one wording is known only as typed
    // text. An empty caption goes with a hidden field.
    const Case cases[] = {
        {"Ausdruck ersetzen", "alter Ausdruck:", "neuer Ausdruck:", true, true},
        {"Ausdruck löschen", "Ausdruck:", "", true, false},
        {"Ausdruck einfügen", "Ausdruck:", "einfügen ab Zeichen #:", true, true},
        {"Dateinamen kürzen", "Kürzen auf Zeichen (Anzahl):", "", true, false},
        {"Alles groß schreiben", "", "", false, false},
        {"Alles klein schreiben", "", "", false, false},
        {"Groß- / Kleinschreibung umkehren", "", "", false, false},
        {"Wortanfänge groß, Rest klein", "", "", false, false},
        {"Wortanfänge groß, Rest egal", "", "", false, false},
        {"Wortanfänge groß schreiben", "", "", false, false},
        {"Leerzeichen am Anf./Ende entfernen", "", "", false, false},
        {"Umlaute durch ue, oe, ae ersetzen", "", "", false, false},
        {"Aufnahmedatum einfügen", "Muster:", "einfügen ab Zeichen #:", true, true},
        {"Regulären Ausdruck ersetzen", "Suchmuster:", "ersetzen durch:", true, true},
        {"Zähler einfügen", "Zähler (Beispiel):", "einfügen ab Zeichen #:", true, true},
        {"zufällige Dateinamen vergeben", "Mindestlänge:", "Höchstlänge:", true, true},
    };
    TForm1& f = form();
    auto* modlabel1 = control<QLabel>(f, "modlabel1");
    auto* modlabel2 = control<QLabel>(f, "modlabel2");
    auto* modausdr1 = control<QLineEdit>(f, "modausdr1");
    auto* modausdr2 = control<QLineEdit>(f, "modausdr2");
    auto* modifikation = control<QComboBox>(f, "modifikation");
    // Before any choice the captions start with a capital; the first row then expects them in
    // small letters.
    EXPECT_EQ(modlabel1->text(), QStringLiteral("Alter Ausdruck:"));
    EXPECT_EQ(modlabel2->text(), QStringLiteral("Neuer Ausdruck:"));
    for (const Case& c : cases) {
        // "alt" is a marker that matches neither an emptied field nor a preset, so its absence
        // proves the field was reset by this choice.
        modausdr1->setText(QStringLiteral("alt"));
        modausdr2->setText(QStringLiteral("alt"));
        modifikation->setFocus();
        modifikation->lineEdit()->selectAll();
        // typeText is needed because several of these texts contain umlauts or ß, which have no
        // key code here.
        test::typeText(modifikation, QString::fromUtf8(c.text));
        // Stops the test if the typed text did not arrive exactly, as the checks below would then
        // judge a different choice.
        ASSERT_EQ(modifikation->currentText(), QString::fromUtf8(c.text));
        EXPECT_EQ(modlabel1->text(), QString::fromUtf8(c.label1)) << c.text;
        EXPECT_EQ(modlabel2->text(), QString::fromUtf8(c.label2)) << c.text;
        EXPECT_EQ(!modausdr1->isHidden(), c.shown1) << c.text;
        EXPECT_EQ(!modausdr2->isHidden(), c.shown2) << c.text;
        // Every choice empties both fields; random names and the capture date
        // preset them.
        EXPECT_NE(modausdr1->text(), QStringLiteral("alt")) << c.text;
        EXPECT_NE(modausdr2->text(), QStringLiteral("alt")) << c.text;
    }
    // Picking the choice already shown empties the fields again.
    modausdr1->setText(QStringLiteral("alt"));
    // Picking the current entry does not change the text, so the signal is emitted by hand. The
    // last row left random names chosen, hence the preset 5 instead of an empty field.
    Q_EMIT modifikation->activated(modifikation->currentIndex());
    EXPECT_EQ(modausdr1->text(), QStringLiteral("5"));
    // Fifteen choices; "Wortanfänge groß schreiben" is only recognised when typed.
    EXPECT_EQ(modifikation->count(), 15);
    EXPECT_EQ(modifikation->findText(QStringLiteral("Wortanfänge groß schreiben")), -1);
}

TEST_F(InputsTest, UnknownModificationKeepsCaptionsAndEmptiesFields) {
    TForm1& f = form();
    auto* modifikation = control<QComboBox>(f, "modifikation");
    auto* modausdr1 = control<QLineEdit>(f, "modausdr1");
    modifikation->setEditText(QStringLiteral("Ausdruck löschen"));
    modifikation->setFocus();
    modifikation->lineEdit()->selectAll();
    // After each key the text is still no known modification. The field is refilled every time to
    // show that each single edit empties it, not just the first.
    for (const QChar c : QStringLiteral("xyz")) {
        modausdr1->setText(QStringLiteral("alt"));
        QTest::keyClick(modifikation, c.toLatin1());
        EXPECT_EQ(modausdr1->text(), QString());
    }
    // Caption and visibility remain as "Ausdruck löschen" set them: first field shown, second
    // hidden.
    EXPECT_EQ(control<QLabel>(f, "modlabel1")->text(), QStringLiteral("Ausdruck:"));
    EXPECT_FALSE(modausdr1->isHidden());
    EXPECT_TRUE(control<QLineEdit>(f, "modausdr2")->isHidden());
}

TEST_F(InputsTest, DirectoryNameAsAddition) {
    struct Case {
        const char* caption;
        const char* addition;
    };
    // The addition is the last directory in the caption's path followed by a space. A drive root
    // gives "D: ", with a colon that the field would refuse if typed, and a caption without a path
    // gives the space alone.
    const Case cases[] = {
        {"Dateiauswahl (D:\\Fotos\\Urlaub\\)", "Urlaub "},
        {"Dateiauswahl (D:\\)", "D: "},
        {"Dateiauswahl:", " "},
    };
    TForm1& f = form();
    auto* CheckBox1 = control<QCheckBox>(f, "CheckBox1");
    auto* zusatz = control<QLineEdit>(f, "zusatz");
    for (const Case& c : cases) {
        control<QGroupBox>(f, "GroupBox2")->setTitle(QString::fromUtf8(c.caption));
        // Unchecking first makes the following click turn the box on in every round.
        CheckBox1->setChecked(false);
        QTest::mouseClick(CheckBox1, Qt::LeftButton);
        EXPECT_EQ(zusatz->text(), QString::fromUtf8(c.addition)) << c.caption;
    }
    // The loop leaves the box checked, so this click turns it off and must empty the field.
    QTest::mouseClick(CheckBox1, Qt::LeftButton);
    EXPECT_EQ(zusatz->text(), QString());
}

TEST_F(InputsTest, ExampleFollowsSettingsAndSelection) {
    TForm1& f = form();
    auto* namealt = control<QLabel>(f, "namealt");
    auto* nameneu = control<QLabel>(f, "nameneu");
    EXPECT_EQ(namealt->text(), QString());
    EXPECT_EQ(nameneu->text(), QString());
    select({"IMG_1.JPG", "b.jpg"});
    // The example is built from the second of the two selected files and keeps that file's
    // extension while the extension field is empty.
    EXPECT_EQ(namealt->text(), QStringLiteral("b.jpg"));
    EXPECT_EQ(nameneu->text(), QStringLiteral("0001.jpg"));
    typeInto(control<QLineEdit>(f, "zusatz"), QStringLiteral("Urlaub "));
    EXPECT_EQ(nameneu->text(), QStringLiteral("Urlaub 0001.jpg"));
    typeInto(control<QLineEdit>(f, "erweiterung"), QStringLiteral("png"));
    EXPECT_EQ(nameneu->text(), QStringLiteral("Urlaub 0001.png"));
    control<QComboBox>(f, "alphnum")->setEditText(QStringLiteral("alphabetisch"));
    EXPECT_EQ(nameneu->text(), QStringLiteral("Urlaub aaaa.png"));
    // Without a selection there is no example, so both labels go blank though the settings stay.
    f.selection().clear();
    EXPECT_EQ(namealt->text(), QString());
    EXPECT_EQ(nameneu->text(), QString());
}

}  // namespace
}  // namespace nw
