/*
 * Checks how the order chosen in the window decides which entry gets which number, in the list, in
 * the example labels and in the renamed files. The fixture puts four files into a memory file
 * system and selects them; a test then picks an order by its text, has the preview planned at once
 * and compares the rows. Sizes double as identity, since they stay with a file when its name
 * changes. The last test builds its own windows over one settings file to see that the choice is
 * remembered.
 */
#include "app/formfixture.h"
#include "platform/winpath.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace nw {
namespace {

using namespace Qt::StringLiterals;
using test::control;

// Four files in the selection's order of names, with sizes against it.
class OrderWindowTest : public test::FormTest {
  protected:
    // The names are picked so that the orders disagree: as text Bild10 comes before Bild2, by
    // number after it, and by size Bild1 is last. Bild2 and Foto share 10 bytes to test a tie.
    // They are selected out of order on purpose, as the selection sorts them by name.
    void SetUp() override {
        const struct {
            QString name;
            qint64 size;
        } files[] = {
            {u"Bild10.jpg"_s, 30}, {u"Bild1.jpg"_s, 40}, {u"Bild2.jpg"_s, 10}, {u"Foto.jpg"_s, 10}};
        for (const auto& f : files)
            fs.addFile(u"C:\\F\\"_s + f.name, AttrArchive, f.size);
        showActive();
        select({u"Bild10.jpg"_s, u"Bild1.jpg"_s, u"Bild2.jpg"_s, u"Foto.jpg"_s});
    }
    void choose(const QString& order) {
        QComboBox* box = control<QComboBox>(form(), "reihenfolge");
        // The text must match an item exactly: findText gives -1 for an unknown one, which would
        // leave the box without a choice.
        box->setCurrentIndex(box->findText(order));
        // Plans right away, so a test can read the rows without waiting.
        form().updatePreview();
    }
    // The list as it shows: the entry's name and its new name, row by row.
    QStringList rows() {
        QStringList texts;
        const QAbstractItemModel* m = control<QAbstractItemView>(form(), "ListBox1")->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            // Column 0 holds the full path, so it is cut to the name to keep the expected rows
            // short.
            texts << namePartView(m->index(row, 0).data().toString()).toString() + u" > "_s +
                         m->index(row, 1).data().toString();
        }
        return texts;
    }
};

TEST_F(OrderWindowTest, TheListAndTheCountersFollowTheChosenOrder) {
    form().updatePreview();
    const QStringList byName = {u"Bild1.jpg > 0001.jpg"_s, u"Bild10.jpg > 0002.jpg"_s,
                                u"Bild2.jpg > 0003.jpg"_s, u"Foto.jpg > 0004.jpg"_s};
    EXPECT_EQ(rows(), byName);
    const struct {
        QString order;
        QStringList rows;
    } cases[] = {
        {u"Name, Zahlen nach Wert"_s,
         {u"Bild1.jpg > 0001.jpg"_s, u"Bild2.jpg > 0002.jpg"_s, u"Bild10.jpg > 0003.jpg"_s,
          u"Foto.jpg > 0004.jpg"_s}},
        // Equal sizes in name order.
        {u"Gr\u00f6\u00dfe"_s,
         {u"Bild2.jpg > 0001.jpg"_s, u"Foto.jpg > 0002.jpg"_s, u"Bild10.jpg > 0003.jpg"_s,
          u"Bild1.jpg > 0004.jpg"_s}},
        // Nothing here has a capture time: every entry keeps its place.
        {u"Aufnahmedatum"_s, byName},
        {u"Name"_s, byName},
    };
    // The cases run on one window, one after the other. Aufnahmedatum follows the size order and
    // still expects the name order, so a sort has to start from the selection and not from the
    // rows as they last stood.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order.toStdString());
        choose(c.order);
        EXPECT_EQ(rows(), c.rows);
    }
    // The last case left the order at Name, so the size order is chosen again before the batch
    // runs.
    choose(u"Gr\u00f6\u00dfe"_s);
    form().goClick();
    // Bild2 (10) 0001, Foto (10) 0002, Bild10 (30) 0003, Bild1 (40) 0004.
    std::map<QString, qint64> sizes;
    const auto reader = fs.openDirectory(u"C:\\F"_s);
    ASSERT_TRUE(reader);
    DirEntry e;
    while (reader->next(e)) {
        // Keeps the folder's own dot entries out of the map.
        if (e.name.endsWith(u".jpg"_s))
            sizes[e.name] = e.size;
    }
    EXPECT_EQ(
        sizes,
        (std::map<QString, qint64>{
            {u"0001.jpg"_s, 10}, {u"0002.jpg"_s, 10}, {u"0003.jpg"_s, 30}, {u"0004.jpg"_s, 40}}));
}

