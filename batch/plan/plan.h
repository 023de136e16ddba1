#pragma once
// A batch as a plan: for every selection entry, its old path and new path (or
// its old and new last-write time) and what stands in its way, computed
// without changing the disk. The preview shows a plan, the executor runs the
// same plan, and the journal records it, so the three cannot disagree.
//
// Every plan function reads only: one pass over each directory that holds
// entries (renames), or one look at each entry (dates). They may run on a
// worker thread when the file system allows it (PosixFileSystem does); a
// stop request makes them return early with `cancelled` set.
#include "batch/plan/stepclass.h"
#include "platform/filesystem.h"
#include "platform/winpath.h"

#include <QString>
#include <QStringList>
#include <stop_token>
#include <vector>

namespace nw {

enum class BatchKind {
    Numeric,
    Alphabetic,
    Modification,
    FixedDate,
    RandomDates,
    CaptureDates,  // each file's last-write time becomes its capture time
};

// One per entry, so kept to 88 bytes: a plan of a million entries holds a
// million of them. The narrow fields have room for far more than a plan
// can hold (rows, sidecar members) or an entry can give (count, nanos).
struct PlanStep {
    QString oldPath;

  private:
    QString newTail_;  // see newPath()

  public:
    // Renames: the new path, kept as the name that follows oldPath's folder
    // part (a million steps then do not each repeat their folder), or whole
    // where it is oldPath itself or does not start with that folder.
    QString newPath() const;
    void setNewPath(QString path);
    // The new path as a name in oldPath's folder.
    void setNewName(QString name);
    // The new path's part after oldPath's folder part; empty where it does
    // not start with that folder.
    QStringView newName() const {
        if (!newWhole_) {
            return newTail_;
        }
        const QStringView dir = directoryPartView(oldPath);
        return newTail_.startsWith(dir) ? QStringView(newTail_).mid(dir.size()) : QStringView();
    }
    bool newPathInFolder() const {
        return !newWhole_ || newTail_.startsWith(directoryPartView(oldPath));
    }
    // A step from oldPath to newPath, the rest as a new step has it.
    static PlanStep rename(QString oldPath, QString newPath) {
        PlanStep s;
        s.oldPath = std::move(oldPath);
        s.setNewPath(std::move(newPath));
        return s;
    }
    // The new path is oldPath: the step changes no name.
    bool keepsPath() const {
        return newWhole_ ? newTail_ == oldPath
                         : QStringView(oldPath).mid(directoryPartView(oldPath).size()) == newTail_;
    }
    qint64 oldTime = 0;      // dates: milliseconds since 1970-01-01 UTC, when hasOldTime
    qint64 newTime = 0;      // dates
    quint64 id = 0;          // identity of the entry from the directory read; 0 unknown
    qint32 other : 30 = -1;  // the row the class refers to
    bool hasOldTime : 1 = false;
    // Another step of the batch takes this step's old name: by the time this
    // step runs, the path may name that other entry.
    bool claimed : 1 = false;
    qint32 holder : 30 = -1;  // the row whose old path is this step's new path
    // "Aufnahmedatum einfügen": the file has no capture time, so its
    // last-write time went into the name (a warning, not a problem).
    bool noCaptureTime : 1 = false;
    // "Gleiche neue Namen nummerieren": the new name was taken and got a
    // number (a note, not a problem).
    bool numbered : 1 = false;
    // Sidecar files: the member of this row's group whose problem the row
    // shows (an index into BatchPlan::sidecars), or -1.
    qint32 sidecar : 24 = -1;
    StepClass cls : 8 = StepClass::Ok;
    quint32 oldTimeNanos : 20 = 0;  // dates: what the old time holds below the millisecond
    quint32 countAdd : 11 = 0;      // what a success adds to the batch's count text

