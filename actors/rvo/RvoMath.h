#pragma once
// The crowd solver's own small vector type. Every operation is written out in 32-bit float in
// a fixed order (division through the reciprocal included), so a run repeats to the last bit
// on every machine and stays comparable with trajectories recorded elsewhere.
#include <cmath>

namespace rvo {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}

    Vec2 operator-() const { return {-x, -y}; }
    float operator*(const Vec2& v) const { return x * v.x + y * v.y; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const {
        const float inv = 1.0f / s;
        return {x * inv, y * inv};
    }
    Vec2 operator+(const Vec2& v) const { return {x + v.x, y + v.y}; }
    Vec2 operator-(const Vec2& v) const { return {x - v.x, y - v.y}; }
    Vec2& operator+=(const Vec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
};

inline Vec2 operator*(float s, const Vec2& v) { return {s * v.x, s * v.y}; }
inline float AbsSq(const Vec2& v) { return v * v; }
inline float Abs(const Vec2& v) { return std::sqrt(v * v); }
inline float Det(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }
inline float Sqr(float s) { return s * s; }
// Positive when c lies left of the directed line a→b.
inline float LeftOf(const Vec2& a, const Vec2& b, const Vec2& c) { return Det(a - c, b - a); }
// The unit vector along v, or `fallback` when v has no length (a zero vector has no direction,
// and dividing by its length would spread NaN through the whole crowd).
inline Vec2 Normalize(const Vec2& v, const Vec2& fallback) {
    const float len = Abs(v);
    return len > 0.0f ? v / len : fallback;
}
inline float DistSqPointSegment(const Vec2& a, const Vec2& b, const Vec2& c) {
    const float r = ((c - a) * (b - a)) / AbsSq(b - a);
    if (r < 0.0f) return AbsSq(c - a);
    if (r > 1.0f) return AbsSq(c - b);
    return AbsSq(c - (a + r * (b - a)));
}
inline bool Finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

constexpr float kEpsilon = 0.00001f;

} // namespace rvo
