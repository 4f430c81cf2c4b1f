// Hit shapes in a real physics world on a driven fixed step: the side a caster hits, tick
// timing and the end, rectangle, circle, sector and swept capsule, attach, repeated hits.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/DebugDraw.h"
#include "skills/SECollider.h"
#include "tests/skills/SkillTestSupport.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using namespace skilltest;

namespace {

// Shared set-up: one caster and the skill last cast from it, whose first element is the shape
// under test. The hit counts outlive a cast, so a test that casts in a loop clears them before the
// next case.
class SEColliderTest : public SkillWorldTest {
protected:
    void SetUp() override {
        SkillWorldTest::SetUp();
        engine::RegisterPhysicsTypes();
        caster_ = Actor("Caster");
    }

    // Gives the unit a sphere collider, so it can be hit by its rim: at distance 2.5 with radius
    // 0.2 it starts at 2.3. The default layer 13 is the side that the default caster layer 12 hits
    // as an enemy.
    Ref<GameObject> Unit(const char* name, Vector3 at, int layer = 13, float radius = 0.5f) {
        Ref<GameObject> go = Actor(name, at);
        go->SetLayer(layer);
        go->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        return go;
    }

    // A skill of one hit shape at the caster, cast from `layer`; hits counted per name.
    std::shared_ptr<SECollider> Cast(std::function<void(ColliderDefine&)> set, int layer = 12) {
        skill_ = Played(Data({Def<ColliderDefine>(std::move(set))}), [&](Skill& s) {
            s.SetSource(caster_->transform());
            s.layer = layer;  // after the source, which sets it from its own layer
            // Counts go by object name, so two live units with the same name would add to one
            // count.
            s.onHitCall = Callback<Transform*, Vector3>([this](Transform* t, Vector3) { ++hits[t->gameObject()->name()]; });
        });
        // A skill with nothing in its element list gives null, as does a first element of another
        // kind. Callers assert the pointer before they use it.
        if (skill_->_elementList.empty()) return nullptr;
        return std::dynamic_pointer_cast<SECollider>(skill_->_elementList.front());
    }

    Ref<GameObject> caster_;
    std::shared_ptr<Skill> skill_;
    // Reading a name that was never hit through [] inserts it with 0, so the checks for no hit
    // need no lookup first.
    std::map<std::string, int> hits;
};

// Layer 12 is one side and 13 the other. Enemy and Friendly depend on the caster's layer, and a
// caster on layer 0 picks enemies as one on 13 does. All reaches just layer 13, whichever side
// casts. The unit on layer 0 stays unhit in each case.
TEST_F(SEColliderTest, CasterSideDecidesWhichLayerIsHit) {
    const struct {
        int layer;
        TargetSelectoin selection;
        int onPlayer, onEnemy;
    } cases[] = {
        {12, TargetSelectoin::Enemy, 0, 1},    {13, TargetSelectoin::Enemy, 1, 0},
        {0, TargetSelectoin::Enemy, 1, 0},     {12, TargetSelectoin::Friendly, 1, 0},
        {13, TargetSelectoin::Friendly, 0, 1}, {12, TargetSelectoin::All, 0, 1},
        {13, TargetSelectoin::All, 0, 1},      {12, TargetSelectoin::None, 0, 0},
    };
    Unit("P", {1, 0, 0}, 12);
    Unit("E", {-1, 0, 0}, 13);
    Unit("Other", {0, 0, 1}, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.layer) + " " + std::string(engine::EnumName(c.selection)));
        // The three units stay in the world for the whole table, so counts left from the last case
        // would spoil this one. The counts are read with no step in between, since the first tick
        // lands during Play.
        hits.clear();
        auto e = Cast(
            [&](ColliderDefine& d) {
                d.colliderShape = CollideShape::Circle;
                d.radiu = 3;
                d.targetSelectoin = c.selection;
            },
            c.layer);
        ASSERT_TRUE(e);
        EXPECT_EQ(hits["P"], c.onPlayer);
        EXPECT_EQ(hits["E"], c.onEnemy);
        EXPECT_EQ(hits["Other"], 0);
    }
}

