#include "batch/run/journal/undo.h"

#include "batch/plan/classify.h"
#include "batch/run/execute.h"
#include "platform/winpath.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <system_error>
#include <thread>

namespace nw {

namespace {

// Where each entry of the batch is now, from one read of each folder.
// The entries of one folder by identity, chained through one array: no
// block of memory per entry, for folders of many thousands.
class IdIndex {
  public:
    void build(const NameList& names) {
        size_t cap = 16;
        while (cap < names.size() * 2)
            cap *= 2;
        mask_ = cap - 1;
        heads_.assign(cap, 0);
        next_.assign(names.size(), 0);
        for (quint32 i = 0; i < names.size(); ++i) {
            quint32& head = heads_[bucket(names.id(i))];
            next_[i] = head;
            head = i + 1;
        }
    }
    // f(name) for every entry of names whose identity is id.
    template <typename F>
    void forEach(const NameList& names, quint64 id, F f) const {
        if (heads_.empty())
            return;
        for (quint32 k = heads_[bucket(id)]; k != 0; k = next_[k - 1]) {
            if (names.id(k - 1) == id)
                f(names.name(k - 1));
        }
    }

  private:
    size_t bucket(quint64 id) const { return size_t((id * 0x9E3779B97F4A7C15ull) >> 29) & mask_; }
    size_t mask_ = 0;
    std::vector<quint32> heads_;  // index + 1 of the last entry of each bucket
    std::vector<quint32> next_;   // index + 1 of the entry before in its bucket
};

class DiskView {
  public:
    explicit DiskView(FileSystem& fs) : fs_(fs) {}

    struct Folder {
        bool readable = false;
        NameList names;
        IdIndex byId;
        std::optional<QSet<QString>> nameSet;  // built when first asked

        bool contains(const QString& name) {
            if (!nameSet) {
                nameSet.emplace();
                nameSet->reserve(qsizetype(names.size()));
                for (const NamedEntry& e : names)
                    nameSet->insert(e.name.toString());
            }
            return nameSet->contains(name);
        }
    };

    // Hands the names read to the classification, which would read them again.
    FolderNames takeNames() {
        FolderNames out;
        for (auto& [dir, f] : folders_) {
            if (f.readable)
                out.emplace(dir, std::move(f.names));
        }
        folders_.clear();
        last_ = nullptr;
        return out;
    }

    Folder& folder(QStringView dir) {
        if (last_ && lastDir_ == dir)
            return *last_;
        const QString key = dir.toString();
        auto it = folders_.find(key);
        if (it == folders_.end()) {
            it = folders_.emplace(key, Folder{}).first;
            Folder& f = it->second;
            if (auto names = fs_.readNames(key)) {
                f.readable = true;
                f.names = std::move(*names);
                f.byId.build(f.names);
            }
        }
        lastDir_ = key;
        last_ = &it->second;
        return *last_;
    }

  private:
    FileSystem& fs_;
    std::map<QString, Folder> folders_;
    QString lastDir_;
    Folder* last_ = nullptr;
};

// Where the folders of a batch are now. A batch renames what lies below a
// folder before the folder itself, so by undo an entry's folder may carry
// the new name of a folder of the same batch: its old folder path is
// followed through those moves. Most batches touch one folder level only;
// they pay for one look at each folder's ancestors.
class MovedFolders {
  public:
    explicit MovedFolders(const std::vector<RenameRecord>& records) {
        QHash<QString, int> dirs;
        for (const RenameRecord& r : records) {
            const QStringView dir = directoryPartView(r.oldPath);
            if (dirs.isEmpty() || lastDir_ != dir) {
                lastDir_ = dir.toString();
                dirs.insert(lastDir_, 0);
            }
        }
        // A folder path that is some folder's parent plus a name may be an
        // entry of the batch.
        for (auto it = dirs.constBegin(); it != dirs.constEnd(); ++it) {
            QString path = it.key();
            while (path.size() > 3) {
                path.chop(1);
                const qsizetype cut = lastBackslash(path) + 1;
                if (cut <= 0)
                    break;
                if (dirs.contains(path.left(cut)))
                    candidates_.insert(path, QString());
                path.truncate(cut);
            }
        }
        lastDir_.clear();
    }

    bool any() const { return !candidates_.isEmpty(); }

