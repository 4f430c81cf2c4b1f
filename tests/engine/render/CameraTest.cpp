// Cameras: which one is main or current, projections checked against the matrices a renderer
// would use, screen <-> world round trips, and canvases seen through a camera giving the same
// pixels, hits and picture as overlays.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector4.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugRenderer.h"
#include "engine/render/RectTransformUtility.h"
#include "engine/render/Renderer.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasOrder.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUITypes();
        RegisterRenderTypes();
        // The pixel numbers in these tests rest on this size: the aspect is 800/600 and the centre
        // is (400, 300). Tests that change it do so after this point.
        Screen::SetResolution(800, 600, false);
    }
    // The tests work with the raw component pointer after the local Ref has gone. It must not be
    // used once the object has been destroyed.
    static Camera* MakeCamera(const std::string& name, const std::string& tag = "Untagged") {
        Ref<GameObject> go = GameObject::Create(name);
        go->SetTag(tag);
        return go->AddComponent<Camera>();
    }
    ScopedEngine engine_;
};

// Compares each component with the tolerance, not the distance between the points, so a failure
// shows which axis is off.
void ExpectNear(const Vector3& a, const Vector3& b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraAndCurrentIsWhatWasSetUp) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* plain = MakeCamera("Plain");
    EXPECT_EQ(Camera::main(), nullptr) << "untagged cameras are never main";
    Camera* first = MakeCamera("First", "MainCamera");
    Camera* second = MakeCamera("Second", "MainCamera");
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->SetEnabled(true);
    // Enabling again puts a camera at the end of the order, so the first one is now behind the
    // second despite having been created earlier.
    EXPECT_EQ(Camera::main(), second) << "order of enabling";
    // Deactivating the object takes its camera out just as disabling the component does. The list
    // below therefore holds two cameras, in the order they were enabled.
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{plain, first}));

    EXPECT_EQ(Camera::current(), nullptr);
    Camera::SetupCurrent(plain);
    EXPECT_EQ(Camera::current(), plain);
    plain->SetEnabled(false);
    EXPECT_EQ(Camera::current(), nullptr) << "a disabled current camera is not current";
    plain->SetEnabled(true);
    // Enabled again just before, so the check after this covers destruction and not the disabled
    // state tested above.
    GameObject::DestroyImmediate(plain->gameObject());
    EXPECT_EQ(Camera::current(), nullptr);
    GameObject::DestroyImmediate(first->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_TRUE(Camera::allCameras().empty());
}

