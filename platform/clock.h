#pragma once
#include <QDateTime>

namespace nw {

// The time source; tests give a fixed one.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;  // current instant
};

// Milliseconds since midnight, universal time: the start seed of the generator.
quint32 millisecondsSinceMidnightUtc(const QDateTime& instant);

}  // namespace nw
