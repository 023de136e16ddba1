/*
 * Turns an example into a counter that hands out one value per call. The kind is settled once in
 * from(); next() then changes the run's state, so calls must follow the order of the entries.
 */
#include "batch/rules/insertcounter.h"

#include "batch/rules/sequential.h"

#include <algorithm>

namespace nw {

std::optional<CounterRun> CounterRun::from(const QString& example) {
    if (example.isEmpty()) {
        return std::nullopt;
    }
    CounterRun run;
    const bool hasDigit = std::any_of(example.begin(), example.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!hasDigit) {
        run.alphabetic_ = true;
        run.letters_ = example;
        return run;
    }
    const std::optional<qint32> start = parseWholeNumber(example);
    if (!start) {
        return std::nullopt;
    }
    run.start_ = *start;
    run.width_ = example.size();
    return run;
}

QString CounterRun::next() {
    // The letters are copied before they advance, so the first entry gets the example itself.
    if (alphabetic_) {
        QString counter = letters_;
        advanceAlphabeticCounter(letters_);
        return counter;
    }
    return numericCounter(start_, index_++, width_);
}

}  // namespace nw