  private:
    bool newWhole_ : 1 = true;  // newTail_ is the whole new path
};
static_assert(sizeof(PlanStep) <= 88);

// How the run talks to the reporter: the two forms the batches have.
enum class GaugeStyle {
    EveryStep,  // maximum and position + 1 before each entry (sequential renaming)
    Once,       // maximum once, then the walk position before each entry
};
enum class CountStyle {
    None,
    ClearEachStep,     // an empty count text after each entry
    AfterEachAttempt,  // prefix + count + suffix after each rename tried
    AtEnd,             // prefix + count + suffix once after the walk
};

struct BatchPlan {
    BatchKind kind = BatchKind::Numeric;
    // Nothing: the batch does nothing at all (no reporter call). Stop: the
    // batch stops with stopMessage at the first entry, before any change.
    enum class Run { Walk, Nothing, Stop } run = Run::Walk;
    QString stopMessage;
    bool stopShowsGauge = false;  // the first entry's gauge step comes before the stop

    std::vector<PlanStep> steps;  // selection order
    bool reverseWalk = false;     // "Ausdruck ersetzen" walks from the last entry

    GaugeStyle gauge = GaugeStyle::Once;
    CountStyle count = CountStyle::None;
    QString countPrefix;
    QString countSuffix;

    QString exampleAfter;  // alphabetic: the counter after the last entry
    // Undo gives back names that existed before, control characters and all;
    // only what no rename can give is refused.
    bool restoresNames = false;
    bool cancelled = false;
    // Dates: the looks at the entries were left to the run (PlanOptions::
    // looksInRun); each step's class, old time and identity come then.
    bool looksInRun = false;
    // Classified for a run that resolves chains: each name is freed before
    // it is taken, and whatever lies below a folder of the batch is renamed
    // before that folder moves, so no step ever meets a stale path.
    bool chainsResolved = false;
    // Per row, the nearest row above it that is a folder of the same batch,
    // or -1; empty when no entry lies below another.
    std::vector<qint32> parentStep;
    // Per step, the index of its entry in the request's entries where the
    // steps take them in another order than the selection's; empty when
    // step i is entry i.
    std::vector<qint32> order;

    // Sidecar files taken along with the rows: row r's members are
    // sidecars[sidecarStart[r], sidecarStart[r + 1]), each a step of its own
    // (other names a row). Both are empty when no row takes any. A step's
    // holder counts the members behind the rows: holder >= steps.size() is
    // the member holder - steps.size().
    std::vector<PlanStep> sidecars;
    std::vector<qint32> sidecarStart;
    bool hasSidecars() const { return !sidecars.empty(); }
    int sidecarCount(int row) const {
        return sidecars.empty() ? 0 : sidecarStart[size_t(row) + 1] - sidecarStart[size_t(row)];
    }

    bool isDates() const {
        return kind == BatchKind::FixedDate || kind == BatchKind::RandomDates ||
               kind == BatchKind::CaptureDates;
    }
    // The selection row handled at walk position pos.
    int rowAt(int pos) const {
        return reverseWalk ? static_cast<int>(steps.size()) - 1 - pos : pos;
    }
    // How many steps the preview marks as a problem.
    int problems(bool resolveChains = false) const;
};

struct PlanOptions {
    std::stop_token stop;  // checked every few hundred entries
    // Plans of this many entries and more use a second thread where the
    // file system allows it: date plans share their looks, rename plans
    // read their folders while the names are computed.
    size_t twoThreadsFrom = 4096;
    // Date plans about to run leave their looks to the run, which makes
    // them on a second thread just ahead of the changes (see executePlan).
    // A preview never does: it shows the classes.
    bool looksInRun = false;
    // Classify for a run that resolves chains (ExecuteOptions::resolveChains).
    bool resolveChains = false;
    // Rename plans take each file's sidecar files along (see sidecars.h).
    bool sidecars = false;
    // Rename plans number a taken new name instead of refusing it (see dedupe.h).
    bool numberDuplicates = false;

    // The options of a plan made to run at once.
    static PlanOptions forRun(bool resolveChains = false) {
        PlanOptions options;
        options.looksInRun = true;
        options.resolveChains = resolveChains;
        return options;
    }
};

// The reason shown for a step of the plan: its class's text, and for a
// blocked chain the reason of the entry that blocks it.
QString stepReason(const BatchPlan& plan, int row);

}  // namespace nw
