#pragma once
// Capture times from a table, for plans over an in-memory file system.
#include "batch/plan/capturetimes.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <mutex>

namespace nw::test {

class FixedCaptureTimes : public CaptureTimes {
  public:
    // A capture time without an offset: local wall-clock time.
    void set(const QString& path, QDate date, QTime time) {
        CaptureTime t;
        t.date = date;
        t.time = time;
        t.utcMsecs = QDateTime(date, time).toMSecsSinceEpoch();
        set(path, t);
    }
    void set(const QString& path, const CaptureTime& time) {
        std::lock_guard lock(mutex_);
        times_.insert(path, time);
    }
    std::optional<CaptureTime> of(const QString& path) override {
        std::lock_guard lock(mutex_);
        ++asked_;
        const auto it = times_.constFind(path);
        if (it == times_.constEnd())
            return std::nullopt;
        return *it;
    }
    int asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

  private:
    mutable std::mutex mutex_;
    QHash<QString, CaptureTime> times_;
    int asked_ = 0;
};

}  // namespace nw::test
