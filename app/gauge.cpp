#include "app/gauge.h"

#include <QPainter>
#include <algorithm>

namespace nw {

Gauge::Gauge(QWidget* parent) : QWidget(parent) {}

int Gauge::percent() const {
    if (maximum_ <= 0) {
        return 0;
    }
    return static_cast<int>(static_cast<qint64>(position_) * 100 / maximum_);
}

void Gauge::setMaximum(int maximum) {
    // A batch sets the same maximum before every entry: only a change paints.
    const int before = maximum_;
    maximum_ = std::max(0, maximum);
    if (position_ > maximum_) {
        position_ = maximum_;
    }
    if (maximum_ != before) {
        update();
    }
}

void Gauge::setPosition(int position) {
    const int before = percent();
    position_ = std::clamp(position, 0, maximum_);
    // During a batch only the gauge repaints, and only when its figure
    // changes, and no more often than a screen can show it: the last step
    // and the reset to 0 always paint, others wait for the next paint.
    if (percent() != before) {
        if (position_ == maximum_ || position_ == 0 || !lastPaint_.isValid() ||
            lastPaint_.elapsed() >= kPaintIntervalMs) {
            repaint();
        } else {
            update();
        }
    }
    Q_EMIT positionSet(position_);
}

void Gauge::paintEvent(QPaintEvent*) {
    lastPaint_.start();
    QPainter p(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.fillRect(inner, Qt::white);
    const int done =
        maximum_ > 0 ? static_cast<int>(static_cast<qint64>(inner.width()) * position_ / maximum_)
                     : 0;
    p.fillRect(QRect(inner.left(), inner.top(), done, inner.height()), QColor(128, 0, 0));
    const QString text = QString::number(percent()) + QLatin1Char('%');
    // The figure reads white on the bar and black on the rest.
    p.setClipRect(QRect(inner.left(), inner.top(), done, inner.height()));
    p.setPen(Qt::white);
    p.drawText(inner, Qt::AlignCenter, text);
    p.setClipRect(QRect(inner.left() + done, inner.top(), inner.width() - done, inner.height()));
    p.setPen(Qt::black);
    p.drawText(inner, Qt::AlignCenter, text);
}

}  // namespace nw
