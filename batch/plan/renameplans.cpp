#include "batch/plan/renameplans.h"

#include "batch/plan/classify.h"
#include "batch/plan/dedupe.h"
#include "batch/plan/largearrays.h"
#include "batch/plan/sidecars.h"
#include "batch/rules/capturepattern.h"
#include "batch/rules/codepoints.h"
#include "batch/rules/insertcounter.h"
#include "batch/rules/namepart.h"
#include "batch/rules/regexreplace.h"
#include "platform/stringpool.h"
#include "platform/winpath.h"

#include <QDateTime>
#include <algorithm>
#include <future>

namespace nw {

namespace {

bool stopNow(int i, const PlanOptions& options, BatchPlan& plan) {
    if ((i & 1023) == 1023 && options.stop.stop_requested()) {
        plan.cancelled = true;
        return true;
    }
    return false;
}

PlanStep passedStep(const QString& entry) {
    PlanStep s;
    s.oldPath = entry;
    s.setNewPath(entry);
    s.cls = StepClass::Passed;
    return s;
}

// A plan that stops at its first entry; the rows keep their names so a
// preview can still list them.
BatchPlan stopPlan(BatchPlan plan, const QStringList& entries, const QString& message,
                   bool showsGauge) {
    plan.run = BatchPlan::Run::Stop;
    plan.stopMessage = message;
    plan.stopShowsGauge = showsGauge;
    plan.steps.clear();
    reserveLarge(plan.steps, size_t(entries.size()));
    for (const QString& e : entries)
        plan.steps.push_back(passedStep(e));
    return plan;
}

BatchPlan nothingPlan(BatchKind kind) {
    BatchPlan plan;
    plan.kind = kind;
    plan.run = BatchPlan::Run::Nothing;
    return plan;
}

PlanStep renameStep(const QString& entry, QString newPath, qint32 countAdd = 0) {
    PlanStep s;
    s.oldPath = entry;
    s.setNewPath(std::move(newPath));
    s.countAdd = countAdd;
    return s;
}

// A rename to a name in the entry's own folder: the folder is not repeated.
PlanStep namedStep(const QString& entry, QString newName, qint32 countAdd = 0) {
    PlanStep s;
    s.oldPath = entry;
    s.setNewName(std::move(newName));
    s.countAdd = countAdd;
    return s;
}

// The same with the name copied into the plan's pool of names (a million of
// them).
PlanStep namedStep(StringPool& names, const QString& entry, QStringView newName,
                   qint32 countAdd = 0) {
    return namedStep(entry, names.make(newName), countAdd);
}

// Reads the folders of a large plan's entries on a second thread while
// this one computes the new names: the kernel's part of the read and the
// names cost about the same, and the classification needs both.
class FolderPrefetch {
  public:
    FolderPrefetch(FileSystem& fs, const QStringList& entries, const PlanOptions& options) {
        if (size_t(entries.size()) < options.twoThreadsFrom || !fs.readsNamesFromAnyThread())
            return;
        // The list is shared, not copied; this thread only reads it too.
        reading_ = std::async(std::launch::async, [&fs, entries] {
            std::vector<QString> dirs;
            QStringView last;
            for (const QString& e : entries) {
                const QStringView dir = directoryPartView(e);
                if (dir == last)
                    continue;
                last = dir;
                if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end() &&
                    dirs.size() < kMaxFolders)
                    dirs.push_back(dir.toString());
            }
            FolderNames out;
            for (const QString& d : dirs) {
                if (std::optional<NameList> names = fs.readNames(d))
                    out.emplace(d, std::move(*names));
            }
            return out;
        });
    }
    FolderPrefetch(const FolderPrefetch&) = delete;
    FolderPrefetch& operator=(const FolderPrefetch&) = delete;
    // The thread uses fs: it ends before the plan returns.
    ~FolderPrefetch() {
        if (reading_.valid())
            reading_.wait();
    }

    // The folders read, or nullptr when nothing was read ahead. The first
    // call waits for the read.
    FolderNames* take() {
        if (reading_.valid()) {
            names_ = reading_.get();
            taken_ = true;
        }
        return taken_ ? &names_ : nullptr;
    }

