#include "batch/plan/dedupe.h"

#include "batch/plan/sidecars.h"
#include "batch/rules/duplicatenumber.h"
#include "batch/rules/newname.h"
#include "platform/winpath.h"

#include <QHash>
#include <QSet>

namespace nw {

namespace {

void classifyOnce(FileSystem& fs, BatchPlan& plan, const std::stop_token& stop, FolderNames names,
                  bool resolveChains, bool sidecars) {
    auto given = [&names]() -> FolderNames* { return &names; };
    if (sidecars)
        classifyWithSidecars(fs, plan, stop, given, resolveChains);
    else
        classifyRenames(fs, plan, stop, given, resolveChains);
}

// A conflict of its own: the name is taken when the step's turn comes.
// 2: a step behind another that cannot move, numbered only where nothing
// of its own is left (numbering the other lets it move). 0: none.
int conflictTier(const BatchPlan& plan, int row, const std::vector<int>& posOf,
                 bool resolveChains) {
    const PlanStep& s = plan.steps[size_t(row)];
    const int rows = static_cast<int>(plan.steps.size());
    switch (s.cls) {
        case StepClass::TargetExists:
        case StepClass::SameNewName:
            return 1;
        case StepClass::TargetFreedBySelection:
            if (resolveChains)
                return 0;
            // Held until a later step moves it away, or by a step that
            // waits for such a one itself.
            return s.holder < 0 || s.holder >= rows || posOf[size_t(s.holder)] > posOf[size_t(row)]
                       ? 1
                       : 2;
        case StepClass::ChainBlocked:
            // Only the step just before the chain's end.
            return resolveChains && s.holder >= 0 && s.holder == s.other ? 2 : 0;
        default:
            return 0;
    }
}

// Every path some entry holds or some step takes, read once the first
// numbering needs it.
class TakenPaths {
  public:
    TakenPaths(const BatchPlan& plan, const FolderNames& folders)
        : plan_(plan), folders_(folders) {}

    bool contains(const QString& path) {
        fill(directoryPart(path));
        return paths_.contains(path);
    }
    void insert(const QString& path) { paths_.insert(path); }

  private:
    void fill(const QString& dir) {
        if (!stepsDone_) {
            stepsDone_ = true;
            for (const PlanStep& s : plan_.steps)
                paths_ << s.oldPath << s.newPath();
            for (const PlanStep& s : plan_.sidecars)
                paths_ << s.oldPath << s.newPath();
        }
        if (dirsDone_.contains(dir))
            return;
        dirsDone_.insert(dir);
        auto it = folders_.find(dir);
        if (it == folders_.end())
            return;
        for (size_t i = 0; i < it->second.size(); ++i)
            paths_.insert(QString(dir).append(it->second.name(i)));
    }

    const BatchPlan& plan_;
    const FolderNames& folders_;
    QSet<QString> paths_;
    QSet<QString> dirsDone_;
    bool stepsDone_ = false;
};

bool fits(FileSystem& fs, const QString& dir, const QString& name) {
    if (isInvalidNewName(name))
        return false;
    const QString path = dir + name;
    return fs.pathBytes(path) <= FileSystem::kMaxPathBytes;
}

// Gives row the first number free for it and its sidecar files; false
// where none fits.
bool numberRow(FileSystem& fs, BatchPlan& plan, int row, TakenPaths& taken) {
    PlanStep& step = plan.steps[size_t(row)];
    const QString dir = directoryPart(step.oldPath);
    if (!step.newPathInFolder())
        return false;
    const QString oldName = step.oldPath.mid(dir.size());
    const QString name = step.newName().toString();
    QStringList memberNames;
    for (int k = 0; k < plan.sidecarCount(row); ++k)
        memberNames << namePart(plan.sidecars[size_t(plan.sidecarStart[size_t(row)] + k)].oldPath);
    QStringList paths;
    for (int number = 2;; ++number) {
        const QString candidate = numberedName(name, number);
        paths.clear();
        paths << dir + candidate;
        bool fitsAll = fits(fs, dir, candidate);
        for (const QString& member : memberNames) {
            const QString memberName = sidecarNewName(oldName, candidate, member);
            fitsAll = fitsAll && fits(fs, dir, memberName);
            paths << dir + memberName;
        }
        // Longer numbers make longer names; a group whose members come out
        // with the file's name or each other's collides with any number.
        if (!fitsAll || QSet<QString>(paths.begin(), paths.end()).size() != paths.size())
            return false;
        bool free = true;
        for (const QString& p : paths)
            free = free && !taken.contains(p);
        if (!free)
            continue;
        for (const QString& p : paths)
            taken.insert(p);
        step.setNewPath(paths.front());
        return true;
    }
}

}  // namespace

QString numberedNote() {
    return QStringLiteral("Nummeriert, Name war vergeben");
}

void classifyNumberingDuplicates(FileSystem& fs, BatchPlan& plan, const std::stop_token& stop,
                                 const std::function<FolderNames*()>& readAlready,
                                 bool resolveChains, bool sidecars) {
    // The one read of each folder, kept for the numbering and each pass.
    FolderNames folders;
    if (FolderNames* known = readAlready ? readAlready() : nullptr)
        folders = std::move(*known);
    for (const PlanStep& s : plan.steps) {
        const QString dir = directoryPart(s.oldPath);
        if (folders.find(dir) != folders.end())
            continue;
        if (std::optional<NameList> names = fs.readNames(dir))
            folders.emplace(dir, std::move(*names));
    }

    // The steps as the plan function made them: every pass classifies
    // these, with the numbered names put in.
    const std::vector<PlanStep> made = plan.steps;
    std::vector<QString> numberedPath(made.size());
    const int count = static_cast<int>(made.size());
    classifyOnce(fs, plan, stop, folders, resolveChains, sidecars);
    // Each pass numbers at least one step, and a numbered name is free of
    // every other: the passes end.
    std::vector<int> posOf(made.size());
    for (int pos = 0; pos < count; ++pos)
        posOf[size_t(plan.rowAt(pos))] = pos;
    while (!plan.cancelled) {
        TakenPaths taken(plan, folders);
        bool numbered = false;
        for (int tier = 1; tier <= 2 && !numbered; ++tier) {
            for (int pos = 0; pos < count; ++pos) {
                const int row = plan.rowAt(pos);
                if (numberedPath[size_t(row)].isEmpty() &&
                    conflictTier(plan, row, posOf, resolveChains) == tier &&
                    numberRow(fs, plan, row, taken)) {
                    numberedPath[size_t(row)] = plan.steps[size_t(row)].newPath();
                    numbered = true;
                }
            }
        }
        if (!numbered)
            break;
        plan.steps = made;
        for (int row = 0; row < count; ++row) {
            if (!numberedPath[size_t(row)].isEmpty()) {
                plan.steps[size_t(row)].setNewPath(numberedPath[size_t(row)]);
                plan.steps[size_t(row)].numbered = true;
            }
        }
        classifyOnce(fs, plan, stop, folders, resolveChains, sidecars);
    }
}

}  // namespace nw
