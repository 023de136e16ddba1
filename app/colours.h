#pragma once
// Text colours that stay readable on light and on dark colour schemes.
#include <QColor>

namespace nw {

// The contrast ratio of two colours as accessibility guidelines measure it,
// from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// Whether black text reads better on this background than white.
bool isLightBackground(const QColor& background);

// The colour for text of this hue on the background: the hue itself on a
// light background; on a dark one the least lightened shade of it that
// reaches a contrast of 4.5.
QColor readableShade(const QColor& hue, const QColor& background);

}  // namespace nw
