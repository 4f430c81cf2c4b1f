// GameHelper's physics and navigation operations, from scripts, on the baked test level with
// NavMesh itself as the reference.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameHelperWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/time/FrameDriver.h"
#include "script/engine/EngineBinders.h"
#include "tests/script/NavScriptTest.h"

using engine::Vector3;
using script::testing::Eval;

namespace {

class GameHelperWorldTest : public script::testing::NavScriptTest {
protected:
    void SetUp() override {
        NavScriptTest::SetUp();
        BindGameHelperWorld(lua.L());
    }
};

}  // namespace

TEST_F(GameHelperWorldTest, RacastNavMeshGivesTheFirstPointWhenClearAndTheBlockingPointOtherwise) {
    // Over all areas the Wall strip is crossed: clear, so the first point comes back as it was.
    lua.DoString(R"(
        clear = GameHelper.RacastNavMesh(Vector3.New(5, 0.3, 7), Vector3.New(15, 0, 7))
        edge = GameHelper.RacastNavMesh(Vector3.New(5, 0, 7), Vector3.New(5, 0, 40))
    )", "=t");
    EXPECT_EQ(Eval<Vector3>(lua, "clear"), (Vector3{5, 0.3f, 7}));
    engine::NavMeshHit ref;
    ASSERT_TRUE(engine::NavMesh::Raycast({5, 0, 7}, {5, 0, 40}, &ref, engine::NavMesh::AllAreas));
    const Vector3 edge = Eval<Vector3>(lua, "edge");
    EXPECT_EQ(edge, ref.position);
    EXPECT_GT(edge.z, 19.0f);
    EXPECT_LT(edge.z, 20.01f);
}

TEST_F(GameHelperWorldTest, RaycastKeepsToTheWalkableAreaAndEndsAtTheTargetWhenClear) {
    lua.DoString(R"(
        function ray(a, b) local blocked, at = GameHelper.Raycast(a, b) return {blocked = blocked, at = at} end
        wall = ray(Vector3.New(5, 0, 7), Vector3.New(15, 0, 7))
        open = ray(Vector3.New(2, 0, 3), Vector3.New(6, 0.2, 12))
        off = ray(Vector3.New(50, 0, 50), Vector3.New(5, 0, 7))
    )", "=t");
    EXPECT_TRUE(Eval<bool>(lua, "wall.blocked"));
    engine::NavMeshHit ref;
    ASSERT_TRUE(engine::NavMesh::Raycast({5, 0, 7}, {15, 0, 7}, &ref, GameHelperWorld::kWalkableMask));
    EXPECT_EQ(Eval<Vector3>(lua, "wall.at"), ref.position) << "stops before the Wall strip";
    EXPECT_LT(ref.position.x, 9.01f);
    EXPECT_FALSE(Eval<bool>(lua, "open.blocked"));
    EXPECT_EQ(Eval<Vector3>(lua, "open.at"), (Vector3{6, 0.2f, 12})) << "the target itself";
    EXPECT_TRUE(Eval<bool>(lua, "off.blocked"));
    EXPECT_EQ(Eval<Vector3>(lua, "off.at"), (Vector3{50, 0, 50})) << "a start off the mesh is hit at once";
}

TEST_F(GameHelperWorldTest, SamplePositionFindsTheNearestWalkablePointOrGivesTheSourceBack) {
    struct Case {
        Vector3 source;
        float distance;
        bool found;
    };
    const Case cases[] = {
        {{5, 49, 7}, 50, true},   // straight above the floor, 49 units: within reach
        {{5, 51, 7}, 50, false},  // 51 units: out of it
        {{10, 0, 7}, 0.5f, false},  // on the Wall strip: the walkable floor is further
        {{10, 0, 7}, 3, true},
        {{60, 0, 60}, 999, true},  // radius 999 reaches the level from far off
    };
    for (const Case& c : cases) {
        lua.DoString("found, at = GameHelper.SamplePosition(Vector3.New(" + std::to_string(c.source.x) + ", " +
                         std::to_string(c.source.y) + ", " + std::to_string(c.source.z) + "), " +
                         std::to_string(c.distance) + ")",
                     "=t");
        const Vector3 at = Eval<Vector3>(lua, "at");
        EXPECT_EQ(Eval<bool>(lua, "found"), c.found) << c.source.x << ", " << c.source.y << " within " << c.distance;
        if (!c.found) {
            EXPECT_EQ(at, c.source) << "the source back";
            continue;
        }
        engine::NavMeshHit ref;
        ASSERT_TRUE(engine::NavMesh::SamplePosition(c.source, &ref, c.distance, GameHelperWorld::kWalkableMask));
        EXPECT_EQ(at, ref.position);
        EXPECT_EQ(ref.mask, 1) << "walkable polygons only";
        EXPECT_LE((at - c.source).magnitude(), c.distance);
    }
}

TEST_F(GameHelperWorldTest, CalculatePathGivesTheCornersOverAllAreasOrNil) {
    lua.DoString(R"(
        across = GameHelper.CalculatePath(Vector3.New(2, 0, 3), Vector3.New(15, 0, 3))
        island = GameHelper.CalculatePath(Vector3.New(2, 0, 3), Vector3.New(32, 0, 2))
        nowhere = GameHelper.CalculatePath(Vector3.New(2, 0, 3), Vector3.New(50, 0, 50))
    )", "=t");
    // All areas: straight over the Wall strip, no detour through the gap.
    EXPECT_EQ(Eval<int>(lua, "#across"), 2);
    EXPECT_NEAR(Eval<double>(lua, "across[2].x"), 15.0, 0.01);
    // Out of reach: the partial path's corners, up to the nearest reachable point.
    EXPECT_GE(Eval<int>(lua, "#island"), 2);
    EXPECT_LT(Eval<double>(lua, "island[#island].x"), 21.0);
    EXPECT_TRUE(Eval<bool>(lua, "nowhere == nil")) << "an end off the mesh";
}

TEST_F(GameHelperWorldTest, GetHitPosIsThe2DRaysHitPointOrNil) {
    lua.DoString("none = GameHelper.GetHitPos(Vector2.New(0, 0), Vector2.New(1, 0))", "=t");
    EXPECT_TRUE(Eval<bool>(lua, "none == nil"));
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("Target");
    go->transform()->SetPosition({5, 1, 0});
    go->AddComponent<engine::BoxCollider2D>()->SetSize({2, 2});
    // A Vector3 serves as a point of the plane, as in the game's scripts.
    lua.DoString(R"(
        hit = GameHelper.GetHitPos(Vector3.New(0, 1, 9), Vector2.New(1, 0))
        miss = GameHelper.GetHitPos(Vector2.New(0, 1), Vector2.New(-1, 0))
    )", "=t");
    const Vector3 hit = Eval<Vector3>(lua, "hit");
    EXPECT_NEAR(hit.x, 4.0f, 2e-3f);
    EXPECT_NEAR(hit.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.z, 0.0f);
    EXPECT_TRUE(Eval<bool>(lua, "miss == nil"));
}
