/*
 * Turns colours into relative luminance, compares those for contrast, and lightens a text hue step
 * by step until it reads on a dark background.
 */
#include "app/colours.h"

#include <algorithm>
#include <cmath>

namespace nw {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    // The weights add up to 1, so black gives 0 and white 1, and contrastRatio peaks at 1.05 /
    // 0.05 = 21.
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

constexpr double kReadable = 4.5;

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isLightBackground(const QColor& background) {
    // The two ratios meet at a luminance of about 0.18; below that, white reaches at least 4.58,
    // just above kReadable.
    return contrastRatio(background, Qt::black) >= contrastRatio(background, Qt::white);
}

QColor readableShade(const QColor& hue, const QColor& background) {
    if (isLightBackground(background)) {
        return hue;
    }
    // Mixing with white keeps the hue and lightens it; white itself reads
    // on any background that is not light.
    const QColor rgb = hue.toRgb();
    // Step 0 tries the hue itself, so a hue that already reads stays unlightened.
    for (int step = 0; step <= 255; ++step) {
        const double t = step / 255.0;
        const auto mix = [t](int channel) {
            // At step 51, t is 0.2 and a channel of 100 becomes 131.
            return static_cast<int>(std::lround(channel + (255 - channel) * t));
        };
        const QColor shade(mix(rgb.red()), mix(rgb.green()), mix(rgb.blue()));
        if (contrastRatio(shade, background) >= kReadable) {
            return shade;
        }
    }
    return QColor(Qt::white);
}

}  // namespace nw
