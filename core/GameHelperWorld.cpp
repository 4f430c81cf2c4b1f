/*
 * Answers physics and nav-mesh queries for scripts, turning the engine's hit structures into plain
 * points. The static functions keep no state between calls, so their order does not matter.
 * BindGameHelperWorld puts them on the GameHelper table and wraps the two that have out parameters
 * in lambdas returning tuples.
 */
#include "core/GameHelperWorld.h"

#include <tuple>

#include "core/GameHelper.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "script/Binding.h"

using engine::NavMesh;
using engine::NavMeshHit;
using engine::Vector2;
using engine::Vector3;

std::optional<Vector3> GameHelperWorld::GetHitPos(Vector2 sPos, Vector2 dir) {
    const engine::RaycastHit2D hit = engine::Physics2D::Raycast(sPos, dir);
    if (!hit.collider) return std::nullopt;
    return Vector3{hit.point.x, hit.point.y, 0.0f};
}

// A clear way gives back the start, not the destination. With an edge at x = 4 between (0,0,0) and
// (10,0,0) the result is (4,0,0); with no edge it is (0,0,0), where Raycast below would report
// (10,0,0).
Vector3 GameHelperWorld::RacastNavMesh(Vector3 srcPoint, Vector3 destPoint) {
    NavMeshHit hit;
    return NavMesh::Raycast(srcPoint, destPoint, &hit, NavMesh::AllAreas) ? hit.position : srcPoint;
}

bool GameHelperWorld::Raycast(Vector3 source, Vector3 target, Vector3* result) {
    NavMeshHit hit;
    const bool blocked = NavMesh::Raycast(source, target, &hit, kWalkableMask);
    // A caller that needs only the verdict may pass null for result.
    if (result) *result = blocked ? hit.position : target;
    return blocked;
}

bool GameHelperWorld::SamplePosition(Vector3 source, float distance, Vector3* result) {
    NavMeshHit hit;
    const bool found = NavMesh::SamplePosition(source, &hit, distance, kWalkableMask);
    if (result) *result = found ? hit.position : source;
    return found;
}

std::optional<std::vector<Vector3>> GameHelperWorld::CalculatePath(Vector3 sourcePoint, Vector3 targetPoint) {
    engine::NavMeshPath path;
    // Success alone is not enough: a path without corners counts as no path, so a returned vector
    // has at least one element.
    if (!NavMesh::CalculatePath(sourcePoint, targetPoint, NavMesh::AllAreas, &path) || path.corners.empty())
        return std::nullopt;
    // A member of a local is not moved implicitly on return; without std::move the corner list
    // would be copied.
    return std::move(path.corners);
}

void BindGameHelperWorld(lua_State* L) {
    using G = GameHelperWorld;
    script::Class<GameHelper>(L, "GameHelper")
        .StaticMethod("GetHitPos", &G::GetHitPos)
        .StaticMethod("RacastNavMesh", &G::RacastNavMesh)
        .StaticMethod("Raycast",
                      [](Vector3 source, Vector3 target) {
                          Vector3 result;
                          const bool blocked = G::Raycast(source, target, &result);
                          return std::make_tuple(blocked, result);
                      })
        .StaticMethod("SamplePosition",
                      [](Vector3 source, float distance) {
                          Vector3 result;
                          const bool found = G::SamplePosition(source, distance, &result);
                          return std::make_tuple(found, result);
                      })
        .StaticMethod("CalculatePath", &G::CalculatePath);
}
