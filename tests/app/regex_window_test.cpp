// "Regulären Ausdruck ersetzen", "Zähler einfügen" and "Gilt für:" in the
// real window over the in-memory disk: the choice box, the key filters, the
// preview, the batch and the refusal of a pattern that does not compile.
#include "app/formfixture.h"

#include <QAccessible>
#include <QTest>

namespace nw {
namespace {

using test::control;
using test::FormTest;

class RegexWindowTest : public FormTest {
  protected:
    void SetUp() override {
        showActive();
        control<QTabWidget>(form(), "Register2")
            ->setCurrentWidget(control<QWidget>(form(), "modifikationen"));
    }
    void choose(const char* modification) {
        auto* box = control<QComboBox>(form(), "modifikation");
        box->setFocus();
        box->lineEdit()->selectAll();
        test::typeText(box, QString::fromUtf8(modification));
        ASSERT_EQ(box->currentText(), QString::fromUtf8(modification));
        // Leaving the box sets up the fields once more: done before they are filled.
        field(1)->setFocus();
    }
    QLineEdit* field(int n) {
        return control<QLineEdit>(form(), n == 1 ? "modausdr1" : "modausdr2");
    }
    QString panel(int n) { return control<StatusBar>(form(), "sbar")->panelText(n); }
};

TEST_F(RegexWindowTest, TheChoiceIsPickOnlyLabelledAndInTheKeyboardOrder) {
    TForm1& f = form();
    auto* giltfuer = control<QComboBox>(f, "giltfuer");
    auto* label = control<QLabel>(f, "giltfuerlabel");
    EXPECT_FALSE(giltfuer->isEditable());
    QStringList items;
    for (int i = 0; i < giltfuer->count(); ++i) {
        items << giltfuer->itemText(i);
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("Name und Endung"), QStringLiteral("Nur Name"),
                                  QStringLiteral("Nur Endung")}));
    EXPECT_EQ(giltfuer->currentText(), QStringLiteral("Name und Endung"));
    EXPECT_EQ(label->text(), QStringLiteral("Gilt für:"));
    EXPECT_EQ(label->buddy(), giltfuer);
    // A choice box reads out its choice as its name; the description names it.
    EXPECT_EQ(giltfuer->accessibleName(), QStringLiteral("Gilt für"));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(giltfuer)
                    ->text(QAccessible::Description)
                    .startsWith(QStringLiteral("Gilt für:")));
    // On the tab, clear of every other control of it.
    QWidget* page = control<QWidget>(f, "modifikationen");
    EXPECT_TRUE(giltfuer->isVisible());
    for (QWidget* w : {static_cast<QWidget*>(giltfuer), static_cast<QWidget*>(label)}) {
        EXPECT_TRUE(page->rect().contains(w->geometry())) << w->objectName().toStdString();
        for (const char* other :
             {"modifikation", "modlabel1", "modausdr1", "modlabel2", "modausdr2"}) {
            EXPECT_FALSE(w->geometry().intersects(control<QWidget>(f, other)->geometry()))
                << w->objectName().toStdString() << " " << other;
        }
    }
    EXPECT_FALSE(giltfuer->geometry().intersects(label->geometry()));
    // After the modification's fields, before the file list.
    EXPECT_EQ(field(2)->nextInFocusChain(), giltfuer);
    QWidget* next = giltfuer->nextInFocusChain();
    while (giltfuer->isAncestorOf(next)) {
        next = next->nextInFocusChain();
    }
    EXPECT_EQ(next, control<QWidget>(f, "FileListBox1"));
    // Typed letters pick, they never become a choice of their own.
    giltfuer->setFocus();
    QTest::keyClick(giltfuer, Qt::Key_Down);
    EXPECT_EQ(giltfuer->currentText(), QStringLiteral("Nur Name"));
    test::typeText(giltfuer, QStringLiteral("xyz"));
    EXPECT_NE(giltfuer->findText(giltfuer->currentText()), -1);
}

TEST_F(RegexWindowTest, ThePatternTakesEveryCharacterTheReplacementKeepsTheNameFilter) {
    choose("Regulären Ausdruck ersetzen");
    EXPECT_EQ(control<QLabel>(form(), "modlabel1")->text(), QStringLiteral("Suchmuster:"));
    EXPECT_EQ(control<QLabel>(form(), "modlabel2")->text(), QStringLiteral("ersetzen durch:"));
    const QString special = QStringLiteral("^(a|b)*?\\d+/<>:\"$");
    field(1)->setFocus();
    test::typeText(field(1), special);
    EXPECT_EQ(field(1)->text(), special);
    field(2)->setFocus();
    test::typeText(field(2), QStringLiteral("$1*x|y?\\2/"));
    EXPECT_EQ(field(2)->text(), QStringLiteral("$1xy2"));
    for (int n : {1, 2}) {
        EXPECT_TRUE(field(n)->toolTip().contains(QStringLiteral("(?i)"))) << n;
    }
    // Under another item the pattern field filters names again, and no
    // tooltip is left behind.
    choose("Ausdruck ersetzen");
    field(1)->setFocus();
    test::typeText(field(1), QStringLiteral("a*b"));
    EXPECT_EQ(field(1)->text(), QStringLiteral("ab"));
    EXPECT_EQ(field(1)->toolTip(), QString());
}

