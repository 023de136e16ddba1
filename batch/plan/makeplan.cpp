/*
 * Turns a request into a plan by picking the plan function for its kind, after putting the entries
 * into the requested order. The plan functions take entries as they come in the request, so
 * another order is made by swapping in a sorted list for the call and putting the selection's list
 * back afterwards. The request is therefore written to while planning runs, and one request cannot
 * serve two threads at once.
 */
#include "batch/plan/makeplan.h"

#include "batch/plan/dateplans.h"
#include "batch/plan/renameplans.h"

namespace nw {

namespace {

BatchPlan planInOrder(FileSystem& fs, PlanRequest& request, const LocaleFormats& locale,
                      const PlanOptions& options);

}  // namespace

BatchPlan makePlan(FileSystem& fs, PlanRequest& request, const LocaleFormats& locale,
                   const PlanOptions& given) {
    // The list is used as it stands for Name, and with fewer than two entries there is nothing to
    // sort.
    if (request.order == EntryOrder::Name || request.entries.size() < 2)
        return planInOrder(fs, request, locale, given);
    std::vector<qint32> order =
        orderEntries(fs, request.entries, request.order, request.captureTimes.get(),
                     locale.locale(), given.stop);
    // Tested before the order is used: a stop during sorting gives a plan with no steps, marked
    // cancelled.
    if (given.stop.stop_requested()) {
        BatchPlan cancelled;
        cancelled.kind = request.kind;
        cancelled.cancelled = true;
        return cancelled;
    }
    // The plan walks the entries in that order; the request keeps them as
    // the selection has them, so it still compares equal to the window's.
    const QStringList selectionOrder = request.entries;
    QStringList ordered;
    ordered.reserve(selectionOrder.size());
    for (const qint32 i : order) {
        ordered.append(selectionOrder[i]);
    }
    request.entries = std::move(ordered);
    BatchPlan plan = planInOrder(fs, request, locale, given);
    request.entries = selectionOrder;
    // Step i belongs to selection entry order[i]: with c, a, b selected and order 1, 2, 0, the
    // steps are a, b, c.
    plan.order = std::move(order);
    return plan;
}

namespace {

BatchPlan planInOrder(FileSystem& fs, PlanRequest& request, const LocaleFormats& locale,
                      const PlanOptions& given) {
    PlanOptions options = given;
    // Either side can switch these three on; a false in one does not override a true in the other.
    options.resolveChains = given.resolveChains || request.resolveChains;
    options.sidecars = given.sidecars || request.sidecars;
    options.numberDuplicates = given.numberDuplicates || request.numberDuplicates;
    switch (request.kind) {
        case BatchKind::Numeric:
            return planNumeric(fs, request.entries, request.naming, options);
        case BatchKind::Alphabetic:
            return planAlphabetic(fs, request.entries, request.naming, options);
        case BatchKind::Modification:
            return planNameModification(fs, request.entries, request.modification, request.random,
                                        request.randomSeed, locale, options,
                                        request.captureTimes.get());
        case BatchKind::FixedDate:
            return planFixedDate(fs, request.entries, request.fixedDate, options);
        // Draws advance request.random itself, so planning the same request again gives other
        // dates unless the generator is copied first.
        case BatchKind::RandomDates:
            return planRandomDates(fs, request.entries, request.rangeStart, request.rangeEnd,
                                   request.random, options);
        case BatchKind::CaptureDates:
            return planCaptureDates(fs, request.entries, request.captureTimes.get(), options);
    }
    // Reached only when kind holds none of the values above.
    return {};
}

}  // namespace

}  // namespace nw
