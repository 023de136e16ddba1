#include "app/busypump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <system_error>
#include <thread>

namespace nw {

bool holdBack(QEvent* event, bool& escape) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                escape = true;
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
            return false;
    }
}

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
    if (pumping_ && holdBack(event, escape_)) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

class WorkThread::Forward : public BatchReporter {
  public:
    explicit Forward(WorkThread& owner) : owner_(owner) {}
    void setProgressMaximum(int maximum) override {
        if (owner_.inline_)
            owner_.window_.setProgressMaximum(maximum);
        else
            owner_.push({Call::Maximum, maximum, {}});
    }
    void setProgressPosition(int position) override {
        if (owner_.inline_)
            owner_.window_.setProgressPosition(position);
        else
            owner_.push({Call::Position, position, {}});
    }
    void setCountText(const QString& text) override {
        if (owner_.inline_)
            owner_.window_.setCountText(text);
        else
            owner_.push({Call::Count, 0, text});
    }
    void renameFailed(const QString& oldPath) override {
        if (owner_.inline_) {
            owner_.window_.renameFailed(oldPath);
            return;
        }
        owner_.push({Call::Failed, 0, oldPath});
        owner_.waitSeen(++failed_);
    }

  private:
    WorkThread& owner_;
    unsigned failed_ = 0;
};

WorkThread::WorkThread(BatchReporter& window)
    : window_(window), forward_(std::make_unique<Forward>(*this)) {
    QCoreApplication::instance()->installEventFilter(this);
}

WorkThread::WorkThread() : WorkThread(quiet()) {}

BatchReporter& WorkThread::quiet() {
    // Keeps no state: one serves every runner.
    static SilentReporter reporter;
    return reporter;
}

WorkThread::~WorkThread() {
    QCoreApplication::instance()->removeEventFilter(this);
}

BatchReporter& WorkThread::reporter() {
    return *forward_;
}

void WorkThread::push(Call call) {
    const std::lock_guard lock(mutex_);
    // A failed rename waits for its box: not for the gathering drain.
    const bool now = call.kind == Call::Failed && gathering_;
    pending_.push_back(std::move(call));
    if (!posted_ || now) {
        posted_ = true;
        gathering_ = false;
        QMetaObject::invokeMethod(
            this, [this] { drain(false); }, Qt::QueuedConnection);
    }
}

void WorkThread::waitSeen(unsigned failed) {
    std::unique_lock lock(mutex_);
    seenChanged_.wait(lock, [&] { return failedSeen_ >= failed; });
}

// In slices of a few milliseconds, so a long backlog of gauge steps never
// keeps the loop from other events.
void WorkThread::drain(bool all) {
    if (draining_) {
        return;  // a box opened by the calls runs its own loop
    }
    draining_ = true;
    QElapsedTimer slice;
    slice.start();
    constexpr qint64 kSliceMs = 8;
    bool handled = false;
    while (true) {
        if (next_ == backlog_.size()) {
            backlog_.clear();
            next_ = 0;
            const std::lock_guard lock(mutex_);
            backlog_.swap(pending_);
            gathering_ = false;
            if (backlog_.empty()) {
                if (all || !handled) {
                    posted_ = false;
                } else {
                    // Work that reports once per entry would post, and wake
                    // this thread, once per entry: while its calls keep
                    // coming they gather for a few milliseconds, and the
                    // next drain comes by timer without a post.
                    gathering_ = true;
                    QTimer::singleShot(kGatherMs, this, [this] { drain(false); });
                }
                break;
            }
        }
        handled = true;
        const Call& call = backlog_[next_++];
        switch (call.kind) {
            case Call::Maximum:
                window_.setProgressMaximum(call.value);
                break;
            case Call::Position:
                window_.setProgressPosition(call.value);
                break;
            case Call::Count:
                window_.setCountText(call.text);
                break;
            case Call::Failed: {
                const bool held = holding_;
                holding_ = false;
                window_.renameFailed(call.text);
                holding_ = held;
                {
                    const std::lock_guard lock(mutex_);
                    ++failedSeen_;
                }
                seenChanged_.notify_all();
                break;
            }
        }
        if (!all && slice.elapsed() >= kSliceMs) {
            // posted_ stays set: the next slice is this one's to post.
            QMetaObject::invokeMethod(
                this, [this] { drain(false); }, Qt::QueuedConnection);
            break;
        }
    }
    draining_ = false;
}

void WorkThread::run(const std::function<void()>& work) {
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread thread;
    try {
        thread = std::thread([&] {
            work();
            done = true;
            // Posted, so it cannot be lost before the loop runs.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the work runs here, the window waits.
        inline_ = true;
        work();
        inline_ = false;
        return;
    }
    holding_ = true;
    while (!done) {
        loop.exec();
    }
    thread.join();
    drain(true);
    holding_ = false;
}

bool WorkThread::eventFilter(QObject* watched, QEvent* event) {
    bool escape = false;
    if (holding_ && holdBack(event, escape)) {
        if (escape) {
            escape_.store(true, std::memory_order_relaxed);
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace nw
