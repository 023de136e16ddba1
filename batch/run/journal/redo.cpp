// Redo: a batch taken back is applied again from its journal. The journal
// says what the batch did, never what the disk holds now, so the records
// become a plan of their own, checked like any plan (nothing replaced, an
// entry that is no longer the one the batch renamed is left alone), and the
// plan runs journaled: the redo can be taken back like the batch itself.
#include "batch/run/journal/redo.h"

#include "batch/plan/classify.h"
#include "batch/plan/dateplans.h"
#include "batch/run/journal/writer.h"

#include <QFile>

namespace nw {

namespace {

// The renames again, from where undo put the entries back.
BatchPlan renamePlan(FileSystem& fs, const JournalContent& content, bool resolveChains) {
    BatchPlan plan;
    plan.kind = BatchKind::Modification;
    plan.steps.reserve(content.renames.size());
    for (const RenameRecord& r : content.renames) {
        PlanStep s;
        s.oldPath = r.oldPath;
        s.setNewPath(r.newPath);
        plan.steps.push_back(std::move(s));
    }
    classifyRenames(fs, plan, {}, {}, resolveChains);
    const std::unique_ptr<EntryBatch> looks = fs.entryBatch();
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        PlanStep& s = plan.steps[i];
        if (isSkippedByRun(s.cls))
            continue;
        // Under its old name now, but another file than the batch's: its
        // number was handed on, or it was replaced since the undo.
        const RenameRecord& r = content.renames[i];
        const bool sameNumber = r.id == 0 || s.id == 0 || s.id == r.id;
        if (!sameNumber || !sameEntry(r.identity, looks->identity(s.oldPath), std::nullopt))
            s.cls = StepClass::EntryMissing;
    }
    return plan;
}

// The times again, where the file still carries the time undo gave back.
BatchPlan timePlan(FileSystem& fs, const JournalContent& content) {
    BatchPlan plan;
    plan.kind = BatchKind::FixedDate;
    plan.steps.reserve(content.times.size());
    for (const TimeRecord& t : content.times) {
        PlanStep s;
        s.oldPath = t.path;
        s.setNewPath(t.path);
        s.newTime = t.newTime;
        plan.steps.push_back(std::move(s));
    }
    const std::unique_ptr<EntryBatch> looks = fs.entryBatch();
    lookAtDateSteps(*looks, plan, 0, plan.steps.size());
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        PlanStep& s = plan.steps[i];
        const TimeRecord& t = content.times[i];
        if (s.cls == StepClass::Ok && s.hasOldTime && s.oldTime == t.oldTime &&
            s.oldTimeNanos == t.oldNanos)
            continue;
        // Changed since, gone, or no file any more: left as it is.
        s.cls = StepClass::EntryMissing;
    }
    return plan;
}

}  // namespace

UndoResult redoJournal(FileSystem& fs, const JournalStore& store, const QString& journalFile,
                       BatchReporter& reporter, bool resolveChains) {
    UndoResult result;
    const std::optional<JournalContent> content = readOrSetAside(journalFile, result);
    if (!content)
        return result;
    // The redo's own journal takes the place of the batch it applies again,
    // so undo and redo stay one stack: the batches above are still to be
    // redone, the ones below to be undone.
    const QString undone = undoneJournalName(journalFile);
    if (undone != journalFile && !QFile::rename(journalFile, undone)) {
        result.refused = true;
        result.message = journalWriteFailedMessage();
        return result;
    }
    BatchPlan plan =
        content->renames.empty() ? timePlan(fs, *content) : renamePlan(fs, *content, resolveChains);
    // A journal holds renames or times, never both; the times of a batch
    // that had both would come in a second plan.
    JournalWriter writer(store, &fs);
    writer.setFile(plainJournalName(undone));
    std::vector<StepOutcome> outcomes;
    ExecuteOptions options;
    options.resolveChains = resolveChains;
    options.observer = &writer;
    options.outcomes = &outcomes;
    CollectingReporter collect(reporter);
    const BatchPlan& ran = plan;
    const BatchResult r = executePlan(fs, ran, collect, options);
    if (r.journalRefused) {
        result.refused = true;
        result.message = r.message;
        return result;
    }
    // Every entry not applied again is listed: failed, or left out by the
    // plan (gone, changed since, its new name taken).
    QStringList left;
    for (size_t row = 0; row < ran.steps.size(); ++row) {
        const StepOutcome o = row < outcomes.size() ? outcomes[row] : StepOutcome::NotRun;
        if (o == StepOutcome::Done && ran.steps[row].cls != StepClass::Unchanged)
            ++result.restored;
        else if (o != StepOutcome::Done && ran.steps[row].cls != StepClass::Unchanged)
            left << ran.steps[row].oldPath;
    }
    // Applied again (as far as it went): its journal now stands for it. A
    // redo that changed nothing leaves the batch where it was, to redo
    // later (say with chains resolved), and no journal of its own.
    if (!writer.file().isEmpty())
        QFile::remove(result.restored > 0 ? undone : writer.file());
    result.notRestored = int(left.size());
    result.notRestoredPaths = left;
    if (r.cutOff) {
        result.message = r.message;
    } else if (!left.isEmpty()) {
        result.message = notHandledMessage(left, result.entries, QStringLiteral("wiederholt"));
    }
    return result;
}

UndoResult redoLatest(FileSystem& fs, const JournalStore& store, BatchReporter& reporter,
                      bool resolveChains) {
    const std::optional<JournalInfo> j = store.nextRedo();
    if (!j) {
        UndoResult r;
        r.nothingToUndo = true;
        return r;
    }
    return redoJournal(fs, store, j->file, reporter, resolveChains);
}

}  // namespace nw
