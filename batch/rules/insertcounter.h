#pragma once
// "Zähler einfügen": one counter per entry, in the order of the plan's
// steps, from an example as the "Namen" tab takes it: an example with a
// digit is numeric (0001, 0002, …: at least as wide as the example), any
// other one alphabetic (aaaa, aaab, …, advanced as the sequential renaming
// advances it).
#include <QString>
#include <optional>

namespace nw {

class CounterRun {
  public:
    // nullopt for an empty example, and for a numeric one that is not a whole
    // number (invalidIntegerMessage names it).
    static std::optional<CounterRun> from(const QString& example);

    bool alphabetic() const { return alphabetic_; }
    // The counter of the next entry.
    QString next();

  private:
    CounterRun() = default;
    bool alphabetic_ = false;
    qint32 start_ = 0;
    qsizetype index_ = 0;
    qsizetype width_ = 0;
    QString letters_;
};

}  // namespace nw
