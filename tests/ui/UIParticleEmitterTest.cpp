#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/DebugRenderer.h"
#include "engine/render/RenderImage.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"
#include "script/Binding.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "ui/UIBindings.h"
#include "ui/UIParticleEmitter.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

void ExpectNear(Vector3 a, Vector3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

class UIParticleEmitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUITypes();
        UIParticleEmitter::StaticType();
        root_ = GameObject::Create("Canvas", nullptr, &RectTransform::StaticType());
        root_->AddComponent<Canvas>();
        Ref<GameObject> go = GameObject::Create("Burst", root_->transform(), &RectTransform::StaticType());
        rt_ = dynamic_cast<RectTransform*>(go->transform());
        rt_->SetSizeDelta({100, 100});
        emitter = go->AddComponent<UIParticleEmitter>();
        // A fixed detour (30, 40, 0) from the start, so positions can be checked.
        emitter->rotationMin = emitter->rotationMax = {30, 40, 0};
    }
    ScopedEngine engine_;
    Ref<GameObject> root_;
    RectTransform* rt_ = nullptr;
    UIParticleEmitter* emitter = nullptr;
};

}  // namespace

// Three particles 0.2 s apart with one second per leg and pause: arrivals at 3.0, 3.2 and 3.4 s,
// each within one fixed step; one arrival call each, the completion call once, after the third.
TEST_F(UIParticleEmitterTest, ABurstOfThreeArrivesBy3Point4Seconds) {
    emitter->startTimeGap = 0.2f;
    std::vector<std::string> calls;
    std::vector<float> arrivals;
    int steps = 0;
    emitter->Emitter({0, 0, 0}, {100, 0, 0}, 3, [&] { calls.push_back("complete"); },
                     [&] {
                         calls.push_back("one");
                         arrivals.push_back(static_cast<float>(steps) * kStep);
                     });
    ASSERT_EQ(emitter->activeParticle.size(), 3u);
    EXPECT_FLOAT_EQ(emitter->activeParticle[2].startTime, 0.4f);
    EXPECT_FLOAT_EQ(emitter->activeParticle[2].moveTime2, 3.4f);
    while (!emitter->activeParticle.empty() && steps < 1000) {
        ++steps;
        emitter->Step(kStep);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"one", "one", "one", "complete"}));
    ASSERT_EQ(arrivals.size(), 3u);
    const float expected[] = {3.0f, 3.2f, 3.4f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(arrivals[i], expected[i] - 1e-4f) << i;
        EXPECT_LE(arrivals[i], expected[i] + kStep + 1e-4f) << i;
    }
    emitter->Step(kStep);  // nothing left: no more calls
    EXPECT_EQ(calls.size(), 4u);
}

// Positions and turns over one particle's life; steps that cross a leg's end stop at its end.
TEST_F(UIParticleEmitterTest, LegsPauseAndSpin) {
    emitter->Emitter({10, 0, 0}, {10, 100, 0}, 1);
    struct Case {
        float step;        // advanced by this much
        Vector3 pos;       // then here
        float rotation;    // and turned this far
    };
    const Case cases[] = {
        {0.5f, {25, 20, 0}, 180},    // half of the first leg to (40, 40)
        {0.75f, {40, 40, 0}, 450},   // past the leg's end: at the detour, not beyond
        {0.5f, {40, 40, 0}, 630},    // the pause only turns
        {0.25f, {40, 40, 0}, 720},   // pause over at 2.0
        {0.5f, {25, 70, 0}, 900},    // half of the second leg
    };
    float t = 0;
    for (const Case& c : cases) {
        emitter->Step(c.step);
        t += c.step;
        ASSERT_EQ(emitter->activeParticle.size(), 1u);
        const auto& p = emitter->activeParticle[0];
        ExpectNear(p.pos, c.pos, "t=" + std::to_string(t));
        EXPECT_NEAR(p.rotation, c.rotation, 1e-2f) << t;
    }
    emitter->Step(0.75f);  // past the end: arrived and removed
    EXPECT_TRUE(emitter->activeParticle.empty());
}

TEST_F(UIParticleEmitterTest, LegsOfNoTimeJumpToTheirEnds) {
    struct Case {
        float move1, pause, move2;
        Vector3 afterFirstStep;
        bool arrived;
    };
    const Case cases[] = {
        {0, 1, 1, {30, 40, 0}, false},   // straight to the detour
        {0, 0, 1, {30.7f, 41.2f, 0}, false},  // detour, then 1/50 of the way on
        {0, 0, 0, {0, 0, 0}, true},      // there at once
        {-1, -1, -1, {0, 0, 0}, true},   // negative times count as none
    };
    for (const Case& c : cases) {
        emitter->activeParticle.clear();
        emitter->moveTime1 = c.move1;
        emitter->pauseTime = c.pause;
        emitter->moveTime2 = c.move2;
        int arrivals = 0;
        emitter->Emitter({0, 0, 0}, {65, 100, 0}, 1, {}, [&] { ++arrivals; });
        const auto& p0 = emitter->activeParticle[0];
        EXPECT_TRUE(std::isfinite(p0.velocity1.x) && std::isfinite(p0.velocity2.y));
        emitter->Step(kStep);
        EXPECT_EQ(arrivals, c.arrived ? 1 : 0) << c.move1 << c.pause << c.move2;
        if (!c.arrived) ExpectNear(emitter->activeParticle[0].pos, c.afterFirstStep, std::to_string(c.pause));
    }
}

