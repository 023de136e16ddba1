// Presets in the window: saved from the Extras menu, loaded back after the
// fields changed, renamed and deleted; a damaged file is refused whole.
#include "app/control.h"
#include "app/presets.h"
#include "app/statusbar.h"
#include "app/tform1.h"
#include "support/fixedclock.h"
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>

namespace nw {
namespace {

using test::control;

// Answers the modal dialogs that open, one step each, in order: a step
// acts on the dialog that is modal when its turn comes, and clicks through
// queued calls so that the dialog's own loop takes them.
class ModalScript {
  public:
    using Step = std::function<void(QWidget*)>;
    ModalScript() {
        timer_.setInterval(5);
        // Fires inside the event loop of the open dialog, which is how a step runs while the call
        // that opened the dialog is still waiting.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The same dialog is passed over until another one has been modal, as its queued click
            // may still be waiting. A dialog that comes back after a nested one counts as new and
            // takes the next step.
            if (modal == nullptr || modal == last_ || steps_.empty()) {
                return;
            }
            last_ = modal;
            // Taken out of the queue before it runs, so done() tells that the last step has begun,
            // not that its dialog has closed.
            Step step = std::move(steps_.front());
            steps_.pop_front();
            step(modal);
        });
        timer_.start();
    }
    void then(Step step) { steps_.push_back(std::move(step)); }
    bool done() const { return steps_.empty(); }

    static Step name(const QString& text) {
        return [text](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            dialog->setTextValue(text);
            // Queued, so the step returns first and the dialog then closes from its own loop.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        };
    }
    // The list for the texts is held by pointer and must live until the step has run.
    static Step answer(QMessageBox::StandardButton button, QStringList* texts = nullptr) {
        return [button, texts](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr) << modal->metaObject()->className();
            if (texts != nullptr) {
                // Read before the click, since the box may be gone once it is answered.
                texts->append(box->text());
            }
            QMetaObject::invokeMethod(box->button(button), "click", Qt::QueuedConnection);
        };
    }

  private:
    QTimer timer_;
    std::deque<Step> steps_;
    // Serves for comparison alone and is not dereferenced, so it may outlast its dialog.
    QWidget* last_ = nullptr;
};

class PresetsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("C:\\F"));
        fs.setStartDirectory(QStringLiteral("C:\\F"));
        store = std::make_unique<PresetStore>(tmp.path() + QStringLiteral("/vorlagen"));
        // The two null pointers leave the window without a journal and without settings, so what
        // comes back in these tests comes from the preset store.
        form = std::make_unique<TForm1>(
            Services{&fs, &clock, QLocale::c(), false, nullptr, nullptr, store.get()});
    }
    // The preset menu's items as it opens.
    QStringList loadItems() {
        auto* menu = control<QMenu>(*form, "Vorlageladen1");
        // Sends the signal a menu gives before it opens, so its entries are brought up to date
        // without a popup on the screen.
        emit menu->aboutToShow();
        QStringList items;
        for (QAction* a : menu->actions()) {
            items << a->text();
        }
        return items;
    }
    void load(const QString& name) {
        auto* menu = control<QMenu>(*form, "Vorlageladen1");
        emit menu->aboutToShow();
        for (QAction* a : menu->actions()) {
            // Compares with the text as the menu shows it, so a name with an ampersand has to be
            // passed with the ampersand doubled.
            if (a->text() == name) {
                a->trigger();
                return;
            }
        }
        // Reached when no entry had the text; without it a misspelt name would pass as a load that
        // changed nothing.
        ADD_FAILURE() << "no item " << name.toStdString();
    }
    // Answers the name dialog and nothing else, so it suits names that are still free. A taken
    // name brings a second dialog and needs a script of its own.
    void save(const QString& name) {
        ModalScript script;
        script.then(ModalScript::name(name));
        control<QAction>(*form, "AlsVorlagespeichern1")->trigger();
        // The dialog is modal, so trigger comes back after it has closed and the step must have
        // run by then.
        EXPECT_TRUE(script.done());
    }
    void expectShown(const Preset& p) {
        EXPECT_EQ(form->currentPreset(), p);
        // What the user sees, not only what the window gives back.
        EXPECT_EQ(control<QLineEdit>(*form, "beispiel")->text(), p.example);
        EXPECT_EQ(control<QLineEdit>(*form, "zusatz")->text(), p.addition);
        EXPECT_EQ(control<QComboBox>(*form, "modifikation")->currentText(), p.modification);
        EXPECT_EQ(control<QLineEdit>(*form, "modausdr1")->text(), p.param1);
        EXPECT_EQ(control<QLineEdit>(*form, "modausdr2")->text(), p.param2);
        EXPECT_EQ(control<QDateEdit>(*form, "DateTimePicker1")->date(), p.fixedDate);
        // The value of the tab is used as the page's index, so the order of PresetTab has to match
        // the order of the pages.
        EXPECT_EQ(control<QTabWidget>(*form, "Register2")->currentIndex(), int(p.tab));
        EXPECT_EQ(control<QAction>(*form, "Begleitdateienmitnehmen1")->isChecked(), p.sidecars);
    }

    QTemporaryDir tmp;
    MemoryFileSystem fs;
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)};
    // Declared before form, which keeps a plain pointer to it: members go in reverse order, so the
    // window is destroyed first. The same holds for fs and clock above.
    std::unique_ptr<PresetStore> store;
    std::unique_ptr<TForm1> form;
};

