#include "platform/collation.h"

#include <unicode/ucol.h>

#include <algorithm>

namespace nw {

// ICU with secondary strength: letters that differ only in case are equal,
// accents still count. This is the same order QCollator gives for
// Qt::CaseInsensitive, so keys and the collator never disagree.
struct CaseInsensitiveCollation::Icu {
    UCollator* collator = nullptr;
    ~Icu() { ucol_close(collator); }
};

CaseInsensitiveCollation::CaseInsensitiveCollation(const QLocale& locale, Numbers numbers) {
    const bool byValue = numbers == Numbers::ByValue;
    if (locale.language() == QLocale::C && !byValue)
        return;
    UErrorCode status = U_ZERO_ERROR;
    // ICU's root order stands in for the C locale where numbers need ICU.
    const QByteArray name =
        locale.language() == QLocale::C ? QByteArray() : locale.name().toLatin1();
    UCollator* collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status))
        return;
    ucol_setStrength(collator, UCOL_SECONDARY);
    if (byValue)
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    icu_ = std::make_unique<Icu>();
    icu_->collator = collator;
}

CaseInsensitiveCollation::~CaseInsensitiveCollation() = default;

namespace {

// The C locale: code points after case folding, big-endian, so bytewise order
// is code-point order.
void appendFoldedKey(QStringView text, std::vector<unsigned char>& out) {
    const QString folded = text.toString().toCaseFolded();
    const size_t start = out.size();
    out.resize(start + size_t(folded.size()) * 3);
    unsigned char* p = out.data() + start;
    for (char32_t c : folded.toUcs4()) {
        *p++ = static_cast<unsigned char>(c >> 16);
        *p++ = static_cast<unsigned char>(c >> 8);
        *p++ = static_cast<unsigned char>(c);
    }
    out.resize(size_t(p - out.data()));
}

}  // namespace

void CaseInsensitiveCollation::appendKey(QStringView text, std::vector<unsigned char>& out) const {
    if (!icu_) {
        appendFoldedKey(text, out);
        return;
    }
    const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    const size_t start = out.size();
    // Most keys fit in about twice the text; ICU tells the size when not.
    size_t room = size_t(text.size()) * 2 + 16;
    for (;;) {
        out.resize(start + room);
        const int32_t needed = ucol_getSortKey(icu_->collator, chars, length, out.data() + start,
                                               static_cast<int32_t>(room));
        if (size_t(needed) <= room) {
            // Drop ICU's terminating zero: lengths are kept beside the key.
            out.resize(start + size_t(needed > 0 ? needed - 1 : 0));
            return;
        }
        room = size_t(needed);
    }
}

int CaseInsensitiveCollation::compare(QStringView a, QStringView b) const {
    if (!icu_) {
        std::vector<unsigned char> ka, kb;
        appendFoldedKey(a, ka);
        appendFoldedKey(b, kb);
        return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end())   ? -1
               : std::lexicographical_compare(kb.begin(), kb.end(), ka.begin(), ka.end()) ? 1
                                                                                          : 0;
    }
    const UCollationResult r = ucol_strcoll(
        icu_->collator, reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()),
        reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

SortKeyArena::Handle SortKeyArena::add(QStringView text) {
    scratch_.clear();
    collation_->appendKey(text, scratch_);
    const size_t need = sizeof(quint32) + scratch_.size();
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().size < need) {
        Chunk chunk;
        chunk.capacity = std::max(kChunkSize, need);
        chunk.data = std::make_unique_for_overwrite<unsigned char[]>(chunk.capacity);
        chunks_.push_back(std::move(chunk));
    }
    Chunk& chunk = chunks_.back();
    const Handle handle = (Handle(chunks_.size() - 1) << 32) | Handle(chunk.size);
    const auto length = static_cast<quint32>(scratch_.size());
    std::memcpy(chunk.data.get() + chunk.size, &length, sizeof length);
    std::memcpy(chunk.data.get() + chunk.size + sizeof length, scratch_.data(), scratch_.size());
    chunk.size += need;
    return handle;
}

void SortKeyArena::clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
}

void SortKeyArena::swap(SortKeyArena& other) noexcept {
    std::swap(collation_, other.collation_);
    chunks_.swap(other.chunks_);
    scratch_.swap(other.scratch_);
}

size_t SortKeyArena::bytes() const {
    size_t total = 0;
    for (const Chunk& c : chunks_)
        total += c.capacity;
    return total;
}

}  // namespace nw
