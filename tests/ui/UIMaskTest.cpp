// The highlight mask: the hole it leaves, touches inside and outside it, a target that goes
// inactive, and a target shown by another camera; the UI camera is orthographic.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugRenderer.h"
#include "engine/render/RenderImage.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"
#include "script/Binding.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "ui/UIBindings.h"
#include "ui/UIMask.h"

using namespace engine;
using UIExpand::UIMask;

namespace {

class UIMaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUITypes();
        RegisterCameraTypes();  // camera canvases stand in front of their cameras
        UIMask::StaticType();
        Screen::SetResolution(800, 600, true);
        Ref<GameObject> eye = GameObject::Create("UICamera");
        uiCamera = eye->AddComponent<Camera>();
        uiCamera->orthographic = true;
        uiCamera->transform()->SetPosition({1000, 0, 0});
        canvas = MakeCanvas("Canvas", uiCamera);
        // The control to highlight: 100 x 50, centred on the canvas, drawn under the mask.
        control = Place<Image>(canvas->transform(), {0, 0}, {100, 50}, "Control");
        control->SetColor(Color::green());
        mask = Place<UIMask>(canvas->transform(), {0, 0}, {0, 0}, "Mask");
        auto* mrt = mask->rectTransform();
        mrt->SetAnchorMin({0, 0});
        mrt->SetAnchorMax({1, 1});
        mask->SetColor(Color{0, 0, 0, 1});
        mask->uiCamera = Ref<Camera>(uiCamera);
        mask->targetRectTransform = Ref<RectTransform>(control->rectTransform());
        mask->clickEventFun.Add([this](bool inside) { reports.push_back(inside); }, CallbackKey::Unique());
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        Canvas::ForceUpdateCanvases();
    }
    Canvas* MakeCanvas(const char* name, Camera* camera) {
        Ref<GameObject> go = GameObject::Create(name, nullptr, &RectTransform::StaticType());
        Canvas* c = go->AddComponent<Canvas>();
        c->SetRenderMode(RenderMode::ScreenSpaceCamera);
        c->SetWorldCamera(camera);
        return c;
    }
    // Centred anchors and pivot: `pos` is the centre's offset from the parent's centre.
    template <class G>
    static G* Place(Transform* parent, Vector2 pos, Vector2 size, const char* name) {
        Ref<GameObject> go = GameObject::Create(name, parent, &RectTransform::StaticType());
        auto* rt = dynamic_cast<RectTransform*>(go->transform());
        rt->SetAnchorMin({0.5f, 0.5f});
        rt->SetAnchorMax({0.5f, 0.5f});
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return go->AddComponent<G>();
    }
    // The object the topmost hit belongs to (null: nothing takes the touch).
    GameObject* TopHit(Vector2 screen) {
        const std::vector<RaycastResult> hits = events->RaycastAll(screen);
        return hits.empty() ? nullptr : hits.front().gameObject.get();
    }
    Vector2 Vertex(int i) {
        const Vector3 p = mask->mesh().vertices.at(static_cast<std::size_t>(i)).position;
        return {p.x, p.y};
    }

    ScopedEngine engine_;
    Camera* uiCamera = nullptr;
    Canvas* canvas = nullptr;
    Image* control = nullptr;
    UIMask* mask = nullptr;
    EventSystem* events = nullptr;
    std::vector<bool> reports;
};

}  // namespace

// The hole in the mask's local space, for targets and mask pivots; the outer box is the mask.
TEST_F(UIMaskTest, HoleFollowsTheTargetInLocalCoordinates) {
    struct Case {
        Vector2 maskPivot, targetPos, targetSize;
        Vector2 holeMin, holeMax, outerMin, outerMax;
        Vector2 targetPivot{0.5f, 0.5f};
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25}, {50, 25}, {-400, -300}, {400, 300}},
        {{0.5f, 0.5f}, {200, -100}, {40, 20}, {180, -110}, {220, -90}, {-400, -300}, {400, 300}},
        // The hole is centred on the target's position, its pivot, even a corner pivot.
        {{0.5f, 0.5f}, {100, 0}, {100, 50}, {50, -25}, {150, 25}, {-400, -300}, {400, 300}, {0, 0}},
        {{0, 0}, {0, 0}, {100, 50}, {350, 275}, {450, 325}, {0, 0}, {800, 600}},
    };
    for (const Case& c : cases) {
        control->rectTransform()->SetPivot(c.targetPivot);
        mask->rectTransform()->SetPivot(c.maskPivot);
        mask->rectTransform()->SetAnchoredPosition({0, 0});
        control->rectTransform()->SetAnchoredPosition(c.targetPos);
        control->rectTransform()->SetSizeDelta(c.targetSize);
        Canvas::ForceUpdateCanvases();
        FrameDriver::RunFrame();
        ASSERT_TRUE(mask->_isValid);
        ASSERT_EQ(mask->mesh().vertices.size(), 16u);
        ASSERT_EQ(mask->mesh().indices.size(), 24u);
        auto near = [](Vector2 a, Vector2 b) { return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f; };
        // Left band: (x0, y0) (x0, y1) (hx0, y1) (hx0, y0); band below: (hx0, y0) (hx0, hy0) ...
        EXPECT_TRUE(near(Vertex(0), c.outerMin)) << Vertex(0).x << "," << Vertex(0).y;
        EXPECT_TRUE(near(Vertex(10), c.outerMax)) << Vertex(10).x << "," << Vertex(10).y;
        EXPECT_TRUE(near(Vertex(13), c.holeMin)) << Vertex(13).x << "," << Vertex(13).y;
        EXPECT_TRUE(near(Vertex(7), c.holeMax)) << Vertex(7).x << "," << Vertex(7).y;
        EXPECT_EQ(mask->_targetSize, c.targetSize);
    }
    EXPECT_EQ(mask->mesh().indices[3], 2);  // second triangle of a band: 4q + 2, 4q + 3, 4q
    EXPECT_EQ(mask->mesh().indices[5], 0);
}

