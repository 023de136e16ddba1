// The window's "Begleitdateien mitnehmen": off at start and remembered, the
// sidecar files of each row in its tooltip, a member's conflict on its row,
// and a batch and its undo moving whole groups.
#include "app/modalcloser.h"
#include "app/settingsformfixture.h"

#include <QTest>

namespace nw {
namespace {

using test::control;

// The base makes a new window on each form() call and destroys the previous one, so a test takes
// `f` once and must not use it after another call.
class SidecarsWindowTest : public test::SettingsFormTest {};

TEST_F(SidecarsWindowTest, TheOptionStartsOffAndIsRemembered) {
    {
        TForm1& f = form();
        auto* option = control<QAction>(f, "Begleitdateienmitnehmen1");
        EXPECT_EQ(option->text(), QStringLiteral("Begleitdateien mitnehmen"));
        EXPECT_TRUE(option->isCheckable());
        EXPECT_FALSE(option->isChecked());
        EXPECT_TRUE(control<QMenu>(f, "Einstellunge1")->actions().contains(option));
        option->trigger();
    }
    // Destroys the first window before the second is built. form() alone would construct the new
    // one while the old still exists, and the new one could read the settings too early.
    form_.reset();
    EXPECT_TRUE(control<QAction>(form(), "Begleitdateienmitnehmen1")->isChecked());
}

TEST_F(SidecarsWindowTest, TooltipListsTheGroupAndAMembersConflictMarksItsRow) {
    // Only the two CR2 files are selected; the files added below must be found as their
    // companions.
    const QStringList rows = {add("IMG_0001.CR2"), add("IMG_0002.CR2")};
    add("IMG_0001.xmp");
    add("IMG_0001.JPG");
    add("IMG_0002.xmp");
    add("Urlaub 0002.xmp");  // in the way of the second row's member
    TForm1& f = form();
    auto* option = control<QAction>(f, "Begleitdateienmitnehmen1");
    f.selection().assign(rows);
    control<QLineEdit>(f, "zusatz")->setText(QStringLiteral("Urlaub "));
    f.updatePreview();
    // Off: the plan of today, no tooltip, no conflict.
    EXPECT_FALSE(cell(0, Qt::ToolTipRole).isValid());
    // Urlaub 0002.xmp is no obstacle yet, since no row's own target has that name.
    EXPECT_EQ(f.preview().problems(), 0);

    option->trigger();
    f.updatePreview();
    // Sorted by name: the JPG comes first although the xmp was added before it.
    EXPECT_EQ(cell(0, Qt::ToolTipRole).toString(),
              QStringLiteral("+ 2 Begleitdateien: IMG_0001.JPG, IMG_0001.xmp"));
    EXPECT_FALSE(cell(0, Qt::ForegroundRole).isValid());
    // The row's own target is free, but its member would become Urlaub 0002.xmp, which exists; the
    // reason stands above the group line.
    EXPECT_EQ(cell(1, Qt::ToolTipRole).toString(),
              QStringLiteral("Begleitdatei IMG_0002.xmp: Ziel existiert bereits\n"
                             "+ 1 Begleitdatei: IMG_0002.xmp"));
    EXPECT_EQ(cell(1, Qt::ForegroundRole).value<QBrush>().color(), QColor(200, 0, 0));
    EXPECT_EQ(f.preview().problems(), 1);
}

TEST_F(SidecarsWindowTest, ABatchAndItsUndoMoveWholeGroups) {
    const QStringList rows = {add("IMG_0001.CR2"), add("IMG_0002.CR2")};
    add("IMG_0001.xmp");
    add("IMG_0001.CR2.xmp");
    add("IMG_0002.JPG");
    add("notiz.txt");
    // Taken before the batch as the exact state the undo must restore, including the upper-case
    // extensions.
    const QStringList before = names();
    TForm1& f = form();
    control<QAction>(f, "Begleitdateienmitnehmen1")->trigger();
    f.selection().assign(rows);
    control<QLineEdit>(f, "zusatz")->setText(QStringLiteral("Urlaub "));
    test::ModalCloser closer;
    f.goClick();
    EXPECT_TRUE(closer.texts.isEmpty());
    // The CR2 extension is lowered in the row's name and in the member built on it (0001.cr2.xmp),
    // while a member's own extension stays, as in 0002.JPG. The unrelated notiz.txt doesn't move.
    EXPECT_EQ(names(), (QStringList{"Urlaub 0001.cr2", "Urlaub 0001.cr2.xmp", "Urlaub 0001.xmp",
                                    "Urlaub 0002.JPG", "Urlaub 0002.cr2", "notiz.txt"}));
    control<QAction>(f, "LetzteAktionrueckgaengigmachen1")->trigger();
    EXPECT_EQ(names(), before);
}

}  // namespace
}  // namespace nw
