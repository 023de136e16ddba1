/*
 * Callbacks of a running batch append their argument to one public list per kind, which a test
 * reads after the run. Order is kept within a kind, not between kinds, and there is no lock.
 */
#pragma once
#include "batch/run/reporter.h"
#include "common/printers.h"

#include <QStringList>
#include <vector>

namespace nw::test {

// Keeps every report of a batch, in order.
class RecordingReporter : public BatchReporter {
  public:
    void setProgressMaximum(int maximum) override { maximums.push_back(maximum); }
    void setProgressPosition(int position) override { positions.push_back(position); }
    void renameFailed(const QString& oldPath) override { failures.append(oldPath); }
    void setCountText(const QString& text) override { countTexts.append(text); }

    std::vector<int> maximums;
    std::vector<int> positions;
    QStringList failures;
    QStringList countTexts;
};

}  // namespace nw::test
