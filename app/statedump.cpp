/*
 * Turns what the main window shows into lines of text and keeps a file in step with it.
 * WindowState finds the controls by object name and appends their texts, states and places, with
 * addNodes walking the folder tree last. A timer in StateDump calls write, which adds the barrier
 * count and the type-ahead flag and replaces the file only if the text differs from the last one
 * written. The event filter on the application feeds those two values, so a key shows up in the
 * file at a later tick. The form and its named controls must exist for as long as the timer runs.
 */
#include "app/statedump.h"

#include "app/tform1.h"
#include "platform/winpath.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTabBar>
#include <algorithm>

namespace nw {

namespace {

// A control of the window, found by its name in the window.
template <typename T>
T* control(const TForm1& form, const char* name) {
    // The search covers all descendants and needs both the name and the type to match, so changing
    // a control's class or object name means changing the call here too.
    T* found = form.findChild<T*>(QLatin1String(name));
    Q_ASSERT_X(found != nullptr, "WindowState", name);
    return found;
}

QString oneLine(QString text) {
    return text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where a widget (or a part of it) lies in the window.
QString placeIn(TForm1& form, const QWidget* widget, QRect part = QRect()) {
    // The default QRect() is invalid and stands for the whole widget. A caller whose own rectangle
    // may be invalid must test it first, as addNodes does.
    if (!part.isValid()) {
        part = widget->rect();
    }
    // The part is in the widget's own coordinates, so it is moved by the widget's origin in the
    // window: 0,0,100,20 in a widget at 10,30 gives "10,30,100,20". mapTo requires the form to be
    // an ancestor of the widget.
    return rectText(part.translated(widget->mapTo(&form, QPoint(0, 0))));
}

// Writes a parent before its children and goes down only into expanded nodes. A collapsed node
// still shows how many child rows the model holds for it, in the last field.
void addNodes(TForm1& form, const QTreeView* tree, const QModelIndex& parent, QString& out) {
    const QAbstractItemModel* model = tree->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        QString path = form.NodePath(index);
        path.chop(1);  // "C:", "C:\tmp", as a user names them
        // visualRect answers in viewport coordinates, hence the viewport and not the tree in
        // placeIn below. An invalid rectangle is written as "-", since placeIn would take it for
        // the whole viewport.
        const QRect place = tree->visualRect(index);
        out +=
            QStringLiteral("node=%1|%2|%3|%4\n")
                .arg(oneLine(path))
                .arg(place.isValid() ? placeIn(form, tree->viewport(), place) : QStringLiteral("-"))
                .arg(tree->isExpanded(index) ? 1 : 0)
                .arg(model->rowCount(index));
        if (tree->isExpanded(index)) {
            addNodes(form, tree, index, out);
        }
    }
}

}  // namespace

// The lines come in a fixed order, so an unchanged window gives an equal text; StateDump::write
// relies on this to tell whether anything changed.
QString WindowState(TForm1& form) {
    QString out;
    auto add = [&out](const char* key, const QString& value) {
        out += QLatin1String(key) + QLatin1Char('=') + oneLine(value) + QLatin1Char('\n');
    };
    const auto* tree = control<QTreeView>(form, "TreeView1");
    const auto* spin = control<SpinEdit>(form, "SpinEdit1");
    const auto* pages = control<QTabWidget>(form, "Register2");
    const auto* panels = control<StatusBar>(form, "sbar");
    add("title", form.windowTitle());
    // TForm1::CurrentDirectory cuts the directory out of this same caption, dropping 14 characters
    // in front and 2 at the end, so this line also tells the current directory.
    add("frame", control<QGroupBox>(form, "GroupBox2")->title());
    add("panel0", panels->panelText(0));
    add("panel1", panels->panelText(1));
    add("selected", QString::number(form.selection().count()));
    add("beispiel", control<QLineEdit>(form, "beispiel")->text());
    add("zusatz", control<QLineEdit>(form, "zusatz")->text());
    add("reihenfolge", control<QComboBox>(form, "reihenfolge")->currentText());
    add("namealt", control<QLabel>(form, "namealt")->text());
    add("nameneu", control<QLabel>(form, "nameneu")->text());
    add("modifikation", control<QComboBox>(form, "modifikation")->currentText());
    add("modausdr1", control<QLineEdit>(form, "modausdr1")->text());
    add("modausdr2", control<QLineEdit>(form, "modausdr2")->text());
    add("spin.text", spin->text());
    add("spin.value", QString::number(spin->value()));
    add("page", QString::number(pages->currentIndex()));
    add("picker1", control<QDateEdit>(form, "DateTimePicker1")->date().toString(Qt::ISODate));
    add("picker2", control<QDateEdit>(form, "DateTimePicker2")->date().toString(Qt::ISODate));
    add("picker3", control<QDateEdit>(form, "DateTimePicker3")->date().toString(Qt::ISODate));
    // An open label editor is a line edit inside the tree.
    const QLineEdit* editor = tree->viewport()->findChild<QLineEdit*>();
    // The null test must come first, as there is no editor while no label is being edited. A
    // hidden one counts as not editing.
    add("tree.editing", QString::number(editor != nullptr && editor->isVisible() ? 1 : 0));
    add("tree.current", form.NodePath(tree->currentIndex()));
    // The preview column as shown, its header, and whether undo is offered.
    const QAbstractItemModel* list = control<QAbstractItemView>(form, "ListBox1")->model();
    add("preview.header", list->headerData(1, Qt::Horizontal).toString());
    // At most 20 rows are written: with 25 entries the lines run from preview.0 to preview.19,
    // while "selected" above still says 25.
    for (int row = 0; row < std::min(list->rowCount(), 20); ++row) {
        out += QStringLiteral("preview.%1=%2\n")
                   .arg(row)
                   .arg(oneLine(list->index(row, 1).data().toString()));
    }
    // The rows' entries by name, in the order the list shows them.
    for (int row = 0; row < std::min(list->rowCount(), 20); ++row) {
        out += QStringLiteral("list.%1=%2\n")
                   .arg(row)
                   .arg(oneLine(namePart(list->index(row, 0).data().toString())));
    }
    add("undo",
        QString::number(
            control<QAction>(form, "LetzteAktionrueckgaengigmachen1")->isEnabled() ? 1 : 0));
    add("redo",
        QString::number(
            control<QAction>(form, "RueckgaengiggemachteAktionwiederholen1")->isEnabled() ? 1 : 0));
    add("sidecars",
        QString::number(control<QAction>(form, "Begleitdateienmitnehmen1")->isChecked() ? 1 : 0));
    add("numberdupes",
        QString::number(control<QAction>(form, "GleicheneueNamennummerieren1")->isChecked() ? 1
                                                                                            : 0));

    // Serves both the focus line and the "at." lines. The first item is the key written to the
    // file, which may differ from the object name, as "apply" does for SpeedButton2.
    const std::pair<const char*, const QWidget*> named[] = {
        {"beispiel", control<QLineEdit>(form, "beispiel")},
        {"zusatz", control<QLineEdit>(form, "zusatz")},
        {"erweiterung", control<QLineEdit>(form, "erweiterung")},
        {"alphnum", control<QComboBox>(form, "alphnum")},
        {"reihenfolge", control<QComboBox>(form, "reihenfolge")},
        {"modifikation", control<QComboBox>(form, "modifikation")},
        {"modausdr1", control<QLineEdit>(form, "modausdr1")},
        {"modausdr2", control<QLineEdit>(form, "modausdr2")},
        {"spin", spin},
        {"picker1", control<QDateEdit>(form, "DateTimePicker1")},
        {"picker2", control<QDateEdit>(form, "DateTimePicker2")},
        {"picker3", control<QDateEdit>(form, "DateTimePicker3")},
        {"tree", tree},
        {"filelist", control<QListView>(form, "FileListBox1")},
        {"listbox", control<QAbstractItemView>(form, "ListBox1")},
        {"filter", control<QComboBox>(form, "FilterComboBox1")},
        {"apply", control<QToolButton>(form, "SpeedButton2")},
        {"checkbox1", control<QCheckBox>(form, "CheckBox1")},
        // The options of the dates tab, picked with the arrow keys.
        {"radio2", control<QRadioButton>(form, "RadioButton2")},
        {"radio3", control<QRadioButton>(form, "RadioButton3")},
        {"radio4", control<QRadioButton>(form, "RadioButton4")},
    };
    QString focus = QStringLiteral("-");
    // The focus may sit in an inner widget, so the walk goes up the parents until one is listed:
    // an open label editor leads over the viewport to "tree". With no focus, or no listed
    // ancestor, "-" remains.
    for (const QWidget* w = QApplication::focusWidget(); w != nullptr && focus == u"-";
         w = w->parentWidget()) {
        for (const auto& [name, widget] : named) {
            if (w == widget) {
                focus = QLatin1String(name);
            }
        }
    }
    add("focus", focus);
    for (const auto& [name, widget] : named) {
        // Controls on a tab page that is not in front are not visible and get no line.
        if (widget->isVisible()) {
            out += QStringLiteral("at.%1=%2\n").arg(QLatin1String(name), placeIn(form, widget));
        }
    }
    const QTabBar* tabs = pages->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        // The number is the tab's index, the same count from 0 as in "page".
        out += QStringLiteral("at.tab%1=%2\n").arg(i).arg(placeIn(form, tabs, tabs->tabRect(i)));
    }
    addNodes(form, tree, QModelIndex(), out);
    return out;
}

