#pragma once
// The order a batch takes its entries in ("Reihenfolge"): the selection's
// own order of names, or by the numbers in the names, the capture time, the
// last-write time or the size. The counters of a renaming follow it, and the
// list shows it.
#include "batch/plan/capturetimes.h"
#include "platform/filesystem.h"

#include <QLocale>
#include <QStringList>
#include <stop_token>
#include <vector>

namespace nw {

enum class EntryOrder { Name, NumbersByValue, CaptureTime, LastWrite, Size };

// The names of the orders as the window lists them, in EntryOrder's order.
QStringList entryOrderNames();
// Name for a text that names none.
EntryOrder entryOrderByName(const QString& name);

// The entries' indexes in the given order; equal keys keep the entries'
// order among themselves. Entries without a key (no capture time, gone from
// the disk) come last, in their own order. Empty for EntryOrder::Name,
// whose order is the entries' own, and when stopped. times may be null: then
// no entry has a capture time.
std::vector<qint32> orderEntries(FileSystem& fs, const QStringList& entries, EntryOrder order,
                                 CaptureTimes* times, const QLocale& locale,
                                 std::stop_token stop = {});

}  // namespace nw