// Two presets that differ from the window's start and from each other in
// every field the window shows.
Preset firstPreset() {
    Preset p;
    p.tab = PresetTab::Modifications;
    p.counting = Counting::Alphabetic;
    p.example = QStringLiteral("aaab");
    p.addition = QStringLiteral("Urlaub, \"S\u00fcd\" ");
    p.extension = QStringLiteral("JPG");
    p.order = EntryOrder::Size;
    p.dateChoice = DateChoice::Fixed;
    p.fixedDate = QDate(2024, 2, 29);
    p.rangeStart = QDate(2001, 1, 1);
    p.rangeEnd = QDate(2002, 2, 2);
    p.modification = QStringLiteral("Ausdruck einf\u00fcgen");
    p.param1 = QStringLiteral("[x]");
    p.param2 = QStringLiteral("3");
    p.part = NamePart::Stem;
    // The three switches are set here and left at their defaults in the second preset.
    p.resolveChains = false;
    p.sidecars = true;
    p.numberDuplicates = true;
    return p;
}

// Counting, extension, order and the switches keep the defaults of Preset, so loading this one
// after the first also shows whether a default overwrites a changed field.
Preset secondPreset() {
    Preset p;
    p.tab = PresetTab::Dates;
    p.example = QStringLiteral("0100");
    p.addition = QStringLiteral("Rom ");
    p.dateChoice = DateChoice::CaptureTime;
    p.fixedDate = QDate(1999, 12, 31);
    p.rangeStart = QDate(1990, 5, 5);
    p.rangeEnd = QDate(1995, 6, 6);
    p.modification = QStringLiteral("zuf\u00e4llige Dateinamen vergeben");
    p.param1 = QStringLiteral("7");
    p.param2 = QStringLiteral("9");
    p.part = NamePart::Extension;
    return p;
}

