/*
 * Undo runs these in order: the journal is read or the run ends there, each stamped entry is
 * checked against the disk, and what could not be handled is put into one message.
 */
#include "batch/run/journal/takeback.h"

#include "batch/run/journal/store.h"

namespace nw {

std::optional<JournalContent> readOrSetAside(const QString& file, UndoResult& result) {
    std::optional<JournalContent> content = readJournal(file);
    // A journal that holds no record is set aside like an unreadable one.
    if (!content || content->empty()) {
        result.setAside = setJournalAside(file);
        result.message = journalSetAsideMessage(result.setAside);
        return std::nullopt;
    }
    result.entries = int(content->renames.size() + content->times.size());
    return content;
}

bool sameEntry(const EntryIdentity& journaled, const std::optional<EntryIdentity>& now,
               std::optional<qint64> endNanos) {
    // Comes before the look at now, so even a missing entry passes here.
    if (journaled.stamp == EntryIdentity::Stamp::None)
        return true;
    // Birth and change times cannot be compared, so the kinds must match too.
    if (!now || now->device != journaled.device || now->inode != journaled.inode ||
        now->stamp != journaled.stamp)
        return false;
    if (journaled.stamp == EntryIdentity::Stamp::Birth)
        return now->stampNanos == journaled.stampNanos;
    // Journaled 100, end 200: 100 to 200 pass, 201 fails, but passes when the end is unknown.
    return now->stampNanos >= journaled.stampNanos && (!endNanos || now->stampNanos <= *endNanos);
}

QString notHandledMessage(const QStringList& paths, int entries, const QString& what) {
    constexpr int kMaxListedPaths = 10;
    QString message = QStringLiteral("%1 von %2 Eintr\u00e4gen konnten nicht %3 werden:")
                          .arg(paths.size())
                          .arg(entries)
                          .arg(what);
    for (int i = 0; i < paths.size() && i < kMaxListedPaths; ++i)
        message += u'\n' + paths[i];
    // Of 12 paths ten are listed, then the ellipsis; the first line still says 12.
    if (paths.size() > kMaxListedPaths)
        message += QStringLiteral("\n\u2026");
    return message;
}

}  // namespace nw
