// The capture dates in the real window: the option "Aufnahmedatum
// übernehmen" on the dates tab and the modification "Aufnahmedatum einfügen",
// over the in-memory disk with capture times from a table.
#include "app/formfixture.h"
#include "batch/rules/capturepattern.h"
#include "common/fixedcapturetimes.h"
#include "common/scopedzone.h"

#include <QAccessible>
#include <QTest>

namespace nw {
namespace {

using test::control;
using test::FormTest;

// Sets up two files with the same write time, of which only a.jpg has a capture time, and a folder
// that has one as well. The tests can thus tell a value taken over from one left alone.
class CaptureDateWindowTest : public FormTest {
  protected:
    void SetUp() override {
        times = std::make_shared<test::FixedCaptureTimes>();
        // The form shares this object with the fixture, so the entries set further down reach it
        // although they come later.
        form().setCaptureTimes(times);
        showActive();
        fs.addDirectory(QStringLiteral("C:\\F\\dir"));
        for (const char* name : {"a.jpg", "b.jpg"}) {
            const QString path = QStringLiteral("C:\\F\\") + QLatin1String(name);
            fs.addFile(path);
            fs.setTime(path, kMade);
        }
        times->set(QStringLiteral("C:\\F\\a.jpg"), QDate(2024, 7, 14), QTime(9, 30, 5));
        // The folder gets a capture time on purpose: if its date stays, that is because it is a
        // folder and not because no time was found.
        times->set(QStringLiteral("C:\\F\\dir"), QDate(2024, 7, 14), QTime(9, 30, 5));
    }
    void showTab(const char* name) {
        control<QTabWidget>(form(), "Register2")->setCurrentWidget(control<QWidget>(form(), name));
    }

