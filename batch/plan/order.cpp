/*
 * Turns a list of entry paths into a permutation of their indexes, sorted by a key the order
 * selects. Apart from Name, which needs no sorting, each order first gathers one key per entry and
 * then sorts the indexes alone, so the paths stay where they are. Optional keys go through byKeys;
 * the collation keys are compared by the arena that made them. A stop request is looked at only
 * while keys are gathered, and its empty result looks like the one for Name, so the caller has to
 * ask its own token which it was.
 */
#include "batch/plan/order.h"

#include "platform/collation.h"
#include "platform/winpath.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <optional>

namespace nw {

namespace {

constexpr int kStopCheckEvery = 256;

// Sorts the indexes by their keys; those without one go last. The index
// breaks ties, so equal keys keep the entries' order.
template <typename Key>
std::vector<qint32> byKeys(const std::vector<std::optional<Key>>& keys) {
    std::vector<qint32> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qint32 a, qint32 b) {
        const auto& ka = keys[size_t(a)];
        const auto& kb = keys[size_t(b)];
        // Exactly one of the two has a key, and that one goes first: keys {none, 5, 3} give the
        // order 2, 1, 0.
        if (ka.has_value() != kb.has_value())
            return ka.has_value();
        // Two missing keys compare as equal in both directions, which the sort requires, and the
        // test of ka keeps an empty optional from being read.
        return ka && *ka < *kb;
    });
    return order;
}

// The sizes of the entries from one read of each folder that holds some.
std::vector<std::optional<qint64>> sizesOf(FileSystem& fs, const QStringList& entries,
                                           const std::stop_token& stop) {
    std::vector<std::optional<qint64>> sizes(size_t(entries.size()));
    QHash<QString, QHash<QString, qint64>> folders;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i % kStopCheckEvery == 0 && stop.stop_requested())
            return {};
        const QString dir = directoryPartView(entries[i]).toString();
        auto folder = folders.find(dir);
        if (folder == folders.end()) {
            QHash<QString, qint64> names;
            if (std::unique_ptr<DirectoryReader> reader = fs.openDirectory(dir)) {
                DirEntry entry;
                while (reader->next(entry)) {
                    names.insert(entry.name, entry.size);
                }
            }
            // A folder that could not be opened is stored too, with no names, so its other entries
            // do not try it again.
            folder = folders.insert(dir, std::move(names));
        }
        // The lookup is exact: an entry spelled in another case than the folder's listing gets no
        // size and sorts last.
        const auto it = folder->constFind(namePartView(entries[i]).toString());
        if (it != folder->constEnd())
            sizes[size_t(i)] = *it;
    }
    return sizes;
}

}  // namespace

QStringList entryOrderNames() {
    return {QStringLiteral("Name"), QStringLiteral("Name, Zahlen nach Wert"),
            QStringLiteral("Aufnahmedatum"), QStringLiteral("\u00c4nderungsdatum"),
            QStringLiteral("Gr\u00f6\u00dfe")};
}

EntryOrder entryOrderByName(const QString& name) {
    const qsizetype at = entryOrderNames().indexOf(name);
    // The position in the list is cast straight to the enum, so both must change together: the
    // fifth text, at 4, is Size.
    return at < 0 ? EntryOrder::Name : EntryOrder(at);
}

std::vector<qint32> orderEntries(FileSystem& fs, const QStringList& entries, EntryOrder order,
                                 CaptureTimes* times, const QLocale& locale, std::stop_token stop) {
    const size_t n = size_t(entries.size());
    switch (order) {
        case EntryOrder::Name:
            return {};
        case EntryOrder::NumbersByValue: {
            const CaseInsensitiveCollation collation(locale,
                                                     CaseInsensitiveCollation::Numbers::ByValue);
            SortKeyArena arena(collation);
            std::vector<SortKeyArena::Handle> keys(n);
            for (size_t i = 0; i < n; ++i) {
                if (i % kStopCheckEvery == 0 && stop.stop_requested())
                    return {};
                keys[i] = arena.add(entries[qsizetype(i)]);
            }
            std::vector<qint32> result(n);
            std::iota(result.begin(), result.end(), 0);
            std::stable_sort(result.begin(), result.end(), [&](qint32 a, qint32 b) {
                return arena.compare(keys[size_t(a)], keys[size_t(b)]) < 0;
            });
            return result;
        }
        case EntryOrder::CaptureTime: {
            std::vector<std::optional<qint64>> keys(n);
            // With times null the loop never runs, all keys stay empty and byKeys returns 0 to n -
            // 1.
            for (size_t i = 0; times != nullptr && i < n; ++i) {
                if (i % kStopCheckEvery == 0 && stop.stop_requested())
                    return {};
                if (const std::optional<CaptureTime> t = times->of(entries[qsizetype(i)]))
                    keys[i] = t->utcMsecs;
            }
            return byKeys(keys);
        }
        case EntryOrder::LastWrite: {
            std::vector<std::optional<std::pair<qint64, qint32>>> keys(n);
            for (size_t i = 0; i < n; ++i) {
                if (i % kStopCheckEvery == 0 && stop.stop_requested())
                    return {};
                // The pair compares milliseconds first and the nanos only on a tie: (1000, 9)
                // comes before (1001, 0).
                if (const std::optional<EntryState> s = fs.entryState(entries[qsizetype(i)]))
                    keys[i] = std::pair(s->lastWriteMsecs, s->lastWriteNanos);
            }
            return byKeys(keys);
        }
        case EntryOrder::Size: {
            const std::vector<std::optional<qint64>> keys = sizesOf(fs, entries, stop);
            // A stopped sizesOf returns no keys at all; with n = 0 the sizes agree, and the result
            // is empty either way.
            if (keys.size() != n)
                return {};
            return byKeys(keys);
        }
    }
    return {};
}

}  // namespace nw
