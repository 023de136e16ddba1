#pragma once
// What a batch plan knows about each entry before anything is touched, and
// the texts the window shows for it.
#include <QString>
#include <cstdint>

namespace nw {

enum class StepClass : std::uint8_t {
    Ok,
    Unchanged,  // the new name is the old one: a success without a rename
    Passed,     // the walk passes the entry (the expression does not occur in it)
    TargetExists,
    SameNewName,             // other: the entry that takes the name first
    TargetFreedBySelection,  // other: the entry that holds the name now
    InvalidName,
    BecomesHidden,  // renamed as planned, but the file list no longer shows it
    EntryMissing,
    ParentRenamedEarlier,  // other: the directory entry renamed before it
    ChainBlocked,          // other: the entry at the chain's end that cannot move
    PathTooLong,           // the new full path is longer than the system allows
    // Date batches only; the run skips these without a word.
    IsDirectory,
    IsReadOnly,
    TimeNotStorable,
    NoCaptureTime,  // the capture-date batch: the file tells no capture time
};

// The text shown for a class. otherRow is the 0-based selection row the
// class refers to (SameNewName); empty for Ok, Unchanged and Passed.
QString stepClassText(StepClass cls, int otherRow = -1);

// The tooltip of a row whose name took the last-write time for want of a
// capture time.
QString noCaptureTimeWarning();

// True for the classes the preview marks as a problem. BecomesHidden is a
// warning: the run renames the entry all the same. TargetFreedBySelection is
// no problem when chains are resolved.
bool isProblem(StepClass cls, bool resolveChains = false);

// Classes the run does not touch the disk for.
bool isSkippedByRun(StepClass cls);

// The step is renamed when its turn comes, in whatever order the run goes:
// nothing known stands in its way.
bool movesAsPlanned(StepClass cls);
// The step is renamed in a run that resolves chains: as planned, or once
// the entry that holds its new name has moved on (TargetFreedBySelection).
bool movesWhenChainsResolved(StepClass cls);

}  // namespace nw
