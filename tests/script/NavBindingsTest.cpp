// Navigation from scripts: queries with extra results, paths, and an agent walking a baked level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/time/FrameDriver.h"
#include "script/engine/EngineBinders.h"
#include "tests/script/NavScriptTest.h"

using script::testing::Eval;

namespace {

using NavScripts = script::testing::NavScriptTest;

}  // namespace

TEST_F(NavScripts, QueriesGiveTheirHitRecordsAndPathsAsExtraResults) {
    // The results are globals because the checks below read them from separate chunks.
    lua.DoString(R"(
        blocked, hit = NavMesh.Raycast(Vector3.New(5, 0, 7), Vector3.New(15, 0, 7), 1)
        found, sample = NavMesh.SamplePosition(Vector3.New(5, 51, 7), 50, 1)
        path = NavMeshPath.New()
        ok = NavMesh.CalculatePath(Vector3.New(5, 0, 7), Vector3.New(15, 0, 7), NavMesh.AllAreas, path)
        island = NavMeshPath.New()
        partial = NavMesh.CalculatePath(Vector3.New(5, 0, 7), Vector3.New(32, 0, 2), 1, island)
    )", "=t");
    // The hit mask of 8 is 1 << 3, the bit for NavMeshArea.Wall, whose index is checked as 3
    // further down.
    EXPECT_TRUE(Eval<bool>(lua, "blocked and hit.hit and hit.mask == 8"));
    EXPECT_NEAR(Eval<double>(lua, "hit.position.x"), 9.0, 0.3);
    // A failed search still returns a record, and it holds the queried point with its y of 51.
    EXPECT_TRUE(Eval<bool>(lua, "not found and sample.position.y == 51"));
    EXPECT_TRUE(Eval<bool>(lua, "ok and #path.corners == 2 and path.status == NavMeshPathStatus.PathComplete"));
    // CalculatePath returns true for a partial path too, so a script must look at the status to
    // know whether the goal is reached.
    EXPECT_TRUE(Eval<bool>(lua, "partial and island.status == NavMeshPathStatus.PathPartial"));
    EXPECT_EQ(Eval<int>(lua, "NavMeshArea.Wall"), 3);
    lua.DoString("tri = NavMesh.CalculateTriangulation()", "=t");
    EXPECT_EQ(Eval<int>(lua, "#tri.areas"), static_cast<int>(engine::NavMesh::CalculateTriangulation().areas.size()));
    // Index values stay 0-based although the Lua array starts at 1, so a script must add 1 before
    // looking up a vertex.
    EXPECT_TRUE(Eval<bool>(lua, "#tri.indices == 3 * #tri.areas and tri.indices[1] == 0 and math.abs(tri.vertices[1].y) < 0.5"));
}

TEST_F(NavScripts, AnAgentMadeFromAScriptWalksToItsDestination) {
    lua.DoString(R"(
        local go = GameObject.New("Walker")
        go.transform.position = Vector3.New(2, 0, 3)
        agent = go:AddComponent(NavMeshAgent)
        agent.speed = 5
        set = agent:SetDestination(Vector3.New(6, 0, 12))
    )", "=t");
    // The path is ready as soon as SetDestination returns, before any frame has run.
    EXPECT_TRUE(Eval<bool>(lua, "set and agent.hasPath and agent.isOnNavMesh and #agent.path.corners >= 2 and agent.path.status == NavMeshPathStatus.PathComplete"));
    // The straight line from (2, 3) to (6, 12) is about 9.8 units, so at speed 5 the walk takes at
    // least about 2 seconds of game time.
    engine::FrameDriver::Run(240);
    EXPECT_NEAR(Eval<double>(lua, "agent.transform.position.x"), 6.0, 0.3);
    EXPECT_NEAR(Eval<double>(lua, "agent.transform.position.z"), 12.0, 0.3);
    lua.DoString("agent:ResetPath()", "=t");
    EXPECT_FALSE(Eval<bool>(lua, "agent.hasPath"));
}