TEST_F(CameraTest, DefaultsAndAspectFollowTheScreenUntilSet) {
    Camera* c = MakeCamera("Cam");
    EXPECT_EQ(c->cullingMask, -1);
    EXPECT_FLOAT_EQ(c->fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(c->aspect(), 800.0f / 600.0f);
    // With no aspect set, the value comes from the screen at the time of the call: 300 / 600 =
    // 0.5.
    Screen::SetResolution(300, 600, false);
    EXPECT_FLOAT_EQ(c->aspect(), 0.5f);
    // A set aspect stays at 2 through the following resize. ResetAspect then returns to following
    // the screen, giving 800 / 600 again.
    c->SetAspect(2.0f);
    Screen::SetResolution(800, 600, false);
    EXPECT_FLOAT_EQ(c->aspect(), 2.0f);
    c->ResetAspect();
    EXPECT_FLOAT_EQ(c->aspect(), 800.0f / 600.0f);
    EXPECT_EQ(c->pixelWidth(), 800);
    EXPECT_EQ(c->pixelHeight(), 600);
}

// Screen points from the renderer's matrices: clip = P * V * p, then the viewport transform.
Vector3 ThroughMatrices(const Camera& c, const Vector3& world) {
    // View space looks down the negative z axis, so a point in front of the camera has a negative
    // view.z. The result negates it to give a positive depth.
    const Vector3 view = c.worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = c.projectionMatrix() * Vector4{view.x, view.y, view.z, 1.0f};
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Dividing by w brings x and y into -1..1 for visible points, and the rest maps that onto
    // pixels: 0 becomes 0.5 * 800 = 400, and 1 becomes 800.
    return {(clip.x / clip.w + 1.0f) * 0.5f * w, (clip.y / clip.w + 1.0f) * 0.5f * h, -view.z};
}

struct View {
    const char* name;
    bool orthographic;
    Vector3 position;
    Vector3 euler;
};

// Checks the camera's own conversions against an independent path through its matrices, then
// inverts them. A mistake made the same way in both directions would survive the round trip but
// not the matrix comparison.
TEST_F(CameraTest, ScreenPointsMatchTheProjectionMatricesAndRoundTrip) {
    const View views[] = {
        {"perspective at the origin", false, {0, 0, 0}, {0, 0, 0}},
        {"perspective looking down", false, {3, 12, -8}, {50, 20, 0}},
        {"perspective rolled", false, {-5, 2, 4}, {10, -130, 25}},
        {"orthographic looking down", true, {0, 20, 0}, {90, 0, 0}},
        {"orthographic tilted", true, {2, 5, -3}, {35, 45, 10}},
    };
    // The z values are all positive, because the points are given in camera space and must lie in
    // front of it. They run from 1 to 30, so perspective scaling is tested near and far.
    const Vector3 points[] = {{0, 0, 10}, {1.5f, -2, 7}, {-4, 3, 30}, {0.2f, 0.1f, 1}};
    for (const View& v : views) {
        Camera* c = MakeCamera(v.name);
        c->orthographic = v.orthographic;
        c->orthographicSize = 6.0f;
        c->transform()->SetPositionAndRotation(v.position, Quaternion::Euler(v.euler));
        for (const Vector3& local : points) {
            // Points given in front of the camera, in its space.
            const Vector3 world = c->transform()->TransformPoint(local);
            // The z of the result carries the depth. Without it the way back to a world point
            // would be ambiguous, since a pixel stands for a whole line of points.
            const Vector3 screen = c->WorldToScreenPoint(world);
            ExpectNear(screen, ThroughMatrices(*c, world), 0.05f, v.name);
            EXPECT_NEAR(screen.z, local.z, 1e-3f) << v.name << ": z is the depth";
            ExpectNear(c->ScreenToWorldPoint(screen), world, 1e-3f, std::string(v.name) + " round trip");
            // The ray through the pixel passes through the point, starting on the near plane.
            const Ray ray = c->ScreenPointToRay(screen);
            EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
            EXPECT_NEAR(c->WorldToScreenPoint(ray.origin).z, c->nearClipPlane, 1e-4f) << v.name;
            // The direction has unit length, so this dot product is the distance along the ray to
            // the place nearest the point. If the ray passes through the point, that place is the
            // point itself.
            const float t = Vector3::Dot(world - ray.origin, ray.direction);
            ExpectNear(ray.origin + ray.direction * t, world, 2e-3f, std::string(v.name) + " ray");
        }
        // Removes the camera before the next view is set up, so the views do not pile up in the
        // scene.
        GameObject::DestroyImmediate(c->gameObject());
    }
}

TEST_F(CameraTest, ScreenCornersAndCentreLandWhereTheFieldOfViewSays) {
    Camera* c = MakeCamera("Cam");
    c->fieldOfView = 90.0f;  // half-height at depth d is d
    ExpectNear(c->WorldToScreenPoint({0, 0, 5}), {400, 300, 5}, 1e-3f, "centre");
    // At depth 5 the half-height is 5 and the half-width is 5 * 800 / 600, about 6.67, so this
    // point sits exactly in the top right corner.
    ExpectNear(c->WorldToScreenPoint({5 * 800.0f / 600.0f, 5, 5}), {800, 600, 5}, 1e-2f, "top right");
    // The same rule backwards: pixel (0, 0) at depth 2 lies 2 units below the axis and about 2.67
    // to the left.
    ExpectNear(c->ScreenToWorldPoint({0, 0, 2}), {-2 * 800.0f / 600.0f, -2, 2}, 1e-4f, "bottom left");
    // At depth 3 the view is 2 * 3 = 6 units high, spread over 600 pixels, which gives 0.01 units
    // per pixel.
    EXPECT_NEAR(c->UnitsPerPixel(3.0f), 6.0f / 600.0f, 1e-6f);
    // Behind the camera z is negative, so callers can tell.
    EXPECT_LT(c->WorldToScreenPoint({0, 0, -4}).z, 0.0f);
    c->orthographic = true;
    c->orthographicSize = 3.0f;
    // A size of 3 is half the height, so 6 units fill 600 pixels at 100 pixels per unit. The point
    // 4 right and 3 up lands at (800, 600), and depth 50 plays no part in x and y.
    ExpectNear(c->WorldToScreenPoint({4, 3, 50}), {400 + 4 * 100, 600, 50}, 1e-3f, "orthographic");
    EXPECT_NEAR(c->UnitsPerPixel(100.0f), 0.01f, 1e-6f) << "orthographic pixels do not grow with distance";
}

// Projections are cached: every change that moves the picture must show at once.
TEST_F(CameraTest, EveryChangeOfCameraPlacementOrScreenShowsInTheNextProjection) {
    // The camera hangs below a parent so that changes reaching it only through the hierarchy are
    // tested too.
    Ref<GameObject> rig = GameObject::Create("Rig");
    Camera* c = MakeCamera("Cam");
    c->transform()->SetParent(rig->transform());
    const Vector3 p{1, 2, 10};
    auto fresh = [&] {
        // What the matrices say for the camera as it is now.
        return ThroughMatrices(*c, p);
    };
    struct Step {
        const char* change;
        std::function<void()> apply;
    };
    // The steps build on each other and run in this order. Each has to move the projected point
    // away from where the previous one left it, so adding or moving a step can affect the ones
    // after it.
    const Step steps[] = {
        {"own position", [&] { c->transform()->SetLocalPosition({0, 1, 0}); }},
        {"own rotation", [&] { c->transform()->SetLocalRotation(Quaternion::Euler(0, 10, 0)); }},
        {"parent moves", [&] { rig->transform()->SetPosition({-2, 0, 0}); }},
        {"parent turns", [&] { rig->transform()->SetRotation(Quaternion::Euler(5, 0, 0)); }},
        {"field of view", [&] { c->fieldOfView = 40.0f; }},
        {"aspect set", [&] { c->SetAspect(1.0f); }},
        {"aspect reset", [&] { c->ResetAspect(); }},
        {"screen size", [&] { Screen::SetResolution(800, 600, false); }},
        {"orthographic", [&] { c->orthographic = true; }},
        {"orthographic size", [&] { c->orthographicSize = 2.0f; }},
    };
    Vector3 before = c->WorldToScreenPoint(p);
    for (const Step& step : steps) {
        step.apply();
        const Vector3 now = c->WorldToScreenPoint(p);
        // Comparing with the matrices is not enough alone: if both sides used the same stale
        // values they would still agree. At least one coordinate must therefore also differ from
        // the previous step.
        EXPECT_FALSE(std::fabs(now.x - before.x) < 1e-4f && std::fabs(now.y - before.y) < 1e-4f &&
                     std::fabs(now.z - before.z) < 1e-4f)
            << step.change << ": the point did not move";
        ExpectNear(now, fresh(), 0.05f, step.change);
        before = now;
        // Runs after the position was recorded, so the next step projects onto a 640x640 screen.
        // It also makes the later "screen size" step a real change: without it the size would
        // already be 800x600 and the point would stay put.
        if (std::string(step.change) == "aspect set") Screen::SetResolution(640, 640, false);
    }
}

TEST_F(CameraTest, TheGroundFootprintIsWhereTheCornerRaysMeetTheGround) {
    Camera* c = MakeCamera("Cam");
    c->fieldOfView = 90.0f;
    c->transform()->SetPositionAndRotation({0, 10, 0}, Quaternion::Euler(90, 0, 0));
    // Filled in the order bottom left, top left, top right, bottom right, going round the screen.
    Vector3 g[4];
    ASSERT_TRUE(c->GroundFootprint(0.0f, g));
    // From height 10 with a 90 degree field of view, the half-height on the ground is 10 and the
    // half-width is 10 * 800 / 600, about 13.33.
    const float hx = 10.0f * 800.0f / 600.0f;
    // Looking down, the screen's top is +z.
    ExpectNear(g[0], {-hx, 0, -10}, 1e-3f, "bottom left");
    ExpectNear(g[1], {-hx, 0, 10}, 1e-3f, "top left");
    ExpectNear(g[2], {hx, 0, 10}, 1e-3f, "top right");
    ExpectNear(g[3], {hx, 0, -10}, 1e-3f, "bottom right");

    // Level: the lower corners meet the ground, the upper ones stop below the far plane.
    c->farClipPlane = 100.0f;
    c->transform()->SetRotation(Quaternion::identity());
    ASSERT_TRUE(c->GroundFootprint(0.0f, g));
    // The lower edge of the view points 45 degrees down, so from height 10 it reaches the ground
    // 10 units ahead.
    EXPECT_NEAR(g[0].z, 10.0f, 1e-3f);
    // The upper corner rays climb and never meet the ground, so the footprint is cut off at the
    // far distance of 100. The point is still placed exactly on the requested height.
    EXPECT_NEAR(g[1].z, 100.0f, 1e-2f);
    EXPECT_EQ(g[1].y, 0.0f);
    // A camera looking up sees no ground.
    c->transform()->SetRotation(Quaternion::Euler(-60, 0, 0));
    // Tilted 60 degrees up with 45 degrees below the axis, even the lowest ray still climbs by 15
    // degrees.
    EXPECT_FALSE(c->GroundFootprint(0.0f, g));
}

// ----- canvases seen through a camera -----

class CameraCanvasTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        Ref<GameObject> go = GameObject::Create("Canvas", nullptr, &RectTransform::StaticType());
        canvas = go->AddComponent<Canvas>();
        // Two pixels per canvas unit: Box at (30, 40) with size (100, 50) covers pixels 60 to 260
        // across and 80 to 180 up. Inner starts 10 units further in, at pixel (80, 100). The pixel
        // numbers in the tests below follow from this.
        canvas->SetScaleFactor(2.0f);
        box = Place("Box", canvas->transform(), {30, 40}, {100, 50}, Color::red());
        inner = Place("Inner", box->transform(), {10, 10}, {20, 20}, Color::green());
        // The rotation makes Inner's edges slanted, so hits and corners cannot be right by
        // bounding boxes alone. With its pivot at (0, 0) it turns about its lower-left corner,
        // which stays in place.
        inner->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 30));
        Canvas::ForceUpdateCanvases();
        // Created but not yet given to the canvas, so the tests start with an overlay and switch
        // with ThroughCamera. The tilted, off-origin placement keeps the world axes from lining up
        // with the screen's.
        view = MakeCamera("UICamera");
        view->transform()->SetPositionAndRotation({5, 40, -20}, Quaternion::Euler(40, 30, 0));
    }
    // An image of `size` canvas units with its lower-left corner at `at` from the parent's.
    static Image* Place(const std::string& name, Transform* parent, Vector2 at, Vector2 size, Color color) {
        Ref<GameObject> go = GameObject::Create(name, parent, &RectTransform::StaticType());
        auto* rt = dynamic_cast<RectTransform*>(go->transform());
        // With both anchors and the pivot at zero, the anchored position is the offset between the
        // two lower-left corners, and the size delta is the full size.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(at);
        Image* img = go->AddComponent<Image>();
        img->SetColor(color);
        return img;
    }
    // Switches the overlay canvas to the camera. The update at the end is what places the canvas
    // at the plane distance, so positions are read only after it.
    void ThroughCamera() {
        canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(view);
        canvas->SetPlaneDistance(15.0f);
        Canvas::ForceUpdateCanvases();
    }
    // Keeps the order of the raycast results, so comparing two lists also checks which element is
    // on top.
    std::vector<std::string> Hits(Vector2 at) const {
        std::vector<std::string> names;
        for (const RaycastResult& r : events->RaycastAll(at)) names.push_back(r.gameObject->name());
        return names;
    }
    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
    Image* box = nullptr;
    Image* inner = nullptr;
    Camera* view = nullptr;
};

