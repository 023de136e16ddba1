#pragma once
// Keeps the window painting while a long walk or batch runs on the GUI
// thread. After half a second the pending events are handled, at most every
// 20 ms, while every keystroke, click and close request is held back, so
// nothing else can start in the middle; a pressed Escape is noted, for the
// walks that may end early.
#include <QElapsedTimer>
#include <QObject>

namespace nw {

class BusyPump : public QObject {
  public:
    BusyPump();
    ~BusyPump() override;
    BusyPump(const BusyPump&) = delete;
    BusyPump& operator=(const BusyPump&) = delete;

    // Handles the pending events when it is time; true when it did. Cheap
    // otherwise, so it may be called once per entry.
    bool tick();
    bool escapePressed() const { return escape_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static constexpr qint64 kQuietMs = 500;
    static constexpr qint64 kIntervalMs = 20;
    QElapsedTimer started_;
    QElapsedTimer lastPump_;
    bool pumping_ = false;
    bool escape_ = false;
};

}  // namespace nw
