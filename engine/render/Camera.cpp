/*
 * Converts points between world, viewport and screen, and tracks the enabled cameras in a list
 * that belongs to the current World. OnEnable and OnDisable maintain the list; main() and
 * allCameras() walk it with a further liveness test. World-to-screen uses a cache that Refresh
 * rebuilds when the camera's settings, its placement or the screen changed, while screen-to-world
 * computes afresh from HalfExtent and CameraToWorld. Rays, view corners and the ground footprint
 * build on that second direction.
 */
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
    // Find with a null check copes with a world that holds no camera list. Dead references are
    // swept out along with this camera.
    if (Cameras* s = World::Current().Find<Cameras>())
        std::erase_if(s->enabled, [&](const Ref<Camera>& c) { return !c || c.get() == this; });
}

void Camera::OnEnable() {
    auto& list = State().enabled;
    // Removing the camera before appending keeps it listed once and moves it to the end when it is
    // enabled again. That order decides which of several tagged cameras main() returns.
    std::erase_if(list, [&](const Ref<Camera>& c) { return !c || c.get() == this; });
    list.push_back(Ref<Camera>(this));
}

void Camera::OnDisable() {
    std::erase_if(State().enabled, [&](const Ref<Camera>& c) { return !c || c.get() == this; });
}


namespace {
// Being listed is not enough: the reference may be dead, or the object or one of its parents
// inactive.
bool Live(const Ref<Camera>& c) { return c && c->enabled() && c->gameObject() && c->gameObject()->activeInHierarchy(); }
} // namespace

Camera* Camera::main() {
    // Asked every frame by camera rigs: no list is built.
    for (const Ref<Camera>& c : State().enabled)
        if (Live(c) && c->gameObject()->CompareTag("MainCamera")) return c.get();
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (const Ref<Camera>& c : State().enabled)
        if (Live(c)) out.push_back(c.get());
    return out;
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

// At least 1, because the viewport conversions and UnitsPerPixel divide by these sizes.
int Camera::pixelWidth() const { return std::max(Screen::width(), 1); }
int Camera::pixelHeight() const { return std::max(Screen::height(), 1); }

// With a 60 degree field of view hy is tan(30°), about 0.577, and at 16:9 hx is about 1.026. An
// orthographic size of 5 gives 5 and about 8.89, whatever the depth.
void Camera::HalfExtent(float& hx, float& hy) const {
    hy = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    hx = hy * aspect();
}

// Slow path of WorldToScreenPoint. The epoch moves when any transform changes, the version tells
// whether this camera's own did. If only other objects moved, storing the new epoch makes
// Current() pass again and the matrix is kept.
const Camera::ScreenCache& Camera::Refresh() const {
    const Transform* t = transform();
    const std::uint64_t version = t ? t->changeVersion() : 0;
    ScreenCache& c = cache_;
    // Must be read before the epoch is overwritten below, which erases the mark of a cache that
    // was never filled.
    const bool had = c.epoch != ~std::uint64_t{0};
    // Read after the placement is brought up to date, which may itself count as a change.
    c.epoch = Transform::changeEpoch();
    if (had && c.version == version && Current()) return c;
    c.version = version;
    c.screen = Screen::size();
    c.fieldOfView = fieldOfView;
    c.orthographic = orthographic;
    c.orthographicSize = orthographicSize;
    // The raw override is stored, not aspect(): while the aspect follows the screen, the screen
    // size above already detects a change.
    c.aspect = aspect_;
    const int w = pixelWidth(), h = pixelHeight();
    // World -> camera space: the rotation undone (a unit quaternion's conjugate), then the
    // position; scale is ignored.
    const Quaternion q = t ? t->rotation() : Quaternion::identity();
    const Matrix4x4 r = Matrix4x4::Rotate(Quaternion{-q.x, -q.y, -q.z, q.w});
    const Vector3 p = t ? t->position() : Vector3::zero();
    // Rotating (world - position) equals rotating both and subtracting, so the fourth column is
    // the negated rotated position. An unrotated camera at (0, 0, -10) gets +10 in the z row,
    // which puts the world origin at depth 10.
    const Vector3 shift = r.MultiplyVector(p);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) c.rows[row * 4 + col] = r(row, col);
        c.rows[row * 4 + 3] = -(row == 0 ? shift.x : row == 1 ? shift.y : shift.z);
    }
    float hx, hy;
    HalfExtent(hx, hy);
    c.centreX = 0.5f * static_cast<float>(w);
    c.centreY = 0.5f * static_cast<float>(h);
    // Pixels per unit at depth 1. At 1280 x 720 and 60 degrees both scales are about 623.5, so a
    // point one unit above the axis at depth 10 lands about 62 pixels above the centre.
    c.scaleX = c.centreX / hx;
    c.scaleY = c.centreY / hy;
    return c;
}