TEST_F(CameraCanvasTest, ACameraCanvasStandsAtItsPlaneDistanceAndProjectsToOverlayPixels) {
    // Taken while the canvas is still an overlay. These pixels are the reference for the camera
    // mode and for the return to an overlay.
    Vector3 overlay[2][4];
    ScreenCorners(*box->rectTransform(), overlay[0]);
    ScreenCorners(*inner->rectTransform(), overlay[1]);
    EXPECT_NEAR(overlay[0][0].x, 60.0f, 1e-3f) << "scale factor 2: canvas unit 30 is pixel 60";
    EXPECT_EQ(canvas->viewCamera(), nullptr);

    ThroughCamera();
    EXPECT_EQ(canvas->viewCamera(), view);
    // In the world, in front of the camera at the plane distance, facing it.
    const Vector3 depth = view->WorldToScreenPoint(canvas->transform()->position());
    EXPECT_NEAR(depth.z, 15.0f, 1e-3f);
    // Both forward vectors point the same way, so the canvas plane is parallel to the camera's.
    // That keeps a flat canvas free of perspective distortion.
    EXPECT_GT(Vector3::Dot(canvas->transform()->forward(), view->transform()->forward()), 0.999f);
    const Graphic* graphics[2] = {box, inner};
    for (int g = 0; g < 2; ++g) {
        Vector3 world[4], screen[4];
        graphics[g]->rectTransform()->GetWorldCorners(world);
        ScreenCorners(*graphics[g]->rectTransform(), screen);
        for (int i = 0; i < 4; ++i) {
            // The conversion scripts make: a UI element's world position through the canvas camera.
            const Vector2 p = RectTransformUtility::WorldToScreenPoint(view, world[i]);
            EXPECT_NEAR(p.x, overlay[g][i].x, 0.02f) << g << " corner " << i;
            EXPECT_NEAR(p.y, overlay[g][i].y, 0.02f) << g << " corner " << i;
            // ScreenCorners has to find the canvas camera by itself and reach the same pixels as
            // the explicit conversion above.
            EXPECT_NEAR(screen[i].x, overlay[g][i].x, 0.02f);
            EXPECT_NEAR(screen[i].y, overlay[g][i].y, 0.02f);
        }
    }
    // Moving the camera moves the canvas with it at the next canvas update.
    view->transform()->SetPosition({-30, 2, 9});
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(view->WorldToScreenPoint(canvas->transform()->position()).z, 15.0f, 1e-3f);
    Vector3 moved[4];
    ScreenCorners(*box->rectTransform(), moved);
    // The pixel is unchanged although the camera has moved, because the canvas moved along with
    // it.
    EXPECT_NEAR(moved[2].x, overlay[0][2].x, 0.02f);

    // Back to an overlay: screen pixels again, unrotated.
    canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);
    Canvas::ForceUpdateCanvases();
    Vector3 back[4];
    box->rectTransform()->GetWorldCorners(back);
    // For an overlay the world corners are the screen pixels themselves, so they can be compared
    // directly with the stored ones.
    for (int i = 0; i < 4; ++i) ExpectNear(back[i], overlay[0][i], 1e-3f, "overlay again");
}