TEST_F(OrderWindowTest, TheCurrentRowStaysOnItsEntryWhenTheOrderChanges) {
    form().updatePreview();
    QAbstractItemView* list = control<QAbstractItemView>(form(), "ListBox1");
    list->setCurrentIndex(list->model()->index(0, 0));  // Bild1.jpg
    choose(u"Gr\u00f6\u00dfe"_s);
    // Bild1 is the largest with 40 bytes, so it moves from row 0 to row 3 and the current row has
    // to go with it.
    EXPECT_EQ(list->currentIndex().row(), 3);
    EXPECT_EQ(list->currentIndex().data().toString(), u"C:\\F\\Bild1.jpg"_s);
    // A change of the selection gives the rows the selection's order until
    // the next plan.
    select({u"Bild2.jpg"_s, u"Foto.jpg"_s, u"Bild10.jpg"_s});
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), u"C:\\F\\Bild10.jpg"_s);
    // Now the plan sorts by size again: Bild2 and Foto with 10 bytes each, in name order, then
    // Bild10 with 30.
    form().updatePreview();
    EXPECT_EQ(rows(), (QStringList{u"Bild2.jpg > 0001.jpg"_s, u"Foto.jpg > 0002.jpg"_s,
                                   u"Bild10.jpg > 0003.jpg"_s}));
}

TEST_F(OrderWindowTest, TheExampleShowsTheEntryTheCounterStartsWith) {
    QLabel* namealt = control<QLabel>(form(), "namealt");
    QLabel* nameneu = control<QLabel>(form(), "nameneu");
    control<QLineEdit>(form(), "zusatz")->setText(u"Urlaub "_s);
    const struct {
        QString order;
        QString first;
    } cases[] = {
        {u"Gr\u00f6\u00dfe"_s, u"Bild2.jpg"_s},
        {u"Name"_s, u"Bild1.jpg"_s},
        {u"Name, Zahlen nach Wert"_s, u"Bild1.jpg"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order.toStdString());
        choose(c.order);
        // The example, the first row and the first number must agree on one entry, whatever the
        // order.
        EXPECT_EQ(namealt->text(), c.first);
        EXPECT_EQ(rows().first(), c.first + u" > Urlaub 0001.jpg"_s);
        EXPECT_EQ(nameneu->text(), u"Urlaub 0001.jpg"_s);
    }
    // A new selection shows its own first entry until its plan lands, then
    // the first in the chosen order; typing keeps it.
    choose(u"Gr\u00f6\u00dfe"_s);
    select({u"Bild10.jpg"_s, u"Bild1.jpg"_s});
    EXPECT_EQ(namealt->text(), u"Bild1.jpg"_s);
    form().updatePreview();
    EXPECT_EQ(namealt->text(), u"Bild10.jpg"_s);  // 30 bytes before 40
    // Foto has 10 bytes and Bild1 has 40, so the plan puts Foto first although it comes last by
    // name.
    select({u"Bild1.jpg"_s, u"Foto.jpg"_s});
    form().updatePreview();
    EXPECT_EQ(namealt->text(), u"Foto.jpg"_s);
    // There is no updatePreview after this, so the new example name has to come from the change of
    // the text itself.
    control<QLineEdit>(form(), "zusatz")->setText(u"Meer "_s);
    EXPECT_EQ(namealt->text(), u"Foto.jpg"_s);
    EXPECT_EQ(nameneu->text(), u"Meer 0001.jpg"_s);
    EXPECT_EQ(namealt->toolTip(), u"Foto.jpg"_s);
}

TEST(OrderWindow, TheBoxFollowsTheExtensionHasItsLabelAndIsRemembered) {
    QTemporaryDir config;
    QSettings settings(config.filePath(u"namwandel.ini"_s), QSettings::IniFormat);
    test::FormEnv env;
    // Both windows share one QSettings object, which is declared before them and so outlives them.
    // It writes to a temporary file and leaves the user's settings alone.
    const auto make = [&] {
        return std::make_unique<TForm1>(
            Services{&env.fs, &env.clock, QLocale::c(), false, nullptr, &settings});
    };
    {
        auto form = make();
        form->show();
        QComboBox* box = control<QComboBox>(*form, "reihenfolge");
        EXPECT_EQ(box->currentText(), u"Name"_s);
        EXPECT_FALSE(box->isEditable());
        EXPECT_EQ(box->count(), 5);
        // Tab must lead from the extension straight to this box.
        EXPECT_EQ(control<QLineEdit>(*form, "erweiterung")->nextInFocusChain(), box);
        // As the label's buddy, the box gets the focus when the label's shortcut key is pressed.
        EXPECT_EQ(control<QLabel>(*form, "Label20")->buddy(), box);
        EXPECT_FALSE(box->accessibleName().isEmpty());
        box->setCurrentIndex(box->findText(u"Aufnahmedatum"_s));
    }
    // The first window is gone by now, so the choice can have reached this one only through the
    // settings.
    auto again = make();
    EXPECT_EQ(control<QComboBox>(*again, "reihenfolge")->currentText(), u"Aufnahmedatum"_s);
}

}  // namespace
}  // namespace nw