TEST_F(RegexWindowTest, PreviewAndBatchReplaceWithGroupsAndCount) {
    TForm1& f = form();
    select({QStringLiteral("IMG_0001.jpg"), QStringLiteral("Notiz.txt"),
            QStringLiteral("IMG_0002.JPG")});
    choose("Regulären Ausdruck ersetzen");
    field(1)->setText(QStringLiteral("(?i)^img_0*(\\d+)\\.(jpe?g)$"));
    field(2)->setText(QStringLiteral("Urlaub $1.$2"));
    f.updatePreview();
    PreviewModel& preview = f.preview();
    EXPECT_EQ(preview.newText(0), QStringLiteral("Urlaub 1.jpg"));
    // The selection list shows the entries sorted.
    EXPECT_EQ(preview.newText(1), QStringLiteral("Urlaub 2.JPG"));
    EXPECT_EQ(preview.newText(2), QStringLiteral("Notiz.txt"));
    EXPECT_EQ(preview.problems(), 0);
    f.goClick();
    EXPECT_EQ(namesInF(), (QStringList{QStringLiteral("Notiz.txt"), QStringLiteral("Urlaub 1.jpg"),
                                       QStringLiteral("Urlaub 2.JPG")}));
    EXPECT_EQ(panel(1), QStringLiteral("Ausdruck 2 mal ersetzt."));
    EXPECT_TRUE(f.selection().isEmpty());

    // An empty replacement deletes what matches; it is no missing parameter.
    select({QStringLiteral("Notiz.txt")});
    field(1)->setText(QStringLiteral("[iz]"));
    field(2)->clear();
    f.goClick();
    EXPECT_EQ(panel(0), QString());
    EXPECT_TRUE(namesInF().contains(QStringLiteral("Not.txt")));
}

TEST_F(RegexWindowTest, APatternThatDoesNotCompileIsRefusedInHeaderAndStatusBar) {
    TForm1& f = form();
    select({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    choose("Regulären Ausdruck ersetzen");
    field(1)->setText(QStringLiteral("a(b"));
    field(2)->setText(QStringLiteral("x"));
    f.updatePreview();
    const QString message =
        QStringLiteral("Ungültiger regulärer Ausdruck: missing closing parenthesis (Stelle 4)");
    EXPECT_EQ(f.preview().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), message);
    field(2)->setFocus();
    f.goClick();
    EXPECT_EQ(panel(0), message);
    EXPECT_TRUE(field(1)->hasFocus());
    EXPECT_EQ(namesInF(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_EQ(f.selection().count(), 2);
    // Mended, it runs.
    field(1)->setText(QStringLiteral("a(b)?"));
    f.goClick();
    EXPECT_EQ(panel(0), QString());
    EXPECT_EQ(namesInF(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("x.txt")}));
}

TEST_F(RegexWindowTest, TheCounterKeepsTheNameAndTheChoiceLimitsItsPositions) {
    TForm1& f = form();
    // Numbered in the selection list's order: a.pdf, c.pdf, README.
    select({QStringLiteral("c.pdf"), QStringLiteral("a.pdf"), QStringLiteral("README")});
    choose("Zähler einfügen");
    EXPECT_EQ(field(1)->text(), QStringLiteral("0001"));
    field(2)->setFocus();
    test::typeText(field(2), QStringLiteral("9x9"));
    EXPECT_EQ(field(2)->text(), QStringLiteral("99"));
    f.updatePreview();
    EXPECT_EQ(f.preview().newText(0), QStringLiteral("a.pdf0001"));
    EXPECT_EQ(f.preview().newText(2), QStringLiteral("README0003"));
    // "Nur Name": the position counts within the name, the extension stays.
    auto* giltfuer = control<QComboBox>(f, "giltfuer");
    giltfuer->setFocus();
    QTest::keyClick(giltfuer, Qt::Key_Down);
    // The pick asks for a new plan.
    EXPECT_TRUE(f.preview()
                    .headerData(1, Qt::Horizontal, Qt::DisplayRole)
                    .toString()
                    .contains(QStringLiteral("wird berechnet")));
    f.updatePreview();
    EXPECT_EQ(f.preview().newText(0), QStringLiteral("a0001.pdf"));
    EXPECT_EQ(f.preview().newText(1), QStringLiteral("c0002.pdf"));
    EXPECT_EQ(f.preview().newText(2), QStringLiteral("README0003"));
    // "Nur Endung": a name without one is left alone and takes no number.
    QTest::keyClick(giltfuer, Qt::Key_Down);
    EXPECT_EQ(giltfuer->currentText(), QStringLiteral("Nur Endung"));
    f.goClick();
    EXPECT_EQ(namesInF(), (QStringList{QStringLiteral("README"), QStringLiteral("a.pdf0001"),
                                       QStringLiteral("c.pdf0002")}));
    // The choice stays for the next batch.
    EXPECT_EQ(giltfuer->currentText(), QStringLiteral("Nur Endung"));
}

}  // namespace
}  // namespace nw
