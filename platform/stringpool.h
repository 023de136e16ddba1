#pragma once
// Many small strings in shared blocks. Each string handed out is an ordinary
// QString that holds a reference to its block, so a million paths or names
// cost their characters and nothing else: no heap block, block header and
// rounding apiece (about 30 bytes a string). A block is freed when the last
// string in it goes; writing to a string copies it out first, as Qt does
// with any shared string.
#include <QString>
#include <QStringView>

#include <initializer_list>

namespace nw {

class StringPool {
  public:
    StringPool() = default;
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;
    ~StringPool();

    // A string of the pieces one after the other.
    QString make(std::initializer_list<QStringView> pieces);
    QString make(QStringView text) { return make({text}); }

  private:
    QTypedArrayData<char16_t>* block_ = nullptr;
    char16_t* free_ = nullptr;  // first unused character of block_
    qsizetype room_ = 0;        // characters left after free_
    void release();
};

}  // namespace nw
