/*
 * Finds the files that travel with each renamed file and has them classified together with the
 * selection. classifyWithSidecars drives it: findInFolder collects the members row by row, rows
 * and members are interleaved into one combined plan for classifyRenames, and the results go back
 * into plan.steps and plan.sidecars. Three numberings meet on the way: the row, the index in the
 * combined plan, and the unit, which is the row itself below n and n + k for sidecar k. At the end
 * a row's class also carries the problems of its members, and rows waiting for a blocked group are
 * blocked in turn.
 */
#include "batch/plan/sidecars.h"

#include "platform/winpath.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace nw {

namespace {

// The name before its extension: up to the last full stop that is not the
// name's first character; the whole name where there is none.
QStringView baseOf(QStringView name) {
    // The test is dot > 0, so "a.tar.gz" gives "a.tar", while ".profile" (dot at 0) and "README"
    // (dot at -1) come back whole.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

bool hasExtension(QStringView name) {
    return name.lastIndexOf(u'.') > 0;
}

// fileName's whole name with an extension added.
bool extendsName(QStringView memberName, QStringView fileName) {
    // The size check demands at least one character behind the added full stop, and it keeps the
    // index fileName.size() inside memberName.
    return hasExtension(fileName) && memberName.size() > fileName.size() + 1 &&
           memberName.startsWith(fileName) && memberName[fileName.size()] == u'.';
}

bool isFile(FileSystem& fs, const QString& path) {
    // An entry whose state cannot be had counts as no file, so it neither takes members nor
    // becomes one.
    const std::optional<EntryState> state = fs.entryState(path);
    return state && (state->attributes & AttrDirectory) == 0;
}

bool renames(const PlanStep& s) {
    return s.cls != StepClass::Passed && !s.keepsPath();
}

struct Member {
    qint32 row;
    QString oldPath;
    QString newPath;
};

// The members of the rows of one folder, in row order; names the folder's
// listing as disk.
void findInFolder(FileSystem& fs, const BatchPlan& plan, const QString& dir,
                  const std::vector<int>& rows, const NameList& disk,
                  std::vector<std::vector<Member>>& found) {
    // The sets and maps here hold views into plan.steps and disk, so neither may change until this
    // function is done. Every row's oldPath must start with dir, because the name is cut off by
    // dir's length alone.
    QSet<QStringView> selected;
    for (int row : rows)
        selected.insert(QStringView(plan.steps[size_t(row)].oldPath).mid(dir.size()));
    // The candidates by the name before their extension.
    QHash<QStringView, std::vector<quint32>> byBase;
    for (quint32 i = 0; i < disk.size(); ++i) {
        const QStringView name = disk.name(i);
        if (name.startsWith(u'.') || !hasExtension(name) || selected.contains(name))
            continue;
        byBase[baseOf(name)].push_back(i);
    }
    // Without candidates no entry's state is asked for at all.
    if (byBase.isEmpty())
        return;
    // Indexed like disk: a name claimed by one row is closed to the later ones.
    std::vector<char> taken(disk.size(), 0);
    // 0 not looked at, 1 a file, 2 something else.
    std::vector<quint8> ownerKind(rows.size(), 0);
    std::vector<std::vector<quint32>> mine(rows.size());
    // Gives row j the unclaimed names whose part before the extension equals key. The row's own
    // entry is looked at only once a candidate turns up, and ownerKind keeps the answer for the
    // second pass.
    auto claim = [&](size_t j, QStringView key) {
        const PlanStep& s = plan.steps[size_t(rows[j])];
        if (!renames(s) || !s.newPathInFolder())
            return;
        const auto candidates = byBase.constFind(key);
        if (candidates == byBase.constEnd())
            return;
        for (quint32 i : *candidates) {
            if (taken[i])
                continue;
            if (ownerKind[j] == 0)
                ownerKind[j] = isFile(fs, s.oldPath) ? 1 : 2;
            if (ownerKind[j] != 1)
                return;
            // Marked before the look at the disk, so a folder with a matching name is asked about
            // once and not again for each further row.
            taken[i] = 1;
            if (isFile(fs, QString(dir).append(disk.name(i))))
                mine[j].push_back(i);
        }
    };
    // A name extended by the file's whole name belongs to that file alone;
    // the namesakes by the name before the extension go to the first file.
    for (size_t j = 0; j < rows.size(); ++j) {
        const QStringView name = QStringView(plan.steps[size_t(rows[j])].oldPath).mid(dir.size());
        if (hasExtension(name))
            claim(j, name);
    }
    // The whole-name pass has to be finished for all rows first. With IMG_0001.CR2.dng as row 0
    // and IMG_0001.CR2 as row 1, IMG_0001.CR2.xmp belongs to row 1; in a single pass row 0 would
    // take it, since its own base is IMG_0001.CR2.
    for (size_t j = 0; j < rows.size(); ++j)
        claim(j, baseOf(QStringView(plan.steps[size_t(rows[j])].oldPath).mid(dir.size())));

    for (size_t j = 0; j < rows.size(); ++j) {
        if (mine[j].empty())
            continue;
        const PlanStep& s = plan.steps[size_t(rows[j])];
        const QStringView name = QStringView(s.oldPath).mid(dir.size());
        const QStringView newName = s.newName();
        std::vector<Member>& out = found[size_t(rows[j])];
        for (quint32 i : mine[j]) {
            const QStringView member = disk.name(i);
            QString newPath = dir + sidecarNewName(name, newName, member);
            // Renaming IMG_0001.CR2 to IMG_0001.DNG leaves IMG_0001.xmp with its name. Such a name
            // stays claimed, so no other row picks it up.
            if (newPath.size() == dir.size() + member.size() &&
                QStringView(newPath).mid(dir.size()) == member)
                continue;  // nothing to take along
            out.push_back({rows[j], QString(dir).append(member), std::move(newPath)});
        }
        // Sorted by old path, so the group's order does not depend on the folder listing or on
        // which pass found a member.
        std::sort(out.begin(), out.end(),
                  [](const Member& a, const Member& b) { return a.oldPath < b.oldPath; });
    }
}

}  // namespace

QString sidecarNewName(QStringView fileName, QStringView fileNewName, QStringView memberName) {
    // With IMG_0001.CR2 renamed to A.CR2, IMG_0001.CR2.xmp keeps what follows the whole name and
    // becomes A.CR2.xmp. IMG_0001.xmp takes the line below: "A" plus everything from character 8
    // on, giving A.xmp.
    if (extendsName(memberName, fileName))
        return fileNewName.toString().append(memberName.mid(fileName.size()));
    return baseOf(fileNewName).toString().append(memberName.mid(baseOf(fileName).size()));
}

QString sidecarSummary(const BatchPlan& plan, int row) {
    const int count = plan.sidecarCount(row);
    if (count == 0)
        return {};
    QStringList names;
    // Row r owns the half-open range from sidecarStart[r] to sidecarStart[r + 1].
    for (qint32 k = plan.sidecarStart[size_t(row)]; k < plan.sidecarStart[size_t(row) + 1]; ++k)
        names.push_back(namePart(plan.sidecars[size_t(k)].oldPath));
    const QString head = count == 1 ? QStringLiteral("+ 1 Begleitdatei: ")
                                    : QStringLiteral("+ %1 Begleitdateien: ").arg(count);
    return head + names.join(QStringLiteral(", "));
}

void classifyWithSidecars(FileSystem& fs, BatchPlan& plan, const std::stop_token& stop,
                          const std::function<FolderNames*()>& readAlready, bool resolveChains) {
    plan.sidecars.clear();
    plan.sidecarStart.clear();
    const int n = static_cast<int>(plan.steps.size());

    // One read per folder, shared with the classification below.
    FolderNames folders;
    // The caller's listings are moved out, so the caller must not count on them afterwards.
    if (FolderNames* known = readAlready ? readAlready() : nullptr)
        folders = std::move(*known);
    // Keeps the folders in the order of their first row; iterating the hash would give no fixed
    // order.
    std::vector<QString> dirs;
    QHash<QString, std::vector<int>> rowsIn;
    for (int row = 0; row < n; ++row) {
        const QString dir = directoryPart(plan.steps[size_t(row)].oldPath);
        auto it = rowsIn.find(dir);
        if (it == rowsIn.end()) {
            dirs.push_back(dir);
            it = rowsIn.insert(dir, {});
        }
        it->push_back(row);
    }
    std::vector<std::vector<Member>> found(static_cast<size_t>(n));
    for (const QString& dir : dirs) {
        if (stop.stop_requested()) {
            plan.cancelled = true;
            return;
        }
        auto it = folders.find(dir);
        if (it == folders.end()) {
            std::optional<NameList> names = fs.readNames(dir);
            // A folder that cannot be read yields no members, but its rows are still classified
            // below.
            if (!names)
                continue;
            it = folders.emplace(dir, std::move(*names)).first;
        }
        findInFolder(fs, plan, dir, rowsIn.value(dir), it->second, found);
    }
    auto alreadyRead = [&folders]() -> FolderNames* { return &folders; };

    size_t total = 0;
    for (const auto& members : found)
        total += members.size();
    // Without members the plan is classified in place, with sidecarStart left cleared and combined
    // indices equal to rows.
    if (total == 0) {
        classifyRenames(fs, plan, stop, alreadyRead, resolveChains);
        return;
    }

    // Every member a step of its own, just before its file in the walk:
    // the run renames a group's members first.
    const int m = static_cast<int>(total);
    // One entry more than there are rows, so that the last row has an end too: with 2, 0 and 1
    // members the offsets become 0, 2, 2, 3.
    plan.sidecarStart.assign(size_t(n) + 1, 0);
    std::vector<qint32> ownerOf(static_cast<size_t>(m));
    std::vector<PlanStep> members(static_cast<size_t>(m));
    for (int row = 0, k = 0; row < n; ++row) {
        plan.sidecarStart[size_t(row)] = k;
        for (Member& member : found[size_t(row)]) {
            members[size_t(k)].oldPath = std::move(member.oldPath);
            members[size_t(k)].setNewPath(std::move(member.newPath));
            ownerOf[size_t(k)] = row;
            ++k;
        }
        plan.sidecarStart[size_t(row) + 1] = k;
    }
    BatchPlan combined;
    combined.kind = plan.kind;
    combined.reverseWalk = plan.reverseWalk;
    combined.restoresNames = plan.restoresNames;
    combined.steps.reserve(size_t(n + m));
    std::vector<qint32> unitOf;  // combined index -> row, or n + member
    unitOf.reserve(size_t(n + m));
    // With those 2, 0 and 1 members, unitOf becomes 3, 4, 0, 1, 5, 2. For a backward walk it is 0,
    // 4, 3, 1, 2, 5, which read from the end still meets each row's members before the row, in
    // ascending order.
    for (int row = 0; row < n; ++row) {
        const int from = plan.sidecarStart[size_t(row)];
        const int to = plan.sidecarStart[size_t(row) + 1];
        auto addMember = [&](int k) {
            combined.steps.push_back(std::move(members[size_t(k)]));
            unitOf.push_back(n + k);
        };
        // Walking backwards, the members come first all the same.
        if (!plan.reverseWalk) {
            for (int k = from; k < to; ++k)
                addMember(k);
        }
        // From here until the steps are moved back, plan.steps holds moved-from values.
        combined.steps.push_back(std::move(plan.steps[size_t(row)]));
        unitOf.push_back(row);
        if (plan.reverseWalk) {
            for (int k = to - 1; k >= from; --k)
                addMember(k);
        }
    }
    classifyRenames(fs, combined, stop, alreadyRead, resolveChains);

    plan.sidecars.resize(size_t(m));
    auto unit = [&](qint32 u) -> PlanStep& {
        return u < n ? plan.steps[size_t(u)] : plan.sidecars[size_t(u - n)];
    };
    auto ownerRow = [&](qint32 u) { return u < n ? u : ownerOf[size_t(u - n)]; };
    // This must also run for a cancelled classification, or the plan would lose its paths; hence
    // the check for cancelled comes only afterwards. holder changes from a combined index to a
    // unit, so it can name a sidecar.
    for (size_t c = 0; c < combined.steps.size(); ++c) {
        PlanStep& s = unit(unitOf[c]);
        s = std::move(combined.steps[c]);
        if (s.holder >= 0)
            s.holder = unitOf[size_t(s.holder)];
    }
    // other names a row; a row whose name a member of its own group takes
    // first shows that member.
    std::vector<qint32> otherUnit(static_cast<size_t>(n + m), -1);
    for (int u = 0; u < n + m; ++u) {
        PlanStep& s = unit(u);
        if (s.other >= 0) {
            otherUnit[size_t(u)] = unitOf[size_t(s.other)];
            s.other = ownerRow(otherUnit[size_t(u)]);
        }
    }
    plan.cancelled = combined.cancelled;
    plan.chainsResolved = combined.chainsResolved;
    plan.parentStep.clear();
    // Only rows keep a parent entry, but its value is a unit like holder, with -1 for none.
    if (!combined.parentStep.empty()) {
        plan.parentStep.assign(size_t(n), -1);
        for (size_t c = 0; c < combined.steps.size(); ++c) {
            const qint32 p = combined.parentStep[c];
            if (unitOf[c] < n && p >= 0)
                plan.parentStep[size_t(unitOf[c])] = unitOf[size_t(p)];
        }
    }
    if (plan.cancelled)
        return;

    // A member's problem is its row's: the run renames a group whole or not
    // at all.
    std::vector<StepClass> own(static_cast<size_t>(n));
    // own saves the row's class before a member's problem overwrites it. A row with a problem of
    // its own keeps that class; otherwise the first problem member in the range decides.
    for (int row = 0; row < n; ++row) {
        PlanStep& s = plan.steps[size_t(row)];
        own[size_t(row)] = s.cls;
        const qint32 ou = otherUnit[size_t(row)];
        if (isProblem(s.cls, resolveChains)) {
            if (ou >= n && ownerOf[size_t(ou - n)] == row)
                s.sidecar = ou - n;
            continue;
        }
        for (int k = plan.sidecarStart[size_t(row)]; k < plan.sidecarStart[size_t(row) + 1]; ++k) {
            const PlanStep& member = plan.sidecars[size_t(k)];
            if (isProblem(member.cls, resolveChains)) {
                s.cls = member.cls;
                s.other = member.other;
                s.sidecar = k;
                break;
            }
        }
    }
    // A step whose new name is held by a group that cannot move cannot move
    // either, and neither can its group; until nothing changes.
    auto fails = [&](int row) { return isProblem(plan.steps[size_t(row)].cls, resolveChains); };
    auto moves = [&](StepClass cls) {
        return resolveChains ? movesWhenChainsResolved(cls) : movesAsPlanned(cls);
    };
    // Each change turns a row that did not fail into one that does, and failing rows are skipped,
    // so there are at most n changes and the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (int u = 0; u < n + m; ++u) {
            PlanStep& s = unit(u);
            const int row = ownerRow(u);
            if (s.holder < 0 || fails(row))
                continue;
            const int heldBy = ownerRow(s.holder);
            if (heldBy == row || !fails(heldBy))
                continue;
            // Only a holder that could move by itself but is stopped by its group matters here.
            // Say row 0 is Ok in own but fails through a sidecar, and row 1 waits for its name:
            // row 1 is blocked too, with other = 0.
            const StepClass holderOwn = s.holder < n ? own[size_t(s.holder)] : unit(s.holder).cls;
            if (!moves(holderOwn) || !moves(s.cls))
                continue;
            // Both classes are problems under the matching resolveChains value, which is what
            // makes the row fail in the next look.
            s.cls = resolveChains ? StepClass::ChainBlocked : StepClass::TargetExists;
            s.other = heldBy;
            if (u >= n) {
                PlanStep& r = plan.steps[size_t(row)];
                r.cls = s.cls;
                r.other = heldBy;
                r.sidecar = u - n;
            }
            changed = true;
        }
    }
}

}  // namespace nw
