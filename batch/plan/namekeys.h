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
// same. nameAt(i) gives name i. Going forward through the names keeps one
// side of every comparison in order; the other side is fetched ahead.
template <class NameOf>
void confirmSameNames(std::vector<quint32>& first, const NameOf& nameAt) {
    const size_t n = first.size();
    constexpr size_t kAhead = 16;
    auto same = [](const NameAt& a, const NameAt& b) {
        return a.folder == b.folder && a.name == b.name;
    };
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && first[i + kAhead] != i + kAhead)
            __builtin_prefetch(nameAt(first[i + kAhead]).name.utf16());
        const quint32 c = first[i];
        if (c == i)
            continue;
        const NameAt here = nameAt(i);
        if (same(nameAt(c), here))
            continue;
        // Different names with one hash: practically never, and still right.
        quint32 found = quint32(i);
        for (quint32 j = 0; j < i; ++j) {
            if (first[j] == j && same(nameAt(j), here)) {
                found = j;
                break;
            }
        }
        first[i] = found;
    }
}

// For every name i, the first position j <= i whose name is the same.
// Relies on the hashes only to find candidates: equal hashes of different
// names give the right answer too, only slower.
template <class NameOf>
std::vector<quint32> firstOfSameName(std::vector<quint64> hashes, const NameOf& nameAt) {
    std::vector<quint32> first = firstOfSameHash(std::move(hashes));
    confirmSameNames(first, nameAt);
    return first;
}

}  // namespace nw