    // The batch's old folder path dir (with its trailing backslash) as it
    // is named now; nullopt while no folder above it moved.
    std::optional<QString> now(QStringView dir) const {
        if (candidates_.isEmpty())
            return std::nullopt;
        QString path = dir.toString();
        while (path.size() > 3) {
            path.chop(1);
            auto it = candidates_.constFind(path);
            if (it != candidates_.constEnd() && !it->isNull()) {
                if (it->size() == path.size() && *it == path)
                    return std::nullopt;
                QString now = *it;
                now += dir.mid(path.size());
                return now;
            }
            const qsizetype cut = lastBackslash(path) + 1;
            if (cut <= 0)
                break;
            path.truncate(cut);
        }
        return std::nullopt;
    }

    // An entry of the batch is now at path.
    void found(const QString& oldPath, const QString& path) {
        if (candidates_.isEmpty())
            return;
        auto it = candidates_.find(oldPath);
        if (it != candidates_.end())
            *it = path;
    }

    // Shallow entries first, so a folder's place is known before what lies
    // below it is looked for.
    std::vector<size_t> order(const std::vector<RenameRecord>& records) const {
        std::vector<size_t> out(records.size());
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = i;
        if (any()) {
            std::stable_sort(out.begin(), out.end(), [&](size_t a, size_t b) {
                return records[a].oldPath.count(u'\\') < records[b].oldPath.count(u'\\');
            });
        }
        return out;
    }

  private:
    QHash<QString, QString> candidates_;  // old path -> path now; null while not found
    QString lastDir_;
};

// The same number is no proof: it is handed on once the entry is gone.
// Drops the steps whose entry is no longer the journaled one (listed by
// their old name). The looks (a statx each) are shared with a second
// thread where the file system allows it.
void keepSameEntries(FileSystem& fs, BatchPlan& plan,
                     const std::vector<const EntryIdentity*>& journaled,
                     std::vector<QString>& originals, std::optional<qint64> batchEnd,
                     QStringList& notRestored) {
    const size_t n = plan.steps.size();
    std::vector<char> same(n, 1);
    const auto check = [&](EntryBatch& looks, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const EntryIdentity* id = journaled[i];
            if (id != nullptr && id->stamp != EntryIdentity::Stamp::None)
                same[i] = sameEntry(*id, looks.identity(plan.steps[i].oldPath), batchEnd);
        }
    };
    const std::unique_ptr<EntryBatch> looks = fs.entryBatch();
    std::unique_ptr<EntryBatch> other = n >= 4096 ? looks->forAnotherThread() : nullptr;
    size_t half = n;
    std::thread second;
    if (other) {
        half = n / 2;
        try {
            second = std::thread([&] { check(*other, half, n); });
        } catch (const std::system_error&) {
            half = n;
        }
    }
    check(*looks, 0, half);
    if (second.joinable())
        second.join();
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!same[i]) {
            notRestored << originals[i];
            continue;
        }
        if (kept != i) {
            plan.steps[kept] = std::move(plan.steps[i]);
            originals[kept] = std::move(originals[i]);
        }
        ++kept;
    }
    plan.steps.resize(kept);
    originals.resize(kept);
}

}  // namespace

