/*
 * Keeps one baked nav mesh live per world and answers path, ray and nearest-point queries against
 * it. An enabled surface hands its asset to NavWorld, which builds the Detour tiles from it and
 * steps them in the navigation stage. The path, ray and point queries each build a short-lived
 * NavQuery for the area mask, while the triangulation walks the tiles directly. generation goes up
 * when the mesh is swapped or dropped, so holders of old mesh state can tell.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cfloat>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavQuery.h"
#include "engine/nav/NavTileCache.h"
#include "engine/time/FrameSchedule.h"

namespace engine {

NavWorld::NavWorld() {
    // The callback captures no NavWorld and looks up the current one on each run, so one
    // registration is enough and a later NavWorld skips it.
    if (!FrameSchedule::Has("navigation")) FrameSchedule::Add("navigation", stage::Navigation, [] { Current().Step(); });
}
// Defined here because the header only forward-declares NavTileCache, which unique_ptr needs
// complete to delete.
NavWorld::~NavWorld() = default;

NavWorld& NavWorld::Current() { return World::Current().Get<NavWorld>(); }
NavWorld* NavWorld::Find() { return World::Current().Find<NavWorld>(); }

// Builds the new tiles before touching any member, so a failed build leaves the previous mesh
// active and generation unchanged.
bool NavWorld::Activate(const Component* surface, const NavMeshData& data, Vector3 position) {
    std::string why;
    auto tiles = NavTileCache::Build(data, position, why);
    if (!tiles) {
        Debug::LogError("NavMeshSurface " + surface->name() + ": " + why);
        return false;
    }
    if (surface_ && surface_ != surface)
        Debug::LogWarning("NavMeshSurface " + surface->name() + " replaces the active nav mesh of " + surface_->name());
    tiles_ = std::move(tiles);
    surface_ = surface;
    ++generation;
    return true;
}

void NavWorld::Deactivate(const Component* surface) {
    // If surface B has replaced A, A's later disable must not drop B's mesh.
    if (surface != surface_) return;
    tiles_.reset();
    surface_ = nullptr;
    ++generation;
}

// With crowdStep set, Update() is not called here, so that function has to do it.
void NavWorld::Step() {
    // The crowd applies its obstacles, then the mesh changes, then moves the agents.
    if (crowdStep) crowdStep();
    else if (tiles_) tiles_->Update();
}

void NavMeshSurface::SetNavMeshData(AssetRef data) {
    data_ = std::move(data);
    // A running surface goes through disable and enable so that the new asset is built and placed
    // at once.
    if (isRunning()) {
        OnDisable();
        OnEnable();
    }
}

void NavMeshSurface::OnEnable() {
    auto* data = data_.As<NavMeshData>();
    if (!data) {
        Debug::LogWarning("NavMeshSurface " + name() + " has no navMeshData");
        return;
    }
    NavWorld::Current().Activate(this, *data, transform()->position());
}

void NavMeshSurface::OnDisable() {
    if (NavWorld* w = NavWorld::Find()) w->Deactivate(this);
}

const TypeInfo& NavMeshSurface::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<NavMeshSurface, Behaviour>("NavMeshSurface")
                                      .Property("navMeshData", &NavMeshSurface::navMeshData,
                                                &NavMeshSurface::SetNavMeshData)
                                      .AssetType("NavMeshData");
    return type;
}

// ---------------------------------------------------------------------------------- queries

bool NavMesh::Raycast(Vector3 src, Vector3 dst, NavMeshHit* hit, int areaMask) {
    NavMeshHit h;
    bool blocked = NavQuery(areaMask).Raycast(src, dst, h);
    if (hit) *hit = h;
    return blocked;
}

bool NavMesh::SamplePosition(Vector3 p, NavMeshHit* hit, float maxDistance, int areaMask) {
    NavMeshHit h;
    bool found = NavQuery(areaMask).Sample(p, maxDistance, h);
    if (hit) *hit = h;
    return found;
}

bool NavMesh::CalculatePath(Vector3 src, Vector3 dst, int areaMask, NavMeshPath* path) {
    // Written in place: a script's path object keeps its storage from call to call.
    if (path) return NavQuery(areaMask).Path(src, dst, *path);
    NavMeshPath scratch;
    return NavQuery(areaMask).Path(src, dst, scratch);
}

NavMeshTriangulation NavMesh::CalculateTriangulation() {
    NavMeshTriangulation out;
    NavWorld* nav = NavWorld::Find();
    NavTileCache* tiles = nav ? nav->active() : nullptr;
    if (!tiles) return out;
    const dtNavMesh* mesh = tiles->mesh();
    for (int t = 0; t < mesh->getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh->getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& p = tile->polys[i];
            // Off-mesh connections are links of two vertices and have no surface to triangulate.
            if (p.getType() != DT_POLYTYPE_GROUND) continue;
            const int first = static_cast<int>(out.vertices.size());
            for (int k = 0; k < p.vertCount; ++k) {
                const float* v = &tile->verts[p.verts[k] * 3];
                out.vertices.push_back({v[0], v[1], v[2]});
            }
            // With first = 10, a quad gives (10, 11, 12) and (10, 12, 13), and one area for each.
            for (int k = 1; k + 1 < p.vertCount; ++k) {
                out.indices.insert(out.indices.end(), {first, first + k, first + k + 1});
                out.areas.push_back(p.getArea());
            }
        }
    }
    return out;
}

}  // namespace engine