TEST_F(CameraCanvasTest, PointerHitsAndThePictureAgreeInBothModes) {
    // The first two lie one pixel inside opposite corners of Box, (60, 80) and (260, 180). (55,
    // 80) and (270, 100) are just outside it, (80, 102) is close to Inner's corner, and (5, 5) is
    // far from both.
    const Vector2 probes[] = {{61, 81}, {259, 179}, {100, 120}, {90, 110}, {55, 80}, {270, 100}, {80, 102}, {5, 5}};
    std::vector<std::vector<std::string>> before;
    for (Vector2 p : probes) before.push_back(Hits(p));
    // Two anchors for the comparison: one probe must hit both images with the child first, and one
    // must hit nothing. Otherwise lists that were empty in both modes would count as agreement.
    EXPECT_EQ(before[3], (std::vector<std::string>{"Inner", "Box"}));
    EXPECT_EQ(before[4], std::vector<std::string>{});
    DebugRenderSettings settings;
    settings.drawObjects = false;
    const RenderImage flat = DebugRenderer::Paint(settings);

    ThroughCamera();
    for (std::size_t i = 0; i < std::size(probes); ++i)
        EXPECT_EQ(Hits(probes[i]), before[i]) << "probe " << i;
    const RenderImage seen = DebugRenderer::Paint(settings);
    // Stops the test on a different width, because the loops below read both images with the
    // coordinates of the first.
    ASSERT_EQ(seen.width(), flat.width());
    int differing = 0, painted = 0;
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x) {
            const Color32 a = flat.GetPixel(x, y), b = seen.GetPixel(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
            if (a.r > 200 || a.g > 200) ++painted;
        }
    // Box covers 100 * 2 by 50 * 2 = 20000 pixels, and more than half as many must be bright. This
    // keeps two blank pictures from passing as equal.
    EXPECT_GT(painted, 100 * 2 * 50 * 2 / 2);
    // Edge pixels may fall either way by float rounding; nothing more.
    EXPECT_LE(differing, 8);

    // The camera moves after the canvas was placed (a rig in LateUpdate): hits stay where the
    // canvas is drawn until the next canvas update places it again.
    view->transform()->SetPosition({40, -3, 12});
    // No canvas update runs between the move and these hits, so they have to use the placement
    // from the last update and not the camera's new position.
    for (std::size_t i = 0; i < std::size(probes); ++i) EXPECT_EQ(Hits(probes[i]), before[i]) << "moved, probe " << i;

    // A camera canvas whose camera is off shows and hits as an overlay.
    view->SetEnabled(false);
    // The change takes effect through this update, which lays the canvas out as an overlay again.
    // The probes must then give the same hits as at the start.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(canvas->viewCamera(), nullptr);
    for (std::size_t i = 0; i < std::size(probes); ++i) EXPECT_EQ(Hits(probes[i]), before[i]) << "probe " << i;
}

