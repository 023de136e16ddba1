#pragma once
// Which of many names are the same, for a plan over a large folder: the
// names on disk and every entry's old and new name, hundreds of thousands
// at a time. One hash table over all of them misses the cache at nearly
// every step, so the work is done in pieces that stay in it.
#include <QStringView>
#include <cstdint>
#include <vector>

namespace nw {

// One name, seen through a view into a buffer that outlives the search.
// Names are the same when folder and name are.
struct NameRef {
    quint64 hash;
    const char16_t* chars;
    quint32 length;
    quint32 folder;

    QStringView name() const { return QStringView(chars, qsizetype(length)); }
};

quint64 hashName(QStringView name, quint32 folder);

inline NameRef nameRef(QStringView name, quint32 folder) {
    return {hashName(name, folder), reinterpret_cast<const char16_t*>(name.utf16()),
            quint32(name.size()), folder};
}

// For every names[i], the first position j <= i whose name is the same.
// Relies on hash only to find candidates: equal hashes of different names
// give the right answer too, only slower.
std::vector<quint32> firstOfSameName(const std::vector<NameRef>& names);

}  // namespace nw
