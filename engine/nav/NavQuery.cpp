/*
 * Answers snapping, ray, sampling, path and sliding questions on a Detour nav mesh, restricted to
 * the areas of one mask. Snap turns a world position into a polygon reference, and Raycast and
 * Path hand that reference on to Detour, while Slide expects the caller to bring one. The tile
 * cache is borrowed, so it has to outlive the query object, and its single dtNavMeshQuery is
 * shared by each NavQuery made on it. Without a tile cache the methods give their off-the-mesh
 * answers.
 */
#include "engine/nav/NavQuery.h"

#include <DetourCommon.h>

#include <cfloat>
#include <cmath>

#include "engine/nav/NavTileCache.h"

namespace engine {

namespace {
constexpr int kMaxPolys = 512;
const float kSnap[3] = {NavMesh::kSnapX, NavMesh::kSnapY, NavMesh::kSnapZ};
Vector3 V(const float* f) { return {f[0], f[1], f[2]}; }
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

namespace {
NavTileCache* ActiveTiles() {
    NavWorld* w = NavWorld::Find();
    return w ? w->active() : nullptr;
}
}  // namespace

// The active tile cache is picked once, here; a later change of the active one does not reach this
// object.
NavQuery::NavQuery(int areaMask) : NavQuery(areaMask, ActiveTiles()) {}

// NavAreaFlags gives a polygon of area n the flag 1 << n, so the mask serves directly as include
// flags: mask 5 admits areas 0 and 2, and -1 becomes 0xffff, which admits all. Costs are copied
// into the filter, so later edits to the data's costs do not affect it.
NavQuery::NavQuery(int areaMask, NavTileCache* tiles) : tiles_(tiles) {
    filter_.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu));
    filter_.setExcludeFlags(0);
    if (tiles_)
        for (int a = 0; a < kNavMeshAreaCount; ++a) filter_.setAreaCost(a, tiles_->data().costs[a]);
}

dtNavMeshQuery* NavQuery::query() const { return tiles_ ? tiles_->query() : nullptr; }

dtPolyRef NavQuery::Snap(Vector3 p, Vector3& onMesh) const {
    if (!tiles_ || !Finite(p)) return 0;
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero reference when no polygon lies in the search box, hence
    // both tests. onMesh is written only when a polygon was found.
    if (dtStatusFailed(query()->findNearestPoly(&p.x, kSnap, &filter_, &ref, nearest)) || !ref) return 0;
    onMesh = V(nearest);
    return ref;
}

int NavQuery::AreaOf(dtPolyRef ref) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!tiles_ || dtStatusFailed(tiles_->mesh()->getTileAndPolyByRef(ref, &tile, &poly))) return -1;
    return poly->getArea();
}

// True means the way is blocked, false that dst was reached. A start off the mesh or a dst that is
// not finite counts as blocked at src, with distance 0 and mask 0.
bool NavQuery::Raycast(Vector3 src, Vector3 dst, NavMeshHit& hit) const {
    Vector3 start;
    dtPolyRef startRef = Snap(src, start);
    if (!startRef || !Finite(dst)) {
        hit = NavMeshHit{src, {}, 0.0f, 0, true};
        return true;
    }
    dtPolyRef polys[kMaxPolys];
    dtRaycastHit rh{};
    rh.path = polys;
    rh.maxPath = kMaxPolys;
    if (dtStatusFailed(query()->raycast(startRef, &start.x, &dst.x, &filter_, 0, &rh)) || rh.pathCount == 0) {
        hit = NavMeshHit{src, {}, 0.0f, 0, true};
        return true;
    }
    dtPolyRef last = polys[rh.pathCount - 1];
    // Detour's ray works in the x-z plane, so the height is looked up on the last polygon crossed;
    // if that fails, the point keeps its own y.
    auto heightAt = [&](Vector3 p) {
        float h = p.y;
        if (dtStatusSucceed(query()->getPolyHeight(last, &p.x, &h))) p.y = h;
        return p;
    };
    // FLT_MAX is Detour's sign that no wall was met. Otherwise t is the fraction of the way: with
    // 10 units to go, t = 0.25 stops the ray after 2.5.
    if (rh.t == FLT_MAX) {
        Vector3 end = heightAt(dst);
        hit = NavMeshHit{end, {}, (end - start).magnitude(), 1 << AreaOf(last), false};
        return false;
    }
    Vector3 at = heightAt(start + (dst - start) * rh.t);
    // The polygon the ray was refused into, across the hit edge (none at the border).
    int mask = 0;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusSucceed(tiles_->mesh()->getTileAndPolyByRef(last, &tile, &poly))) {
        // Links join a polygon's edges to its neighbours, so the first one on the hit edge names
        // the polygon behind it; area 2 there gives mask 4.
        for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
            if (tile->links[k].edge != rh.hitEdgeIndex) continue;
            int a = AreaOf(tile->links[k].ref);
            if (a >= 0) mask = 1 << a;
            break;
        }
    }
    hit = NavMeshHit{at, V(rh.hitNormal), (at - start).magnitude(), mask, true};
    return true;
}

