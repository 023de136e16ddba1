#include "app/busypump.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace nw {

BusyPump::BusyPump() {
    started_.start();
    QCoreApplication::instance()->installEventFilter(this);
}

BusyPump::~BusyPump() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool BusyPump::tick() {
    if (started_.elapsed() < kQuietMs ||
        (lastPump_.isValid() && lastPump_.elapsed() < kIntervalMs)) {
        return false;
    }
    pumping_ = true;
    QCoreApplication::processEvents();
    pumping_ = false;
    lastPump_.start();
    return true;
}

bool BusyPump::eventFilter(QObject* watched, QEvent* event) {
    // Only while this pump hands out events: a box the batch shows between
    // two ticks takes its clicks as usual.
    if (!pumping_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                escape_ = true;
            }
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            // The window closes once the work is done, not in its middle.
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace nw
