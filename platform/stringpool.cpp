#include "platform/stringpool.h"

#include <cstring>

namespace nw {

namespace {
// 32,768 characters: large enough that the block's own header is nothing,
// small enough that a few strings kept from a large list hold little.
constexpr qsizetype kBlockChars = qsizetype(1) << 15;
// Longer strings get a block of their own, as QString would give them.
constexpr qsizetype kLongChars = kBlockChars / 16;
using Data = QTypedArrayData<char16_t>;
}  // namespace

StringPool::~StringPool() {
    release();
}

void StringPool::release() {
    if (block_ != nullptr && !block_->deref())
        Data::deallocate(block_);
    block_ = nullptr;
    free_ = nullptr;
    room_ = 0;
}

QString StringPool::make(std::initializer_list<QStringView> pieces) {
    qsizetype size = 0;
    for (QStringView p : pieces)
        size += p.size();
    if (size == 0)
        return QString();
    if (size >= kLongChars) {
        QString whole;
        whole.reserve(size);
        for (QStringView p : pieces)
            whole.append(p);
        return whole;
    }
    // Each string ends in a zero, as every QString with a block does.
    if (room_ < size + 1) {
        release();
        auto [header, chars] = Data::allocate(kBlockChars);
        if (header == nullptr)
            qBadAlloc();
        block_ = header;
        free_ = chars;
        room_ = kBlockChars;
    }
    char16_t* const begin = free_;
    for (QStringView p : pieces) {
        if (p.isEmpty())
            continue;  // may have no characters to copy from
        std::memcpy(free_, p.utf16(), size_t(p.size()) * sizeof(char16_t));
        free_ += p.size();
    }
    *free_++ = u'\0';
    room_ -= size + 1;
    block_->ref();
    return QString(QString::DataPointer(block_, begin, size));
}

}  // namespace nw
