#include "platform/enumeration.h"

#include "platform/winpath.h"

namespace nw {

EnumerateEntries::EnumerateEntries(FileSystem& fs, const QString& searchPattern, quint32 mask,
                                   EntryDetail detail)
    : mask_(mask) {
    const qsizetype slash = lastBackslash(searchPattern);
    if (slash < 0)
        return;  // no directory part: nothing can be opened
    pattern_ = searchPattern.mid(slash + 1);
    reader_ = fs.openDirectory(searchPattern.left(slash), detail);
}

bool EnumerateEntries::next(DirEntry& entry) {
    if (!reader_)
        return false;
    while (reader_->next(entry)) {
        if (passesAttributeMask(entry.attributes, mask_) &&
            matchesNamePattern(entry.name, pattern_))
            return true;
    }
    return false;
}

namespace {

bool sameLetter(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Code units the character at i takes (2 for a surrogate pair), so '?' stands
// for one character.
qsizetype charLength(const QString& s, qsizetype i) {
    return (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
}

}  // namespace

bool matchesNamePattern(const QString& name, const QString& pattern) {
    if (pattern == u"*.*" || pattern == u"*")
        return true;
    // Greedy matching with one backtrack point (the last star): linear in the
    // common cases, no allocation.
    qsizetype n = 0, p = 0;
    qsizetype starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == u'?') {
            ++p;
            n += charLength(name, n);
        } else if (p < pattern.size() && sameLetter(pattern[p], name[n])) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            starN += charLength(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

bool passesAttributeMask(quint32 attributes, quint32 mask) {
    constexpr quint32 excluding = AttrHidden | AttrSystem | AttrVolumeLabel | AttrDirectory;
    return (attributes & excluding & ~mask) == 0;
}

}  // namespace nw
