#pragma once
#include "platform/clock.h"

#include <QDateTime>

#include <utility>

namespace nw {

// A clock that always tells the same instant.
class FixedClock : public Clock {
  public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }

  private:
    QDateTime at_;
};

}  // namespace nw