  private:
    // A selection over many folders (a recursive one) is read as before,
    // folder by folder; the folders ahead are the first ones only.
    static constexpr size_t kMaxFolders = 64;
    std::future<FolderNames> reading_;
    FolderNames names_;
    bool taken_ = false;
};

BatchPlan finishRenamePlan(FileSystem& fs, BatchPlan plan, const PlanOptions& options,
                           FolderPrefetch* prefetch = nullptr) {
    if (!plan.cancelled) {
        const std::function<FolderNames*()> readAlready = [prefetch]() -> FolderNames* {
            return prefetch ? prefetch->take() : nullptr;
        };
        if (options.numberDuplicates)
            classifyNumberingDuplicates(fs, plan, options.stop, readAlready, options.resolveChains,
                                        options.sidecars);
        else if (options.sidecars)
            classifyWithSidecars(fs, plan, options.stop, readAlready, options.resolveChains);
        else
            classifyRenames(fs, plan, options.stop, readAlready, options.resolveChains);
    }
    return plan;
}

}  // namespace

BatchPlan planNumeric(FileSystem& fs, const QStringList& entries, const NamingSettings& settings,
                      const PlanOptions& options) {
    BatchPlan plan;
    plan.kind = BatchKind::Numeric;
    plan.gauge = GaugeStyle::EveryStep;
    plan.count = CountStyle::ClearEachStep;
    const std::optional<qint32> n = parseWholeNumber(settings.example);
    if (!n) {
        if (entries.isEmpty())
            return plan;
        return stopPlan(std::move(plan), entries, invalidIntegerMessage(settings.example), true);
    }
    FolderPrefetch prefetch(fs, entries, options);
    reserveLarge(plan.steps, size_t(entries.size()));
    const qsizetype width = settings.example.size();
    StringPool names;
    for (int i = 0; i < entries.size(); ++i) {
        if (stopNow(i, options, plan))
            return plan;
        const QString& entry = entries[i];
        plan.steps.push_back(namedStep(
            entry, sequentialNewName(entry, settings.addition, numericCounter(*n, i, width),
                                     settings.extension, &names)));
    }
    return finishRenamePlan(fs, std::move(plan), options, &prefetch);
}

BatchPlan planAlphabetic(FileSystem& fs, const QStringList& entries, const NamingSettings& settings,
                         const PlanOptions& options) {
    if (settings.example.isEmpty() ||
        (toCodePoints(settings.example).size() == 1 && entries.size() > 27)) {
        BatchPlan plan = nothingPlan(BatchKind::Alphabetic);
        plan.exampleAfter = settings.example;
        return plan;
    }
    BatchPlan plan;
    plan.kind = BatchKind::Alphabetic;
    plan.gauge = GaugeStyle::EveryStep;
    plan.count = CountStyle::ClearEachStep;
    FolderPrefetch prefetch(fs, entries, options);
    reserveLarge(plan.steps, size_t(entries.size()));
    QString example = settings.example;
    StringPool names;
    for (int i = 0; i < entries.size(); ++i) {
        if (stopNow(i, options, plan))
            return plan;
        const QString& entry = entries[i];
        plan.steps.push_back(namedStep(entry, sequentialNewName(entry, settings.addition, example,
                                                                settings.extension, &names)));
        advanceAlphabeticCounter(example);
    }
    plan.exampleAfter = example;
    return finishRenamePlan(fs, std::move(plan), options, &prefetch);
}

