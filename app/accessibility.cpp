/*
 * Prepares the main window's widgets for screen readers and for work without a mouse.
 * describeControls() collects the widgets in a Controls value, then sets the label buddies, the
 * names and descriptions, and last the Tab order. describe() puts the texts on a widget and passes
 * them on to the inner parts of choice boxes and number fields; describeChoice() and
 * describeCalendar() build on it for two special cases. Where a widget's own text should stay what
 * is read out, just a description is set. The date pickers have to be named before their
 * calendars, which copy those names.
 */
#include "app/accessibility.h"

#include "app/controls.h"
#include "app/gauge.h"
#include "app/statusbar.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

namespace nw {

namespace {

// Both texts land on the widget itself and then on its inner parts. An empty description is
// skipped, so one that was set earlier stays in place. The widget must exist, as it is used
// without a test.
void describe(QWidget* widget, const QString& name, const QString& description = {}) {
    widget->setAccessibleName(name);
    if (!description.isEmpty()) {
        widget->setAccessibleDescription(description);
    }
    // The text field inside a choice box or a number field takes the
    // keystrokes, and a choice box's list is reached when it opens: a
    // screen reader names them like their box.
    QList<QWidget*> parts;
    // The casts pick the kind at run time: a choice box contributes its list and, when editable,
    // its text field; a number or date field contributes its text field; other widgets leave the
    // list of parts empty.
    if (auto* box = qobject_cast<QComboBox*>(widget)) {
        parts << box->view();
    }
    if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)) {
        // Direct children only, so the field is the box's own and not an editor nested deeper. A
        // choice box that cannot be edited has no such child, and the loop does nothing.
        for (QLineEdit* edit : widget->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
            parts << edit;
        }
    }
    for (QWidget* part : parts) {
        part->setAccessibleName(name);
        if (!description.isEmpty()) {
            part->setAccessibleDescription(description);
        }
    }
}

// A choice box reads out its current choice as its name on this platform,
// so its description says what the box is for.
void describeChoice(QComboBox* box, const QString& name, const QString& purpose) {
    // With the name Dateifilter and the purpose "welche Dateien die Dateiliste zeigt." the
    // description becomes "Dateifilter: welche Dateien die Dateiliste zeigt." The purposes
    // therefore start in lower case and end with a full stop.
    describe(box, name, name + QStringLiteral(": ") + purpose);
}

// The drop-down calendar of a date picker, named after its picker. Its parts
// carry Qt's object names.
void describeCalendar(QCalendarWidget* calendar, const QString& picker) {
    // QDateEdit hands out a calendar only while its popup is switched on, so null is an ordinary
    // case here.
    if (calendar == nullptr) {
        return;
    }
    calendar->setAccessibleName(QStringLiteral("Kalender: ") + picker);
    const struct {
        const char* part;
        const char* name;
    } parts[] = {
        {"qt_calendar_calendarview", "Tage des Monats"},
        {"qt_calendar_prevmonth", "Voriger Monat"},
        {"qt_calendar_nextmonth", "Nächster Monat"},
        {"qt_calendar_yearedit", "Jahr"},
    };
    for (const auto& [part, name] : parts) {
        // A part that is not found is passed over. Unlike the window's own controls, these names
        // belong to Qt, and nothing here insists on them.
        if (auto* widget = calendar->findChild<QWidget*>(QLatin1String(part))) {
            // The names are decoded as UTF-8, which the ä in "Nächster" needs. Going through
            // describe() also names the text field inside a part that is a number field.
            describe(widget, QString::fromUtf8(name));
        }
    }
    // These two read out the month and the year they show.
    if (auto* month = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_monthbutton"))) {
        // Just the description: an accessible name would take the place of the button's text, and
        // the month shown would no longer be read.
        month->setAccessibleDescription(QStringLiteral("Monat wählen"));
    }
    if (auto* year = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_yearbutton"))) {
        year->setAccessibleDescription(QStringLiteral("Jahr ändern"));
    }
}