TEST_F(CameraCanvasTest, OnlyCamerasAreTakenAsTheWorldCamera) {
    Ref<GameObject> other = GameObject::Create("NotACamera");
    auto* r = other->AddComponent<MeshRenderer>();
    // The object has no camera at all, so the reference stays empty and does not hold some other
    // component.
    canvas->SetWorldCamera(r);
    EXPECT_EQ(canvas->worldCamera(), nullptr);
    canvas->SetWorldCamera(view->transform());
    EXPECT_EQ(canvas->worldCamera(), view) << "another component of the camera's object gives the camera";
    // Cleared first, so the next check cannot pass on the reference left over from the transform.
    canvas->SetWorldCamera(nullptr);
    canvas->SetWorldCamera(view);
    EXPECT_EQ(canvas->worldCamera(), view);
    // A world-space canvas keeps the reference but is not placed by it.
    canvas->SetRenderMode(RenderMode::WorldSpace);
    EXPECT_EQ(canvas->worldCamera(), view);
    EXPECT_EQ(canvas->viewCamera(), nullptr);
    GameObject::DestroyImmediate(view->gameObject());
    // The canvas must not hand out a pointer to the destroyed component: the reference reads as
    // null with no call to clear it.
    EXPECT_EQ(canvas->worldCamera(), nullptr) << "a destroyed camera is gone";
}

