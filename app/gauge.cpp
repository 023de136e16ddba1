#include "app/gauge.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>

namespace nw {

namespace {

// What a screen reader learns of the gauge: a progress bar with its range
// and value, as Qt's own progress bar reports them.
class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit GaugeAccessible(Gauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value) {
            return QString::number(gauge()->percent()) + QLatin1Char('%');
        }
        return QAccessibleWidget::text(type);
    }
    QVariant currentValue() const override { return gauge()->position(); }
    // The user cannot move it.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return gauge()->maximum(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

  private:
    Gauge* gauge() const { return static_cast<Gauge*>(widget()); }
};

QAccessibleInterface* gaugeAccessible(const QString&, QObject* object) {
    if (auto* gauge = qobject_cast<Gauge*>(object)) {
        return new GaugeAccessible(gauge);
    }
    return nullptr;
}

}  // namespace

Gauge::Gauge(QWidget* parent) : QWidget(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(gaugeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void Gauge::announce() {
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(this, position_);
        QAccessible::updateAccessibility(&change);
    }
}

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
        announce();
    }
}

void Gauge::setPosition(int position) {
    const int before = percent();
    position_ = std::clamp(position, 0, maximum_);
    // During a batch only the gauge repaints, and only when its figure
    // changes, and no more often than a screen can show it: the last step
    // and the reset to 0 always paint, others wait for the next paint.
    if (percent() != before) {
        // A screen reader hears the figure the bar shows, not every step.
        announce();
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
