#pragma once
// A camera projects and un-projects; nothing is drawn. Screen points are pixels from the
// bottom-left of the Screen, with z the depth in world units along the camera's forward axis.
// The camera's space is its transform's position and rotation (scale is ignored), looking
// along +z; the aspect follows the Screen unless set.
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Ray.h"
#include "engine/platform/Screen.h"

namespace engine {

class Camera : public Behaviour {
    ENGINE_OBJECT(Camera, Behaviour)

    ~Camera() override;

    // The first enabled camera (in order of enabling) on an active object tagged "MainCamera".
    static Camera* main();
    // The camera set by SetupCurrent while it lives and is enabled; else null.
    static Camera* current();
    static void SetupCurrent(Camera* camera);
    // Enabled cameras on active objects, in order of enabling.
    static std::vector<Camera*> allCameras();

    float fieldOfView = 60.0f;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    int cullingMask = -1;
    int depthTextureMode = 0;
    float depth = 0.0f;

    // Screen width over height (1 for an empty screen) unless set; ResetAspect follows again.
    float aspect() const;
    void SetAspect(float a) { aspect_ = a; }
    void ResetAspect() { aspect_ = 0.0f; }
    int pixelWidth() const;
    int pixelHeight() const;

    // Inlined into the caller's loop: a call would pass the result through memory.
    [[gnu::always_inline]] Vector3 WorldToScreenPoint(const Vector3& world) const {
        const ScreenCache& c = Current() ? cache_ : Refresh();
        const float* m = c.rows;
        const Vector3 local{m[0] * world.x + m[1] * world.y + m[2] * world.z + m[3],
                            m[4] * world.x + m[5] * world.y + m[6] * world.z + m[7],
                            m[8] * world.x + m[9] * world.y + m[10] * world.z + m[11]};
        const float depth = orthographic ? 1.0f : local.z;
        if (depth == 0.0f) return {c.centreX, c.centreY, 0.0f};
        const float inv = 1.0f / depth;
        return {c.centreX + c.scaleX * local.x * inv, c.centreY + c.scaleY * local.y * inv, local.z};
    }
    // z is the depth in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // From the near plane through the pixel (parallel to the view when orthographic).
    Ray ScreenPointToRay(const Vector3& screen) const;
    // x, y in 0..1 over the screen, z depth.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;

    // World -> camera space as rendering engines use it (camera looks along -z there).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    // World units a screen pixel covers at `distance` in front of the camera.
    float UnitsPerPixel(float distance) const;
    // The world corners of the view's cross-section at `distance` (bottom-left, top-left,
    // top-right, bottom-right), for pictures of what the camera sees.
    void ViewCorners(float distance, Vector3 out[4]) const;
    // Where the view meets the ground plane y = groundY, as a quadrilateral (the rays of the
    // screen's corners, bottom-left, top-left, top-right, bottom-right). A corner ray that
    // meets the ground only past the far plane, or never, ends below its far-plane point.
    // False when no corner ray meets the ground in front of the camera.
    bool GroundFootprint(float groundY, Vector3 out[4]) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    // Half the view's extent at depth 1 (perspective) or in world units (orthographic).
    void HalfExtent(float& hx, float& hy) const;
    // What projecting a point needs, kept while the camera, its placement and the screen
    // stay as they were: projections come by the thousand a frame.
    struct ScreenCache {
        std::uint64_t epoch = ~std::uint64_t{0};  // Transform::changeEpoch() when last checked; ~0: never
        std::uint64_t version = 0;
        std::uint64_t screen = 0;  // Screen::size()
        float fieldOfView = 0, orthographicSize = 0, aspect = 0;
        bool orthographic = false;
        float rows[12] = {};  // world -> camera space, 3 rows of 4
        float centreX = 0, centreY = 0, scaleX = 0, scaleY = 0;
    };
    // Whether the cache holds for the camera as it is now; no transform anywhere has changed
    // since it was checked, which is the common case inside a frame's batch of projections.
    bool Current() const noexcept {
        const ScreenCache& c = cache_;
        // Floats compared as bits: cheaper, and a NaN setting does not refresh every call.
        auto same = [](float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); };
        return c.epoch == Transform::changeEpoch() && c.screen == Screen::size() && same(c.fieldOfView, fieldOfView) &&
               c.orthographic == orthographic && same(c.orthographicSize, orthographicSize) && same(c.aspect, aspect_);
    }
    const ScreenCache& Refresh() const;
    Matrix4x4 CameraToWorld() const;
    float aspect_ = 0.0f;
    mutable ScreenCache cache_;
};

// Registers Camera and hands the interface layer the camera conversions canvases need.
void RegisterCameraTypes();

} // namespace engine
