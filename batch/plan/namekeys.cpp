#include "batch/plan/namekeys.h"

#include "batch/plan/largearrays.h"

#include <cstring>

namespace nw {

// Sixteen bytes at a time in two independent lanes, so the multiplications
// of one name overlap; a plan hashes a few hundred thousand names. The
// folder's number is mixed in, so one search serves every folder of a plan.
quint64 hashName(QStringView name, quint32 folder) {
    const char* p = reinterpret_cast<const char*>(name.utf16());
    size_t n = size_t(name.size()) * 2;
    quint64 a = (0x9E3779B97F4A7C15ull ^ n) + folder * 0xD6E8FEB86659FD93ull;
    quint64 b = 0xC2B2AE3D27D4EB4Full + n;
    while (n >= 16) {
        quint64 w1;
        quint64 w2;
        std::memcpy(&w1, p, 8);
        std::memcpy(&w2, p + 8, 8);
        a = (a ^ w1) * 0xbf58476d1ce4e5b9ull;
        b = (b ^ w2) * 0x94d049bb133111ebull;
        a ^= a >> 31;
        b ^= b >> 29;
        p += 16;
        n -= 16;
    }
    if (n >= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        a = (a ^ w) * 0xbf58476d1ce4e5b9ull;
        a ^= a >> 31;
        p += 8;
        n -= 8;
    }
    quint64 w = 0;
    if (n > 0)  // an empty name may have no characters at all
        std::memcpy(&w, p, n);
    quint64 h = (a ^ w) * 0x94d049bb133111ebull + b;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return h;
}

std::vector<quint32> firstOfSameHash(std::vector<quint64> hashes) {
    const size_t n = hashes.size();
    // Sorted by the top bits of the hash into pieces of about a thousand,
    // each in the order of names; a piece's table then stays in the cache.
    int bits = 0;
    while ((n >> bits) > 1024 && bits < 16)
        ++bits;
    const size_t pieces = size_t(1) << bits;
    auto pieceOf = [&](quint64 h) { return bits == 0 ? size_t(0) : size_t(h >> (64 - bits)); };
    std::vector<quint32> start(pieces + 1, 0);
    for (const quint64 h : hashes)
        ++start[pieceOf(h) + 1];
    for (size_t p = 0; p < pieces; ++p)
        start[p + 1] += start[p];
    // Within a piece the top bits are the same, so the low half of the hash
    // is all an item needs to keep.
    struct Item {
        quint32 low;
        quint32 at;
    };
    std::vector<Item> sorted = largeArray<Item>(n);
    {
        std::vector<quint32> fill(start.begin(), start.end() - 1);
        for (quint32 i = 0; i < n; ++i)
            sorted[fill[pieceOf(hashes[i])]++] = {quint32(hashes[i]), i};
    }
    std::vector<quint64>().swap(hashes);  // "= {}" would keep the room

    std::vector<quint32> first = largeArray<quint32>(n);
    std::vector<quint32> cells;  // position in sorted + 1; 0 is free
    for (size_t p = 0; p < pieces; ++p) {
        const quint32 from = start[p];
        const quint32 to = start[p + 1];
        size_t cap = 16;
        while (cap < size_t(to - from) * 2)
            cap *= 2;
        cells.assign(cap, 0);
        const size_t mask = cap - 1;
        for (quint32 k = from; k < to; ++k) {
            const Item& r = sorted[k];
            size_t cell = size_t(r.low) & mask;
            quint32 same = r.at;
            while (cells[cell] != 0) {
                const Item& known = sorted[cells[cell] - 1];
                if (known.low == r.low) {
                    same = known.at;
                    break;
                }
                cell = (cell + 1) & mask;
            }
            if (same == r.at)
                cells[cell] = k + 1;
            first[r.at] = same;
        }
    }
    return first;
}

}  // namespace nw
