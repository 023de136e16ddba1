#pragma once
// Names are measured in characters, not UTF-16 units: a surrogate pair is one
// character, and a lone surrogate (a stray byte from the disk) is one of its own.
#include <QString>
#include <string>

namespace nw {

std::u32string toCodePoints(const QString& text);
// A lone surrogate goes back as the single unit it came from.
QString fromCodePoints(const std::u32string& points);

}  // namespace nw
