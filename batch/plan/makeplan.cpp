#include "batch/plan/makeplan.h"

#include "batch/plan/dateplans.h"
#include "batch/plan/renameplans.h"

namespace nw {

BatchPlan makePlan(FileSystem& fs, PlanRequest& request, const LocaleFormats& locale,
                   const PlanOptions& given) {
    PlanOptions options = given;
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
        case BatchKind::RandomDates:
            return planRandomDates(fs, request.entries, request.rangeStart, request.rangeEnd,
                                   request.random, options);
        case BatchKind::CaptureDates:
            return planCaptureDates(fs, request.entries, request.captureTimes.get(), options);
    }
    return {};
}

}  // namespace nw
