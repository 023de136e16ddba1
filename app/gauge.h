#pragma once
#include <QElapsedTimer>
#include <QWidget>

namespace nw {

// A horizontal progress bar: the done part in maroon, the rest in white, the
// percentage in the middle. The position always stays within 0..maximum.
// Screen readers meet it as a progress bar with its range and value.
class Gauge : public QWidget {
    Q_OBJECT
  public:
    explicit Gauge(QWidget* parent = nullptr);

    int maximum() const { return maximum_; }
    int position() const { return position_; }
    int percent() const;
    void setMaximum(int maximum);
    void setPosition(int position);

  Q_SIGNALS:
    // After every setPosition, with the position the gauge now holds.
    void positionSet(int position);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Tells screen readers the value changed.
    void announce();
    static constexpr qint64 kPaintIntervalMs = 20;
    int maximum_ = 100;
    QElapsedTimer lastPaint_;
    int position_ = 0;
};

}  // namespace nw
