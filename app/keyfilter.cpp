/*
 * Decides by key code first and reads the event's text only for codes not listed, so the text
 * cannot override a listed key.
 */
#include "app/keyfilter.h"

#include <QList>
#include <Qt>

namespace nw {

std::optional<std::u32string> TypedCharacters(int key, const QString& text) {
    switch (key) {
        case Qt::Key_Backspace:
            return std::u32string(1, U'\b');
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Insert:
            return std::nullopt;
        default:
            break;
    }
    // A press without text, such as Shift alone, ends here, so a returned string is never empty.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    std::u32string typed;
    // toUcs4 joins surrogate pairs: U+1F600, two QChars in text, adds one element.
    for (const char32_t c : text.toUcs4()) {
        typed += c;
    }
    return typed;
}

}  // namespace nw
