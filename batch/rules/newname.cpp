#include "batch/rules/newname.h"

#include "platform/namecodec.h"

#include <QChar>

namespace nw {

bool isInvalidNewName(QStringView name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return true;
    // Nearly every name is printable ASCII up to its end, one byte a unit:
    // checked in one tight pass, the rest unit by unit from where it stops.
    const char16_t* units = name.utf16();
    qsizetype i = 0;
    while (i < name.size() && units[i] >= 32 && units[i] < 0x7f && units[i] != u'\\' &&
           units[i] != u'/')
        ++i;
    if (i == name.size())
        return i > 255;
    qsizetype bytes = i;
    for (; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < 32 || c == 0x7f || c == u'\\' || c == u'/')
            return true;
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= name.size() || !QChar::isLowSurrogate(name[i + 1].unicode()))
                return true;
            bytes += 4;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            if (!isEscapedByte(c))
                return true;
            bytes += 1;  // a stray byte of a name read from the disk
        } else {
            bytes += 3;
        }
    }
    return bytes > 255;
}

}  // namespace nw