TEST_F(PresetsWindowTest, SavedSettingsComeBackAfterTheFieldsChanged) {
    // An empty store shows a single placeholder entry instead of an empty menu.
    EXPECT_EQ(loadItems(), QStringList{QStringLiteral("(keine Vorlagen)")});
    // Tries the way into the window and back without a file first, so a later failure points to
    // saving or loading. The second preset is left in the fields and is what gets saved next.
    for (const Preset& p : {firstPreset(), secondPreset()}) {
        form->applyPreset(p);
        expectShown(p);
    }
    save(QStringLiteral("Rom & Co"));
    form->applyPreset(firstPreset());
    save(QStringLiteral("Woche"));
    // An ampersand shows as itself, not as a mnemonic.
    EXPECT_EQ(loadItems(), (QStringList{"Rom && Co", "Woche"}));
    // Reads the file through the store, apart from the window, to see that the right values were
    // written.
    EXPECT_EQ(store->load(QStringLiteral("Woche")).preset, firstPreset());

    // The user changes fields by hand, then loads.
    control<QLineEdit>(*form, "beispiel")->setText(QStringLiteral("0009"));
    // Text, list, switch and tab are changed by hand, one of each kind, so the load has to set
    // them back and not just leave them as they were.
    control<QComboBox>(*form, "modifikation")->setCurrentIndex(0);
    control<QAction>(*form, "Begleitdateienmitnehmen1")->trigger();
    control<QTabWidget>(*form, "Register2")->setCurrentIndex(0);
    load(QStringLiteral("Rom && Co"));
    expectShown(secondPreset());
    // The radio buttons are not part of expectShown, so the date choice is checked here: this
    // button stands for the capture time, and RadioButton2 below for the fixed date.
    EXPECT_TRUE(control<QRadioButton>(*form, "RadioButton4")->isChecked());
    // The message shows the name with its single ampersand, not the doubled text of the menu.
    EXPECT_EQ(control<StatusBar>(*form, "sbar")->panelText(0),
              QStringLiteral("Vorlage \u201eRom & Co\u201c geladen."));
    load(QStringLiteral("Woche"));
    expectShown(firstPreset());
    EXPECT_TRUE(control<QRadioButton>(*form, "RadioButton2")->isChecked());
}

TEST_F(PresetsWindowTest, SavingUnderATakenNameAsksFirst) {
    form->applyPreset(firstPreset());
    save(QStringLiteral("Woche"));
    form->applyPreset(secondPreset());
    QStringList asked;
    // The order matters: after No the file must still hold the first preset, and Yes then puts the
    // second in its place. The fields hold the second one both times.
    for (const auto button : {QMessageBox::No, QMessageBox::Yes}) {
        // A new script per round; the old one goes with its timer at the end of the block, so two
        // scripts do not answer the same dialog.
        ModalScript script;
        script.then(ModalScript::name(QStringLiteral("Woche")));
        script.then(ModalScript::answer(button, &asked));
        control<QAction>(*form, "AlsVorlagespeichern1")->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(store->load(QStringLiteral("Woche")).preset,
                  button == QMessageBox::Yes ? secondPreset() : firstPreset());
    }
    // One question per round, with the same words.
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Eine Vorlage \u201eWoche\u201c gibt es schon. "
                                                   "Ersetzen?")));
    // A name no file can have is refused with the reason.
    QStringList refused;
    ModalScript script;
    script.then(ModalScript::name(QStringLiteral("../Woche")));
    // The second dialog is now a message with OK instead of the question, as the name is refused
    // before it is compared with others.
    script.then(ModalScript::answer(QMessageBox::Ok, &refused));
    control<QAction>(*form, "AlsVorlagespeichern1")->trigger();
    EXPECT_EQ(refused, QStringList{QStringLiteral(
                           "Der Name der Vorlage \u201e../Woche\u201c enth\u00e4lt einen "
                           "Schr\u00e4gstrich.")});
    EXPECT_EQ(store->list(), QStringList{QStringLiteral("Woche")});
}

