#pragma once
// Which characters a key press types, for the per-character key filters.
#include <QString>

#include <optional>
#include <string>

namespace nw {

// The characters a key press types into a field, or nullopt for a key the
// filters never look at. Keys that edit or move (Delete, Tab, Backtab,
// Return, Escape, the arrows, Home, End, the page keys) are never filtered,
// whatever character the event carries (on X11 Delete carries 127 and Tab 9);
// Backspace counts as the character 8 whatever it carries. Characters
// outside the Basic Multilingual Plane come as one code point each.
std::optional<std::u32string> TypedCharacters(int key, const QString& text);

}  // namespace nw
