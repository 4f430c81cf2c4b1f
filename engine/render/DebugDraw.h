#pragma once
// Per-frame debug shapes in world space: what hit shapes, gizmos and scripts want to see in
// the debug picture for the frame they ran in. A shape lives for the frame in which it was
// drawn (fixed steps, Update, LateUpdate, ... up to the snapshot) and is gone the next frame;
// nothing needs clearing by hand. Shapes are kept as line segments, in the order drawn.
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

struct DebugSegment {
    Vector3 from;
    Vector3 to;
    Color color;
};

class DebugDraw {
public:
    // A line from `from` to `to`. Non-finite ends are dropped (nothing is drawn).
    static void Line(const Vector3& from, const Vector3& to, const Color& color = Color::white());
    // The twelve edges of a box of `size` centred at `center`, turned by `rotation`.
    static void WireBox(const Vector3& center, const Vector3& size, const Color& color = Color::white(),
                        const Quaternion& rotation = Quaternion::identity());
    // A circle of `segments` chords (3..256) around `center` in the plane facing `normal`
    // (the ground by default). A radius <= 0 draws nothing.
    static void Circle(const Vector3& center, float radius, const Color& color = Color::white(),
                       const Vector3& normal = Vector3::up(), int segments = 32);

    // The segments of this frame.
    static const std::vector<DebugSegment>& Segments();
    // Drops this frame's segments too.
    static void Clear();
};

} // namespace engine
