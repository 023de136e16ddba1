/*
 * Converts between UTF-16 text and one element per character, so that rules can index, cut and
 * insert without splitting a surrogate pair. The two functions undo each other, even for text with
 * unpaired surrogates.
 */
#include "batch/rules/codepoints.h"

namespace nw {

std::u32string toCodePoints(const QString& text) {
    std::u32string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The bounds test comes before text[i + 1] is read, so a high surrogate at the very end
        // falls to the else branch.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            result.push_back(c.unicode());
        }
    }
    return result;
}

QString fromCodePoints(const std::u32string& points) {
    QString text;
    text.reserve(static_cast<qsizetype>(points.size()));
    for (char32_t cp : points) {
        if (cp > 0xFFFF) {
            text += QChar(QChar::highSurrogate(cp));
            text += QChar(QChar::lowSurrogate(cp));
        } else {
            text += QChar(static_cast<char16_t>(cp));
        }
    }
    return text;
}

}  // namespace nw
