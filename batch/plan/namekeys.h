#pragma once
// Which of many names are the same, for a plan over a large folder: the
// names on disk and every entry's old and new name, hundreds of thousands
// at a time. One hash table over all of them misses the cache at nearly
// every step, so the work is done in pieces that stay in it.
//
// The names themselves are not copied or referenced here: the caller hands
// over one hash per name and tells, when asked, which characters name i
// has. A plan of a million entries holds three million names, and every
// byte kept per name is three bytes per entry at the plan's peak.
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace nw {

// Names are the same when folder and name are; the folder is mixed into
// the hash so one search serves every folder of a plan.
quint64 hashName(QStringView name, quint32 folder);

// What the caller tells of name i: its characters and its folder.
struct NameAt {
    QStringView name;
    quint32 folder = 0;
};

// For every name i, the first position j <= i whose hash is the same, or i.
// Consumes the hashes: they are freed before the result is made.
std::vector<quint32> firstOfSameHash(std::vector<quint64> hashes);

// Corrects first (as firstOfSameHash gives it) where two different names
// share a hash, so that first[i] is the first position whose name is the
// same. nameAt(i) gives name i. The names from distinctFrom on are known to
// differ from each other (the lists of folders, each read once), so their
// equal names lie before distinctFrom.
//
// The names before distinctFrom are compared going forward, one side of
// each comparison in order and the other fetched ahead. The distinct ones
// are compared in the order of the names they match: those are paths
// spread over the heap, the distinct ones lie close together in the
// folders' lists.
//
// fetch(i) asks the cache for what nameAt(i) reads before the characters,
// so that these can be asked for in a second step.
template <class NameOf, class Fetch>
void confirmSameNames(std::vector<quint32>& first, const NameOf& nameAt, size_t distinctFrom,
                      const Fetch& fetch) {
    const size_t n = first.size();
    constexpr size_t kAhead = 16;
    auto same = [](const NameAt& a, const NameAt& b) {
        return a.folder == b.folder && a.name == b.name;
    };
    // Different names with one hash: practically never, and still right.
    auto search = [&](size_t i, size_t below) {
        const NameAt here = nameAt(i);
        for (quint32 j = 0; j < below; ++j) {
            if (first[j] == j && same(nameAt(j), here))
                return j;
        }
        return quint32(i);
    };
    for (size_t i = 0; i < distinctFrom; ++i) {
        if (i + kAhead < distinctFrom && first[i + kAhead] != i + kAhead)
            __builtin_prefetch(nameAt(first[i + kAhead]).name.utf16());
        const quint32 c = first[i];
        if (c != i && !same(nameAt(c), nameAt(i)))
            first[i] = search(i, i);
    }
    if (distinctFrom == n)
        return;
    constexpr quint32 kNone = ~quint32(0);
    std::vector<quint32> matchOf(distinctFrom, kNone);
    for (size_t i = distinctFrom; i < n; ++i) {
        const quint32 c = first[i];
        if (c == i)
            continue;
        if (c < distinctFrom && matchOf[c] == kNone)
            matchOf[c] = quint32(i);
        else if (!same(nameAt(c), nameAt(i)))  // two of them matched one name
            first[i] = search(i, distinctFrom);
    }
    for (size_t c = 0; c < distinctFrom; ++c) {
        if (c + 2 * kAhead < distinctFrom && matchOf[c + 2 * kAhead] != kNone)
            fetch(matchOf[c + 2 * kAhead]);
        if (c + kAhead < distinctFrom && matchOf[c + kAhead] != kNone)
            __builtin_prefetch(nameAt(matchOf[c + kAhead]).name.utf16());
        const quint32 i = matchOf[c];
        if (i != kNone && !same(nameAt(c), nameAt(i)))
            first[i] = search(i, distinctFrom);
    }
}

// For every name i, the first position j <= i whose name is the same.
// Relies on the hashes only to find candidates: equal hashes of different
// names give the right answer too, only slower. The names from
// distinctFrom on differ from each other (see confirmSameNames).
template <class NameOf, class Fetch>
std::vector<quint32> firstOfSameName(std::vector<quint64> hashes, const NameOf& nameAt,
                                     size_t distinctFrom, const Fetch& fetch) {
    std::vector<quint32> first = firstOfSameHash(std::move(hashes));
    confirmSameNames(first, nameAt, std::min(distinctFrom, first.size()), fetch);
    return first;
}

}  // namespace nw