BatchPlan planNameModification(FileSystem& fs, const QStringList& entries,
                               const ModificationSettings& settings, Random& random,
                               std::uint32_t randomSeed, const LocaleFormats& locale,
                               const PlanOptions& options, CaptureTimes* captureTimes) {
    const std::optional<Modification> modification = modificationByName(settings.modification);
    if (!modification)
        return nothingPlan(BatchKind::Modification);
    const QString& p1 = settings.param1;
    const QString& p2 = settings.param2;
    const int count = static_cast<int>(entries.size());
    BatchPlan plan;
    plan.kind = BatchKind::Modification;
    plan.gauge = GaugeStyle::Once;
    reserveLarge(plan.steps, size_t(entries.size()));

    // Started once the settings are known to give names.
    std::optional<FolderPrefetch> prefetch;
    // "Gilt für:": the rules see the chosen part of each name only, and
    // withName puts the rest back around what they give.
    const NamePart part = settings.part;
    // Runs f(entry, name) for every entry, in list order, into the plan.
    auto each = [&](auto f) {
        prefetch.emplace(fs, entries, options);
        for (int i = 0; i < count; ++i) {
            if (stopNow(i, options, plan))
                return;
            const QString& entry = entries[i];
            // The name is read in place: the rules only read it, and every
            // new name they give is built into a string of its own.
            QStringView name = namePartView(entry);
            if (part != NamePart::Whole) {
                const NameSplit split = splitName(name);
                // No extension to act on: the entry is left alone rather
                // than given one it never had.
                if (part == NamePart::Extension && !split.hasExtension) {
                    plan.steps.push_back(passedStep(entry));
                    continue;
                }
                name = part == NamePart::Stem ? split.stem : split.extension;
            }
            plan.steps.push_back(f(entry, QString::fromRawData(name.constData(), name.size())));
        }
    };
    // The directory part and the new name, built in one string; called by
    // the rules from within each, for the entry it is at.
    StringPool names;
    auto withName = [part, &names](const QString& entry, const QString& name, qint32 countAdd = 0) {
        if (part != NamePart::Whole) {
            // A refused join plans the empty name, which is refused as invalid.
            return namedStep(
                names, entry,
                joinName(splitName(namePartView(entry)), part, name).value_or(QString()), countAdd);
        }
        return namedStep(names, entry, name, countAdd);
    };

    // A field that is not a whole number: an empty selection plans nothing,
    // any other stops the batch at its first entry, before any change.
    auto notANumber = [&](const QString& field) -> BatchPlan {
        if (count == 0)
            return std::move(plan);
        return stopPlan(std::move(plan), entries, invalidIntegerMessage(field), true);
    };

    switch (*modification) {
        case Modification::ReplaceExpression:
            plan.reverseWalk = true;
            plan.count = CountStyle::AfterEachAttempt;
            plan.countPrefix = QStringLiteral("Ausdruck ");
            plan.countSuffix = QStringLiteral(" mal ersetzt.");
            each([&](const QString& entry, const QString& name) {
                if (p1.isEmpty() || p2.isEmpty())
                    return passedStep(entry);
                const std::optional<QString> newName = replaceExpression(name, p1, p2, locale);
                return newName ? withName(entry, *newName, 1) : passedStep(entry);
            });
            break;

        case Modification::DeleteExpression:
            if (p1.isEmpty())
                return nothingPlan(BatchKind::Modification);
            plan.count = CountStyle::AfterEachAttempt;
            plan.countPrefix = QStringLiteral("Ausdruck ");
            plan.countSuffix = QStringLiteral(" mal gelöscht.");
            each([&](const QString& entry, const QString& name) {
                const std::optional<QString> newName = deleteExpression(name, p1, locale);
                return newName ? withName(entry, *newName, 1) : passedStep(entry);
            });
            break;

        case Modification::InsertExpression: {
            if (p1.isEmpty() || p2.isEmpty())
                return nothingPlan(BatchKind::Modification);
            const std::optional<qint32> position = parseWholeNumber(p2);
            if (!position) {
                return notANumber(p2);
            }
            each([&](const QString& entry, const QString& name) {
                return withName(entry, insertExpression(name, p1, *position));
            });
            break;
        }

        case Modification::ShortenNames: {
            if (p1.isEmpty())
                return nothingPlan(BatchKind::Modification);
            const std::optional<qint32> length = parseWholeNumber(p1);
            if (!length) {
                return notANumber(p1);
            }
            plan.count = CountStyle::AfterEachAttempt;
            // The length exactly as typed, directly followed by "Zeichen".
            plan.countPrefix = QStringLiteral("Ausdruck ");
            plan.countSuffix =
                QStringLiteral(" mal auf ") + p1 + QStringLiteral("Zeichen gekürzt.");
            each([&](const QString& entry, const QString& name) {
                // Within one part the length is all there is to it.
                return withName(entry,
                                part == NamePart::Whole ? shortenName(name, *length)
                                                        : firstCharacters(name, *length),
                                1);
            });
            break;
        }

        case Modification::AllUpperCase:
        case Modification::AllLowerCase:
        case Modification::InvertCase:
        case Modification::WordStartsUpperRestLower:
        case Modification::WordStartsUpperRestKept:
        case Modification::TrimBlanks: {
            QString (*transform)(const QString&) = nullptr;
            switch (*modification) {
                case Modification::AllUpperCase:
                    transform = allUpperCase;
                    break;
                case Modification::AllLowerCase:
                    transform = allLowerCase;
                    break;
                case Modification::InvertCase:
                    transform = invertCase;
                    break;
                case Modification::WordStartsUpperRestLower:
                    transform = wordStartsUpperRestLower;
                    break;
                case Modification::WordStartsUpperRestKept:
                    transform = wordStartsUpperRestKept;
                    break;
                default:
                    transform = trimBlanks;
                    break;
            }
            each([&](const QString& entry, const QString& name) {
                return withName(entry, transform(name));
            });
            break;
        }

        case Modification::SpellOutUmlauts:
            // The message promises umlauts replaced, so only names that take
            // their new form count them.
            plan.count = CountStyle::AfterEachAttempt;
            plan.countSuffix = QStringLiteral(" Umlaute ersetzt.");
            each([&](const QString& entry, const QString& name) {
                int replaced = 0;
                const QString newName = spellOutUmlauts(name, &replaced);
                return withName(entry, newName, replaced);
            });
            break;

        case Modification::RandomNames: {
            if (refusedParameter(settings)) {
                return stopPlan(std::move(plan), entries,
                                QStringLiteral("Bitte Parameter angeben !!!"), false);
            }
            plan.count = CountStyle::AtEnd;
            plan.countSuffix = QStringLiteral(" neue, zufällige Namen vergeben.");
            random.setSeed(randomSeed);
            if (count == 0)
                return plan;
            // The maximum is read first, so it is the one named when both are wrong.
            const std::optional<qint32> maximum = parseWholeNumber(p2);
            if (!maximum)
                return stopPlan(std::move(plan), entries, invalidIntegerMessage(p2), true);
            const std::optional<qint32> minimum = parseWholeNumber(p1);
            if (!minimum)
                return stopPlan(std::move(plan), entries, invalidIntegerMessage(p1), true);
            each([&](const QString& entry, const QString& name) {
                // Within one part the whole part is drawn.
                return withName(entry,
                                randomName(random, *minimum, *maximum,
                                           part == NamePart::Whole ? name : QString()),
                                1);
            });
            break;
        }

        case Modification::InsertCaptureDate: {
            // The fields as "Ausdruck einfügen" takes them: the pattern is the
            // expression, the second field its position.
            if (p1.isEmpty() || p2.isEmpty())
                return nothingPlan(BatchKind::Modification);
            const std::optional<qint32> position = parseWholeNumber(p2);
            if (!position) {
                return notANumber(p2);
            }
            const std::unique_ptr<EntryBatch> looks = fs.entryBatch();
            each([&](const QString& entry, const QString& name) {
                const std::optional<CaptureTime> taken =
                    captureTimes ? captureTimes->of(entry) : std::optional<CaptureTime>();
                if (taken) {
                    return withName(
                        entry, insertExpression(name, captureText(p1, taken->date, taken->time),
                                                *position));
                }
                // The last-write time on the local clock, as the file list
                // would show it.
                const std::optional<EntryState> state = looks->entryState(entry);
                PlanStep step = renameStep(entry, entry);
                if (state) {
                    const QDateTime local = QDateTime::fromMSecsSinceEpoch(state->lastWriteMsecs);
                    step = withName(
                        entry, insertExpression(name, captureText(p1, local.date(), local.time()),
                                                *position));
                }
                step.noCaptureTime = true;
                return step;
            });
            break;
        }

        case Modification::RegexReplace: {
            if (p1.isEmpty())
                return nothingPlan(BatchKind::Modification);
            // Compiled once for the whole plan.
            const RegexReplacement replacement(p1, p2);
            if (!replacement.isValid()) {
                if (count == 0)
                    return plan;
                return stopPlan(std::move(plan), entries, regexPatternError(p1).value_or(QString()),
                                false);
            }
            // Counted as "Ausdruck ersetzen" counts: each entry with a match.
            plan.count = CountStyle::AfterEachAttempt;
            plan.countPrefix = QStringLiteral("Ausdruck ");
            plan.countSuffix = QStringLiteral(" mal ersetzt.");
            each([&](const QString& entry, const QString& name) {
                const std::optional<QString> newName = replacement.apply(name);
                return newName ? withName(entry, *newName, 1) : passedStep(entry);
            });
            break;
        }

        case Modification::InsertCounter: {
            if (p1.isEmpty() || p2.isEmpty())
                return nothingPlan(BatchKind::Modification);
            std::optional<CounterRun> counter = CounterRun::from(p1);
            if (!counter) {
                return notANumber(p1);
            }
            const std::optional<qint32> position = parseWholeNumber(p2);
            if (!position) {
                return notANumber(p2);
            }
            // One counter per step, in the steps' order.
            each([&](const QString& entry, const QString& name) {
                return withName(entry, insertExpression(name, counter->next(), *position));
            });
            break;
        }
    }
    return finishRenamePlan(fs, std::move(plan), options, prefetch ? &*prefetch : nullptr);
}

}  // namespace nw
