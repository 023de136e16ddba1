#include "batch/plan/classify.h"

#include "batch/plan/largearrays.h"
#include "batch/plan/namekeys.h"
#include "batch/rules/newname.h"
#include "platform/namecodec.h"
#include "platform/winpath.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <vector>

namespace nw {

namespace {

struct Group {
    QString dir;  // with its trailing backslash
    bool readable = false;
    NameList disk;
    std::vector<qint32> renamedAncestors;  // rows of selected directories above it
};

}  // namespace

void classifyRenames(FileSystem& fs, BatchPlan& plan, const std::stop_token& stop,
                     const std::function<FolderNames*()>& readAlready, bool resolveChains) {
    plan.chainsResolved = resolveChains;
    plan.parentStep.clear();
    const int count = static_cast<int>(plan.steps.size());
    std::vector<Group> groups;
    QHash<QString, int> groupIndex;
    std::vector<int> groupOf(count, -1);

    // Every name that takes part, numbered below so that equal names share
    // one number: the old names first, then each row's new name, the names
    // of the folders above, and last the names on disk. An old name is so
    // its own key, row for row, and row r's new name is name count + r.
    // Only the hashes are kept; the characters are looked up in the paths
    // and the folders' lists when two names must be compared.
    const size_t newAt = size_t(count);
    std::vector<quint64> hashes;
    reserveLarge(hashes, size_t(count) * 3);
    constexpr int kAhead = 16;
    // Inlined by force: a call that only prefetches counts as one without
    // effect, and the compiler drops it.
    auto fetchText = [](QStringView text) __attribute__((always_inline)) {
        __builtin_prefetch(text.data());
        __builtin_prefetch(text.data() + 32);
    };
    // Group the rows by directory; neighbours in the list share one mostly.
    for (int row = 0; row < count; ++row) {
        if (row + kAhead < count)
            fetchText(plan.steps[row + kAhead].oldPath);
        const QString& oldPath = plan.steps[row].oldPath;
        const QStringView dir = directoryPartView(oldPath);
        if (row > 0 && groups[groupOf[row - 1]].dir == dir) {
            groupOf[row] = groupOf[row - 1];
        } else {
            const QString key = dir.toString();
            auto it = groupIndex.constFind(key);
            if (it == groupIndex.constEnd()) {
                it = groupIndex.insert(key, static_cast<int>(groups.size()));
                groups.push_back({key, false, {}, {}});
            }
            groupOf[row] = *it;
        }
        hashes.push_back(hashName(QStringView(oldPath).mid(dir.size()), quint32(groupOf[row])));
        // The identity comes from this read of the disk alone.
        plan.steps[row].id = 0;
    }
    // The directories above each folder that are folders of the plan too:
    // an entry below one renamed earlier in the walk has a stale path by
    // its turn.
    struct Above {
        int group;  // the folder below
        QString name;
    };
    std::vector<Above> above;
    std::vector<int> aboveFolder;  // the folder that holds above[i].name
    for (int gi = 0; gi < int(groups.size()); ++gi) {
        QString path = groups[gi].dir;
        while (path.size() > 3 && path.endsWith(u'\\')) {
            path.chop(1);
            const qsizetype cut = lastBackslash(path) + 1;
            if (cut <= 0)
                break;
            auto parent = groupIndex.constFind(path.left(cut));
            if (parent != groupIndex.constEnd()) {
                above.push_back({gi, path.mid(cut)});
                aboveFolder.push_back(*parent);
            }
            path.truncate(cut);
        }
    }

    // A new name is looked up only where the walk renames the entry. What
    // the walk needs to know of the names themselves is noted while their
    // characters are at hand: the walk then touches no path.
    enum : quint8 { kInvalid = 1, kGetsHidden = 2, kTooLong = 4, kRenames = 8 };
    std::vector<quint8> nameFlags(count, 0);
    // A name of at most 255 bytes fits below most folders; the new full
    // path is measured only below folders deep enough to make it too long.
    std::vector<qsizetype> dirBytes(groups.size(), 0);
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const QString& dir = groups[gi].dir;
        const qsizetype bytes =
            fs.pathBytes(dir.endsWith(u'\\') && dir.size() > 3 ? dir.chopped(1) : dir);
        dirBytes[gi] = bytes + 255 + 1 > FileSystem::kMaxPathBytes ? bytes + 1 : 0;
    }
    // The new name as it is hashed and compared: the path after its
    // folder's part.
    auto newName = [&](int row) { return plan.steps[row].newName(); };
    QByteArray encoded;
    for (int row = 0; row < count; ++row) {
        if (row + kAhead < count)
            fetchText(plan.steps[row + kAhead].newName());
        const PlanStep& s = plan.steps[row];
        if (s.cls == StepClass::Passed || s.keepsPath()) {
            // Its new name is its old one, which it holds already.
            hashes.push_back(hashes[size_t(row)]);
            continue;
        }
        const QString& dir = groups[groupOf[row]].dir;
        const qsizetype d = dir.size();
        const QStringView name = newName(row);
        const bool invalid = !s.newPathInFolder() || (plan.restoresNames ? !isValidEntryName(name)
                                                                         : isInvalidNewName(name));
        quint8 flags = kRenames;
        if (invalid) {
            flags |= kInvalid;
        } else if (dirBytes[groupOf[row]] > 0 &&
                   (!encodeName(name, encoded) ||
                    dirBytes[groupOf[row]] + encoded.size() > FileSystem::kMaxPathBytes)) {
            flags |= kTooLong;
        } else if (name.startsWith(u'.') && !QStringView(s.oldPath).mid(d).startsWith(u'.'))
            flags |= kGetsHidden;
        nameFlags[row] = flags;
        hashes.push_back(hashName(name, quint32(groupOf[row])));
    }
    const size_t aboveAt = hashes.size();
    for (size_t i = 0; i < above.size(); ++i)
        hashes.push_back(hashName(above[i].name, quint32(aboveFolder[i])));
    // One read per directory; a read started ahead is waited for only now.
    FolderNames* known = readAlready ? readAlready() : nullptr;
    for (Group& g : groups) {
        if (stop.stop_requested()) {
            plan.cancelled = true;
            return;
        }
        std::optional<NameList> names;
        if (known) {
            auto it = known->find(g.dir);
            if (it != known->end())
                names = std::move(it->second);
        }
        if (!names)
            names = fs.readNames(g.dir);
        if (!names)
            continue;
        g.readable = true;
        g.disk = std::move(*names);
    }