StateDump::StateDump(TForm1& form, QString path) : form_(form), path_(std::move(path)) {
    connect(&timer_, &QTimer::timeout, this, &StateDump::write);
    // The first tick always writes, because last_ starts empty and the state never is.
    timer_.start(50);
    QCoreApplication::instance()->installEventFilter(this);
}

bool StateDump::eventFilter(QObject* watched, QEvent* event) {
    // Seen once per key, where it reaches a window, before any widget.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Qt passes a key on from the window to widgets; only the delivery to the QWindow counts here,
    // so one key is not handled twice.
    if (!watched->isWindowType()) {
        return false;
    }
    if (key->key() != Qt::Key_Pause) {
        // Taken on the release, after the press reached the views' type-ahead,
        // so the interval counted here never ends before theirs.
        if (event->type() == QEvent::KeyRelease && !key->text().isEmpty()) {
            // Keys without text, such as the arrows or Shift, leave the interval running as it
            // was.
            lastTextKey_.start();
        }
        return false;
    }
    // A Pause key held down counts once; its repeats and its release are swallowed below without
    // counting.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
        // Queued behind whatever the keys before it queued.
        QMetaObject::invokeMethod(
            this, [this] { ++barrier_; }, Qt::QueuedConnection);
    }
    return true;
}

void StateDump::write() {
    // The item views join keys typed within the keyboard input interval into
    // one search; typeahead=0 says the next key starts a new one.
    const bool typing =
        lastTextKey_.isValid() && lastTextKey_.elapsed() <= QApplication::keyboardInputInterval();
    // Both lines are part of the compared text, so a barrier press reaches the file even if the
    // window looks the same, and so does the end of the type-ahead interval, which no event
    // announces.
    const QString state = WindowState(form_) + QStringLiteral("barrier=%1\n").arg(barrier_) +
                          QStringLiteral("typeahead=%1\n").arg(typing ? 1 : 0);
    if (state == last_) {
        return;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit; without a commit the
    // earlier file stays.
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(state.toUtf8());
        if (file.commit()) {
            // Remembered only after a successful commit, so a failed open or commit is tried again
            // at the next tick.
            last_ = state;
        }
    }
}

}  // namespace nw