// Only started particles are drawn: a quad spun about the vertical axis, white, two triangles.
TEST_F(UIParticleEmitterTest, MeshHasOneCoinQuadPerStartedParticle) {
    emitter->startTimeGap = 1.0f;
    emitter->rotationSpeed = 120;  // 60 degrees after 0.5 s
    emitter->Emitter({5, 5, 0}, {0, 0, 0}, 2);
    emitter->Step(0.5f);
    const UIMesh& mesh = emitter->mesh();
    ASSERT_EQ(mesh.vertices.size(), 4u);  // the second starts at 1 s
    EXPECT_EQ(mesh.indices, (std::vector<int>{0, 1, 2, 1, 2, 3}));
    // Half way from (5, 5) to the detour (35, 45).
    ExpectNear(emitter->activeParticle[0].pos, {20, 25, 0}, "pos");
    // cos 60 = 0.5 of the half-width 10; half-height 10.
    const Vector3 corners[] = {{15, 15, 0}, {15, 35, 0}, {25, 15, 0}, {25, 35, 0}};
    const Vector2 uvs[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        ExpectNear(mesh.vertices[i].position, corners[i], "corner " + std::to_string(i));
        EXPECT_EQ(mesh.vertices[i].uv0.x, uvs[i].x);
        EXPECT_EQ(mesh.vertices[i].uv0.y, uvs[i].y);
        EXPECT_EQ(mesh.vertices[i].color, (Color32{255, 255, 255, 255}));
    }
    emitter->Step(0.5f);
    EXPECT_EQ(emitter->mesh().vertices.size(), 8u);
    EXPECT_EQ(emitter->mesh().indices[6], 4);
}

TEST_F(UIParticleEmitterTest, ReEmitterRepeatsAndDisablingDropsTheParticles) {
    int done = 0;
    emitter->Emitter({0, 0, 0}, {1, 1, 0}, 2, [&] { ++done; });
    emitter->ReEmitter();
    EXPECT_EQ(emitter->activeParticle.size(), 4u);
    for (int i = 0; i < 200; ++i) emitter->Step(kStep);
    EXPECT_EQ(done, 1);  // one completion once all four arrived
    emitter->ReEmitter();
    emitter->SetEnabled(false);
    EXPECT_TRUE(emitter->activeParticle.empty());
    // The shorter form passes no callbacks: the old ones are gone.
    emitter->SetEnabled(true);
    emitter->Emitter({0, 0, 0}, {1, 1, 0}, 1);
    for (int i = 0; i < 200; ++i) emitter->Step(kStep);
    EXPECT_EQ(done, 1);
    // The material is made from the stock UI shader on first use, once.
    Material* m = emitter->particleMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader(), "UI/Default");
    EXPECT_EQ(emitter->particleMaterial(), m);
}

// Driven by the frame loop: fixed steps move the particles, and the painter draws the quads.
TEST_F(UIParticleEmitterTest, FixedStepsMoveItAndThePictureShowsIt) {
    Screen::SetResolution(100, 100, true);
    Time::SetFixedDeltaTime(kStep);
    emitter->moveTime1 = 0.5f;
    emitter->size = {3, 3};
    emitter->Emitter({-40, -40, 0}, {40, 40, 0}, 1);  // detour at (-10, 0)
    int arrived = 0;
    emitter->onOneArriveCallBack = [&] { ++arrived; };
    FrameDriver::Run(1.0);  // first leg over, resting at the detour
    ASSERT_EQ(emitter->activeParticle.size(), 1u);
    ExpectNear(emitter->activeParticle[0].pos, {-10, 0, 0}, "detour");
    DebugRenderSettings settings;
    settings.background = Color32{0, 0, 0, 255};
    settings.drawObjects = false;
    const RenderImage img = DebugRenderer::Paint(settings);
    // The rectangle is centred on the 100 x 100 screen, so local (-10, 0) is pixel (40, 50).
    EXPECT_EQ(img.GetPixel(40, 50), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(img.GetPixel(50, 50), (Color32{0, 0, 0, 255}));  // the rectangle itself is not filled
    FrameDriver::Run(2.0);
    EXPECT_EQ(arrived, 1);
    EXPECT_TRUE(emitter->activeParticle.empty());
}

TEST_F(UIParticleEmitterTest, FromLua) {
    script::LuaState lua;
    script::BindEngine(lua.L());
    BindUIExpand(lua.L());
    script::Stack<UIParticleEmitter*>::Push(lua.L(), emitter);
    lua_setglobal(lua.L(), "emitter");
    lua.DoString(R"(
        arrived, finished = 0, false
        emitter.startTimeGap = 0.1
        emitter:Emitter(Vector3(0, 0, 0), Vector3(10, 0, 0), 3, function() finished = true end,
                        function() arrived = arrived + 1 end)
        assert(#emitter.activeParticle == 3)
        assert(math.abs(emitter.activeParticle[3].startTime - 0.2) < 1e-5)
        emitter:SetPropList({}, true)
        assert(emitter.material ~= nil)
    )");
    for (int i = 0; i < 200; ++i) emitter->Step(kStep);
    lua.DoString(R"(assert(arrived == 3 and finished, tostring(arrived)))");
}