// A fixed step is 0.02 s, so 0.5 s between ticks is 25 steps. With an immediate first tick and a
// limit of 3, hits land at steps 0, 25 and 50, and the element finishes on that last tick. A limit
// of -1 never runs out; a limit of 0 gives no tick, yet the element does not finish within the 60
// steps.
TEST_F(SEColliderTest, TicksLandOnTheirStepsAndTheLastEndsTheElement) {
    Unit("E", {0, 0, 1});
    const struct {
        bool imme;
        double time;
        int maxCount;
        std::vector<int> tickSteps;  // steps after Play (0 = at Play) with a hit
        int finishStep;              // -1: still running after 60 steps
    } cases[] = {
        {true, 0.5, 3, {0, 25, 50}, 50},
        {false, 0.2, 1, {10}, 10},
        {true, 0.4, -1, {0, 20, 40, 60}, -1},
        {true, 0.1, 0, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        hits.clear();
        auto e = Cast([&](ColliderDefine& d) {
            d.colliderShape = CollideShape::Circle;
            d.radiu = 2;
            d.time = c.time;
            d.maxCount = c.maxCount;
            d.collideImme = c.imme;
        });
        ASSERT_TRUE(e);
        std::vector<int> ticks;
        int finished = -1;
        int seen = 0;
        for (int step = 0; step <= 60; ++step) {
            if (step > 0) Step();
            // Any rise in the count is logged as one tick, so two hits within one step would show
            // as a single entry.
            if (hits["E"] > seen) {
                ticks.push_back(step);
                seen = hits["E"];
            }
            if (e->finish && finished < 0) finished = step;
        }
        EXPECT_EQ(ticks, c.tickSteps);
        EXPECT_EQ(finished, c.finishStep);
        // The unlimited shape is still running here. Stopping must finish it too, and keeps it
        // from adding hits to the next case.
        skill_->Stop(true);
        EXPECT_TRUE(e->finish);
    }
}

TEST_F(SEColliderTest, SectorKeepsWhatLiesWithinHalfItsAngle) {
    auto at = [](float deg) {
        return Quaternion::AngleAxis(deg, Vector3::up()) * Vector3{0, 0, 3};
    };
    Unit("In40", at(40));
    Unit("Out50", at(-50));
    Unit("Behind", at(180));
    // Its bounds centre sits on the sector's centre.
    Unit("Centre", {0, 0, 0}, 13, 0.2f);
    // Straight ahead but high: the angle counts height.
    Unit("High", {0, 3, 1}, 13, 0.2f);
    auto e = Cast([](ColliderDefine& d) {
        d.colliderShape = CollideShape::Sector;
        d.radiu = 5;
        d.angle = 90;
    });
    ASSERT_TRUE(e);
    EXPECT_EQ(hits["In40"], 1);
    EXPECT_EQ(hits["Out50"], 0);
    EXPECT_EQ(hits["Behind"], 0);
    EXPECT_EQ(hits["Centre"], 1);
    EXPECT_EQ(hits["High"], 0);
}

// Sides are half-lengths. With radiu2 = 3 the box reaches 3 along x and hits the unit at 2.5,
// which a full length of 3 would miss. With radiu = 1 it stops short of the unit whose rim starts
// at 1.4 along z, and with radiu = 2 it reaches it. In the last row the offset turns to (4, 0, 0),
// so the box spans x from 3 to 5 and leaves out the unit that ends at 2.7.
TEST_F(SEColliderTest, RectangleNeedsBothSidesAndUsesHalfExtentsTurnedByTheLocation) {
    caster_->transform()->SetRotation(Quaternion::Euler({0, 90, 0}));
    // Turned 90 degrees: the half-depth radiu2 runs along x.
    Unit("AlongDepth", {2.5f, 0, 0}, 13, 0.2f);
    Unit("BeyondWidth", {0, 0, 1.6f}, 13, 0.2f);
    Unit("Offset", {4, 0, 0}, 13, 0.2f);
    const struct {
        double radiu, radiu2;
        Vector3 offset;
        int along, beyond, offset_;
    } cases[] = {
        {1, 3, {}, 1, 0, 0},
        {2, 3, {}, 1, 1, 0},
        {2, 0, {}, 0, 0, 0},
        {0, 3, {}, 0, 0, 0},
        {1, 1, {0, 0, 4}, 0, 0, 1},  // the offset turns with the location
    };
    for (const auto& c : cases) {
        hits.clear();
        auto e = Cast([&](ColliderDefine& d) {
            d.colliderShape = CollideShape::Rect;
            d.radiu = c.radiu;
            d.radiu2 = c.radiu2;
            d.offset = c.offset;
        });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->currentCount, 1);  // a zero side still spends its tick
        EXPECT_EQ(hits["AlongDepth"], c.along) << c.radiu << " " << c.radiu2;
        EXPECT_EQ(hits["BeyondWidth"], c.beyond) << c.radiu << " " << c.radiu2;
        EXPECT_EQ(hits["Offset"], c.offset_) << c.radiu << " " << c.radiu2;
    }
}

