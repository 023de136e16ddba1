/*
 * Reads the system clock as UTC and reduces an instant to milliseconds into its day.
 */
#include "platform/clock.h"

namespace nw {

QDateTime Clock::now() const {
    return QDateTime::currentDateTimeUtc();
}

quint32 millisecondsSinceMidnightUtc(const QDateTime& instant) {
    return quint32(instant.toUTC().time().msecsSinceStartOfDay());
}

}  // namespace nw
