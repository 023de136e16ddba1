#pragma once
// What undo and redo share: they report the entries they could not handle
// together at the end, never one box each.
#include "batch/journal.h"
#include "batch/journalformat.h"
#include "batch/reporter.h"

#include <QStringList>

namespace nw {

// Passes the gauge on and collects the failed renames.
class CollectingReporter : public BatchReporter {
  public:
    explicit CollectingReporter(BatchReporter& inner) : inner_(inner) {}
    void setProgressMaximum(int maximum) override { inner_.setProgressMaximum(maximum); }
    void setProgressPosition(int position) override { inner_.setProgressPosition(position); }
    void renameFailed(const QString& oldPath) override { failed << oldPath; }
    void setCountText(const QString&) override {}
    QStringList failed;

  private:
    BatchReporter& inner_;
};

// The journal's content; nullopt when it cannot be read, and then it is set
// aside (result says where), for left in place it would be "the latest" for
// ever and hide every batch before it.
inline std::optional<JournalContent> readOrSetAside(const QString& file, UndoResult& result) {
    std::optional<JournalContent> content = readJournal(file);
    if (!content || content->empty()) {
        result.setAside = setJournalAside(file);
        result.message = journalSetAsideMessage(result.setAside);
        return std::nullopt;
    }
    result.entries = int(content->renames.size() + content->times.size());
    return content;
}

// "N von M Einträgen konnten nicht <what> werden:" and the first paths, one
// per line.
inline QString notHandledMessage(const QStringList& paths, int entries, const QString& what) {
    constexpr int kMaxListedPaths = 10;
    QString message = QStringLiteral("%1 von %2 Eintr\u00e4gen konnten nicht %3 werden:")
                          .arg(paths.size())
                          .arg(entries)
                          .arg(what);
    for (int i = 0; i < paths.size() && i < kMaxListedPaths; ++i)
        message += u'\n' + paths[i];
    if (paths.size() > kMaxListedPaths)
        message += QStringLiteral("\n\u2026");
    return message;
}

}  // namespace nw
