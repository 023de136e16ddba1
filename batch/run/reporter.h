#pragma once
// How a batch reports while it walks the selection. The window implements it
// with the gauge, the status bar and modal boxes; tests record the calls.
#include <QString>

namespace nw {

class BatchReporter {
  public:
    virtual ~BatchReporter() = default;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    // A rename failed; returns once the user has seen it. oldPath is the entry
    // exactly as the selection holds it.
    virtual void renameFailed(const QString& oldPath) = 0;
    // The count text of the status bar (empty to clear it).
    virtual void setCountText(const QString& text) = 0;
};

// Reports to nobody: where no one watches a gauge (the command line), and
// what failed comes back in the result.
class SilentReporter : public BatchReporter {
  public:
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void renameFailed(const QString&) override {}
    void setCountText(const QString&) override {}
};

// How a batch ended. A stopped batch hit a value that does not convert; the
// message is shown to the user and the caller skips its final reset.
struct BatchResult {
    bool stopped = false;
    QString message;
    int renamed = 0;
    int failed = 0;
    // The journal could not be written: nothing was changed, and message
    // belongs into the status bar rather than an error box.
    bool journalRefused = false;
    // A journal written in parts could not take the next one: the batch
    // stopped there, what ran stays (and can be undone).
    bool cutOff = false;
};

// The text of the box that reports a failed rename.
QString renameErrorText(const QString& oldPath);

}  // namespace nw