Matrix4x4 Camera::CameraToWorld() const {
    const Transform* t = transform();
    return t ? Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()) : Matrix4x4::identity();
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 s = WorldToScreenPoint(world);
    return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    float hx, hy;
    HalfExtent(hx, hy);
    // Perspective widens the extent with depth, orthographic does not. Viewport (1, 0.5, 10) at 60
    // degrees and 16:9 becomes local (10.26, 0, 10).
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
    // Orthographic rays run parallel, so forward serves for every pixel. In perspective the eye
    // and the near-plane point both lie on the pixel's ray, and their difference gives its
    // direction.
    if (orthographic) {
        dir = transform() ? transform()->forward() : Vector3::forward();
    } else {
        const Vector3 eye = transform() ? transform()->position() : Vector3::zero();
        dir = (nearPoint - eye).normalized();
    }
    return Ray(nearPoint, dir);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The flip is applied after the inverse, in camera space: a point 10 units ahead gets z = -10.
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
    // The full view height at that distance divided by the pixel rows: at 60 degrees, distance 10
    // and 720 rows, about 11.55 / 720 = 0.016.
    return 2.0f * hy * (orthographic ? 1.0f : distance) / static_cast<float>(pixelHeight());
}

void Camera::ViewCorners(float distance, Vector3 out[4]) const {
    const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    out[0] = ScreenToWorldPoint({0, 0, distance});
    out[1] = ScreenToWorldPoint({0, h, distance});
    out[2] = ScreenToWorldPoint({w, h, distance});
    out[3] = ScreenToWorldPoint({w, 0, distance});
}

bool Camera::GroundFootprint(float groundY, Vector3 out[4]) const {
    const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    // The zero z is not used; ScreenPointToRay puts the near plane's depth in its place.
    const Vector3 corners[4] = {{0, 0, 0}, {0, h, 0}, {w, h, 0}, {w, 0, 0}};
    const Vector3 forward = transform() ? transform()->forward() : Vector3::forward();
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        const Ray ray = ScreenPointToRay(corners[i]);
        // Distance along the ray to the far plane, whose depth is measured along forward.
        const float along = Vector3::Dot(ray.direction, forward);
        // The ray starts on the near plane and `along` is the cosine of its angle to forward, so
        // slanted corner rays run further to reach the same depth. With planes at 0.3 and 1000 and
        // a cosine of 0.5, farT is 1999.4.
        const float farT = along > 1e-6f ? (farClipPlane - nearClipPlane) / along : farClipPlane;
        float t = farT;
        // Only rays that clearly descend are tested, which also keeps the divisor away from zero.
        // From height 10 with direction y of -0.5, ground at 0 is hit at t = 20.
        if (ray.direction.y < -1e-6f) {
            const float hit = (groundY - ray.origin.y) / ray.direction.y;
            if (hit >= 0.0f && hit <= farT) {
                t = hit;
                any = true;
            }
        }
        out[i] = ray.GetPoint(t);
        // Flattens corners that missed the ground onto its plane; for real hits it only removes
        // rounding error.
        out[i].y = groundY;
    }
    return any;
}

void RegisterCameraTypes() {
    // Makes repeated calls harmless: the type and the hooks are registered once.
    static bool done = false;
    if (done) return;
    done = true;
    Camera::StaticType();
    CanvasCamera hooks;
    hooks.toWorld = [](const Component& camera, const Vector3& screen) {
        // The cast is unchecked, so this hook and the next must be given only components for which
        // isCamera returns true.
        return static_cast<const Camera&>(camera).ScreenToWorldPoint(screen);
    };
    hooks.unitsPerPixel = [](const Component& camera, float distance) {
        return static_cast<const Camera&>(camera).UnitsPerPixel(distance);
    };
    hooks.isCamera = [](const Component& c) { return c.IsA<Camera>(); };
    Canvas::SetCameraHooks(hooks);
}

} // namespace engine
