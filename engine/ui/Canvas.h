#pragma once
// The root of an interface tree. A root canvas that is not in world space covers the
// screen: its rectangle is the screen size divided by scaleFactor, centred on the screen,
// and scaled by scaleFactor, so one canvas unit is scaleFactor pixels.
#include <vector>

#include "engine/core/Component.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Vector2.h"

namespace engine {

class RectTransform;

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
    void SetPlaneDistance(float d) { planeDistance_ = d; }
    float referencePixelsPerUnit() const noexcept { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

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

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    float scaleFactor_ = 1.0f;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    bool pixelPerfect_ = false;
    float planeDistance_ = 100.0f;
    float referencePixelsPerUnit_ = 100.0f;
    Vector2 fittedSize_{-1.0f, -1.0f};
    float fittedScale_ = -1.0f;
};

}  // namespace engine
