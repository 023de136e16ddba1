/*
 * Checks the main window as a user without a mouse or without sight meets it: names and
 * descriptions for screen readers, labels tied to their fields, and the Tab order. Each test takes
 * the form from the shared fixture and looks up its controls by object name, so a renamed control
 * has to be renamed here too. The first three tests only read properties. The last two send real
 * key and mouse events and compare the focus afterwards, which is why they activate the window
 * first.
 */
#include "formfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTabBar>

namespace nw::test {
namespace {

// Asks the accessibility interface, as a screen reader does, rather than the widget's own
// property: a name Qt derives from a label or a button text counts too. A widget without an
// interface yields an empty name and so fails like an unnamed one.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

using AccessibilityTest = FormTest;

TEST_F(AccessibilityTest, EveryControlTheFocusReachesHasAName) {
    QStringList unnamed;
    // The search is recursive, so inner widgets, such as the line edit within a spin box, are held
    // to the rule as soon as they accept focus.
    for (QWidget* widget : form().findChildren<QWidget*>()) {
        // Trimmed, because a name of blanks is as silent as none.
        if (widget->focusPolicy() != Qt::NoFocus && accessibleName(widget).trimmed().isEmpty()) {
            unnamed << QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                                     widget->metaObject()->className());
        }
    }
    // Checked once after the loop, so that one run reports all the unnamed widgets by object name
    // and class.
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
}

TEST_F(AccessibilityTest, NamesAndDescriptions) {
    TForm1& f = form();
    const struct {
        QWidget* widget;
        const char* name;
        bool described;
    } cases[] = {
        {control<QToolButton>(f, "SpeedButton2"), "Änderungen anwenden", true},
        {control<QToolButton>(f, "SpeedButton1"), "Programm beenden", false},
        {control<QToolButton>(f, "allemarkieren"), "Alle Dateien im Verzeichnis markieren", false},
        {control<QListView>(f, "FileListBox1"), "Dateiauswahl", true},
        {control<QAbstractItemView>(f, "ListBox1"), "Ausgewählte Dateien", true},
        {control<QTreeView>(f, "TreeView1"), "Laufwerke und Verzeichnisse", true},
        {control<SpinEdit>(f, "SpinEdit1"), "Zyklische Auswahl", true},
        {control<QLineEdit>(f, "beispiel"), "Beispiel", true},
        {control<QLineEdit>(f, "zusatz"), "Zusatz", true},
        {control<QLineEdit>(f, "erweiterung"), "Dateierweiterung", true},
        {control<QDateEdit>(f, "DateTimePicker1"), "Auf das Datum", true},
        {control<QDateEdit>(f, "DateTimePicker2"), "Zufällig, von", true},
        {control<QDateEdit>(f, "DateTimePicker3"), "bis", true},
        // The expression fields are named by their labels, which follow the
        // chosen modification.
        {control<QLineEdit>(f, "modausdr1"), "Alter Ausdruck:", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accessibleName(c.widget), QString::fromUtf8(c.name));
        // Works both ways: a row with false fails when a description turns up, a row with true
        // when it is empty. The wording itself is not compared.
        EXPECT_EQ(c.widget->accessibleDescription().isEmpty(), !c.described);
    }
    // A choice box reads its choice as its name; its description says what it is.
    EXPECT_TRUE(control<QComboBox>(f, "FilterComboBox1")
                    ->accessibleDescription()
                    .startsWith(QStringLiteral("Dateifilter")));
    EXPECT_TRUE(control<QComboBox>(f, "alphnum")
                    ->accessibleDescription()
                    .startsWith(QStringLiteral("Zählweise")));
    EXPECT_TRUE(control<QComboBox>(f, "modifikation")
                    ->accessibleDescription()
                    .startsWith(QStringLiteral("Modifikation")));
}

TEST_F(AccessibilityTest, LabelsLeadToTheirFields) {
    TForm1& f = form();
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {control<QLabel>(f, "Label5"), control<SpinEdit>(f, "SpinEdit1")},
        {control<QLabel>(f, "Label1"), control<QLineEdit>(f, "beispiel")},
        {control<QLabel>(f, "Label19"), control<QLineEdit>(f, "zusatz")},
        {control<QLabel>(f, "Label18"), control<QLineEdit>(f, "erweiterung")},
        {control<QLabel>(f, "Label8"), control<QDateEdit>(f, "DateTimePicker3")},
        {control<QLabel>(f, "modlabel1"), control<QLineEdit>(f, "modausdr1")},
        {control<QLabel>(f, "modlabel2"), control<QLineEdit>(f, "modausdr2")},
    };
    for (const auto& [label, field] : buddies) {
        EXPECT_EQ(label->buddy(), field) << label->text().toStdString();
    }
}

