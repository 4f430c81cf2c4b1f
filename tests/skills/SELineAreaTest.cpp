// Line casters and area indicators over real bundles: a chain effect with a line renderer, and the three indicator assets (a mesh filter on the root, a "progress" child
// with its own) at their fixed paths.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Renderer.h"
#include "skills/SEAreaDrawer.h"
#include "skills/SELineCaster.h"
#include "skills/SkillSceneComponents.h"
#include "tests/resources/ResourceHelperTestSupport.h"
#include "tests/skills/SkillTestSupport.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using namespace skilltest;

namespace {

// A format string with one %s for the root's name. The root and its "progress" child both carry a
// mesh filter, since the indicator shows its mesh on the two of them.
const char* kIndicator =
    R"({"name": "%s", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}],
        "children": [{"name": "progress", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]}]})";

// Shared set-up for drawn elements: the prefabs are written to disk and packed into bundles, then
// loaded by the elements through their asset paths. Hero and foe, 10 units apart along +z, are the
// source and target of each cast.
class SkillDrawnElementsTest : public bundletest::BundleTest {
protected:
    void WriteContent(const std::filesystem::path& content) override {
        // World space is off in the asset on purpose, so a test can see the line caster switch it
        // on.
        testcontent::WriteFile(content / "Assets/Effects/Chain.prefab",
                               R"({"name": "Chain", "components": [{"type": "LineRenderer", "useWorldSpace": false}]})");
        // Loads like the chain but has no line renderer, for the case where the effect gives the
        // caster nothing to draw with.
        testcontent::WriteFile(content / "Assets/Effects/Plain.prefab", R"({"name": "Plain"})");
        for (const char* shape : {"rect", "circle", "sector"}) {
            // Must hold the filled-in template: snprintf cuts longer text off, which would leave
            // broken JSON in the prefab.
            char text[512];
            std::snprintf(text, sizeof text, kIndicator, shape);
            testcontent::WriteFile(content / "Assets/Art/Misc/SkillArea" / (std::string(shape) + ".prefab"), text);
        }
        testcontent::WriteFile(content / "bundles.json",
                               R"({"bundles": {"fx": ["Assets/Effects/*"], "area": ["Assets/Art/Misc/SkillArea/*.prefab"]}})");
    }
    void SetUp() override {
        engine::RegisterRenderTypes();
        RegisterSkillTypes();
        bundletest::BundleTest::SetUp();
        // At 0.02 s a step, 50 steps are one second. The lengths and lifetimes below are worked
        // out from this.
        engine::Time::SetFixedDeltaTime(0.02f);
        hero_ = GameObject::Create("Hero");
        foe_ = GameObject::Create("Foe");
        foe_->transform()->SetPosition({0, 0, 10});
    }
    void TearDown() override {
        // One test swaps the clock for a function that refers to its own local table. It must be
        // replaced before anything reads the clock after that test.
        SELineCaster::RealClock() = [] { return engine::Time::realtimeSinceStartupAsDouble(); };
        // Skills go before the bundles they loaded from. Destruction is deferred to the end of the
        // frame, so that is run as well before the base class tears down.
        SkillManager::GetInstance()->Clear();
        engine::Lifecycle::RunEndOfFrame();
        bundletest::BundleTest::TearDown();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) SkillManager::GetInstance()->FixedStep();
    }
    std::shared_ptr<Skill> Cast(std::shared_ptr<EBaseDefine> def, std::function<void(Skill&)> set = {}) {
        auto data = std::make_shared<SkillData>();
        data->defines = {std::move(def)};
        auto s = Skill::LoadFromData(std::move(data));
        s->SetSource(hero_->transform());
        s->SetTarget(foe_->transform());
        // Runs after the source and target are set and before Play, so a test can change or clear
        // them in time.
        if (set) set(*s);
        s->Play();
        return s;
    }
    static std::shared_ptr<LineCasterDefine> Line(std::function<void(LineCasterDefine&)> set = {},
                                                  const char* asset = "Assets/Effects/Chain.prefab") {
        auto d = std::make_shared<LineCasterDefine>();
        auto fx = std::make_shared<SCDataEffect>();
        fx->assetPath = asset;
        d->compontentDatas.push_back(fx);
        // 10 units a second is 0.2 units a step, the figure behind the line lengths in the tests
        // below. The caller's changes come last and can override it.
        d->speedStart = 10;
        if (set) set(*d);
        return d;
    }
    template <class E>
    static std::shared_ptr<E> Element(const Skill& s) {
        // Null when nothing is listed, as after a refused Play, or when the first element is of
        // another type.
        return s._elementList.empty() ? nullptr : std::dynamic_pointer_cast<E>(s._elementList.front());
    }
    // The last vertex is the moving end, so for a line along +z from the origin this is its
    // length.
    static float ZOf(const engine::LineRenderer& l) { return l.GetPosition(l.positionCount() - 1).z; }

    Ref<GameObject> hero_, foe_;
};

// ---- line casters --------------------------------------------------------------------------

TEST_F(SkillDrawnElementsTest, LineGrowsTowardItsEndAndNeverDropsVertices) {
    // With points 1 apart, the vertex count is the whole units in the length plus 2: 0.2 units
    // give 2, 4.8 give 6 and 5.2 give 7. The end moves 0.2 a step toward the foe at 10.
    auto s = Cast(Line());
    auto line = Element<SELineCaster>(*s);
    ASSERT_TRUE(line);
    Step();
    engine::LineRenderer* lr = line->lineRenderer.get();
    ASSERT_TRUE(lr);
    EXPECT_TRUE(lr->useWorldSpace) << "vertices are world positions";
    EXPECT_EQ(lr->positionCount(), 2);
    Step(23);  // 4.8 units
    EXPECT_EQ(lr->positionCount(), 6);
    EXPECT_NEAR(ZOf(*lr), 4.8f, 1e-4f);
    Step(2);  // 5.2 units
    EXPECT_EQ(lr->positionCount(), 7);
    EXPECT_FALSE(line->linked);
    // The target comes closer: the end follows it back, the vertex count stays.
    foe_->transform()->SetPosition({0, 0, 3});
    Step(30);
    EXPECT_TRUE(line->linked);
    ASSERT_EQ(lr->positionCount(), 7);
    // Three units would need just 5 vertices, but the 7 already there stay and are spread evenly
    // over the shorter line, 0.5 apart.
    for (int i = 0; i < 7; ++i) EXPECT_LT(Vector3::Distance(lr->GetPosition(i), Vector3{0, 0, 3.0f * i / 6}), 1e-4f) << i;
}

// After five steps the end is 0.05 short. The next step finds that gap under a tenth and puts the
// end exactly on the target, where a full step of 0.2 would have gone past it.
TEST_F(SkillDrawnElementsTest, LineEndSnapsOnWithinATenthAndFollowsOnceLinked) {
    foe_->transform()->SetPosition({0, 0, 1.05f});
    auto s = Cast(Line());
    auto line = Element<SELineCaster>(*s);
    ASSERT_TRUE(line);
    Step(5);  // 1.0 units: 0.05 short
    EXPECT_FALSE(line->linked);
    EXPECT_NEAR(line->curPosition.z, 1.0f, 1e-4f);
    Step();
    EXPECT_TRUE(line->linked);
    EXPECT_NEAR(line->curPosition.z, 1.05f, 1e-5f);
    // This jump is about 4 units, far more than one step of growth. A linked end ignores the speed
    // and takes the target's place at once.
    foe_->transform()->SetPosition({4, 0, 1});
    Step();
    EXPECT_LT(Vector3::Distance(line->curPosition, Vector3{4, 0, 1}), 1e-5f) << "linked: the end is the target";
}

// The line starts at the actor named by sourceType and ends at the other one. The hero is turned
// 90 degrees, so the start offset (0, 0, 1) becomes (1, 0, 0), while the end offset (0, 1, 0) is
// added as it is.
TEST_F(SkillDrawnElementsTest, LineEndsOffsetsAndDirection) {
    hero_->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    const struct {
        TargetType side;
        Vector3 first, last;
    } cases[] = {
        // sourceOffset in the start actor's frame, targetOffset in the world's.
        {TargetType::Sponsor, {1, 0, 0}, {0, 1, 10}},
        {TargetType::Target, {0, 0, 10}, {0, 1, 0}},  // the foe's frame is unturned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.side));
        auto s = Cast(Line([&](LineCasterDefine& d) {
            d.sourceType = c.side;
            // Linked from the start, so one step is enough for the last vertex to reach its final
            // place.
            d.linkImme = true;
            d.sourceOffset = {0, 0, c.side == TargetType::Sponsor ? 1.0f : 0.0f};
            d.targetOffset = {0, 1, 0};
        }));
        auto line = Element<SELineCaster>(*s);
        ASSERT_TRUE(line);
        Step();
        engine::LineRenderer* lr = line->lineRenderer.get();
        ASSERT_TRUE(lr);
        EXPECT_LT(Vector3::Distance(lr->GetPosition(0), c.first), 1e-4f);
        EXPECT_LT(Vector3::Distance(lr->GetPosition(lr->positionCount() - 1), c.last), 1e-4f);
        s->Stop(true);
        Step();
    }
}

// The texture repeats length / perUVLength + 1 times: 10 / 4 + 1 = 3.5 when linked at once, and 2
// / 4 + 1 = 1.5 for a line still growing after 10 steps. Scrolling covers 0.2 s at (1, 0.5) a
// second, so (0.2, 0.1), and stays at zero until the line is linked.
TEST_F(SkillDrawnElementsTest, LineTextureStretchesAndScrollsOnceLinked) {
    const struct {
        bool linkImme;
        Vector2 offset;
    } cases[] = {{true, {0.2f, 0.1f}}, {false, {0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linkImme);
        auto s = Cast(Line([&](LineCasterDefine& d) {
            d.linkImme = c.linkImme;
            d.perUVLength = 4;
            d.uvSpeed = {1, 0.5f};
        }));
        auto line = Element<SELineCaster>(*s);
        ASSERT_TRUE(line);
        Step(10);
        engine::Material* m = line->lineMaterail.get();
        ASSERT_TRUE(m);
        engine::LineRenderer* lr = line->lineRenderer.get();
        ASSERT_TRUE(lr);
        // Scale and offset are written to the material, so a shared one would change for other
        // users too.
        EXPECT_TRUE(lr->IsInstance(0)) << "the line's own material";
        const float len = c.linkImme ? 10.0f : 2.0f;
        EXPECT_NEAR(m->mainTextureScale().x, len / 4 + 1, 1e-4f);
        EXPECT_NEAR(m->mainTextureScale().y, 1, 1e-6f);
        EXPECT_NEAR(m->mainTextureOffset().x, c.offset.x, 1e-4f);
        EXPECT_NEAR(m->mainTextureOffset().y, c.offset.y, 1e-4f);
        s->Stop(true);
        Step();
    }
}

// Vertices move along rollCross, which is square to the line and as long as it, 10 here. A curve
// flat at 0.1 makes that 1 unit, which the roll type then weighs. PingPong uses one sine for the
// whole line, so both ends swing too; Forward holds the ends still.
TEST_F(SkillDrawnElementsTest, LineWavesOnTheRealClock) {
    engine::AnimationCurve flat({engine::Keyframe(0, 0.1f), engine::Keyframe(1, 0.1f)});
    const struct {
        LineRollType type;
        double now;
        float middle, end;  // sideways displacement (-x) of the middle and last vertex, in len * 0.1
    } cases[] = {
        {LineRollType::PingPong, M_PI / 2, 1, 1},  // sin(now * speed) = 1 everywhere
        {LineRollType::PingPong, 0, 0, 0},
        {LineRollType::Forward, 0.3, 1, 0},  // zero at both ends, whole in the middle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        // A fixed clock makes the wave's phase exact, whatever time the test really takes.
        SELineCaster::RealClock() = [&] { return c.now; };
        auto s = Cast(Line([&](LineCasterDefine& d) {
            d.linkImme = true;
            d.useRollCurve = true;
            d.rollCurve = flat;
            d.rollType = c.type;
            // 10 / 2.5 gives 4, plus 2 makes 6 vertices. They are spread evenly, so they sit 2
            // units apart and vertex 2 is at z = 4.
            d.perPointLength = 2.5;  // 6 vertices over 10 units
        }));
        auto line = Element<SELineCaster>(*s);
        ASSERT_TRUE(line);
        Step();
        engine::LineRenderer* lr = line->lineRenderer.get();
        ASSERT_TRUE(lr);
        ASSERT_EQ(lr->positionCount(), 6);
        EXPECT_LT(Vector3::Distance(line->rollCross, Vector3{-10, 0, 0}), 1e-4f);
        EXPECT_NEAR(lr->GetPosition(0).x, c.type == LineRollType::Forward ? 0 : -c.end, 1e-4f);
        EXPECT_NEAR(lr->GetPosition(5).x, -c.end, 1e-4f);
        // Vertex 2 sits at 0.4 of the way: Forward weighs it 0.8.
        EXPECT_NEAR(lr->GetPosition(2).x, c.type == LineRollType::Forward ? -0.8f * c.middle : -c.middle, 1e-4f);
        EXPECT_NEAR(lr->GetPosition(2).z, 4, 1e-4f);
        s->Stop(true);
        Step();
    }
}

// Zero counts as unusable as well as negative values. The spacings fall back to 1 and 3, giving 10
// + 2 = 12 vertices and a texture scale of 10 / 3 + 1.
TEST_F(SkillDrawnElementsTest, LineSpacingsBelowZeroUseDefaultsWithOneWarningAndVerticesAreCapped) {
    engine::ScopedLogCapture log;
    auto bad = Line([](LineCasterDefine& d) {
        d.linkImme = true;
        d.perPointLength = 0;
        d.perUVLength = -1;
    });
    // Both casts share one definition on purpose: the second must use the defaults again but add
    // no second warning. The single warning names both fields.
    for (int cast = 0; cast < 2; ++cast) {
        auto s = Cast(bad);
        auto line = Element<SELineCaster>(*s);
        ASSERT_TRUE(line);
        Step();
        ASSERT_TRUE(line->lineRenderer);
        EXPECT_EQ(line->lineRenderer->positionCount(), 12);  // 10 units at 1 apart
        EXPECT_NEAR(line->lineMaterail->mainTextureScale().x, 10.0f / 3 + 1, 1e-4f);
        s->Stop(true);
        Step();
    }
    const auto warnings = log->Texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << "one warning for the definition";
    EXPECT_NE(warnings[0].find("perPointLength"), std::string::npos);
    EXPECT_NE(warnings[0].find("perUVLength"), std::string::npos);

    auto s = Cast(Line([](LineCasterDefine& d) {
        d.linkImme = true;
        // Small but above zero, so it is used as given. It asks for about 10000 vertices on 10
        // units, and the cap decides the count.
        d.perPointLength = 0.001;
    }));
    Step();
    auto line = Element<SELineCaster>(*s);
    ASSERT_TRUE(line && line->lineRenderer);
    EXPECT_EQ(line->lineRenderer->positionCount(), SELineCaster::kMaxVertices);
}

// Two kinds of failure. Without a target the line is refused at Play and never listed. With both
// ends but no line renderer it is listed first and removed on the next step.
TEST_F(SkillDrawnElementsTest, LineWithoutItsLineOrEndsEndsAtOnce) {
    const struct {
        const char* what;
        std::shared_ptr<LineCasterDefine> def;
        bool target;
        int listed;
    } cases[] = {
        {"no line component", Line({}, "Assets/Effects/Plain.prefab"), true, 1},
        {"no component", Def<LineCasterDefine>(), true, 1},
        {"no target", Line(), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = Cast(c.def, [&](Skill& k) {
            if (!c.target) k.ClearTarget();
        });
        EXPECT_EQ(s->RunningElementCount(), c.listed);
        Step();
        EXPECT_EQ(s->RunningElementCount(), 0);
    }
}

// ---- area indicators ----------------------------------------------------------------------

struct MeshCase {
    const char* what;
    WarningShape shape;
    // The rectangle takes radiu as its full depth from the anchor and radiu2 as its full width, so
    // 4 and 2 give z from 0 to 4 and x from -1 to 1. The circle is a flat square of half-side
    // radiu, and the sector uses radiu with angle.
    double radiu, radiu2, angle;
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
};

// Up to 90 degrees a sector is one triangle whose far corners lie at x = radiu times the sine of
// half the angle: 5 * 0.5 = 2.5 for 60. At 120 it takes five vertices, with side corners at the
// full radius in x and at z = 5 * cos 60 = 2.5. Vertices are raised by 0.1 except the sector's
// tip.
TEST(SEAreaDrawerMeshTest, TheFourMeshes) {
    const float h = std::sin(30 * engine::Mathf::Deg2Rad), c = std::cos(60 * engine::Mathf::Deg2Rad);
    const MeshCase cases[] = {
        {"rect", WarningShape::Rect, 4, 2, 0, {{-1, 0.1f, 0}, {1, 0.1f, 0}, {1, 0.1f, 4}, {-1, 0.1f, 4}},
         {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {0, 1, 2, 0, 2, 3}},
        {"circle", WarningShape::Circle, 3, 0, 0, {{-3, 0.1f, 3}, {3, 0.1f, 3}, {3, 0.1f, -3}, {-3, 0.1f, -3}},
         {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {0, 1, 2, 0, 2, 3}},
        {"sector 60", WarningShape::Sector, 5, 0, 60, {{0, 0, 0}, {5 * h, 0.1f, 5}, {-5 * h, 0.1f, 5}},
         {{0.5f, 0}, {0.5f + h, 1}, {0.5f - h, 1}}, {0, 1, 2}},
        {"sector 90", WarningShape::Sector, 2, 0, 90,
         {{0, 0, 0}, {2 * std::sin(45 * engine::Mathf::Deg2Rad), 0.1f, 2}, {-2 * std::sin(45 * engine::Mathf::Deg2Rad), 0.1f, 2}},
         {{0.5f, 0}, {0.5f + std::sin(45 * engine::Mathf::Deg2Rad), 1}, {0.5f - std::sin(45 * engine::Mathf::Deg2Rad), 1}},
         {0, 1, 2}},
        {"sector 120", WarningShape::Sector, 5, 0, 120,
         {{0, 0, 0}, {-5, 0.1f, 5 * c}, {5, 0.1f, 5 * c}, {-5, 0.1f, 5}, {5, 0.1f, 5}},
         {{0.5f, 0}, {0, c}, {1, c}, {0, 1}, {1, 1}}, {0, 1, 2, 1, 2, 3, 2, 3, 4}},
    };
    for (const auto& m : cases) {
        SCOPED_TRACE(m.what);
        AreaDrawerDefine d;
        d.warnningShape = m.shape;
        d.radiu = m.radiu;
        d.radiu2 = m.radiu2;
        d.angle = m.angle;
        engine::Mesh mesh;
        ASSERT_TRUE(SEAreaDrawer::BuildMesh(d, mesh));
        // The sizes must match before the loop, which indexes the built mesh by the expected
        // count.
        ASSERT_EQ(mesh.vertices().size(), m.vertices.size());
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            EXPECT_LT(Vector3::Distance(mesh.vertices()[i], m.vertices[i]), 1e-5f) << i;
            EXPECT_NEAR(mesh.uv()[i].x, m.uv[i].x, 1e-6f) << i;
            EXPECT_NEAR(mesh.uv()[i].y, m.uv[i].y, 1e-6f) << i;
        }
        EXPECT_EQ(mesh.triangles(), m.triangles);
    }
    AreaDrawerDefine bad;
    bad.radiu = std::nan("");
    engine::Mesh mesh;
    EXPECT_FALSE(SEAreaDrawer::BuildMesh(bad, mesh));
    bad.radiu = 1e300;  // finite, but not as the mesh's float
    EXPECT_FALSE(SEAreaDrawer::BuildMesh(bad, mesh));
    // Back to a usable size, so that the unknown shape alone is the reason for the refusal.
    bad.radiu = 1;
    bad.warnningShape = static_cast<WarningShape>(3);
    EXPECT_FALSE(SEAreaDrawer::BuildMesh(bad, mesh));
}

// A life of 2 s is 100 steps. Halfway the progress child is at half scale: in depth alone for the
// rectangle, in both x and z for the circle and sector. The drawer is dropped on step 100, and the
// element leaves the list one step later.
TEST_F(SkillDrawnElementsTest, IndicatorFillsOverItsLifeAndGoes) {
    const struct {
        WarningShape shape;
        Vector3 half;
    } cases[] = {{WarningShape::Rect, {1, 1, 0.5f}}, {WarningShape::Circle, {0.5f, 1, 0.5f}}, {WarningShape::Sector, {0.5f, 1, 0.5f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        auto s = Cast(Def<AreaDrawerDefine>([&](AreaDrawerDefine& d) {
            d.warnningShape = c.shape;
            d.life = 2;
            d.radiu = 3;
            d.radiu2 = 1;
            d.angle = 60;
        }));
        auto area = Element<SEAreaDrawer>(*s);
        ASSERT_TRUE(area);
        // A second handle to the object, since the element clears its own. It turns false only
        // once the end of the frame has destroyed the object.
        const Ref<GameObject> drawer = area->_drawer;
        ASSERT_TRUE(drawer);
        EXPECT_EQ(drawer->name(), std::string(c.shape == WarningShape::Rect     ? "rect(Clone)"
                                              : c.shape == WarningShape::Circle ? "circle(Clone)"
                                                                                : "sector(Clone)"));
        auto* mf = drawer->GetComponent<engine::MeshFilter>();
        ASSERT_TRUE(mf && area->_progressMF);
        EXPECT_EQ(mf->sharedMesh(), area->_progressMF->sharedMesh()) << "both show the one mesh";
        ASSERT_TRUE(mf->sharedMesh());
        // The 60 degree sector is a single triangle; the other two shapes are made of four
        // corners.
        EXPECT_EQ(mf->sharedMesh()->vertexCount(), c.shape == WarningShape::Sector ? 3 : 4);
        Ref<Transform> progress = area->_progress;
        Step(50);  // 1 second
        ASSERT_TRUE(progress);
        EXPECT_LT(Vector3::Distance(progress->localScale(), c.half), 1e-4f);
        Step(49);
        EXPECT_TRUE(area->_drawer);
        Step();  // 2 seconds: the indicator goes
        EXPECT_FALSE(area->_drawer);
        EXPECT_EQ(s->RunningElementCount(), 1);
        Step();
        EXPECT_EQ(s->RunningElementCount(), 0) << "finished on the next step";
        engine::Lifecycle::RunEndOfFrame();
        EXPECT_FALSE(drawer) << "destroyed";
    }
}

// The offset turns with the source even when the anchor is the target: (0, 0, 1) becomes (1, 0,
// 0), added to the foe at (0, 0, 10) or the hero at (2, 0, 0). Unlike a line caster, an indicator
// without a target still plays and stands at the source.
TEST_F(SkillDrawnElementsTest, IndicatorStandsAtItsAnchorTurnedAsTheSource) {
    hero_->transform()->SetPosition({2, 0, 0});
    hero_->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    const struct {
        TargetType side;
        bool target;
        Vector3 at;
    } cases[] = {
        {TargetType::Target, true, {1, 0, 10}},  // foe + hero's turn of (0, 0, 1)
        {TargetType::Sponsor, true, {3, 0, 0}},
        {TargetType::Target, false, {3, 0, 0}},  // no target: the source
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.side));
        auto s = Cast(Def<AreaDrawerDefine>([&](AreaDrawerDefine& d) {
            d.warnningShape = WarningShape::Circle;
            d.sourceType = c.side;
            d.life = 1;
            d.radiu = 2;
            d.offset = {0, 0, 1};
        }), [&](Skill& k) {
            if (!c.target) k.ClearTarget();
        });
        auto area = Element<SEAreaDrawer>(*s);
        ASSERT_TRUE(area && area->_drawer);
        Transform* t = area->_drawer->transform();
        EXPECT_LT(Vector3::Distance(t->position(), c.at), 1e-4f);
        EXPECT_NEAR(t->eulerAngles().y, 90, 1e-3f);
        s->Stop(true);
        Step();
    }
}

// Stopping clears the element's handle at once, without waiting for another step, while the object
// itself lives until the end of the frame.
TEST_F(SkillDrawnElementsTest, StoppedIndicatorGoesAtOnceAndBadShapesCreateNothing) {
    auto s = Cast(Def<AreaDrawerDefine>([](AreaDrawerDefine& d) {
        d.warnningShape = WarningShape::Rect;
        d.life = 5;
        d.radiu = 2;
        d.radiu2 = 1;
    }));
    auto area = Element<SEAreaDrawer>(*s);
    ASSERT_TRUE(area && area->_drawer);
    Ref<GameObject> drawer = area->_drawer;
    Step(3);
    s->Stop(true);
    EXPECT_FALSE(area->_drawer);
    engine::Lifecycle::RunEndOfFrame();
    EXPECT_FALSE(drawer);

    // Taken after the first indicator has been destroyed, so the count at the end measures the
    // refused casts alone.
    const std::size_t before = engine::ObjectRegistry::LiveCount();
    // Values outside the known shapes have no mesh or asset to go with them. Play is refused, so
    // the element is never listed, not even until the next step.
    for (int shape : {3, 4, 9}) {
        auto bad = Cast(Def<AreaDrawerDefine>([&](AreaDrawerDefine& d) {
            d.warnningShape = static_cast<WarningShape>(shape);
            d.life = 1;
            d.radiu = 2;
        }));
        EXPECT_EQ(bad->RunningElementCount(), 0) << shape;
    }
    auto nan = Cast(Def<AreaDrawerDefine>([](AreaDrawerDefine& d) {
        d.warnningShape = WarningShape::Circle;
        // The shape is known here, so the size alone causes the refusal.
        d.radiu = std::nan("");
    }));
    EXPECT_EQ(nan->RunningElementCount(), 0);
    EXPECT_EQ(SkillManager::GetInstance()->PlayedCount("AreaDrawer"), 1) << "refusals are not counted";
    engine::Lifecycle::RunEndOfFrame();
    EXPECT_EQ(engine::ObjectRegistry::LiveCount(), before) << "refusals create nothing";
}

}  // namespace
