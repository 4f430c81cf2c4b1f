#pragma once
// Axis-aligned 2D rectangle from (x, y) with width and height (y grows upwards in UI space).
// Width or height may be negative ("inverted" rects); xMin..yMax are the edges as stored.
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    static constexpr Rect zero() { return {}; }
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }
    static constexpr Rect FromPositionSize(Vector2 position, Vector2 size) { return {position.x, position.y, size.x, size.y}; }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }

    // Moving one edge keeps the opposite edge where it is.
    constexpr void SetXMin(float v) { float oldMax = xMax(); x = v; width = oldMax - x; }
    constexpr void SetYMin(float v) { float oldMax = yMax(); y = v; height = oldMax - y; }
    constexpr void SetXMax(float v) { width = v - x; }
    constexpr void SetYMax(float v) { height = v - y; }
    constexpr void SetMin(Vector2 v) { SetXMin(v.x); SetYMin(v.y); }
    constexpr void SetMax(Vector2 v) { SetXMax(v.x); SetYMax(v.y); }
    constexpr void SetPosition(Vector2 v) { x = v.x; y = v.y; }
    constexpr void SetSize(Vector2 v) { width = v.x; height = v.y; }
    constexpr void SetCenter(Vector2 c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }
    constexpr void Set(float nx, float ny, float w, float h) { x = nx; y = ny; width = w; height = h; }

    // Min edges inclusive, max edges exclusive.
    constexpr bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
    // With allowInverse, a rect of negative width or height counts as its mirror.
    constexpr bool Contains(Vector2 p, bool allowInverse) const {
        if (!allowInverse) return Contains(p);
        return Normalized().Contains(p);
    }
    // True when the interiors intersect (touching edges do not overlap).
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    constexpr bool Overlaps(const Rect& o, bool allowInverse) const {
        if (!allowInverse) return Overlaps(o);
        return Normalized().Overlaps(o.Normalized());
    }
    // The same area with non-negative width and height.
    constexpr Rect Normalized() const {
        Rect r = *this;
        if (r.width < 0) { r.x += r.width; r.width = -r.width; }
        if (r.height < 0) { r.y += r.height; r.height = -r.height; }
        return r;
    }
    static constexpr Vector2 NormalizedToPoint(const Rect& r, Vector2 n) {
        return {Mathf::Lerp(r.x, r.xMax(), n.x), Mathf::Lerp(r.y, r.yMax(), n.y)};
    }
    static constexpr Vector2 PointToNormalized(const Rect& r, Vector2 p) {
        return {Mathf::InverseLerp(r.x, r.xMax(), p.x), Mathf::InverseLerp(r.y, r.yMax(), p.y)};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