// The picture buttons follow the filter box in the Tab order; Space presses
// them; a click leaves the focus where it was.
TEST_F(AccessibilityTest, PictureButtonsAreReachedWithTab) {
    // Without an active window QApplication::focusWidget() is null, and the key events below would
    // have no target.
    showActive();
    TForm1& f = form();
    auto* SpeedButton2 = control<QToolButton>(f, "SpeedButton2");
    auto* sbar = control<StatusBar>(f, "sbar");
    auto* zusatz = control<QLineEdit>(f, "zusatz");
    control<QComboBox>(f, "FilterComboBox1")->setFocus();
    QList<QWidget*> reached;
    for (int i = 0; i < 4; ++i) {
        // The key goes to whichever widget holds the focus now, so each round continues from where
        // the last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    EXPECT_EQ(reached, QList<QWidget*>({control<QToolButton>(f, "allemarkieren"), SpeedButton2,
                                        control<QToolButton>(f, "SpeedButton1"),
                                        control<QTabWidget>(f, "Register2")->tabBar()}));

    SpeedButton2->setFocus();
    QTest::keyClick(SpeedButton2, Qt::Key_Space);
    // The message is the sign that the button was pressed: nothing is selected, so the command
    // stops with it.
    EXPECT_EQ(sbar->panelText(0), QStringLiteral("keine Dateien markiert !!!"));

    // Emptied so that the text found after the mouse click cannot be the one Space left behind.
    sbar->setPanelText(0, QString());
    zusatz->setFocus();
    QTest::mouseClick(SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(sbar->panelText(0), QStringLiteral("keine Dateien markiert !!!"));
    EXPECT_EQ(QApplication::focusWidget(), zusatz);
}

// On X11 Tab and Shift+Tab carry the text "\t"; the key filters must not
// swallow them, or the focus would be caught in a field.
TEST_F(AccessibilityTest, TabWithItsTextLeavesEveryFilteredField) {
    showActive();
    TForm1& f = form();
    auto* beispiel = control<QLineEdit>(f, "beispiel");
    auto* zusatz = control<QLineEdit>(f, "zusatz");
    auto* CheckBox1 = control<QCheckBox>(f, "CheckBox1");
    const struct {
        QWidget* field;
        QWidget* next;
        QWidget* previous;
    } cases[] = {
        {beispiel, zusatz, control<QComboBox>(f, "alphnum")},
        {zusatz, CheckBox1, beispiel},
        {control<QLineEdit>(f, "erweiterung"), control<QComboBox>(f, "reihenfolge"), CheckBox1},
        {control<QComboBox>(f, "reihenfolge"), control<QListView>(f, "FileListBox1"),
         control<QLineEdit>(f, "erweiterung")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->accessibleName().toStdString());
        c.field->setFocus();
        // sendKeyEvent takes the text explicitly, which is how the tab character gets into the
        // event. A press is enough, as the focus moves on it.
        QTest::sendKeyEvent(QTest::Press, c.field, Qt::Key_Tab, QStringLiteral("\t"),
                            Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.next);
        // The Tab above has moved the focus away; Shift+Tab has to start from the same field
        // again.
        c.field->setFocus();
        QTest::sendKeyEvent(QTest::Press, c.field, Qt::Key_Backtab, QStringLiteral("\t"),
                            Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.previous);
    }
    // Neither field may have taken the tab character as input while the focus passed through.
    EXPECT_EQ(beispiel->text(), QStringLiteral("0001"));
    EXPECT_EQ(zusatz->text(), QString());
}

}  // namespace
}  // namespace nw::test
