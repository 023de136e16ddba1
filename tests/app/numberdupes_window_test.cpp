// The window's "Gleiche neue Namen nummerieren": off at start and
// remembered, the numbered names in the column with their note, no
// conflict counted, and a batch and its undo.
#include "app/modalcloser.h"
#include "app/settingsformfixture.h"

#include <QTest>

namespace nw {
namespace {

using test::control;

class NumberDuplicatesWindowTest : public test::SettingsFormTest {};

TEST_F(NumberDuplicatesWindowTest, TheOptionStartsOffAndIsRemembered) {
    {
        TForm1& f = form();
        auto* option = control<QAction>(f, "GleicheneueNamennummerieren1");
        EXPECT_EQ(option->text(), QStringLiteral("Gleiche neue Namen nummerieren"));
        EXPECT_TRUE(option->isCheckable());
        EXPECT_FALSE(option->isChecked());
        const QList<QAction*> items = control<QMenu>(f, "Einstellunge1")->actions();
        EXPECT_EQ(items.indexOf(option),
                  items.indexOf(control<QAction>(f, "Begleitdateienmitnehmen1")) + 1);
        option->trigger();
    }
    // Drops the first window, so the checked state read next can come only from what was stored.
    form_.reset();
    EXPECT_TRUE(control<QAction>(form(), "GleicheneueNamennummerieren1")->isChecked());
}

TEST_F(NumberDuplicatesWindowTest, TakenNamesShowNumberedWithANoteAndRunAndUndo) {
    // Three files are renamed; the three added next stay out of the selection and serve as names
    // already taken.
    const QStringList rows = {add("a.jpg"), add("b.jpg"), add("c.jpg")};
    add("Urlaub 0001.jpg");
    add("Urlaub 0003.jpg");
    add("Urlaub 0003 (2).jpg");
    const QStringList before = names();
    TForm1& f = form();
    f.selection().assign(rows);
    control<QLineEdit>(f, "zusatz")->setText(QStringLiteral("Urlaub "));
    f.updatePreview();
    // Off: the conflicts of today.
    EXPECT_EQ(f.preview().problems(), 2);
    EXPECT_EQ(cell(0, Qt::ToolTipRole).toString(), QStringLiteral("Ziel existiert bereits"));

    control<QAction>(f, "GleicheneueNamennummerieren1")->trigger();
    f.updatePreview();
    EXPECT_EQ(f.preview().problems(), 0);
    const QString note = QStringLiteral("Nummeriert, Name war vergeben");
    // Rows 0 to 2 ask for 0001, 0002 and 0003. 0001 is taken and moves to (2), 0002 is free and
    // stays plain, and for 0003 the (2) is taken as well, so it gets (3).
    const struct {
        const char* shown;
        bool numbered;
    } expected[] = {
        {"Urlaub 0001 (2).jpg", true}, {"Urlaub 0002.jpg", false}, {"Urlaub 0003 (3).jpg", true}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(row, Qt::DisplayRole).toString(), QString::fromUtf8(expected[row].shown));
        EXPECT_EQ(cell(row, Qt::ToolTipRole).toString(), expected[row].numbered ? note : QString());
        EXPECT_EQ(cell(row, Qt::AccessibleDescriptionRole).toString(),
                  expected[row].numbered ? note : QString());
        // A numbered row must not keep a colour of its own, since it no longer counts as a
        // problem.
        EXPECT_FALSE(cell(row, Qt::ForegroundRole).isValid());
    }

    test::ModalCloser closer;
    f.goClick();
    EXPECT_TRUE(closer.texts.isEmpty());
    // Six names are expected, so the three files outside the batch are still there beside the
    // renamed ones.
    EXPECT_EQ(names(),
              (QStringList{"Urlaub 0001 (2).jpg", "Urlaub 0001.jpg", "Urlaub 0002.jpg",
                           "Urlaub 0003 (2).jpg", "Urlaub 0003 (3).jpg", "Urlaub 0003.jpg"}));
    // One undo has to take back the numbered names along with the plain one.
    control<QAction>(f, "LetzteAktionrueckgaengigmachen1")->trigger();
    EXPECT_EQ(names(), before);
}

}  // namespace
}  // namespace nw
