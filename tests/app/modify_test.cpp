/*
 * Runs modifications from the window down to the renamed files in memory. Each test selects files,
 * chooses a modification, fills its two fields and calls goClick, then reads names, status bar,
 * selection and rename count. Besides two successful runs it covers bounds that are refused and a
 * number that cannot be converted; both must leave files and selection alone.
 */
#include "app/formfixture.h"
#include "app/modalcloser.h"

#include <QTest>

namespace nw {
namespace {

using test::control;

using test::FormTest;
using test::ModalCloser;

class ModifyTest : public FormTest {
  protected:
    void SetUp() override {
        showActive();
        control<QTabWidget>(form(), "Register2")
            ->setCurrentWidget(control<QWidget>(form(), "modifikationen"));
    }
    // Must be called before the fields are filled, because a new choice empties or presets them.
    void choose(const QString& modification) {
        control<QComboBox>(form(), "modifikation")->setEditText(modification);
    }
};

TEST_F(ModifyTest, ReplaceRunsThroughTheWindowAndResets) {
    TForm1& f = form();
    auto* sbar = control<StatusBar>(f, "sbar");
    select({"Urlaub 2003 urlaub.jpg", "URLAUB.jpg", "Bild.jpg"});
    choose(QStringLiteral("Ausdruck ersetzen"));
    control<QLineEdit>(f, "modausdr1")->setText(QStringLiteral("Urlaub"));
    control<QLineEdit>(f, "modausdr2")->setText(QStringLiteral("Ferien"));
    f.goClick();
    // Both "Urlaub" and "urlaub" are replaced, but "URLAUB" is not.
    EXPECT_EQ(namesInF(), (QStringList{"Bild.jpg", "Ferien 2003 Ferien.jpg", "URLAUB.jpg"}));
    // The figure counts changed names rather than hits: two replacements in one name are reported
    // as 1.
    EXPECT_EQ(sbar->panelText(1), QStringLiteral("Ausdruck 1 mal ersetzt."));
    EXPECT_EQ(sbar->panelText(0), QString());
    EXPECT_TRUE(f.selection().isEmpty());
}

TEST_F(ModifyTest, RandomBoundsOutsideTheRangeAreRefused) {
    struct Case {
        const char* minimum;
        const char* maximum;
        bool focusFirst;
    };
    // One row each for a minimum below the range, a maximum above it, and a minimum greater than
    // the maximum.
    const Case cases[] = {
        {"-1", "10", true},
        {"5", "256", false},
        {"11", "10", true},
    };
    TForm1& f = form();
    auto* modausdr1 = control<QLineEdit>(f, "modausdr1");
    auto* modausdr2 = control<QLineEdit>(f, "modausdr2");
    select({"a.txt", "b.txt"});
    choose(QStringLiteral("zufällige Dateinamen vergeben"));
    for (const Case& c : cases) {
        modausdr1->setText(QString::fromUtf8(c.minimum));
        modausdr2->setText(QString::fromUtf8(c.maximum));
        // Moves the focus away from both fields, so that finding it on one of them afterwards is
        // the work of goClick.
        control<QToolButton>(f, "SpeedButton1")->setFocus();
        f.goClick();
        EXPECT_EQ(control<StatusBar>(f, "sbar")->panelText(0),
                  QStringLiteral("Bitte Parameter angeben !!!"));
        EXPECT_EQ(QApplication::focusWidget(), c.focusFirst ? modausdr1 : modausdr2)
            << c.minimum << " " << c.maximum;
    }
    EXPECT_EQ(f.selection().count(), 2);
    EXPECT_EQ(fs.renameCalls(), 0);
}

TEST_F(ModifyTest, PastedNonNumberShowsConversionErrorAndKeepsSelection) {
    TForm1& f = form();
    select({"Urlaubsfoto.JPG"});
    choose(QStringLiteral("Dateinamen kürzen"));
    control<QLineEdit>(f, "modausdr1")->insert(QStringLiteral("6x"));  // pasted: not filtered
    // A marker title: a run that got as far as changing the title would show.
    f.setWindowTitle(QStringLiteral("vorher"));
    // Must exist before goClick, which does not return while the message box is open; the closer's
    // timer fires inside the box's event loop.
    ModalCloser closer;
    f.goClick();
    EXPECT_EQ(closer.texts, QStringList{"'6x' ist kein gültiger Integerwert."});
    EXPECT_EQ(fs.renameCalls(), 0);
    EXPECT_EQ(f.selection().count(), 1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("vorher"));
}

TEST_F(ModifyTest, RandomNamesSeedFromTheClockAndReport) {
    TForm1& f = form();
    select({"Foto.JPG", "b"});
    choose(QStringLiteral("zufällige Dateinamen vergeben"));
    f.goClick();
    EXPECT_EQ(control<StatusBar>(f, "sbar")->panelText(1),
              QStringLiteral("2 neue, zufällige Namen vergeben."));
    const QStringList names = namesInF();
    ASSERT_EQ(names.size(), 2);
    int withExtension = 0;
    for (const QString& n : names) {
        const bool jpg = n.endsWith(QStringLiteral(".JPG"));
        withExtension += jpg ? 1 : 0;
        // Length without the four characters of ".JPG"; it must lie within the preset bounds 5 and
        // 10.
        const qsizetype stem = n.size() - (jpg ? 4 : 0);
        EXPECT_GE(stem, 5) << n.toStdString();
        EXPECT_LE(stem, 10) << n.toStdString();
    }
    EXPECT_EQ(withExtension, 1);
    // The same clock gives the same names: the generator is seeded when the run starts.
    test::FormEnv other;
    other.fs.addFile(QStringLiteral("C:\\F\\Foto.JPG"));
    other.fs.addFile(QStringLiteral("C:\\F\\b"));
    TForm1& g = other.form();
    // Same files in the same order as in the first window, since the comparison needs equal input
    // as well as an equal clock.
    g.selection().assign({"C:\\F\\Foto.JPG", "C:\\F\\b"});
    control<QTabWidget>(g, "Register2")->setCurrentWidget(control<QWidget>(g, "modifikationen"));
    control<QComboBox>(g, "modifikation")
        ->setEditText(QStringLiteral("zufällige Dateinamen vergeben"));
    g.goClick();
    EXPECT_EQ(other.namesInF(), names);
}

}  // namespace
}  // namespace nw
