#pragma once
// Short forms the engine tests write their texts and locale with.
#include "platform/localeformats.h"

#include <QString>

namespace nw::test {

// Source files are UTF-8: "Bäume" as a QString.
inline QString u(const char* text) {
    return QString::fromUtf8(text);
}

inline LocaleFormats german() {
    return LocaleFormats(QLocale(QLocale::German, QLocale::Germany));
}

}  // namespace nw::test