bool NavQuery::Sample(Vector3 p, float maxDistance, NavMeshHit& hit) const {
    hit = NavMeshHit{p, {}, 0.0f, 0, false};
    // The negated comparison turns away zero, negative and NaN distances alike. The hit then stays
    // as preset: at p, with its flag false.
    if (!tiles_ || !Finite(p) || !(maxDistance > 0) || std::isnan(maxDistance)) return false;
    float r = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    const float ext[3] = {r, r, r};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query()->findNearestPoly(&p.x, ext, &filter_, &ref, nearest)) || !ref) return false;
    Vector3 n = V(nearest);
    float d = (n - p).magnitude();
    // The search box reaches farther at its corners than maxDistance: with a limit of 1, a point
    // 0.9 away in both x and z is about 1.27 off and is refused.
    if (d > maxDistance) return false;
    hit = NavMeshHit{n, {0, 1, 0}, d, 1 << AreaOf(ref), true};
    return true;
}

bool NavQuery::Path(Vector3 src, Vector3 dst, NavMeshPath& path) const {
    path.ClearCorners();
    Vector3 s, e;
    dtPolyRef startRef = Snap(src, s), endRef = Snap(dst, e);
    if (!startRef || !endRef) return false;
    dtPolyRef polys[kMaxPolys];
    int n = 0;
    if (dtStatusFailed(query()->findPath(startRef, endRef, &s.x, &e.x, &filter_, polys, &n, kMaxPolys)) || n == 0)
        return false;
    // When the goal cannot be reached, or the corridor outgrows kMaxPolys, findPath still succeeds
    // but ends on another polygon. The end point is then moved onto that polygon, so the corners
    // stay inside the corridor.
    bool partial = polys[n - 1] != endRef;
    if (partial) {
        float c[3];
        if (dtStatusSucceed(query()->closestPointOnPoly(polys[n - 1], &e.x, c, nullptr))) e = V(c);
    }
    float straight[kMaxPolys * 3];
    int ns = 0;
    if (dtStatusFailed(query()->findStraightPath(&s.x, &e.x, polys, n, straight, nullptr, nullptr, &ns, kMaxPolys)))
        return false;
    for (int i = 0; i < ns; ++i) path.corners.push_back(V(&straight[i * 3]));
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

dtPolyRef NavQuery::Slide(dtPolyRef ref, Vector3 from, Vector3 to, Vector3& end) const {
    float result[3];
    dtPolyRef visited[16];
    int nv = 0;
    if (!tiles_ || dtStatusFailed(query()->moveAlongSurface(ref, &from.x, &to.x, &filter_, result, visited, &nv, 16)) ||
        nv == 0) {
        end = from;
        return ref;
    }
    end = V(result);
    dtPolyRef last = visited[nv - 1];
    // moveAlongSurface does not fit its result to the surface height, so y is taken from the
    // polygon where the move ended.
    float h = end.y;
    if (dtStatusSucceed(query()->getPolyHeight(last, &end.x, &h))) end.y = h;
    return last;
}

}  // namespace engine