// The window's controls, found by their names in the window.
struct Controls {
    explicit Controls(const QWidget& window) : window_(window) {}
    // Has to stay declared before the control pointers. Members are initialised in the order of
    // declaration, and each pointer's initialiser calls find(), which reads window_.
    const QWidget& window_;
    template <typename T>
    T* find(const char* name) const {
        // The search goes through all levels below the window and matches type and name together.
        // A control with the right name but another type gives null as well, and the assertion
        // then reports the name in debug builds.
        T* control = window_.findChild<T*>(QLatin1String(name));
        Q_ASSERT_X(control != nullptr, "describeControls", name);
        return control;
    }
    QCheckBox* CheckBox1 = find<QCheckBox>("CheckBox1");
    QDateEdit* DateTimePicker1 = find<QDateEdit>("DateTimePicker1");
    QDateEdit* DateTimePicker2 = find<QDateEdit>("DateTimePicker2");
    QDateEdit* DateTimePicker3 = find<QDateEdit>("DateTimePicker3");
    QListView* FileListBox1 = find<QListView>("FileListBox1");
    QComboBox* FilterComboBox1 = find<QComboBox>("FilterComboBox1");
    Gauge* Gauge1 = find<Gauge>("Gauge1");
    QLabel* Label1 = find<QLabel>("Label1");
    QLabel* Label18 = find<QLabel>("Label18");
    QLabel* Label19 = find<QLabel>("Label19");
    QLabel* Label5 = find<QLabel>("Label5");
    QLabel* Label8 = find<QLabel>("Label8");
    QAbstractItemView* ListBox1 = find<QAbstractItemView>("ListBox1");
    QRadioButton* RadioButton2 = find<QRadioButton>("RadioButton2");
    QRadioButton* RadioButton3 = find<QRadioButton>("RadioButton3");
    QRadioButton* RadioButton4 = find<QRadioButton>("RadioButton4");
    QTabWidget* Register2 = find<QTabWidget>("Register2");
    QToolButton* SpeedButton1 = find<QToolButton>("SpeedButton1");
    QToolButton* SpeedButton2 = find<QToolButton>("SpeedButton2");
    SpinEdit* SpinEdit1 = find<SpinEdit>("SpinEdit1");
    QTreeView* TreeView1 = find<QTreeView>("TreeView1");
    QToolButton* allemarkieren = find<QToolButton>("allemarkieren");
    QComboBox* alphnum = find<QComboBox>("alphnum");
    QLineEdit* beispiel = find<QLineEdit>("beispiel");
    // QWidget matches whatever widget class carries the name. That is enough here, and for
    // modifikationen and naenderung, because they just receive an accessible name.
    QWidget* daenderung = find<QWidget>("daenderung");
    QLineEdit* erweiterung = find<QLineEdit>("erweiterung");
    QComboBox* reihenfolge = find<QComboBox>("reihenfolge");
    QLineEdit* modausdr1 = find<QLineEdit>("modausdr1");
    QLineEdit* modausdr2 = find<QLineEdit>("modausdr2");
    QComboBox* modifikation = find<QComboBox>("modifikation");
    QWidget* modifikationen = find<QWidget>("modifikationen");
    QLabel* modlabel1 = find<QLabel>("modlabel1");
    QLabel* modlabel2 = find<QLabel>("modlabel2");
    QWidget* naenderung = find<QWidget>("naenderung");
    QLabel* namealt = find<QLabel>("namealt");
    QLabel* nameneu = find<QLabel>("nameneu");
    StatusBar* sbar = find<StatusBar>("sbar");
    QLineEdit* zusatz = find<QLineEdit>("zusatz");
};

}  // namespace

