#pragma once
// Queries on the active nav mesh, as scripts know them. Masks are area masks (bit 1 << area,
// AllAreas = -1). Points are snapped onto the mesh within half-extents (0.5, 2, 0.5).
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Value.h"
#include "engine/math/Vector3.h"

namespace engine {

class NavTileCache;
class NavMeshData;

struct NavMeshHit {
    Vector3 position;
    Vector3 normal;
    float distance = 0.0f;
    int mask = 0;
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

// The active mesh as triangles: each polygon fanned from its first corner; three indices into
// vertices per triangle, one area per triangle.
struct NavMeshTriangulation {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    std::vector<int> areas;
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;
    // The half-extents within which points are snapped onto the mesh.
    static constexpr float kSnapX = 0.5f, kSnapY = 2.0f, kSnapZ = 0.5f;

    // True when the way from src towards dst is blocked (hit at the edge); false when dst is
    // reached (hit.position = dst on the mesh). A start off the mesh: true, hit at the start.
    static bool Raycast(Vector3 src, Vector3 dst, NavMeshHit* hit, int areaMask);
    // Nearest point on the mesh within maxDistance (straight-line distance).
    static bool SamplePosition(Vector3 p, NavMeshHit* hit, float maxDistance, int areaMask);
    // False (no corners, PathInvalid) when an end is off the mesh; an unreachable end gives
    // true and PathPartial up to the nearest reachable point.
    static bool CalculatePath(Vector3 src, Vector3 dst, int areaMask, NavMeshPath* path);
    // Empty while no mesh is active.
    static NavMeshTriangulation CalculateTriangulation();
};

// The world's navigation: the one active mesh and its Detour objects.
class NavWorld {
public:
    NavWorld();
    ~NavWorld();
    static NavWorld& Current();
    static NavWorld* Find();

    // Null while no surface is active.
    NavTileCache* active() const { return tiles_.get(); }
    const Component* activeSurface() const { return surface_; }
    // A surface becomes the active mesh (a second replaces the first with a warning).
    bool Activate(const Component* surface, const NavMeshData& data, Vector3 position);
    void Deactivate(const Component* surface);
    // Pending obstacle changes go into the mesh (the navigation stage runs it every frame).
    void Step();
    // Counts activations, so agents notice a new mesh.
    unsigned generation = 0;
    // The crowd's part of the navigation stage (set by the agents' crowd).
    std::function<void()> crowdStep;

private:
    std::unique_ptr<NavTileCache> tiles_;
    const Component* surface_ = nullptr;
};

// Places a NavMeshData asset at its GameObject's position while running.
class NavMeshSurface : public Behaviour {
    ENGINE_OBJECT(NavMeshSurface, Behaviour)
    const AssetRef& navMeshData() const { return data_; }
    void SetNavMeshData(AssetRef data);
    void OnEnable() override;
    void OnDisable() override;

private:
    AssetRef data_;
};

// Registers NavMeshData, NavMeshSurface and the agent and obstacle types. Idempotent.
void RegisterNavTypes();

}  // namespace engine
