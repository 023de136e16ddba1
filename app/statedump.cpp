#include "app/statedump.h"

#include "app/tform1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTabBar>
#include <algorithm>

namespace nw {

namespace {

QString oneLine(QString text) {
    return text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where a widget (or a part of it) lies in the window.
QString placeIn(TForm1& form, const QWidget* widget, QRect part = QRect()) {
    if (!part.isValid()) {
        part = widget->rect();
    }
    return rectText(part.translated(widget->mapTo(&form, QPoint(0, 0))));
}

void addNodes(TForm1& form, const QModelIndex& parent, QString& out) {
    const QAbstractItemModel* model = form.TreeView1->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        QString path = form.NodePath(index);
        path.chop(1);  // "C:", "C:\tmp", as a user names them
        const QRect place = form.TreeView1->visualRect(index);
        out += QStringLiteral("node=%1|%2|%3|%4\n")
                   .arg(oneLine(path))
                   .arg(place.isValid() ? placeIn(form, form.TreeView1->viewport(), place)
                                        : QStringLiteral("-"))
                   .arg(form.TreeView1->isExpanded(index) ? 1 : 0)
                   .arg(model->rowCount(index));
        if (form.TreeView1->isExpanded(index)) {
            addNodes(form, index, out);
        }
    }
}

}  // namespace

QString WindowState(TForm1& form) {
    QString out;
    auto add = [&out](const char* key, const QString& value) {
        out += QLatin1String(key) + QLatin1Char('=') + oneLine(value) + QLatin1Char('\n');
    };
    add("title", form.windowTitle());
    add("frame", form.GroupBox2->title());
    add("panel0", form.sbar->panelText(0));
    add("panel1", form.sbar->panelText(1));
    add("selected", QString::number(form.selection().count()));
    add("beispiel", form.beispiel->text());
    add("zusatz", form.zusatz->text());
    add("modifikation", form.modifikation->currentText());
    add("modausdr1", form.modausdr1->text());
    add("modausdr2", form.modausdr2->text());
    add("spin.text", form.SpinEdit1->text());
    add("spin.value", QString::number(form.SpinEdit1->value()));
    add("page", QString::number(form.Register2->currentIndex()));
    add("picker1", form.DateTimePicker1->date().toString(Qt::ISODate));
    add("picker2", form.DateTimePicker2->date().toString(Qt::ISODate));
    add("picker3", form.DateTimePicker3->date().toString(Qt::ISODate));
    // An open label editor is a line edit inside the tree.
    const QLineEdit* editor = form.TreeView1->viewport()->findChild<QLineEdit*>();
    add("tree.editing", QString::number(editor != nullptr && editor->isVisible() ? 1 : 0));
    add("tree.current", form.NodePath(form.TreeView1->currentIndex()));
    // The preview column as shown, its header, and whether undo is offered.
    const QAbstractItemModel* list = form.ListBox1->model();
    add("preview.header", list->headerData(1, Qt::Horizontal).toString());
    for (int row = 0; row < std::min(list->rowCount(), 20); ++row) {
        out += QStringLiteral("preview.%1=%2\n")
                   .arg(row)
                   .arg(oneLine(list->index(row, 1).data().toString()));
    }
    add("undo", QString::number(form.LetzteAktionrueckgaengigmachen1->isEnabled() ? 1 : 0));
    add("redo", QString::number(form.RueckgaengiggemachteAktionwiederholen1->isEnabled() ? 1 : 0));

    const std::pair<const char*, const QWidget*> named[] = {
        {"beispiel", form.beispiel},         {"zusatz", form.zusatz},
        {"erweiterung", form.erweiterung},   {"alphnum", form.alphnum},
        {"modifikation", form.modifikation}, {"modausdr1", form.modausdr1},
        {"modausdr2", form.modausdr2},       {"spin", form.SpinEdit1},
        {"picker1", form.DateTimePicker1},   {"picker2", form.DateTimePicker2},
        {"picker3", form.DateTimePicker3},   {"tree", form.TreeView1},
        {"filelist", form.FileListBox1},     {"listbox", form.ListBox1},
        {"filter", form.FilterComboBox1},    {"apply", form.SpeedButton2},
        {"checkbox1", form.CheckBox1},
    };
    QString focus = QStringLiteral("-");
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
        if (widget->isVisible()) {
            out += QStringLiteral("at.%1=%2\n").arg(QLatin1String(name), placeIn(form, widget));
        }
    }
    const QTabBar* tabs = form.Register2->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        out += QStringLiteral("at.tab%1=%2\n").arg(i).arg(placeIn(form, tabs, tabs->tabRect(i)));
    }
    addNodes(form, QModelIndex(), out);
    return out;
}

StateDump::StateDump(TForm1& form, QString path) : form_(form), path_(std::move(path)) {
    connect(&timer_, &QTimer::timeout, this, &StateDump::write);
    timer_.start(50);
    QCoreApplication::instance()->installEventFilter(this);
}

bool StateDump::eventFilter(QObject* watched, QEvent* event) {
    // Seen once per key, where it reaches a window, before any widget.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Pause || !watched->isWindowType()) {
        return false;
    }
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
        // Queued behind whatever the keys before it queued.
        QMetaObject::invokeMethod(
            this, [this] { ++barrier_; }, Qt::QueuedConnection);
    }
    return true;
}

void StateDump::write() {
    const QString state = WindowState(form_) + QStringLiteral("barrier=%1\n").arg(barrier_);
    if (state == last_) {
        return;
    }
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(state.toUtf8());
        if (file.commit()) {
            last_ = state;
        }
    }
}

}  // namespace nw
