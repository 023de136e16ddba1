#pragma once
// Keeps the window answering while long work runs. BusyPump serves work on
// the GUI thread: after half a second the pending events are handled, at
// most every 20 ms. WorkThread moves the work to a thread of its own and
// lets the window's event loop run all the time. Both hold back every
// keystroke, click and close request meanwhile, so nothing else can start
// in the middle; a pressed Escape is noted, for the walks that may end early.
#include "batch/run/reporter.h"

#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QEvent;

namespace nw {

// Whether event is input that must wait for the work's end (a close request
// is ignored too); a pressed Escape sets escape.
bool holdBack(QEvent* event, bool& escape);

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

// Runs one piece of work on a thread of its own while the window's event
// loop keeps running; run() returns once the work has ended. The work talks
// to the window only through reporter(): its calls reach the window's
// reporter on the GUI thread in the order they were made, all of them
// before run() returns, and renameFailed() waits until the window's has
// returned (the user has seen the box). While such a box is open, input
// goes to it as usual. Work that may end early (the walks) asks
// escapePressed() from its own thread.
class WorkThread : public QObject {
  public:
    explicit WorkThread(BatchReporter& window);
    // For work that reports nothing.
    WorkThread();
    ~WorkThread() override;
    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    // For the work's thread only.
    BatchReporter& reporter();
    void run(const std::function<void()>& work);
    // Whether Escape was pressed while run() held input back; for either thread.
    bool escapePressed() const { return escape_.load(std::memory_order_relaxed); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class Forward;
    struct Call {
        enum Kind : unsigned char { Maximum, Position, Count, Failed } kind;
        int value = 0;
        QString text;
    };
    static BatchReporter& quiet();
    static constexpr int kGatherMs = 10;
    void push(Call call);  // the work's thread
    void drain(bool all);  // the GUI thread
    void waitSeen(unsigned failed);

    BatchReporter& window_;
    std::unique_ptr<Forward> forward_;
    std::mutex mutex_;
    std::condition_variable seenChanged_;
    std::vector<Call> pending_;  // under mutex_
    bool posted_ = false;        // under mutex_: a drain is on its way
    bool gathering_ = false;     // under mutex_: that drain comes by timer
    unsigned failedSeen_ = 0;    // under mutex_
    // The GUI thread's side.
    std::vector<Call> backlog_;
    size_t next_ = 0;
    bool draining_ = false;
    bool holding_ = false;
    bool inline_ = false;  // no thread could be made
    std::atomic<bool> escape_{false};
};

}  // namespace nw
