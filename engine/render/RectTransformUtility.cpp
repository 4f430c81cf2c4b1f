/*
 * Converts between screen pixels, world points and a rectangle's local space. The containment test
 * asks for the local point, which in turn asks for the world point where a screen ray meets the
 * rectangle's plane; a miss there passes up the chain as false. Nothing is kept between calls.
 */
#include "engine/render/RectTransformUtility.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& world) {
    if (!camera) return {world.x, world.y};
    const Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, const Vector2& screen,
                                                              const Camera* camera, Vector3& world) {
    world = {};
    if (!rect) return false;
    // Overlay: straight into the screen from in front of it.
    const Ray ray = camera ? camera->ScreenPointToRay({screen.x, screen.y, 0.0f})
                           : Ray({screen.x, screen.y, -1.0f}, {0.0f, 0.0f, 1.0f});
    // The rectangle's plane: through its position, normal its forward axis.
    const Vector3 normal = rect->forward();
    const Vector3 onPlane = rect->position();
    const float denom = Vector3::Dot(ray.direction, normal);
    // Here the ray runs almost along the plane, and the division below would give a huge or
    // infinite t.
    if (std::fabs(denom) < 1e-8f) return false;
    // Solves Dot(origin + direction * t - onPlane, normal) = 0. For an overlay rectangle at z = 5
    // facing +Z, the ray starts at z = -1, so t = 6.
    const float t = Vector3::Dot(onPlane - ray.origin, normal) / denom;
    world = ray.origin + ray.direction * t;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screen,
                                                              const Camera* camera, Vector2& local) {
    local = {};
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
    const Vector3 p = rect->InverseTransformPoint(world);
    local = {p.x, p.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screen,
                                                        const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screen, camera, local)) return false;
    const Rect r = rect->rect();
    // All four edges count as inside: with x = -50 and width 100, a local x of exactly 50 is
    // contained.
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

} // namespace engine
