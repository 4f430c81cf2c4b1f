#pragma once
// A camera projects and un-projects; nothing is drawn. Screen points are pixels from the
// bottom-left of the Screen, with z the depth in world units along the camera's forward axis.
// The camera's space is its transform's position and rotation (scale is ignored), looking
// along +z; the aspect follows the Screen unless set.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Ray.h"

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

    Vector3 WorldToScreenPoint(const Vector3& world) const;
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

    void OnEnable() override;
    void OnDisable() override;

private:
    // Half the view's extent at depth 1 (perspective) or in world units (orthographic).
    void HalfExtent(float& hx, float& hy) const;
    Matrix4x4 CameraToWorld() const;
    float aspect_ = 0.0f;
};

// Registers Camera and hands the interface layer the camera conversions canvases need.
void RegisterCameraTypes();

} // namespace engine
