/*
 * Converts between RGB and hue, saturation and value; alpha is not read, and a colour built from
 * HSV is opaque.
 */
#include "engine/math/Color.h"

#include <cmath>

namespace engine {

void Color::RGBToHSV(Color c, float& h, float& s, float& v) {
    float mx = Mathf::Max(Mathf::Max(c.r, c.g), c.b);
    float mn = Mathf::Min(Mathf::Min(c.r, c.g), c.b);
    float d = mx - mn;
    v = mx;
    s = mx > 0.0f ? d / mx : 0.0f;
    if (d <= 0.0f) {
        h = 0.0f;
        return;
    }
    float hue;
    // {1, 0, 0.5} gives -0.5 here, -0.083 after the division by 6, and the wrap below turns that
    // into 0.917.
    if (mx == c.r) hue = (c.g - c.b) / d;
    else if (mx == c.g) hue = 2.0f + (c.b - c.r) / d;
    else hue = 4.0f + (c.r - c.g) / d;
    hue /= 6.0f;
    if (hue < 0.0f) hue += 1.0f;
    h = hue;
}

Color Color::HSVToRGB(float h, float s, float v) {
    if (s <= 0.0f) return {v, v, v, 1.0f};
    float hh = Mathf::Repeat(h, 1.0f) * 6.0f;
    // Repeat can return exactly 1 for a tiny negative h, which makes hh 6; the remainder sends
    // that back to sector 0.
    int i = static_cast<int>(std::floor(hh)) % 6;
    float f = hh - std::floor(hh);
    float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (i) {
        case 0: return {v, t, p, 1.0f};
        case 1: return {q, v, p, 1.0f};
        case 2: return {p, v, t, 1.0f};
        case 3: return {p, q, v, 1.0f};
        case 4: return {t, p, v, 1.0f};
        default: return {v, p, q, 1.0f};
    }
}

}  // namespace engine