UndoResult undoJournal(FileSystem& fs, const QString& journalFile, BatchReporter& reporter) {
    UndoResult result;
    const std::optional<JournalContent> content = readOrSetAside(journalFile, result);
    if (!content)
        return result;
    QStringList notRestored;

    if (!content->renames.empty()) {
        // Decide from the disk where each entry is: by its identity when the
        // plan knew it (so chains, swaps and temporary names are followed),
        // by its two names otherwise.
        DiskView disk(fs);
        BatchPlan plan;
        plan.kind = BatchKind::Modification;
        plan.reverseWalk = true;
        plan.restoresNames = true;
        plan.steps.reserve(content->renames.size());
        const QString tempPrefix = chainTempPrefix();
        // The journaled identity of each step found by its number, checked
        // after the walk (see keepSameEntries).
        std::vector<const EntryIdentity*> journaled;
        journaled.reserve(content->renames.size());
        MovedFolders moved(content->renames);
        std::vector<QString> originals;  // the old path of each step's record
        for (size_t index : moved.order(content->renames)) {
            const RenameRecord& r = content->renames[index];
            const QStringView oldDir = directoryPartView(r.oldPath);
            const QStringView oldName = QStringView(r.oldPath).mid(oldDir.size());
            const QStringView newName = QStringView(r.newPath).mid(oldDir.size());
            // Most entries are where the journal says: their paths are
            // shared, not built anew.
            const std::optional<QString> movedDir = moved.now(oldDir);
            const QStringView dir = movedDir ? QStringView(*movedDir) : oldDir;
            auto in = [&](QStringView name) {
                if (!movedDir) {
                    if (name.size() == oldName.size() && name.data() == oldName.data())
                        return r.oldPath;
                    if (name.size() == newName.size() && name.data() == newName.data())
                        return r.newPath;
                }
                QString path = dir.toString();
                path += name;
                return path;
            };
            DiskView::Folder& f = disk.folder(dir);
            QString now;
            if (!f.readable) {
                now = in(newName);  // cannot look: try the way back
            } else if (r.id != 0) {
                // Where the batch put it: its new name, or a chain's
                // temporary name. Under any other name the number belongs to
                // another file now (numbers are reused).
                bool atOld = false;
                std::optional<QStringView> found;
                f.byId.forEach(f.names, r.id, [&](QStringView name) {
                    if (name == oldName)
                        atOld = true;
                    else if (name == newName || name.startsWith(tempPrefix))
                        found = name;
                });
                if (atOld) {
                    moved.found(r.oldPath, in(oldName));
                    continue;  // never renamed, or back already
                }
                if (!found) {
                    notRestored << r.oldPath;
                    continue;
                }
                now = *found == newName ? in(newName) : in(*found);
            } else if (f.contains(oldName.toString())) {
                moved.found(r.oldPath, in(oldName));
                continue;
            } else if (f.contains(newName.toString())) {
                now = in(newName);
            } else {
                notRestored << r.oldPath;
                continue;
            }
            moved.found(r.oldPath, now);
            PlanStep s;
            s.oldPath = now;
            s.setNewPath(in(oldName));
            plan.steps.push_back(std::move(s));
            originals.push_back(r.oldPath);
            journaled.push_back(r.id != 0 && f.readable ? &r.identity : nullptr);
        }
        keepSameEntries(fs, plan, journaled, originals, journalEndNanos(journalFile), notRestored);
        FolderNames known = disk.takeNames();
        classifyRenames(
            fs, plan, {}, [&known] { return &known; }, true);
        CollectingReporter collect(reporter);
        ExecuteOptions options;
        options.resolveChains = true;
        const BatchResult r = executePlan(fs, plan, collect, options);
        result.restored += r.renamed;
        // Report the entries by the names the user gave them before.
        QHash<QString, int> stepOf;
        if (!collect.failed.isEmpty()) {
            for (int i = 0; i < int(plan.steps.size()); ++i)
                stepOf.insert(plan.steps[size_t(i)].oldPath, i);
        }
        // A way back tried blind (its folder could not be read, say while
        // the directory above was renamed) may fail for an entry the batch
        // never moved: it is then under its old name, and nothing is lost.
        for (const QString& p : collect.failed) {
            const auto it = stepOf.constFind(p);
            if (it == stepOf.constEnd()) {
                notRestored << p;
                continue;
            }
            if (fs.entryState(plan.steps[size_t(*it)].newPath()) && !fs.entryState(p))
                continue;
            notRestored << originals[size_t(*it)];
        }
    }

    if (!content->times.empty()) {
        const int count = int(content->times.size());
        reporter.setProgressMaximum(count - 1);
        const std::unique_ptr<EntryBatch> entries = fs.entryBatch();
        for (int i = count - 1; i >= 0; --i) {
            reporter.setProgressPosition(count - 1 - i);
            const TimeRecord& t = content->times[size_t(i)];
            const std::optional<EntryState> state = entries->entryState(t.path);
            if (state && state->lastWriteMsecs == t.oldTime && state->lastWriteNanos == t.oldNanos)
                continue;  // never set, or back already
            if (state && state->lastWriteMsecs == t.newTime &&
                entries->setLastWriteTimeExact(t.path, t.oldTime, t.oldNanos)) {
                ++result.restored;
                continue;
            }
            notRestored << t.path;
        }
    }

    result.notRestored = int(notRestored.size());
    result.notRestoredPaths = notRestored;
    if (!notRestored.isEmpty()) {
        result.message =
            notHandledMessage(notRestored, result.entries, QStringLiteral("zurückgesetzt"));
    }
    markUndone(journalFile);
    return result;
}

UndoResult undoLatest(FileSystem& fs, const JournalStore& store, BatchReporter& reporter) {
    const std::optional<JournalInfo> j = store.nextUndo();
    if (!j) {
        UndoResult r;
        r.nothingToUndo = true;
        return r;
    }
    return undoJournal(fs, j->file, reporter);
}

}  // namespace nw
