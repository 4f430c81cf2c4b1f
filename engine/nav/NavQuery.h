#pragma once
// One query on the active mesh with one area mask: the shared code of NavMesh's statics and
// the agents.
#include <DetourNavMeshQuery.h>

#include "engine/math/Vector3.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavQuery {
public:
    explicit NavQuery(int areaMask);
    NavQuery(int areaMask, NavTileCache* tiles);
    bool valid() const { return tiles_ != nullptr; }
    const dtQueryFilter& filter() const { return filter_; }
    dtNavMeshQuery* query() const;

    // The polygon under p within the snap half-extents (0 when off the mesh), and the point on it.
    dtPolyRef Snap(Vector3 p, Vector3& onMesh) const;
    int AreaOf(dtPolyRef ref) const;
    bool Raycast(Vector3 src, Vector3 dst, NavMeshHit& hit) const;
    bool Sample(Vector3 p, float maxDistance, NavMeshHit& hit) const;
    bool Path(Vector3 src, Vector3 dst, NavMeshPath& path) const;
    // Slides from `from` (on polygon `ref`) towards `to` along the surface; the end point on
    // the mesh and its polygon.
    dtPolyRef Slide(dtPolyRef ref, Vector3 from, Vector3 to, Vector3& end) const;

private:
    NavTileCache* tiles_ = nullptr;
    dtQueryFilter filter_;
};

}  // namespace engine
