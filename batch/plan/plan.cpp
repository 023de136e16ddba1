/*
 * Keeps a step's new path short and puts a plan's findings into text and a count. setNewPath
 * decides whether the folder part can be left out, and newPath takes it from oldPath again, so
 * oldPath must be set first and keep its folder afterwards.
 */
#include "batch/plan/plan.h"

#include "platform/winpath.h"

namespace nw {

QString PlanStep::newPath() const {
    if (newWhole_) {
        return newTail_;
    }
    const QStringView dir = directoryPartView(oldPath);
    QString path;
    path.reserve(dir.size() + newTail_.size());
    path.append(dir).append(newTail_);
    return path;
}

void PlanStep::setNewPath(QString path) {
    const QStringView dir = directoryPartView(oldPath);
    // The old path itself stays shared with it, at no cost.
    if (path.size() > dir.size() && path.startsWith(dir) && path != oldPath) {
        // The tail is never empty here, since a path that is just the folder part is kept whole.
        newTail_ = path.mid(dir.size());
        newWhole_ = false;
    } else {
        newTail_ = std::move(path);
        newWhole_ = true;
    }
}

void PlanStep::setNewName(QString name) {
    newTail_ = std::move(name);
    newWhole_ = false;
}

QString stepReason(const BatchPlan& plan, int row) {
    const PlanStep& s = plan.steps[size_t(row)];
    QString text = stepClassText(s.cls, s.other);
    if (s.cls == StepClass::ChainBlocked && s.other >= 0) {
        // Only one step is followed: other must already name the row whose reason is to be shown,
        // not the next link of the chain.
        const PlanStep& end = plan.steps[size_t(s.other)];
        text += QStringLiteral(": ") + stepClassText(end.cls, end.other);
    }
    // The problem is a sidecar file's: say which.
    if (s.sidecar >= 0 && size_t(s.sidecar) < plan.sidecars.size())
        text = QStringLiteral("Begleitdatei ") +
               namePart(plan.sidecars[size_t(s.sidecar)].oldPath) + QStringLiteral(": ") + text;
    return text;
}

int BatchPlan::problems(bool resolveChains) const {
    int n = 0;
    for (const PlanStep& s : steps) {
        if (isProblem(s.cls, resolveChains))
            ++n;
    }
    return n;
}

}  // namespace nw
