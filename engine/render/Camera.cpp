#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

struct Cameras {
    std::vector<Ref<Camera>> enabled;
    Ref<Camera> current;
};

Cameras& State() { return World::Current().Get<Cameras>(); }

} // namespace

const TypeInfo& Camera::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Camera, Behaviour>("Camera")
                                      .Field("fieldOfView", &Camera::fieldOfView)
                                      .Field("orthographic", &Camera::orthographic)
                                      .Field("orthographicSize", &Camera::orthographicSize)
                                      .Field("nearClipPlane", &Camera::nearClipPlane)
                                      .Field("farClipPlane", &Camera::farClipPlane)
                                      .Field("cullingMask", &Camera::cullingMask)
                                      .Field("depthTextureMode", &Camera::depthTextureMode)
                                      .Field("depth", &Camera::depth)
                                      .Property("aspect", &Camera::aspect, &Camera::SetAspect)
                                      .NotSerialized()
                                      .ReadOnlyProperty("pixelWidth", &Camera::pixelWidth)
                                      .ReadOnlyProperty("pixelHeight", &Camera::pixelHeight);
    return type;
}

Camera::~Camera() {
    if (Cameras* s = World::Current().Find<Cameras>())
        std::erase_if(s->enabled, [&](const Ref<Camera>& c) { return !c || c.get() == this; });
}

void Camera::OnEnable() {
    auto& list = State().enabled;
    std::erase_if(list, [&](const Ref<Camera>& c) { return !c || c.get() == this; });
    list.push_back(Ref<Camera>(this));
}

void Camera::OnDisable() {
    std::erase_if(State().enabled, [&](const Ref<Camera>& c) { return !c || c.get() == this; });
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (const Ref<Camera>& c : State().enabled)
        if (c && c->enabled() && c->gameObject() && c->gameObject()->activeInHierarchy()) out.push_back(c.get());
    return out;
}

Camera* Camera::main() {
    for (Camera* c : allCameras())
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

Camera* Camera::current() {
    Camera* c = State().current.get();
    return c && c->enabled() ? c : nullptr;
}

void Camera::SetupCurrent(Camera* camera) { State().current = Ref<Camera>(camera); }

float Camera::aspect() const {
    if (aspect_ > 0.0f) return aspect_;
    const int w = Screen::width(), h = Screen::height();
    return w > 0 && h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

int Camera::pixelWidth() const { return std::max(Screen::width(), 1); }
int Camera::pixelHeight() const { return std::max(Screen::height(), 1); }

void Camera::HalfExtent(float& hx, float& hy) const {
    hy = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    hx = hy * aspect();
}

Matrix4x4 Camera::CameraToWorld() const {
    const Transform* t = transform();
    return t ? Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()) : Matrix4x4::identity();
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Transform* t = transform();
    // Into the camera's space: undo the position, then the rotation.
    const Vector3 local = t ? Quaternion::Inverse(t->rotation()) * (world - t->position()) : world;
    float hx, hy;
    HalfExtent(hx, hy);
    const float scale = orthographic ? 1.0f : local.z;
    if (scale == 0.0f) return {0.5f, 0.5f, 0.0f};
    return {0.5f + 0.5f * local.x / (scale * hx), 0.5f + 0.5f * local.y / (scale * hy), local.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    float hx, hy;
    HalfExtent(hx, hy);
    const float scale = orthographic ? 1.0f : viewport.z;
    const Vector3 local{(viewport.x * 2.0f - 1.0f) * hx * scale, (viewport.y * 2.0f - 1.0f) * hy * scale, viewport.z};
    return CameraToWorld().MultiplyPoint3x4(local);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(
        {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z});
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    const Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    Vector3 dir;
    if (orthographic) {
        dir = transform() ? transform()->forward() : Vector3::forward();
    } else {
        const Vector3 eye = transform() ? transform()->position() : Vector3::zero();
        dir = (nearPoint - eye).normalized();
    }
    return Ray(nearPoint, dir);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return Matrix4x4::Scale({1, 1, -1}) * CameraToWorld().inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (!orthographic) return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
    const float a = aspect();
    return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane);
}

float Camera::UnitsPerPixel(float distance) const {
    float hx, hy;
    HalfExtent(hx, hy);
    return 2.0f * hy * (orthographic ? 1.0f : distance) / static_cast<float>(pixelHeight());
}

void Camera::ViewCorners(float distance, Vector3 out[4]) const {
    const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    out[0] = ScreenToWorldPoint({0, 0, distance});
    out[1] = ScreenToWorldPoint({0, h, distance});
    out[2] = ScreenToWorldPoint({w, h, distance});
    out[3] = ScreenToWorldPoint({w, 0, distance});
}

void RegisterCameraTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Camera::StaticType();
    CanvasCamera hooks;
    hooks.toScreen = [](const Component& camera, const Vector3& world) {
        return static_cast<const Camera&>(camera).WorldToScreenPoint(world);
    };
    hooks.toWorld = [](const Component& camera, const Vector3& screen) {
        return static_cast<const Camera&>(camera).ScreenToWorldPoint(screen);
    };
    hooks.unitsPerPixel = [](const Component& camera, float distance) {
        return static_cast<const Camera&>(camera).UnitsPerPixel(distance);
    };
    hooks.isCamera = [](const Component& c) { return c.IsA<Camera>(); };
    Canvas::SetCameraHooks(hooks);
}

} // namespace engine
