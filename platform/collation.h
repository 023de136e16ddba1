#pragma once
// The order of the user's locale that ignores letter case, as a platform
// service like the locale's formats, and as compact byte keys: two texts
// compare like their keys compared bytewise. Keys are what make sorting a
// million paths affordable; they are held in one arena instead of one heap
// object per entry.
#include <QLocale>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace nw {

class CaseInsensitiveCollation {
  public:
    // ByValue: a run of digits sorts as the number it writes ("Bild2"
    // before "Bild10"), in every locale, the C locale included.
    enum class Numbers { AsText, ByValue };
    explicit CaseInsensitiveCollation(const QLocale& locale, Numbers numbers = Numbers::AsText);
    ~CaseInsensitiveCollation();
    CaseInsensitiveCollation(const CaseInsensitiveCollation&) = delete;
    CaseInsensitiveCollation& operator=(const CaseInsensitiveCollation&) = delete;

    // Appends the key of text to out.
    void appendKey(QStringView text, std::vector<unsigned char>& out) const;
    // Negative, zero or positive as a sorts before, with or after b.
    int compare(QStringView a, QStringView b) const;

  private:
    struct Icu;
    std::unique_ptr<Icu> icu_;  // empty for the C locale: case-folded code points
};

// Keys of many texts in one growing arena. A key is named by a handle that
// also grows with every key added, so handles give the order of adding.
class SortKeyArena {
  public:
    using Handle = quint64;

    explicit SortKeyArena(const CaseInsensitiveCollation& collation) : collation_(&collation) {}

    Handle add(QStringView text);
    // Bytewise order of the keys; equal keys compare equal.
    int compare(Handle a, Handle b) const { return compare(*this, a, *this, b); }
    // The same for keys of two arenas of one collation.
    static int compare(const SortKeyArena& arenaA, Handle a, const SortKeyArena& arenaB, Handle b) {
        const unsigned char* ka = arenaA.key(a);
        const unsigned char* kb = arenaB.key(b);
        const quint32 la = length(ka);
        const quint32 lb = length(kb);
        const int c = std::memcmp(ka + sizeof(quint32), kb + sizeof(quint32), la < lb ? la : lb);
        return c != 0 ? c : (la < lb ? -1 : (la > lb ? 1 : 0));
    }
    // Eight bytes of a key from byte `from` on as one number, zeros past its
    // end. Keys that agree before `from` and whose heads differ compare as
    // their heads do, so a sort can decide most comparisons without going
    // to the arena.
    quint64 head(Handle h, quint32 from = 0) const {
        const unsigned char* k = key(h);
        const quint32 n = length(k);
        quint64 v = 0;
        for (quint32 i = from; i < from + 8; ++i)
            v = (v << 8) | (i < n ? k[sizeof(quint32) + i] : 0u);
        return v;
    }
    // How many of their first `most` bytes the keys a and b share.
    static quint32 sharedStart(const SortKeyArena& arenaA, Handle a, const SortKeyArena& arenaB,
                               Handle b, quint32 most) {
        const unsigned char* ka = arenaA.key(a);
        const unsigned char* kb = arenaB.key(b);
        const quint32 n = std::min({most, length(ka), length(kb)});
        quint32 i = 0;
        while (i < n && ka[sizeof(quint32) + i] == kb[sizeof(quint32) + i])
            ++i;
        return i;
    }
    void clear();
    void swap(SortKeyArena& other) noexcept;
    size_t bytes() const;

  private:
    static constexpr size_t kChunkSize = size_t(1) << 20;
    const unsigned char* key(Handle h) const {
        return chunks_[size_t(h >> 32)].data.get() + (h & 0xffffffffu);
    }
    static quint32 length(const unsigned char* k) {
        quint32 n;
        std::memcpy(&n, k, sizeof n);
        return n;
    }
    struct Chunk {
        std::unique_ptr<unsigned char[]> data;
        size_t size = 0;
        size_t capacity = 0;
    };
    const CaseInsensitiveCollation* collation_;
    std::vector<Chunk> chunks_;
    std::vector<unsigned char> scratch_;
};

}  // namespace nw