    // 2001-01-01 12:00 UTC: 13:00 in Berlin.
    const qint64 kMade = QDateTime(QDate(2001, 1, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    // Fixes the local zone while the fixture is constructed, before SetUp runs. The expected local
    // times, such as 13.00.00 for kMade, then hold on a machine in any zone.
    test::ScopedZone zone{"Europe/Berlin"};
    std::shared_ptr<test::FixedCaptureTimes> times;
};

TEST_F(CaptureDateWindowTest, TheOptionIsPickedWithTheArrowKeysAndCoversBothPickers) {
    TForm1& f = form();
    showTab("daenderung");
    auto* RadioButton2 = control<QRadioButton>(f, "RadioButton2");
    auto* RadioButton3 = control<QRadioButton>(f, "RadioButton3");
    auto* RadioButton4 = control<QRadioButton>(f, "RadioButton4");
    EXPECT_EQ(RadioButton4->text(), QStringLiteral("Aufnahmedatum übernehmen"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(RadioButton4)->text(QAccessible::Name),
              RadioButton4->text());
    EXPECT_FALSE(RadioButton4->isChecked());
    // In the keyboard order after the random range, before the next tab's fields.
    // (A picker's own line edit follows it in the chain.)
    const auto nextAfter = [](QWidget* w) {
        QWidget* next = w->nextInFocusChain();
        // Skips the inner widgets of w. The loop ends even if the chain leads back to w, since a
        // widget is not its own ancestor.
        while (w->isAncestorOf(next)) {
            next = next->nextInFocusChain();
        }
        return next;
    };
    EXPECT_EQ(nextAfter(control<QDateEdit>(f, "DateTimePicker3")), RadioButton4);
    EXPECT_EQ(nextAfter(RadioButton4), control<QComboBox>(f, "modifikation"));

    RadioButton3->setFocus();
    // Down checks the next button of the group, and the order is 3, 2, 4, not that of the numbers
    // in the names.
    QTest::keyClick(RadioButton3, Qt::Key_Down);
    EXPECT_TRUE(RadioButton2->isChecked());
    QTest::keyClick(RadioButton2, Qt::Key_Down);
    EXPECT_TRUE(RadioButton4->isChecked());
    EXPECT_FALSE(RadioButton2->isChecked());
    EXPECT_FALSE(RadioButton3->isChecked());
    auto* Panel3 = control<QFrame>(f, "Panel3");
    auto* Panel4 = control<QFrame>(f, "Panel4");
    // A panel that is not hidden covers its pickers. With the capture date chosen both stay
    // covered; with the random range only Panel4 gives way. isHidden() reads the panel's own
    // state, whatever its parents show.
    EXPECT_FALSE(Panel3->isHidden());
    EXPECT_FALSE(Panel4->isHidden());
    // Panel3 stays up beside the new button, so it must not lie over it, and the button must fit
    // on its page.
    EXPECT_FALSE(Panel3->geometry().intersects(RadioButton4->geometry()));
    EXPECT_TRUE(control<QWidget>(f, "daenderung")->rect().contains(RadioButton4->geometry()));
    // Back to the random dates: their pickers show again.
    QTest::mouseClick(RadioButton3, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(Panel4->isHidden());
    EXPECT_FALSE(Panel3->isHidden());
}

TEST_F(CaptureDateWindowTest, PreviewAndBatchSetTheCaptureTimesAndCountTheFilesSkipped) {
    TForm1& f = form();
    showTab("daenderung");
    f.selection().assign({QStringLiteral("C:\\F\\a.jpg"), QStringLiteral("C:\\F\\b.jpg"),
                          QStringLiteral("C:\\F\\dir")});
    control<QRadioButton>(f, "RadioButton4")->click();
    f.updatePreview();
    // 09:30:05 in Berlin summer time.
    const qint64 expected =
        QDateTime(QDate(2024, 7, 14), QTime(7, 30, 5), Qt::UTC).toMSecsSinceEpoch();
    PreviewModel& preview = f.preview();
    // The two conflicts are b.jpg, which has no capture time, and the folder, whose date is not
    // changed.
    EXPECT_EQ(preview.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Neues Datum (2 Konflikte)"));
    EXPECT_EQ(preview.newText(0), LocaleFormats(QLocale::c()).localDateTime(expected));
    EXPECT_EQ(preview.newText(1), QStringLiteral("Kein Aufnahmedatum"));
    EXPECT_EQ(preview.reason(1), QStringLiteral("Kein Aufnahmedatum"));
    EXPECT_TRUE(preview.data(preview.index(1, 1), Qt::ForegroundRole).isValid());
    EXPECT_EQ(preview.newText(2), QStringLiteral("Verzeichnis, Datum bleibt"));

    f.goClick();
    EXPECT_EQ(fs.lastWriteTime(QStringLiteral("C:\\F\\a.jpg")), expected);
    EXPECT_EQ(fs.lastWriteTime(QStringLiteral("C:\\F\\b.jpg")), kMade);
    // SetUp gives the folder no write time of its own, so the check is only that the capture time
    // did not reach it.
    EXPECT_NE(fs.lastWriteTime(QStringLiteral("C:\\F\\dir")), expected);
    // One, although the preview counted two conflicts: the folder is not reported as lacking a
    // capture date.
    EXPECT_EQ(control<StatusBar>(f, "sbar")->panelText(1),
              QStringLiteral("1 ohne Aufnahmedatum übersprungen."));
    EXPECT_TRUE(f.selection().isEmpty());
}

TEST_F(CaptureDateWindowTest, TheModificationStartsWithThePatternAndInsertsIt) {
    TForm1& f = form();
    showTab("modifikationen");
    auto* modifikation = control<QComboBox>(f, "modifikation");
    auto* modausdr1 = control<QLineEdit>(f, "modausdr1");
    auto* modausdr2 = control<QLineEdit>(f, "modausdr2");
    modifikation->setFocus();
    // Selected so that the typed text replaces the current choice instead of being added to it.
    modifikation->lineEdit()->selectAll();
    test::typeText(modifikation, QStringLiteral("Aufnahmedatum einfügen"));
    EXPECT_EQ(control<QLabel>(f, "modlabel1")->text(), QStringLiteral("Muster:"));
    EXPECT_EQ(modausdr1->text(), defaultCapturePattern());
    EXPECT_EQ(modausdr2->text(), QString());
    // The name filter holds in the pattern, digits only in the position.
    modausdr1->setFocus();
    // Moves the cursor to the end and drops any selection, so that typing appends to the pattern
    // and does not overwrite it.
    modausdr1->end(false);
    test::typeText(modausdr1, QStringLiteral("/x:"));
    // Of the three characters only x arrives; slash and colon cannot stand in a Windows file name.
    EXPECT_EQ(modausdr1->text(), defaultCapturePattern() + QStringLiteral("x"));
    // Takes the x out again, as the names expected below come from the unchanged default pattern.
    modausdr1->backspace();
    modausdr2->setFocus();
    test::typeText(modausdr2, QStringLiteral("0a"));
    // The position 0 that remains puts the date in front of the name: a.jpg becomes "2024-07-14
    // 09.30.05 a.jpg".
    EXPECT_EQ(modausdr2->text(), QStringLiteral("0"));

    f.selection().assign({QStringLiteral("C:\\F\\a.jpg"), QStringLiteral("C:\\F\\b.jpg")});
    f.updatePreview();
    PreviewModel& preview = f.preview();
    EXPECT_EQ(preview.newText(0), QStringLiteral("2024-07-14 09.30.05 a.jpg"));
    EXPECT_EQ(preview.reason(0), QString());
    // Without a capture time the last-write time, as a warning: not red.
    EXPECT_EQ(preview.newText(1), QStringLiteral("2001-01-01 13.00.00 b.jpg"));
    EXPECT_EQ(preview.data(preview.index(1, 1), Qt::ToolTipRole).toString(),
              QStringLiteral("Kein Aufnahmedatum, Änderungsdatum verwendet"));
    // No colour and no problem counted: the substitute time is only a hint, and b.jpg is renamed
    // with the rest.
    EXPECT_FALSE(preview.data(preview.index(1, 1), Qt::ForegroundRole).isValid());
    EXPECT_EQ(preview.problems(), 0);

    f.goClick();
    // The folder was not selected this time and keeps its name.
    EXPECT_EQ(namesInF(),
              (QStringList{QStringLiteral("2001-01-01 13.00.00 b.jpg"),
                           QStringLiteral("2024-07-14 09.30.05 a.jpg"), QStringLiteral("dir")}));
    // Empty because no file was skipped, unlike the date option, which leaves out files without a
    // capture time.
    EXPECT_EQ(control<StatusBar>(f, "sbar")->panelText(1), QString());

    // The pattern belongs to this modification alone.
    modifikation->setFocus();
    modifikation->lineEdit()->selectAll();
    test::typeText(modifikation, QStringLiteral("Ausdruck einfügen"));
    // The field must be emptied on the change, or the date pattern would be inserted as plain
    // text.
    EXPECT_EQ(modausdr1->text(), QString());
}

}  // namespace
}  // namespace nw
