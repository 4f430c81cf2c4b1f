/*
 * Collects debug line segments in a buffer held by the current world. WireBox and Circle break
 * their shapes into Line calls, so the finite check there covers them too. Each access goes
 * through Current(), so even a read by Segments() on a new frame first drops the old shapes.
 */
#include "engine/render/DebugDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

struct Buffer {
    int frame = -1;
    std::vector<DebugSegment> segments;
};

// This frame's buffer: what an earlier frame left is dropped on first use.
Buffer& Current() {
    Buffer& b = World::Current().Get<Buffer>();
    if (b.frame != Time::frameCount()) {
        b.segments.clear();
        b.frame = Time::frameCount();
    }
    return b;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

void DebugDraw::Line(const Vector3& from, const Vector3& to, const Color& color) {
    if (!Finite(from) || !Finite(to)) return;
    Current().segments.push_back({from, to, color});
}

void DebugDraw::WireBox(const Vector3& center, const Vector3& size, const Color& color, const Quaternion& rotation) {
    const Vector3 h = size * 0.5f;
    Vector3 c[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the sign of x, y and z: i = 5 (binary 101) is the corner
        // (+h.x, -h.y, +h.z).
        const Vector3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        c[i] = center + rotation * local;
    }
    // Corners differing in one bit share an edge.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) Line(c[i], c[i | bit], color);
}

void DebugDraw::Circle(const Vector3& center, float radius, const Color& color, const Vector3& normal, int segments) {
    // The negated test also refuses NaN, which a plain radius <= 0 would let through.
    if (!(radius > 0.0f) || !std::isfinite(radius)) return;
    segments = std::clamp(segments, 3, 256);
    const Vector3 n = normal.sqrMagnitude() > 0.0f ? normal.normalized() : Vector3::up();
    // Two axes across the normal.
    Vector3 u = Vector3::Cross(n, std::fabs(n.y) < 0.9f ? Vector3::up() : Vector3::right()).normalized();
    // n and u are perpendicular unit vectors, so v has unit length too and the points stay on the
    // circle.
    const Vector3 v = Vector3::Cross(n, u);
    Vector3 prev = center + u * radius;
    for (int i = 1; i <= segments; ++i) {
        const float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        const Vector3 p = center + (u * std::cos(a) + v * std::sin(a)) * radius;
        Line(prev, p, color);
        prev = p;
    }
}

const std::vector<DebugSegment>& DebugDraw::Segments() { return Current().segments; }

void DebugDraw::Clear() { Current().segments.clear(); }

} // namespace engine
