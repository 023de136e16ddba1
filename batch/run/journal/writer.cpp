#include "batch/run/journal/writer.h"

#include "batch/run/journal/format.h"

#include <unistd.h>

namespace nw {

QString journalWriteFailedMessage() {
    return QStringLiteral(
        "Journal für \"Rückgängig\" kann nicht geschrieben werden, nichts wurde geändert!");
}

QString journalCutOffMessage() {
    return QStringLiteral(
        "Journal für \"Rückgängig\" kann nicht weitergeschrieben werden, "
        "die übrigen Einträge bleiben unverändert!");
}

JournalWriter::JournalWriter(const JournalStore& store, FileSystem* fs) : store_(store), fs_(fs) {}

// begin() comes from the run's thread; parts may come from the part feed's.
// Where the file system allows no looks from there, the records of those
// parts carry the number alone.
EntryBatch* JournalWriter::looks() {
    if (fs_ == nullptr)
        return nullptr;
    if (std::this_thread::get_id() == owner_) {
        if (!looks_)
            looks_ = fs_->entryBatch();
        return looks_.get();
    }
    return threadLooks_.get();
}

JournalWriter::~JournalWriter() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool JournalWriter::begin(const BatchPlan& plan, bool inParts, QString& message) {
    message.clear();
    if (fs_ != nullptr && !plan.isDates()) {
        looks_ = fs_->entryBatch();
        threadLooks_ = looks_->forAnotherThread();
    }
    // Its records come with its parts.
    if (inParts)
        return true;
    QByteArray text = journalHead(plan);
    const int records =
        appendRecords(text, plan, 0, int(plan.steps.size()), plan.isDates() ? nullptr : looks());
    appendPlanEnd(text);
    // A batch that can change nothing leaves no journal: undo would have
    // nothing to take back and would hide the batch before.
    if (records == 0)
        return true;
    return create(text, message);
}

// The journal is made with its first part that holds a record: until then
// the batch has changed nothing. Each later part is flushed (the file's
// data) before the run may touch its entries.
bool JournalWriter::part(const BatchPlan& plan, int from, int to, QString& message) {
    QByteArray text = fd_ < 0 ? journalHead(plan) : QByteArray();
    const int records = appendRecords(text, plan, from, to, plan.isDates() ? nullptr : looks());
    if (to == int(plan.steps.size()) && (fd_ >= 0 || records > 0))
        appendPlanEnd(text);
    if (fd_ < 0)
        return records == 0 || create(text, message);
    if (writeAll(fd_, text.constData(), text.size()) && ::fdatasync(fd_) == 0)
        return true;
    message = journalCutOffMessage();
    return false;
}

bool JournalWriter::create(const QByteArray& text, QString& message) {
    fd_ = store_.create(wantedFile_, text, file_);
    if (fd_ < 0) {
        message = journalWriteFailedMessage();
        return false;
    }
    message.clear();
    return true;
}

// No flush to disk for the mark: forcing it out would force out every
// rename of the batch with it. Lost in a crash, the batch merely looks
// unfinished, and its undo finds the entries where they are.
void JournalWriter::finish() {
    if (fd_ < 0)
        return;
    QByteArray mark(kCompleteMark);
    mark += '\n';
    writeAll(fd_, mark.constData(), mark.size());
    ::close(fd_);
    fd_ = -1;
}

namespace {

template <typename Plan>
BatchResult journaled(FileSystem& fs, Plan&& plan, BatchReporter& reporter,
                      const JournalStore& store, bool resolveChains) {
    JournalWriter writer(store, &fs);
    ExecuteOptions options;
    options.resolveChains = resolveChains;
    options.observer = &writer;
    return executePlan(fs, std::forward<Plan>(plan), reporter, options);
}

}  // namespace

BatchResult runJournaled(FileSystem& fs, const BatchPlan& plan, BatchReporter& reporter,
                         const JournalStore& store, bool resolveChains) {
    return journaled(fs, plan, reporter, store, resolveChains);
}

BatchResult runJournaled(FileSystem& fs, BatchPlan&& plan, BatchReporter& reporter,
                         const JournalStore& store, bool resolveChains) {
    return journaled(fs, std::move(plan), reporter, store, resolveChains);
}

}  // namespace nw