TEST_F(CameraCanvasTest, AFileNamesTheCanvasCameraByItsObject) {
    std::string error;
    // The path in "worldCamera" starts at the template's root object, and the number 1 for the
    // mode is checked below as ScreenSpaceCamera.
    Ref<GameObject> root = SceneObjectFile::ParseTemplate(R"({"name": "Root", "children": [
        {"name": "UICamera", "components": [{"type": "Camera", "orthographic": true}]},
        {"name": "Hud", "rect": {}, "components": [
            {"type": "Canvas", "renderMode": 1, "planeDistance": 10, "worldCamera": "Root/UICamera"}]}]})",
                                                          "hud.prefab", &error);
    ASSERT_TRUE(root) << error;
    auto* hud = root->transform()->Find("Hud")->gameObject()->GetComponent<Canvas>();
    auto* cam = root->transform()->Find("UICamera")->gameObject()->GetComponent<Camera>();
    ASSERT_NE(hud, nullptr);
    // The fixture has a camera on an object of the same name. Comparing with the one found below
    // this root shows that the path was followed inside the template.
    EXPECT_EQ(hud->worldCamera(), cam);
    EXPECT_EQ(hud->renderMode(), RenderMode::ScreenSpaceCamera);
}

TEST_F(CameraCanvasTest, RectTransformUtilityConvertsInBothModes) {
    auto* rt = box->rectTransform();
    // Overlay: no camera, screen pixels are world units.
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {80, 100}, nullptr, local));
    EXPECT_NEAR(local.x, 10.0f, 1e-3f) << "pixel 80 is canvas unit 40, 10 past the box's corner";
    EXPECT_NEAR(local.y, 10.0f, 1e-3f);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {80, 100}));
    // Box begins at pixel 60, so 59 is one pixel outside. The same probe is repeated through the
    // camera below.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {59, 100}));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {1, 1}, nullptr, local));
    // The output held (10, 10) from the call above, so this shows that a failed conversion clears
    // it and leaves no old result behind.
    EXPECT_EQ(local, Vector2{});

    ThroughCamera();
    // The canvas now stands in the world, so the camera has to be passed in. The same pixel must
    // give the same local point, with a wider tolerance for the extra projection.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {80, 100}, view, local));
    EXPECT_NEAR(local.x, 10.0f, 1e-2f);
    EXPECT_NEAR(local.y, 10.0f, 1e-2f);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {80, 100}, view));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {59, 100}, view));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {259, 179}, view));
    // The right edge is at pixel 30 * 2 + 100 * 2 = 260, so 259 is inside and 261 is outside.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {261, 179}, view));
}

} // namespace