TEST_F(UIMaskTest, TouchesInsideTheHoleReachTheControl) {
    FrameDriver::RunFrame();
    reports.clear();  // the event system's own hover test of the frame
    EXPECT_EQ(TopHit({400, 300}), control->gameObject());
    EXPECT_EQ(TopHit({420, 310}), control->gameObject());
    EXPECT_EQ(TopHit({10, 10}), mask->gameObject());
    EXPECT_EQ(TopHit({460, 300}), mask->gameObject());  // just right of the 100-wide hole
    EXPECT_EQ(reports, (std::vector<bool>{true, true, false, false}));

    // Painted: the overlay around, the control in the hole.
    const RenderImage image = DebugRenderer::Paint(DebugRenderSettings{});
    const Color32 hole = image.GetPixel(400, 300), around = image.GetPixel(300, 300);
    EXPECT_EQ(hole.g, 255);
    EXPECT_EQ(around.g, 0);
    EXPECT_EQ(around.r, 0);
}

TEST_F(UIMaskTest, InactiveTargetRemovesTheOverlayAndItsTouches) {
    FrameDriver::RunFrame();
    ASSERT_EQ(mask->mesh().vertices.size(), 16u);
    control->gameObject()->SetActive(false);
    FrameDriver::RunFrame();
    reports.clear();
    EXPECT_FALSE(mask->_isValid);
    EXPECT_TRUE(mask->mesh().vertices.empty());
    EXPECT_EQ(TopHit({10, 10}), nullptr) << "the overlay takes no touch";
    EXPECT_TRUE(reports.empty()) << "nothing is reported";

    control->gameObject()->SetActive(true);
    FrameDriver::RunFrame();
    reports.clear();
    EXPECT_TRUE(mask->_isValid);
    EXPECT_EQ(mask->mesh().vertices.size(), 16u);
    EXPECT_EQ(TopHit({10, 10}), mask->gameObject());
    EXPECT_EQ(reports, (std::vector<bool>{false}));

    mask->uiCamera = Ref<Camera>();  // no UI camera counts as a missing target too
    FrameDriver::RunFrame();
    EXPECT_TRUE(mask->mesh().vertices.empty());
    EXPECT_FALSE(mask->IsRaycastLocationValid({10, 10}, uiCamera));
}

// A target on a canvas seen by another camera: projected and touch-tested with orignCamera.
TEST_F(UIMaskTest, TargetShownByAnotherCameraUsesOrignCamera) {
    Ref<GameObject> eye = GameObject::Create("SceneCamera");
    Camera* other = eye->AddComponent<Camera>();
    other->transform()->SetPosition({-500, 40, 0});
    Canvas* far = MakeCanvas("Far", other);
    Image* target = Place<Image>(far->transform(), {100, 0}, {60, 60}, "FarTarget");
    control->gameObject()->SetActive(false);
    mask->targetRectTransform = Ref<RectTransform>(target->rectTransform());
    mask->orignCamera = Ref<Camera>(other);
    Canvas::ForceUpdateCanvases();
    FrameDriver::RunFrame();
    reports.clear();
    ASSERT_TRUE(mask->_isValid);
    EXPECT_NEAR(mask->_targetCenter.x, 100.0f, 0.05f);
    EXPECT_NEAR(mask->_targetCenter.y, 0.0f, 0.05f);
    EXPECT_FALSE(mask->IsRaycastLocationValid({500, 300}, uiCamera));  // inside: let through
    EXPECT_TRUE(mask->IsRaycastLocationValid({400, 300}, uiCamera));   // outside: taken
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

// Scripts set the mask up and hear its reports through an eventFun.
TEST_F(UIMaskTest, ScriptsSetTheMaskAndHearItsReports) {
    mask->clickEventFun.Clear();
    script::LuaState lua;
    script::BindEngine(lua.L());
    BindUIExpand(lua.L());
    script::Stack<UIMask*>::Push(lua.L(), mask);
    lua_setglobal(lua.L(), "mask");
    script::Stack<Camera*>::Push(lua.L(), uiCamera);
    lua_setglobal(lua.L(), "cam");
    lua.DoString(R"(
        got = {}
        mask.orignCamera = nil
        mask.uiCamera = cam
        mask.clickEventFun = UIExpand.UIMask.eventFun(function(inside) got[#got + 1] = inside end)
        inside = mask:IsRaycastLocationValid(Vector2.New(400, 300), cam)
        outside = mask:IsRaycastLocationValid(Vector2.New(10, 10), cam)
        assert(inside == false and outside == true, "the overlay lets the hole through")
        assert(#got == 2 and got[1] == true and got[2] == false, "both tests reported")
        assert(mask.targetRectTransform ~= nil and mask.uiCamera == cam)
        ok = pcall(UIExpand.UIMask.eventFun, 5)
        assert(not ok, "an eventFun is made from a function only")
    )");
    EXPECT_FALSE(mask->clickEventFun.empty());
}
