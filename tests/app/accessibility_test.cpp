#include "formfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTabBar>

namespace nw::test {
namespace {

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

using AccessibilityTest = FormTest;

TEST_F(AccessibilityTest, EveryControlTheFocusReachesHasAName) {
    QStringList unnamed;
    for (QWidget* widget : form().findChildren<QWidget*>()) {
        if (widget->focusPolicy() != Qt::NoFocus && accessibleName(widget).trimmed().isEmpty()) {
            unnamed << QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                                     widget->metaObject()->className());
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
}

TEST_F(AccessibilityTest, NamesAndDescriptions) {
    TForm1& f = form();
    const struct {
        QWidget* widget;
        const char* name;
        bool described;
    } cases[] = {
        {f.SpeedButton2, "Änderungen anwenden", true},
        {f.SpeedButton1, "Programm beenden", false},
        {f.allemarkieren, "Alle Dateien im Verzeichnis markieren", false},
        {f.FileListBox1, "Dateiauswahl", true},
        {f.ListBox1, "Ausgewählte Dateien", true},
        {f.TreeView1, "Laufwerke und Verzeichnisse", true},
        {f.SpinEdit1, "Zyklische Auswahl", true},
        {f.beispiel, "Beispiel", true},
        {f.zusatz, "Zusatz", true},
        {f.erweiterung, "Dateierweiterung", true},
        {f.DateTimePicker1, "Auf das Datum", true},
        {f.DateTimePicker2, "Zufällig, von", true},
        {f.DateTimePicker3, "bis", true},
        // The expression fields are named by their labels, which follow the
        // chosen modification.
        {f.modausdr1, "Alter Ausdruck:", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accessibleName(c.widget), QString::fromUtf8(c.name));
        EXPECT_EQ(c.widget->accessibleDescription().isEmpty(), !c.described);
    }
    // A choice box reads its choice as its name; its description says what it is.
    EXPECT_TRUE(
        f.FilterComboBox1->accessibleDescription().startsWith(QStringLiteral("Dateifilter")));
    EXPECT_TRUE(f.alphnum->accessibleDescription().startsWith(QStringLiteral("Zählweise")));
    EXPECT_TRUE(f.modifikation->accessibleDescription().startsWith(QStringLiteral("Modifikation")));
}

TEST_F(AccessibilityTest, LabelsLeadToTheirFields) {
    TForm1& f = form();
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {f.Label5, f.SpinEdit1},    {f.Label1, f.beispiel},        {f.Label19, f.zusatz},
        {f.Label18, f.erweiterung}, {f.Label8, f.DateTimePicker3}, {f.modlabel1, f.modausdr1},
        {f.modlabel2, f.modausdr2},
    };
    for (const auto& [label, field] : buddies) {
        EXPECT_EQ(label->buddy(), field) << label->text().toStdString();
    }
}

// The picture buttons follow the filter box in the Tab order; Space presses
// them; a click leaves the focus where it was.
TEST_F(AccessibilityTest, PictureButtonsAreReachedWithTab) {
    showActive();
    TForm1& f = form();
    f.FilterComboBox1->setFocus();
    QList<QWidget*> reached;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    EXPECT_EQ(reached, QList<QWidget*>({f.allemarkieren, f.SpeedButton2, f.SpeedButton1,
                                        f.Register2->tabBar()}));

    f.SpeedButton2->setFocus();
    QTest::keyClick(f.SpeedButton2, Qt::Key_Space);
    EXPECT_EQ(f.sbar->panelText(0), QStringLiteral("keine Dateien markiert !!!"));

    f.sbar->setPanelText(0, QString());
    f.zusatz->setFocus();
    QTest::mouseClick(f.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(f.sbar->panelText(0), QStringLiteral("keine Dateien markiert !!!"));
    EXPECT_EQ(QApplication::focusWidget(), f.zusatz);
}

// On X11 Tab and Shift+Tab carry the text "\t"; the key filters must not
// swallow them, or the focus would be caught in a field.
TEST_F(AccessibilityTest, TabWithItsTextLeavesEveryFilteredField) {
    showActive();
    TForm1& f = form();
    const struct {
        QWidget* field;
        QWidget* next;
        QWidget* previous;
    } cases[] = {
        {f.beispiel, f.zusatz, f.alphnum},
        {f.zusatz, f.CheckBox1, f.beispiel},
        {f.erweiterung, f.FileListBox1, f.CheckBox1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->accessibleName().toStdString());
        c.field->setFocus();
        QTest::sendKeyEvent(QTest::Press, c.field, Qt::Key_Tab, QStringLiteral("\t"),
                            Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.next);
        c.field->setFocus();
        QTest::sendKeyEvent(QTest::Press, c.field, Qt::Key_Backtab, QStringLiteral("\t"),
                            Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.previous);
    }
    EXPECT_EQ(f.beispiel->text(), QStringLiteral("0001"));
    EXPECT_EQ(f.zusatz->text(), QString());
}

}  // namespace
}  // namespace nw::test
