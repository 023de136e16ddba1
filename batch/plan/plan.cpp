#include "batch/plan/plan.h"

namespace nw {

QString stepReason(const BatchPlan& plan, int row) {
    const PlanStep& s = plan.steps[size_t(row)];
    QString text = stepClassText(s.cls, s.other);
    if (s.cls == StepClass::ChainBlocked && s.other >= 0) {
        const PlanStep& end = plan.steps[size_t(s.other)];
        text += QStringLiteral(": ") + stepClassText(end.cls, end.other);
    }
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