    const size_t diskAt = hashes.size();
    std::vector<size_t> diskStart;  // where each folder's names begin
    for (quint32 gi = 0; gi < groups.size(); ++gi) {
        diskStart.push_back(hashes.size());
        const NameList& disk = groups[gi].disk;
        for (quint32 i = 0; i < disk.size(); ++i)
            hashes.push_back(hashName(disk.name(i), gi));
    }
    if (stop.stop_requested()) {
        plan.cancelled = true;
        return;
    }
    // Asked for every name that matches an earlier one, so kept to a few
    // loads: the common plan has one folder.
    std::vector<qsizetype> dirSize(groups.size());
    for (size_t gi = 0; gi < groups.size(); ++gi)
        dirSize[gi] = groups[gi].dir.size();
    const bool oneFolder = groups.size() == 1;
    auto tail = [](const QString& path, qsizetype from) {
        return QStringView(path.constData() + from, path.size() - from);
    };
    auto nameAt = [&](size_t i) __attribute__((always_inline))->NameAt {
        if (i < newAt) {
            const int g = oneFolder ? 0 : groupOf[i];
            return {tail(plan.steps[i].oldPath, dirSize[g]), quint32(g)};
        }
        if (i >= diskAt) {
            const size_t g = oneFolder
                                 ? 0
                                 : size_t(std::upper_bound(diskStart.begin(), diskStart.end(), i) -
                                          diskStart.begin()) -
                                       1;
            return {groups[g].disk.name(i - diskStart[g]), quint32(g)};
        }
        if (i < aboveAt)
            return {newName(int(i - newAt)), quint32(groupOf[i - newAt])};
        return {above[i - aboveAt].name, quint32(aboveFolder[i - aboveAt])};
    };
    auto fetch = [&](size_t i) __attribute__((always_inline)) {
        if (i >= diskAt && oneFolder)
            groups[0].disk.prefetch(i - diskAt);
    };
    std::vector<quint32> keyOf = firstOfSameName(std::move(hashes), nameAt, diskAt, fetch);

    // What the disk tells goes to the names that take part; then the
    // folders' lists are done with.
    const size_t keys = diskAt;
    std::vector<char> onDisk = largeArray<char>(keys, 0);
    for (size_t gi = 0, i = diskAt; gi < groups.size(); ++gi) {
        NameList& disk = groups[gi].disk;
        for (size_t local = 0; local < disk.size(); ++local, ++i) {
            const quint32 k = keyOf[i];
            if (k >= keys)
                continue;
            onDisk[k] = 1;
            if (k < newAt)
                plan.steps[k].id = disk.id(local);
        }
        disk = NameList();
    }
    keyOf.resize(keys);
    keyOf.shrink_to_fit();

    // The row whose old name each key is, and the row that takes the name
    // first. Old names hold the keys below count, new names any below
    // aboveAt.
    std::vector<qint32> holderOf = largeArray<qint32>(newAt, -1);
    std::vector<qint32> claimOf = largeArray<qint32>(aboveAt, -1);
    for (int row = 0; row < count; ++row) {
        const quint32 k = keyOf[size_t(row)];
        holderOf[k] = row;
        if (k != quint32(row))
            plan.steps[row].id = plan.steps[k].id;
    }
    // An old name's key is the row itself or an earlier one.
    auto oldOnDisk = [&](int row) {
        return onDisk[keyOf[size_t(row)]] || !groups[groupOf[row]].readable;
    };
    for (size_t i = 0; i < above.size(); ++i) {
        const quint32 k = keyOf[aboveAt + i];
        const qint32 holder = k < newAt ? holderOf[k] : -1;
        if (holder >= 0)
            groups[above[i].group].renamedAncestors.push_back(holder);
    }

