#pragma once
// Conversions between screen pixels and interface rectangles. A null camera means an overlay
// canvas: screen pixels are world units there.
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    static Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& world);
    // The point in `rect`'s local space under a screen point, on the rectangle's plane; false
    // (local zero) when the camera's ray runs along the plane or the rect is null.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screen,
                                                   const Camera* camera, Vector2& local);
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, const Vector2& screen,
                                                   const Camera* camera, Vector3& world);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screen,
                                             const Camera* camera = nullptr);
};

} // namespace engine
