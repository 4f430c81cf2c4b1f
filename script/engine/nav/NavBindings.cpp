// Navigation as scripts see it: NavMesh's queries (out parameters come back as extra
// results: `local blocked, hit = NavMesh.Raycast(a, b, mask)`), NavMeshPath, the agent and
// obstacle classes and the area enumerations. Hit records are plain tables.
#include <lua.hpp>

#include <optional>
#include <tuple>

#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"
#include "script/Binding.h"
#include "script/engine/EngineBinders.h"
#include "script/engine/physics/PhysicsValues.h"

namespace script {

// Each push builds a new table. The 5 only presizes it for the five fields set here and is no
// limit. With Push alone, this specialization can't read a record back as an argument.
template <>
struct Stack<engine::NavMeshHit> {
    static void Push(lua_State* L, const engine::NavMeshHit& h) {
        lua_createtable(L, 0, 5);
        detail::SetField(L, "position", h.position);
        detail::SetField(L, "normal", h.normal);
        detail::SetField(L, "distance", h.distance);
        detail::SetField(L, "mask", h.mask);
        detail::SetField(L, "hit", h.hit);
    }
};

// Indices stay 0-based, as they count into the vertex list of the same table.
template <>
struct Stack<engine::NavMeshTriangulation> {
    // All three lists are converted anew on each push, so a script does better to keep one result
    // than to call CalculateTriangulation in a loop.
    static void Push(lua_State* L, const engine::NavMeshTriangulation& t) {
        lua_createtable(L, 0, 3);
        detail::SetField(L, "vertices", t.vertices);
        detail::SetField(L, "indices", t.indices);
        detail::SetField(L, "areas", t.areas);
    }
};

namespace {

using engine::NavMesh;
using engine::NavMeshAgent;
using engine::NavMeshHit;
using engine::NavMeshPath;
using engine::Vector3;

}  // namespace

void BindNavigation(lua_State* L) {
    // Consecutive numbers, not bit flags: Wall is 3, not NotWalkable and Jump combined.
    Enum(L, "NavMeshArea", {{"Walkable", 0}, {"NotWalkable", 1}, {"Jump", 2}, {"Wall", 3}});
    // The status property below gives scripts the engine's enumerator cast to int, so these
    // numbers have to match the engine's for path.status == 1 to mean PathPartial.
    Enum(L, "NavMeshPathStatus", {{"PathComplete", 0}, {"PathPartial", 1}, {"PathInvalid", 2}});
    Enum(L, "ObstacleAvoidanceType",
         {{"NoObstacleAvoidance", 0}, {"LowQualityObstacleAvoidance", 1}, {"MedQualityObstacleAvoidance", 2},
          {"GoodQualityObstacleAvoidance", 3}, {"HighQualityObstacleAvoidance", 4}});
    Enum(L, "NavMeshObstacleShape", {{"Capsule", 0}, {"Box", 1}});
    Class<NavMeshPath>(L, "NavMeshPath")
        .Constructor<>()
        .Property("corners", [](const NavMeshPath& p) { return p.corners; })
        .Property("status", [](const NavMeshPath& p) { return static_cast<int>(p.status); })
        .Method("ClearCorners", &NavMeshPath::ClearCorners);
    Class<NavMesh>(L, "NavMesh")
        .StaticField("AllAreas", &NavMesh::AllAreas)
        .StaticMethod("Raycast",
                      [](Vector3 a, Vector3 b, int mask) {
                          // The record goes back with either answer, so a script has to test the
                          // boolean, not the presence of a table. Physics.Raycast differs: a miss
                          // there comes without a record.
                          NavMeshHit h;
                          bool blocked = NavMesh::Raycast(a, b, &h, mask);
                          return std::make_tuple(blocked, h);
                      })
        .StaticMethod("SamplePosition",
                      [](Vector3 p, float maxDistance, int mask) {
                          NavMeshHit h;
                          bool found = NavMesh::SamplePosition(p, &h, maxDistance, mask);
                          return std::make_tuple(found, h);
                      })
        .StaticMethod("CalculatePath",
                      [](Vector3 a, Vector3 b, int mask, NavMeshPath* path) {
                          // The caller supplies the path object and the result is written through
                          // the pointer, so only the boolean is returned and the route is read
                          // from path.corners afterwards.
                          return NavMesh::CalculatePath(a, b, mask, path);
                      })
        .StaticMethod("CalculateTriangulation", &NavMesh::CalculateTriangulation);
    Class<engine::NavMeshData>(L, "NavMeshData");
    Class<engine::NavMeshSurface>(L, "NavMeshSurface");
    Class<engine::NavMeshObstacle>(L, "NavMeshObstacle");
    // The path property has a getter only, so a script changes the route through SetDestination or
    // SetPath. SetPath tests its pointer before dereferencing it: a null path yields false and
    // leaves the agent untouched.
    Class<NavMeshAgent>(L, "NavMeshAgent")
        // A copy, as the engines give it: agent.path.corners, agent.path.status.
        .Property("path", [](const NavMeshAgent& a) { return a.path(); })
        .Method("SetDestination", &NavMeshAgent::SetDestination)
        .Method("CalculatePath",
                [](const NavMeshAgent& a, Vector3 target, NavMeshPath* path) { return a.CalculatePath(target, path); })
        .Method("SetPath", [](NavMeshAgent& a, NavMeshPath* path) { return path && a.SetPath(*path); })
        .Method("ResetPath", &NavMeshAgent::ResetPath)
        .Method("Move", &NavMeshAgent::Move)
        .Method("Warp", &NavMeshAgent::Warp)
        .Method("Raycast", [](const NavMeshAgent& a, Vector3 target) {
            NavMeshHit h;
            bool blocked = a.Raycast(target, &h);
            return std::make_tuple(blocked, h);
        });
}

}  // namespace script