    const bool reverse = plan.reverseWalk;
    auto posOf = [count, reverse](int row) { return reverse ? count - 1 - row : row; };

    for (int pos = 0; pos < count; ++pos) {
        if ((pos & 1023) == 1023 && stop.stop_requested()) {
            plan.cancelled = true;
            return;
        }
        const int row = plan.rowAt(pos);
        PlanStep& step = plan.steps[row];
        if (step.cls == StepClass::Passed)
            continue;
        if (!(nameFlags[row] & kRenames)) {
            // Nothing to rename, but a vanished entry is no success.
            step.cls = oldOnDisk(row) ? StepClass::Unchanged : StepClass::EntryMissing;
            continue;
        }
        const Group& g = groups[groupOf[row]];
        if (nameFlags[row] & kInvalid) {
            step.cls = StepClass::InvalidName;
            continue;
        }
        if (!oldOnDisk(row)) {
            step.cls = StepClass::EntryMissing;
            continue;
        }
        if (nameFlags[row] & kTooLong) {
            step.cls = StepClass::PathTooLong;
            continue;
        }
        // Resolving chains, the run renames what lies below a folder first.
        bool staleParent = false;
        for (size_t a = 0; !resolveChains && a < g.renamedAncestors.size(); ++a) {
            const qint32 ancestor = g.renamedAncestors[a];
            if (posOf(ancestor) < pos && movesAsPlanned(plan.steps[ancestor].cls)) {
                step.cls = StepClass::ParentRenamedEarlier;
                step.other = ancestor;
                staleParent = true;
                break;
            }
        }
        if (staleParent)
            continue;

        const quint32 key = keyOf[newAt + size_t(row)];
        qint32& claim = claimOf[key];
        const qint32 holder = key < newAt ? holderOf[key] : -1;
        StepClass cls = StepClass::Ok;
        if (claim >= 0) {
            step.cls = StepClass::SameNewName;
            step.other = claim;
            continue;
        }
        // A holder gone from a folder that could be read frees its name.
        if (holder >= 0 && holder != row && (onDisk[key] || !g.readable)) {
            const int h = holder;
            step.holder = h;
            const StepClass hc = plan.steps[h].cls;
            if (posOf(h) > pos) {
                const bool holderMoves = (nameFlags[h] & kRenames) && onDisk[key];
                cls = holderMoves ? StepClass::TargetFreedBySelection : StepClass::TargetExists;
            } else if (movesAsPlanned(hc)) {
                cls = StepClass::Ok;
            } else if (hc == StepClass::TargetFreedBySelection) {
                cls = StepClass::TargetFreedBySelection;
            } else {
                cls = StepClass::TargetExists;
            }
            if (cls != StepClass::Ok)
                step.other = h;
        } else if (onDisk[key]) {
            cls = StepClass::TargetExists;
        }
        if (cls == StepClass::Ok && (nameFlags[row] & kGetsHidden))
            cls = StepClass::BecomesHidden;
        step.cls = cls;
        if (cls != StepClass::TargetExists) {
            claim = row;
            if (holder >= 0 && holder != row)
                plan.steps[holder].claimed = true;
        }
    }
    if (!resolveChains)
        return;

    // A chain runs from its free end back to its start: an end that cannot
    // move leaves every name before it taken, so the whole chain is blocked.
    // Each row is followed once; 0 not known, 1 runs, 2 blocked.
    std::vector<quint8> state(count, 0);
    std::vector<qint32> blockedBy(count, -1);
    std::vector<int> path;
    for (int start = 0; start < count; ++start) {
        if (state[start] != 0 || plan.steps[start].cls != StepClass::TargetFreedBySelection)
            continue;
        path.clear();
        int cur = start;
        quint8 outcome = 1;
        qint32 end = -1;
        while (true) {
            if (state[cur] == 3) {  // met the path itself: a cycle
                break;
            }
            if (state[cur] != 0) {
                outcome = state[cur];
                end = blockedBy[cur];
                break;
            }
            const PlanStep& s = plan.steps[cur];
            if (s.cls != StepClass::TargetFreedBySelection) {
                if (!movesAsPlanned(s.cls)) {
                    outcome = 2;
                    end = cur;
                }
                break;
            }
            state[cur] = 3;
            path.push_back(cur);
            if (s.holder < 0)
                break;
            cur = s.holder;
        }
        for (int row : path) {
            state[row] = outcome;
            blockedBy[row] = end;
            if (outcome == 2) {
                plan.steps[row].cls = StepClass::ChainBlocked;
                plan.steps[row].other = end;
            }
        }
    }

    // Whatever lies below a folder of the batch runs before that folder moves.
    bool nested = false;
    for (const Group& g : groups)
        nested = nested || !g.renamedAncestors.empty();
    if (nested) {
        plan.parentStep.assign(count, -1);
        for (int row = 0; row < count; ++row) {
            const Group& g = groups[groupOf[row]];
            if (!g.renamedAncestors.empty())
                plan.parentStep[row] = g.renamedAncestors.front();
        }
    }
}

}  // namespace nw
