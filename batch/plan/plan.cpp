#include "batch/plan/plan.h"

#include "platform/winpath.h"

namespace nw {

QString stepReason(const BatchPlan& plan, int row) {
    const PlanStep& s = plan.steps[size_t(row)];
    QString text = stepClassText(s.cls, s.other);
    if (s.cls == StepClass::ChainBlocked && s.other >= 0) {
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