TEST_F(PresetsWindowTest, ADamagedFileIsRefusedWithItsNameAndChangesNothing) {
    form->applyPreset(firstPreset());
    save(QStringLiteral("Gut"));
    QFile good(store->fileOf(QStringLiteral("Gut")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // The damaged files are made from one the window wrote itself, so apart from the replaced text
    // they are what a load would accept.
    const QByteArray text = good.readAll();
    const struct {
        const char* name;
        QByteArray content;
        const char* says;
    } cases[] = {
        // Every key but the last one read: nothing of it may reach the window.
        {"Halb", QByteArray(text).replace("GleicheNamenNummerieren", "Anders"), "besch\u00e4digt"},
        {"Neuer", QByteArray(text).replace("Version=1", "Version=9"), "neueren Version"},
        {"Fremd", QByteArray(text).replace("Ausdruck einf\xC3\xBCgen", "Alles bunt"),
         "unbekannte Modifikation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(store->fileOf(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closed before the load, so that the contents are really in the file.
        file.close();
        // The files hold values of the first preset. With the second one in the fields, a single
        // value taken over from a refused file would show.
        form->applyPreset(secondPreset());
        QStringList shown;
        ModalScript script;
        script.then(ModalScript::answer(QMessageBox::Ok, &shown));
        load(QString::fromLatin1(c.name));
        // An ASSERT, because the text is read by its index below.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(file.fileName())) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.says))) << shown[0].toStdString();
        expectShown(secondPreset());
    }
}

TEST_F(PresetsWindowTest, ManagingRenamesAndDeletes) {
    form->applyPreset(firstPreset());
    save(QStringLiteral("Alt"));
    save(QStringLiteral("Zweite"));
    // Builds a step that marks a preset in the list of the managing dialog and clicks one of its
    // buttons, both found by their object names.
    auto pick = [](const QString& name, const char* button) {
        return [name, button](QWidget* modal) {
            auto* list = modal->findChild<QListWidget*>(QStringLiteral("Vorlagenliste"));
            ASSERT_NE(list, nullptr);
            list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
            // Clicked through the queue, because the button opens another modal dialog: a direct
            // click would run that one while this step is still on the stack.
            QMetaObject::invokeMethod(modal->findChild<QPushButton*>(QLatin1String(button)),
                                      "click", Qt::QueuedConnection);
        };
    };
    QStringList listed;
    ModalScript script;
    // Five steps for the one call below: rename on the list, the new name, the list again for
    // deleting, the question, and the list a last time to close it.
    script.then(pick(QStringLiteral("Alt"), "Umbenennen"));
    script.then(ModalScript::name(QStringLiteral("Neu")));
    script.then([&](QWidget* modal) {
        auto* list = modal->findChild<QListWidget*>(QStringLiteral("Vorlagenliste"));
        for (int i = 0; i < list->count(); ++i) {
            listed << list->item(i)->text();
        }
        // The current entry is noted after the others, to see that the mark stayed on the preset
        // under its new name.
        listed << list->currentItem()->text();
        // The step made by pick is called at once, on the same dialog, so that reading the list
        // and clicking count as one turn.
        pick(QStringLiteral("Zweite"), "Loeschen")(modal);
    });
    script.then(ModalScript::answer(QMessageBox::Yes));
    // Closes the managing dialog itself; until then the trigger below does not return.
    script.then(
        [](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection); });
    // The dialog is modal again after each nested one.
    control<QAction>(*form, "Vorlagenverwalten1")->trigger();
    EXPECT_TRUE(script.done());
    // Two entries in the list, followed by the current one.
    EXPECT_EQ(listed, (QStringList{"Neu", "Zweite", "Neu"}));
    EXPECT_EQ(store->list(), QStringList{QStringLiteral("Neu")});
    EXPECT_EQ(store->load(QStringLiteral("Neu")).preset, firstPreset());
}

// Without a store (tests that keep no files) the items are there but off.
TEST_F(PresetsWindowTest, WithoutAStoreTheItemsAreOff) {
    // The trailing members of Services are left out here, among them the preset store.
    TForm1 bare(Services{&fs, &clock, QLocale::c()});
    for (const char* name : {"AlsVorlagespeichern1", "Vorlagenverwalten1"}) {
        EXPECT_FALSE(control<QAction>(bare, name)->isEnabled()) << name;
    }
    EXPECT_FALSE(control<QMenu>(bare, "Vorlageladen1")->isEnabled());
}

}  // namespace
}  // namespace nw
