/*
 * Keeps a root canvas matched to the screen or to its camera's view plane. Awake, OnEnable, Update
 * and several setters lead to FitScreen, which compares the screen size and scale with those last
 * fitted and leaves scale, rotation and position to PlaceOnScreen. Camera work goes through the
 * function pointers in gCameraHooks, so no camera is accepted before SetCameraHooks has supplied
 * them. Nested canvases are not fitted; they look up the parent chain for their root, camera and
 * order.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/platform/Screen.h"
#include "engine/ui/CanvasOrder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Enabled canvases, for ForceUpdateCanvases.
std::vector<Ref<Canvas>>& Enabled() {
    // Built on first use, so it does not depend on the initialization order of other static
    // objects.
    static std::vector<Ref<Canvas>> list;
    return list;
}
// Set once by the render layer's registration, read on the main thread.
CanvasCamera gCameraHooks;
}  // namespace

void Canvas::SetCameraHooks(const CanvasCamera& hooks) { gCameraHooks = hooks; }
const CanvasCamera& Canvas::cameraHooks() { return gCameraHooks; }

// Takes a camera as it is; for another component it tries the first "Camera" on the same object.
// What still fails the hook's test is stored as null.
void Canvas::SetWorldCamera(Component* camera) {
    auto isCamera = [](const Component* c) { return c && gCameraHooks.isCamera && gCameraHooks.isCamera(*c); };
    // A file's object reference names the camera's object (and lands on its Transform).
    if (camera && !isCamera(camera) && camera->gameObject()) {
        const std::vector<Component*> on = camera->gameObject()->GetComponents("Camera");
        camera = on.empty() ? nullptr : on.front();
    }
    if (!isCamera(camera)) camera = nullptr;
    worldCamera_ = Ref<Component>(camera);
    if (isRunning()) FitScreen();
}

Component* Canvas::viewCamera() const {
    const Canvas* root = rootCanvas();
    if (!root || root->renderMode_ != RenderMode::ScreenSpaceCamera || !gCameraHooks.toWorld) return nullptr;
    // The mode and the camera are the root's, so a nested canvas's own settings play no part. The
    // cast is needed to read enabled(), and a disabled camera counts as none.
    auto* cam = dynamic_cast<Behaviour*>(root->worldCamera_.get());
    return cam && cam->enabled() ? cam : nullptr;
}

// On a 1920x1080 screen with a centred pivot and scaleFactor 2, a point at local (100, -50) gives
// x = 960 + 200 = 1160 and y = 540 - 100 = 440.
Vector3 Canvas::ViewScreenPoint(const Vector3& world) const {
    const Canvas* root = rootCanvas();
    const Transform* t = root ? root->transform() : nullptr;
    if (!t) return world;
    // Canvas units from the root's pivot, which sits on the pivot's pixel; a unit is
    // scaleFactor pixels, as on an overlay.
    const auto* rt = dynamic_cast<const RectTransform*>(t);
    const Vector2 pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
    const Vector3 local = t->InverseTransformPoint(world);
    return {static_cast<float>(Screen::width()) * pivot.x + local.x * root->scaleFactor_,
            static_cast<float>(Screen::height()) * pivot.y + local.y * root->scaleFactor_, root->planeDistance_};
}

const TypeInfo& Canvas::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<Canvas, Behaviour>("Canvas")
            .Property("renderMode", &Canvas::renderMode, &Canvas::SetRenderMode)
            .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor)
            .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder)
            .Property("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting)
            .Property("pixelPerfect", &Canvas::pixelPerfect, &Canvas::SetPixelPerfect)
            .Property("planeDistance", &Canvas::planeDistance, &Canvas::SetPlaneDistance)
            .Property("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit, &Canvas::SetReferencePixelsPerUnit)
            .Property("worldCamera", [](const Canvas& c) { return Ref<Component>(c.worldCamera()); },
                      [](Canvas& c, Ref<Component> cam) { c.SetWorldCamera(cam.get()); })
            .ReadOnlyProperty("isRootCanvas", &Canvas::isRootCanvas)
            .ReadOnlyProperty("renderOrder", &Canvas::renderOrder);
    return type;
}

void Canvas::SetPlaneDistance(float d) {
    planeDistance_ = d;
    // Moves only a canvas seen through a camera; for an overlay of unchanged size FitScreen
    // returns early.
    if (isRunning()) FitScreen();
}

void Canvas::SetRenderMode(RenderMode mode) {
    renderMode_ = mode;
    // After a switch to WorldSpace FitScreen does nothing, so the canvas stays where it was last
    // placed.
    if (isRunning()) FitScreen();
}

void Canvas::SetScaleFactor(float f) {
    // Written as a negation so that NaN is refused too. ScreenSize divides by this value, and
    // FitScreen relies on it never being negative.
    if (!(f > 0.0f)) {
        Debug::LogWarning("Canvas.scaleFactor must be above 0");
        return;
    }
    scaleFactor_ = f;
    if (isRunning()) FitScreen();
}

bool Canvas::isRootCanvas() const {
    const Transform* t = transform();
    for (const Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        if (p->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

// Does not stop at the first canvas found: each higher one replaces it, so the topmost wins.
Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    const Transform* t = transform();
    for (const Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        if (Canvas* c = p->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

// Asks the nearest canvas above, which may ask further up. With a root at 5 and an overriding
// canvas at 10 below it, a plain canvas inside the latter gets 10.
int Canvas::renderOrder() const {
    if (overrideSorting_ || isRootCanvas()) return sortingOrder_;
    const Transform* t = transform();
    for (const Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        if (Canvas* c = p->gameObject()->GetComponent<Canvas>()) return c->renderOrder();
    return sortingOrder_;
}

bool Canvas::CoversScreen() const { return renderMode_ != RenderMode::WorldSpace && isRootCanvas(); }

// 1920x1080 pixels at scaleFactor 2 make 960x540 units.
Vector2 Canvas::ScreenSize() const {
    return {static_cast<float>(Screen::width()) / scaleFactor_, static_cast<float>(Screen::height()) / scaleFactor_};
}

// Cheap to call often: with size and scale unchanged and no camera involved it returns early.
// Nested and world space canvases are left alone.
void Canvas::FitScreen() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt || !CoversScreen()) return;
    Vector2 size = ScreenSize();
    Component* camera = viewCamera();
    // A camera canvas follows its camera every frame; an overlay only a new screen size.
    if (size == fittedSize_ && scaleFactor_ == fittedScale_ && !camera && !placedByCamera_) return;
    // Also reached once after the camera is gone, since placedByCamera_ is still set;
    // PlaceOnScreen then puts the canvas back as an overlay and clears the flag.
    if (size == fittedSize_ && scaleFactor_ == fittedScale_) {
        PlaceOnScreen(camera);
        return;
    }
    // The old rectangle relative to the pivot, which children are refreshed against; it must be
    // taken before fittedSize_ changes. A centred pivot and 1920x1080 give a corner at (-960,
    // -540).
    Rect before{-rt->pivot_.x * fittedSize_.x, -rt->pivot_.y * fittedSize_.y, fittedSize_.x, fittedSize_.y};
    // fittedScale_ starts at -1 and later holds only positive scale factors, so a negative value
    // means never fitted.
    bool first = fittedScale_ < 0.0f;
    fittedSize_ = size;
    fittedScale_ = scaleFactor_;
    rt->anchorMin_ = Vector2::zero();
    rt->anchorMax_ = Vector2::zero();
    rt->sizeDelta_ = size;
    PlaceOnScreen(camera);
    // Children were laid out against the previous screen (or, the first time, against
    // the rectangle the canvas computed lazily, which already was the screen).
    if (!first) rt->RefreshChildren(before);
}

void Canvas::PlaceOnScreen(Component* camera) {
    // The unchecked cast relies on FitScreen, which has already tested the type.
    auto* rt = static_cast<RectTransform*>(transform());
    const float px = static_cast<float>(Screen::width()), py = static_cast<float>(Screen::height());
    const Vector3 pivotPixel{px * rt->pivot_.x, py * rt->pivot_.y, 0.0f};
    const bool wasCamera = placedByCamera_;
    placedByCamera_ = camera != nullptr;
    if (!camera) {
        rt->SetLocalScale({scaleFactor_, scaleFactor_, scaleFactor_});
        // Only the rotation taken over from a camera is undone; an overlay that never had one
        // keeps its own.
        if (wasCamera) rt->SetLocalRotation(Quaternion::identity());
        rt->SetLocalPosition(pivotPixel);
        return;
    }
    // The pixel under the pivot, planeDistance in front of the camera, facing it; a canvas unit
    // covers scaleFactor pixels there, as on an overlay.
    const float k = gCameraHooks.unitsPerPixel(*camera, planeDistance_) * scaleFactor_;
    // If a pixel covers 0.05 world units at that distance and scaleFactor is 2, k is 0.1 world
    // units per canvas unit.
    rt->SetLocalScale({k, k, k});
    if (const Transform* ct = camera->transform()) rt->SetRotation(ct->rotation());
    rt->SetPosition(gCameraHooks.toWorld(*camera, {pivotPixel.x, pivotPixel.y, planeDistance_}));
}

// The order matters: canvases get their size first, then dirty layouts are rebuilt within it, and
// meshes come last so that they use the final rectangles. The loop runs over a copy, which stays
// valid if a canvas is enabled or disabled meanwhile.
void Canvas::ForceUpdateCanvases() {
    auto& list = Enabled();
    std::erase_if(list, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Ref<Canvas>> snapshot = list;
    for (const Ref<Canvas>& c : snapshot)
        if (c) c->FitScreen();
    LayoutRebuilder::RebuildDirty();
    // Graphics changed since their last build get their meshes now (layout and clicks read them).
    for (Graphic* g : GraphicsInDrawOrder()) g->mesh();
}

void Canvas::Awake() { FitScreen(); }

void Canvas::OnEnable() {
    Enabled().push_back(Ref<Canvas>(this));
    FitScreen();
}

void Canvas::OnDisable() {
    auto& list = Enabled();
    // Drops references that have become empty along with this canvas.
    std::erase_if(list, [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

// Polled every frame: this is how a new screen size or a moved camera is noticed.
void Canvas::Update() { FitScreen(); }

}  // namespace engine
