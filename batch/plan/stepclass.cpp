/*
 * Maps each step class to its German text and to the questions the planning code asks about it.
 * The functions keep no state and answer from the class alone, plus the chain setting or the other
 * row where it matters. Being a problem, being skipped and being able to move are separate
 * questions: TargetExists is a problem but not skipped, Unchanged is skipped but no problem, and
 * neither moves.
 */
#include "batch/plan/stepclass.h"

namespace nw {

QString stepClassText(StepClass cls, int otherRow) {
    switch (cls) {
        case StepClass::Ok:
        case StepClass::Passed:
            return {};
        case StepClass::Unchanged:
            return QStringLiteral("Unverändert");
        case StepClass::TargetExists:
            return QStringLiteral("Ziel existiert bereits");
        // Rows count from 0 and the text from 1, so otherRow 3 reads "Eintrag 4". The default of
        // -1 would read "Eintrag 0", so pass a row for this class and for ChainBlocked.
        case StepClass::SameNewName:
            return QStringLiteral("Gleicher neuer Name wie Eintrag %1").arg(otherRow + 1);
        case StepClass::TargetFreedBySelection:
            return QStringLiteral("Ziel wird erst durch diese Auswahl frei");
        case StepClass::InvalidName:
            return QStringLiteral("Ungültiger Name");
        case StepClass::BecomesHidden:
            return QStringLiteral("Wird versteckt");
        case StepClass::EntryMissing:
            return QStringLiteral("Eintrag nicht mehr vorhanden");
        case StepClass::ParentRenamedEarlier:
            return QStringLiteral("Übergeordneter Ordner wird vorher umbenannt");
        case StepClass::ChainBlocked:
            return QStringLiteral("Kette blockiert bei Eintrag %1").arg(otherRow + 1);
        case StepClass::PathTooLong:
            return QStringLiteral("Pfad zu lang");
        case StepClass::IsDirectory:
            return QStringLiteral("Verzeichnis, Datum bleibt");
        case StepClass::IsReadOnly:
            return QStringLiteral("Schreibgeschützt, Datum bleibt");
        case StepClass::TimeNotStorable:
            return QStringLiteral("Zeitpunkt nicht speicherbar");
        case StepClass::NoCaptureTime:
            return QStringLiteral("Kein Aufnahmedatum");
    }
    return {};
}

QString noCaptureTimeWarning() {
    return QStringLiteral("Kein Aufnahmedatum, Änderungsdatum verwendet");
}

bool isProblem(StepClass cls, bool resolveChains) {
    switch (cls) {
        case StepClass::Ok:
        case StepClass::Unchanged:
        case StepClass::Passed:
        case StepClass::BecomesHidden:
            return false;
        case StepClass::TargetFreedBySelection:
            return !resolveChains;
        // A class added later counts as a problem until it is listed above.
        default:
            return true;
    }
}

bool isSkippedByRun(StepClass cls) {
    switch (cls) {
        case StepClass::Passed:
        case StepClass::Unchanged:
        case StepClass::InvalidName:
        case StepClass::PathTooLong:
        case StepClass::EntryMissing:
        case StepClass::ParentRenamedEarlier:
        case StepClass::IsDirectory:
        case StepClass::IsReadOnly:
        case StepClass::TimeNotStorable:
        case StepClass::NoCaptureTime:
            return true;
        // Here an unlisted class counts as not skipped, as TargetExists, SameNewName and
        // ChainBlocked do.
        default:
            return false;
    }
}

// Unchanged is left out although it is no problem: such an entry keeps its name occupied.
bool movesAsPlanned(StepClass cls) {
    return cls == StepClass::Ok || cls == StepClass::BecomesHidden;
}

bool movesWhenChainsResolved(StepClass cls) {
    return movesAsPlanned(cls) || cls == StepClass::TargetFreedBySelection;
}

}  // namespace nw
