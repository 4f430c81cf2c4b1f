#pragma once
// The root of an interface tree. A root canvas that is not in world space covers the
// screen: its rectangle is the screen size divided by scaleFactor, centred on the screen,
// and scaled by scaleFactor, so one canvas unit is scaleFactor pixels.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class RectTransform;

// What the interface layer needs of a camera (the render layer, built above it, supplies it):
// screen -> world and the size of a pixel at a distance.
struct CanvasCamera {
    Vector3 (*toWorld)(const Component& camera, const Vector3& screen) = nullptr;
    float (*unitsPerPixel)(const Component& camera, float distance) = nullptr;
    bool (*isCamera)(const Component& component) = nullptr;
};

#define ENGINE_RENDER_MODE_VALUES(x) x(ScreenSpaceOverlay, = 0) x(ScreenSpaceCamera, = 1) x(WorldSpace, = 2)
ENGINE_ENUM(RenderMode, ENGINE_RENDER_MODE_VALUES);

class Canvas : public Behaviour {
    ENGINE_OBJECT(Canvas, Behaviour)

    RenderMode renderMode() const noexcept { return renderMode_; }
    void SetRenderMode(RenderMode mode);
    float scaleFactor() const noexcept { return scaleFactor_; }
    // Values of zero and below are refused (kept as they were).
    void SetScaleFactor(float f);
    int sortingOrder() const noexcept { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool overrideSorting() const noexcept { return overrideSorting_; }
    void SetOverrideSorting(bool v) { overrideSorting_ = v; }
    bool pixelPerfect() const noexcept { return pixelPerfect_; }
    void SetPixelPerfect(bool v) { pixelPerfect_ = v; }
    float planeDistance() const noexcept { return planeDistance_; }
    void SetPlaneDistance(float d);
    float referencePixelsPerUnit() const noexcept { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

    // The camera of a ScreenSpaceCamera canvas. With one, the root canvas stands in the world
    // planeDistance in front of it, facing it, sized so that the camera sees each canvas unit
    // where an overlay canvas would draw it; without one it behaves as an overlay. Other
    // modes keep the reference but ignore it. Only cameras are taken: another component gives
    // the camera on its object (a file's reference names the object), else null.
    Component* worldCamera() const { return worldCamera_.get(); }
    void SetWorldCamera(Component* camera);
    // The camera this canvas tree is seen through: the root canvas's, when it is a
    // ScreenSpaceCamera canvas with a live, enabled camera; else null (screen pixels).
    Component* viewCamera() const;
    // The screen pixel of a world point of this canvas tree seen through viewCamera() (z: the
    // plane distance): read off the root canvas's own space, so it is exact and does not
    // depend on the camera having stayed put since the canvas was last placed.
    Vector3 ViewScreenPoint(const Vector3& world) const;
    static void SetCameraHooks(const CanvasCamera& hooks);
    static const CanvasCamera& cameraHooks();

    // No Canvas above this one.
    bool isRootCanvas() const;
    // The topmost Canvas of this one's hierarchy (this one when it is the root).
    Canvas* rootCanvas() const;
    // The order used for drawing and hits: own sortingOrder for a root or overriding canvas,
    // else that of the canvas above.
    int renderOrder() const;

    // A root canvas outside world space.
    bool CoversScreen() const;
    // Screen size in canvas units.
    Vector2 ScreenSize() const;

    // Brings every enabled root canvas up to the current screen size now (they also follow
    // it each frame).
    static void ForceUpdateCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Places and scales the root canvas on the screen; children follow a size change.
    void FitScreen();
    // Scale, rotation and position for the screen size already fitted: screen pixels, or the
    // camera's view plane.
    void PlaceOnScreen(Component* camera);

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    float scaleFactor_ = 1.0f;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    bool pixelPerfect_ = false;
    float planeDistance_ = 100.0f;
    float referencePixelsPerUnit_ = 100.0f;
    Ref<Component> worldCamera_;
    Vector2 fittedSize_{-1.0f, -1.0f};
    float fittedScale_ = -1.0f;
    bool placedByCamera_ = false;
};

}  // namespace engine