TEST_F(SEColliderTest, CircleRepeatsPerTickAndFollowsOnlyWhenAttached) {
    for (bool attached : {false, true}) {
        SCOPED_TRACE(attached ? "attached" : "left behind");
        hits.clear();
        // The last pass left the caster at x = 20, while the new near unit is placed around the
        // origin.
        caster_->transform()->SetPosition({0, 0, 0});
        Ref<GameObject> near = Unit("Near", {0, 0, 1});
        Ref<GameObject> far = Unit("Far", {20, 0, 0});
        auto e = Cast([attached](ColliderDefine& d) {
            d.colliderShape = CollideShape::Circle;
            d.radiu = 2;
            d.time = 0.1;
            d.maxCount = 5;
            d.attach = attached;
        });
        ASSERT_TRUE(e);
        Step(10);  // ticks at 0, 5 and 10 steps
        EXPECT_EQ(hits["Near"], 3);
        caster_->transform()->SetPosition({20, 0, 0});
        // Ticks 4 and 5 fall at steps 15 and 20, after the move. A shape left behind spends them
        // on the near unit (3 + 2 = 5), an attached one on the far unit, and the fifth tick
        // finishes either.
        Step(10);
        EXPECT_EQ(hits["Near"], attached ? 3 : 5);
        EXPECT_EQ(hits["Far"], attached ? 2 : 0);
        EXPECT_TRUE(e->finish);
        // The next pass creates units with the same names at the same places. Leaving these alive
        // would double its counts.
        engine::Object::DestroyImmediate(near.get());
        engine::Object::DestroyImmediate(far.get());
    }
}

TEST_F(SEColliderTest, SweptCapsuleFollowsTheHorizontalMoveAndHitsEachObjectOnce) {
    Unit("OnPath", {0, 0, 3});
    Unit("Aside", {4, 0, 3});
    auto e = Cast([](ColliderDefine& d) {
        d.colliderShape = CollideShape::Collider;
        d.radiu = 0.5;
        d.time = 0;
        // No interval and no limit: the shape sweeps on each step from its last position to the
        // new one.
        d.maxCount = -1;
    });
    ASSERT_TRUE(e);
    EXPECT_EQ(hits["OnPath"], 0);  // no movement yet: nothing swept
    // Forward past it and back again.
    for (float z : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 3.0f, 1.0f}) {
        caster_->transform()->SetPosition({0, 0, z});
        Step();
    }
    // Several sweeps touch the unit at z = 3, on the way out and on the way back, but hitList
    // remembers it and it counts once. The unit 4 to the side is well beyond the two radii of 0.5.
    EXPECT_EQ(hits["OnPath"], 1);
    EXPECT_EQ(hits["Aside"], 0);
    // The shape keeps the end of its last sweep as the start of the next.
    EXPECT_EQ(e->position.z, 1.0f);
    ASSERT_TRUE(e->hitList);
    EXPECT_EQ(e->hitList->size(), 1u);
}

// A rectangle needs both sides to have an outline, while the other shapes draw with radiu2 at 0.
TEST_F(SEColliderTest, GizmosOutlineTheShape) {
    const struct {
        CollideShape shape;
        double radiu, radiu2;
        bool draws;
    } cases[] = {
        {CollideShape::Rect, 1, 2, true},  {CollideShape::Rect, 1, 0, false}, {CollideShape::Circle, 1, 0, true},
        {CollideShape::Sector, 2, 0, true}, {CollideShape::Collider, 1, 0, true},
    };
    for (const auto& c : cases) {
        // The segment list is shared, so lines from an earlier case would make an empty outline
        // look drawn.
        engine::DebugDraw::Clear();
        auto e = Cast([&](ColliderDefine& d) {
            d.colliderShape = c.shape;
            d.radiu = c.radiu;
            d.radiu2 = c.radiu2;
            d.angle = 60;
        });
        ASSERT_TRUE(e);
        e->DrawGizmos();
        EXPECT_EQ(!engine::DebugDraw::Segments().empty(), c.draws) << static_cast<int>(c.shape);
    }
    engine::DebugDraw::Clear();
}

}  // namespace
