#pragma once
// The rename plans: sequential names and the modifications of names. Each
// computes every entry's new name by the rules, then classifies the steps
// against one read of each folder.
#include "batch/plan/capturetimes.h"
#include "batch/plan/plan.h"
#include "batch/rules/modifications.h"
#include "batch/rules/sequential.h"
#include "platform/localeformats.h"
#include "platform/random.h"

#include <cstdint>

namespace nw {

BatchPlan planNumeric(FileSystem& fs, const QStringList& entries, const NamingSettings& settings,
                      const PlanOptions& options = {});
BatchPlan planAlphabetic(FileSystem& fs, const QStringList& entries, const NamingSettings& settings,
                         const PlanOptions& options = {});
// Random names seed random with randomSeed and draw all names here; the
// run uses them. A preview passes a copy of the program's generator.
// "Aufnahmedatum einfügen" asks captureTimes (null: no file has one) and
// takes a file's last-write time where it has none.
BatchPlan planNameModification(FileSystem& fs, const QStringList& entries,
                               const ModificationSettings& settings, Random& random,
                               std::uint32_t randomSeed, const LocaleFormats& locale,
                               const PlanOptions& options = {},
                               CaptureTimes* captureTimes = nullptr);
}  // namespace nw
