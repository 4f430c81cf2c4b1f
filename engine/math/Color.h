/*
 * Holds a colour either as floats for arithmetic and blending or as four bytes. Float operations
 * do not limit their channels, so a sum may pass 1 and stay there until the conversion to Color32
 * clamps it. Byte blending works on the bytes directly and clamps its own result.
 */
#pragma once
// Colours: Color has float channels (usually 0..1), Color32 has byte channels.
// A Color written with three values is opaque: Color{1, 0, 0} is red with alpha 1.
// They convert implicitly into each other (bytes are channel * 255, rounded and clamped).
#include <cstdint>

#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"

namespace engine {

struct Color32;

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    // Not {1, 1, 0}: the green and blue channels are 235/255 and 4/255, so it converts to the
    // bytes 255, 235, 4.
    static constexpr Color yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }
    static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color grey() { return gray(); }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // Only declared here, because Color32 is still incomplete; the body follows once both types
    // are defined.
    constexpr operator Color32() const;
    constexpr operator Vector4() const { return {r, g, b, a}; }
    static constexpr Color From(Vector4 v) { return {v.x, v.y, v.z, v.w}; }

    // An index other than 0, 1 or 2 selects alpha, so a wrong index such as 7 reads or changes a
    // without any error.
    constexpr float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    constexpr float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

    // The weights add up to 1, so a grey keeps its level; alpha plays no part.
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    static constexpr Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Hue, saturation and value all in [0,1].
    static void RGBToHSV(Color rgb, float& h, float& s, float& v);
    static Color HSVToRGB(float h, float s, float v);

    // The operators treat alpha like the other channels: adding two opaque colours gives alpha 2,
    // and white * 0.5f is half transparent as well as darker.
    friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend constexpr Color operator*(Color x, float f) { return {x.r * f, x.g * f, x.b * f, x.a * f}; }
    friend constexpr Color operator*(float f, Color x) { return x * f; }
    friend constexpr Color operator/(Color x, float f) { return {x.r / f, x.g / f, x.b / f, x.a / f}; }
    // Approximate, like Vector4.
    friend constexpr bool operator==(Color x, Color y) {
        return static_cast<Vector4>(x) == static_cast<Vector4>(y);
    }
    friend constexpr bool operator!=(Color x, Color y) { return !(x == y); }
};

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    static constexpr Color32 Lerp(Color32 x, Color32 y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    static constexpr Color32 LerpUnclamped(Color32 x, Color32 y, float t) {
        auto ch = [t](std::uint8_t p, std::uint8_t q) {
            // q - p is computed as int, so a falling channel works. The clamp keeps the cast in
            // byte range when t lies outside [0,1]. The cast drops the fraction: halfway from 0 to
            // 255 is 127, while Color's 0.5 converts to 128.
            return static_cast<std::uint8_t>(Mathf::Clamp(p + (q - p) * t, 0.0f, 255.0f));
        };
        return {ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b), ch(x.a, y.a)};
    }
    // Exact, unlike the comparison of Color.
    friend constexpr bool operator==(Color32, Color32) = default;
};

namespace detail {
constexpr std::uint8_t ColorByte(float c) {
    // Adding 0.5 before the truncating cast rounds to nearest. Clamping comes first, so the
    // largest value is 255.5, which still fits as 255.
    float v = Mathf::Clamp01(c) * 255.0f + 0.5f;
    return static_cast<std::uint8_t>(v);
}
}  // namespace detail

constexpr Color::operator Color32() const {
    return {detail::ColorByte(r), detail::ColorByte(g), detail::ColorByte(b), detail::ColorByte(a)};
}

}  // namespace engine