void describeControls(QWidget& window) {
    // All lookups happen in this one constructor call, so the controls must exist under their
    // final object names before describeControls() is called.
    const Controls f(window);
    // Labels lead to their fields (Alt plus a marked letter is not used: the
    // captions carry no mnemonics) and give screen readers the field's name.
    f.Label5->setBuddy(f.SpinEdit1);
    f.Label1->setBuddy(f.beispiel);
    f.Label19->setBuddy(f.zusatz);
    f.Label18->setBuddy(f.erweiterung);
    f.Label8->setBuddy(f.DateTimePicker3);
    // These two fields get no accessible name further down. Without the buddies a screen reader
    // would have none to read for them.
    f.modlabel1->setBuddy(f.modausdr1);
    f.modlabel2->setBuddy(f.modausdr2);

    describe(f.TreeView1, QStringLiteral("Laufwerke und Verzeichnisse"),
             QStringLiteral("Das gewählte Verzeichnis zeigt die Dateiliste."));
    describe(f.FileListBox1, QStringLiteral("Dateiauswahl"),
             QStringLiteral("Dateien des Verzeichnisses; markierte Dateien werden ausgewählt."));
    describe(f.ListBox1, QStringLiteral("Ausgewählte Dateien"),
             QStringLiteral("Auf diese Dateien und Verzeichnisse wird die Änderung angewendet."));
    describeChoice(f.FilterComboBox1, QStringLiteral("Dateifilter"),
                   QStringLiteral("welche Dateien die Dateiliste zeigt."));
    describe(f.SpinEdit1, QStringLiteral("Zyklische Auswahl"),
             QStringLiteral("Markiert jede n-te Datei der Dateiliste; 0 hebt die Auswahl auf."));
    describe(f.allemarkieren, QStringLiteral("Alle Dateien im Verzeichnis markieren"));
    describe(f.SpeedButton2, QStringLiteral("Änderungen anwenden"),
             QStringLiteral("Wendet die Einstellungen der gewählten Seite auf alle ausgewählten "
                            "Dateien an."));
    describe(f.SpeedButton1, QStringLiteral("Programm beenden"));

    describe(f.Register2, QStringLiteral("Art der Änderung"));
    // The bar is a widget of its own and the one that takes the keyboard focus, so naming the tab
    // widget alone would not be enough.
    describe(f.Register2->tabBar(), QStringLiteral("Art der Änderung"),
             QStringLiteral("Namen, Datum oder Modifikationen"));
    // The tab bar's scroll buttons appear only when the tabs do not fit.
    const auto scrollers = f.Register2->tabBar()->findChildren<QToolButton*>();
    for (QToolButton* scroller : scrollers) {
        // The direction comes from the button's object name. A tool button without "Left" in it
        // counts as the right one, which holds as long as the bar has no tool buttons besides its
        // two scrollers.
        scroller->setAccessibleName(scroller->objectName().contains(QStringLiteral("Left"))
                                        ? QStringLiteral("Reiter nach links blättern")
                                        : QStringLiteral("Reiter nach rechts blättern"));
    }
    describe(f.naenderung, QStringLiteral("Namen"));
    describe(f.daenderung, QStringLiteral("Datum"));
    describe(f.modifikationen, QStringLiteral("Modifikationen"));

    describeChoice(f.alphnum, QStringLiteral("Zählweise"),
                   QStringLiteral("numerisch zählt mit Ziffern, alphabetisch mit Buchstaben."));
    describe(f.beispiel, QStringLiteral("Beispiel"),
             QStringLiteral("Der erste Zähler, etwa 0001 oder aaaa; seine Länge gilt für alle."));
    describe(f.zusatz, QStringLiteral("Zusatz"),
             QStringLiteral("Text vor dem Zähler in jedem neuen Namen."));
    // The caption is copied at this moment, so it must already be set. A caption changed later
    // would not reach the accessible name; the same goes for the three radio buttons below.
    describe(f.CheckBox1, f.CheckBox1->text(),
             QStringLiteral("Der Name des Verzeichnisses wird zum Zusatz."));
    describe(f.erweiterung, QStringLiteral("Dateierweiterung"),
             QStringLiteral("Neue Erweiterung ohne Punkt; leer behält jede Datei ihre eigene."));
    describeChoice(f.reihenfolge, QStringLiteral("Reihenfolge"),
                   QStringLiteral("in welcher Folge die Einträge gezählt und geändert werden."));
    // No accessible name for these two labels: their text stays what is read out, and the
    // description tells the old name from the new one.
    f.namealt->setAccessibleDescription(QStringLiteral("Beispiel: alter Name"));
    f.nameneu->setAccessibleDescription(QStringLiteral("Beispiel: neuer Name"));

    describe(f.RadioButton3, f.RadioButton3->text(),
             QStringLiteral("Jede Datei erhält ein zufälliges Datum im Zeitraum."));
    describe(f.DateTimePicker2, QStringLiteral("Zufällig, von"),
             QStringLiteral("Anfang des Zeitraums der zufälligen Daten."));
    describe(f.DateTimePicker3, QStringLiteral("bis"),
             QStringLiteral("Ende des Zeitraums der zufälligen Daten."));
    describe(f.RadioButton2, f.RadioButton2->text(),
             QStringLiteral("Alle Dateien erhalten dasselbe Datum."));
    describe(f.DateTimePicker1, QStringLiteral("Auf das Datum"),
             QStringLiteral("Das Datum, das alle Dateien erhalten."));
    describe(f.RadioButton4, f.RadioButton4->text(),
             QStringLiteral("Jede Datei erhält das Datum, an dem das Foto aufgenommen wurde."));

    // Must follow the describe() calls for the pickers, because the name is read from the picker
    // now. DateTimePicker3, named "bis", gives the calendar "Kalender: bis"; before that call
    // nothing would follow the colon.
    for (QDateEdit* picker : {f.DateTimePicker1, f.DateTimePicker2, f.DateTimePicker3}) {
        describeCalendar(picker->calendarWidget(), picker->accessibleName());
    }

    describeChoice(f.modifikation, QStringLiteral("Modifikation"),
                   QStringLiteral("wie die vorhandenen Namen geändert werden."));
    // The two expression fields take their names from their labels, whose
    // captions follow the chosen modification.
    f.modausdr1->setAccessibleDescription(QStringLiteral("Erster Wert der Modifikation."));
    f.modausdr2->setAccessibleDescription(QStringLiteral("Zweiter Wert der Modifikation."));

    describe(f.Gauge1, QStringLiteral("Fortschritt"));
    f.sbar->setAccessibleName(QStringLiteral("Statusleiste"));
    // The panels keep their texts as names, so a screen reader reads the message.
    const auto panels = f.sbar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    const QString panelDescriptions[] = {QStringLiteral("Meldung"), QStringLiteral("Anzahl")};
    // Bounded by both the panels present and the two texts: a missing panel is no error, and a
    // third one would stay without a description. The texts are matched by the order in which the
    // labels were added.
    for (qsizetype i = 0; i < panels.size() && i < 2; ++i) {
        panels[i]->setAccessibleDescription(panelDescriptions[i]);
    }

    // The picture buttons are reached with the Tab key after the filter box,
    // so everything can be done without a mouse. A click still leaves the
    // focus where it was.
    for (QWidget* button :
         {static_cast<QWidget*>(f.allemarkieren), static_cast<QWidget*>(f.SpeedButton2),
          static_cast<QWidget*>(f.SpeedButton1)}) {
        button->setFocusPolicy(Qt::TabFocus);
    }
    // Each call places its second widget directly behind its first, so the chain is built from the
    // front: filter box, allemarkieren, SpeedButton2, SpeedButton1. Made in another order, a later
    // call could move a button away from the one already placed behind it.
    QWidget::setTabOrder(f.FilterComboBox1, f.allemarkieren);
    QWidget::setTabOrder(f.allemarkieren, f.SpeedButton2);
    QWidget::setTabOrder(f.SpeedButton2, f.SpeedButton1);
}

}  // namespace nw
