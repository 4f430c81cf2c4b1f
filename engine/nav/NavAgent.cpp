/*
 * Connects agent and obstacle components to one DetourCrowd simulation per world. Components enter
 * themselves in NavCrowd when enabled and leave when disabled; each Step then carves obstacles,
 * updates the tiles, makes sure the crowd fits the current mesh, pushes agent settings in,
 * advances the simulation and writes positions back to the transforms. A crowdIndex_ of -1 means
 * the agent is not on a mesh. Each component remembers its transform's change version, so code
 * here that moves an agent must record the new version afterwards, or the move looks like one made
 * from outside.
 */
#include "engine/nav/NavAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavQuery.h"
#include "engine/nav/NavTileCache.h"
#include "engine/time/Time.h"

namespace engine {

// The world's crowd: the DetourCrowd of the active mesh, its agents and the carving obstacles.
struct NavCrowd {
    // Owned here and replaced as a whole when the mesh or the capacity changes, which makes every
    // crowdIndex_ handed out before invalid.
    dtCrowd* crowd = nullptr;
    int capacity = 0;
    // The NavWorld generation the crowd was built for; when it differs from the current one, Ready
    // builds a new crowd.
    unsigned generation = ~0u;
    // Not owned. Agents that found no place on the mesh stay listed with crowdIndex_ -1, so that
    // the next rebuild tries them again.
    std::vector<NavMeshAgent*> agents;
    std::vector<NavMeshObstacle*> obstacles;
    // Position i holds the area mask whose filter sits in slot i of the crowd, so this list is
    // only valid together with the current crowd.
    std::vector<int> filterMasks;

    NavCrowd() {
        // The callback looks the crowd up at each call instead of capturing this, so it holds no
        // pointer that could outlive the object.
        NavWorld::Current().crowdStep = [] {
            if (auto* c = World::Current().Find<NavCrowd>()) c->Step(Time::deltaTime());
        };
    }
    ~NavCrowd() {
        // The agents may outlive the crowd, and their indices would otherwise point into freed
        // memory.
        for (NavMeshAgent* a : agents) a->crowdIndex_ = -1;
        dtFreeCrowd(crowd);
        if (NavWorld* w = NavWorld::Find()) w->crowdStep = nullptr;
    }
    static NavCrowd& Current() { return World::Current().Get<NavCrowd>(); }

    // Null when there is no nav world or no active mesh; callers check this before using it.
    NavTileCache* tiles() const { return NavWorld::Find() ? NavWorld::Find()->active() : nullptr; }

    // A crowd for the active mesh with room for `need` agents (grows by doubling).
    bool Ready(int need) {
        NavTileCache* t = tiles();
        if (!t) return false;
        if (crowd && generation == NavWorld::Current().generation && need <= capacity) return true;
        // Starts from the old capacity, so the crowd never shrinks: 65 agents on a capacity of 64
        // give 128, and 200 give 256.
        int cap = std::max(capacity, 64);
        while (cap < need) cap *= 2;
        dtFreeCrowd(crowd);
        crowd = dtAllocCrowd();
        capacity = cap;
        generation = NavWorld::Current().generation;
        // The filters lived in the freed crowd, so the slots are handed out afresh.
        filterMasks.clear();
        // 4.0 is the largest agent radius the crowd is set up for. If init fails, the null pointer
        // makes the next call try again.
        if (!crowd->init(cap, 4.0f, t->mesh())) {
            dtFreeCrowd(crowd);
            crowd = nullptr;
            return false;
        }
        // Agents already there join the new crowd where they stand.
        for (NavMeshAgent* a : agents) {
            a->crowdIndex_ = -1;
            // Place calls Ready again, which returns at once because crowd, capacity and
            // generation are already set. The agent is already listed too, so Place does not grow
            // the vector during this loop.
            if (a->isRunning()) a->Place(a->transform()->position());
        }
        return true;
    }

    // Returns the crowd's filter slot for an area mask, using a new slot for a mask not seen
    // before: masks 1, 4, 1 give slots 0, 1, 0. When all slots are taken, further masks share slot
    // 0. Needs a live crowd.
    int FilterFor(int mask) {
        for (std::size_t i = 0; i < filterMasks.size(); ++i)
            if (filterMasks[i] == mask) return static_cast<int>(i);
        if (filterMasks.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) return 0;
        filterMasks.push_back(mask);
        int i = static_cast<int>(filterMasks.size()) - 1;
        // Built only to obtain the filter for this mask; the assignment copies it into the crowd,
        // so q can go out of scope.
        NavQuery q(mask, tiles());
        *crowd->getEditableFilter(i) = q.filter();
        return i;
    }

    // Translates the component's fields into Detour's parameters. Because it may fill a filter
    // slot, it must not be called before Ready has succeeded.
    dtCrowdAgentParams Params(NavMeshAgent& a) {
        dtCrowdAgentParams p{};
        p.radius = a.radius;
        p.height = a.height;
        p.maxAcceleration = a.acceleration;
        p.maxSpeed = a.speed;
        // Both ranges grow with the agent: a radius of 0.5 looks 6 units around for neighbours and
        // 15 units ahead for path shortcuts.
        p.collisionQueryRange = a.radius * 12.0f;
        p.pathOptimizationRange = a.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
        if (a.obstacleAvoidanceType > 0) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        // Levels 1 to 4 map to Detour's avoidance settings 0 to 3. Level 0 also gives index 0, but
        // the flag above is then left off.
        p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(a.obstacleAvoidanceType - 1, 0, 3));
        p.queryFilterType = static_cast<unsigned char>(FilterFor(a.areaMask));
        return p;
    }

    // Brings the tile cache in line with the obstacles. An obstacle already carved is left alone
    // until its transform's change version or the mesh generation differs from the recorded one;
    // then it is taken out and added again, since cutting tiles anew every step would be costly.
    void SyncObstacles() {
        NavTileCache* t = tiles();
        if (!t) return;
        for (NavMeshObstacle* o : obstacles) {
            Transform* tr = o->transform();
            bool moved = tr->changeVersion() != o->version_;
            // A ref from an earlier mesh means nothing to the current cache, so stale refs are
            // dropped without calling removeObstacle.
            bool stale = o->meshGeneration_ != NavWorld::Current().generation;
            // carving is a plain field: a change shows here, at the next step.
            if (!o->carving) {
                if (o->obstacleRef_ && !stale) t->cache()->removeObstacle(o->obstacleRef_);
                o->obstacleRef_ = 0;
                continue;
            }
            if (o->obstacleRef_ && !moved && !stale) continue;
            if (o->obstacleRef_ && !stale) t->cache()->removeObstacle(o->obstacleRef_);
            o->obstacleRef_ = 0;
            Vector3 s = Vector3::Scale(o->size, tr->lossyScale());
            Vector3 c = tr->TransformPoint(o->center);
            // Stays 0 if the cache refuses the obstacle; the test above then fails to skip it, and
            // the next step tries again.
            dtObstacleRef ref = 0;
            if (o->shape == static_cast<int>(NavMeshObstacleShape::Capsule)) {
                float r = std::max(std::fabs(s.x), std::fabs(s.z)) * 0.5f;
                float h = std::fabs(s.y);
                // Detour measures its cylinder from the base, so the centre is lowered by half the
                // height: a height of 2 centred at y = 1 starts at y = 0. The cylinder stays
                // upright whatever the transform's tilt.
                Vector3 foot{c.x, c.y - h * 0.5f, c.z};
                t->cache()->addObstacle(&foot.x, r, h, &ref);
            } else {
                // Detour wants half extents, and fabs keeps them positive when the transform is
                // mirrored by a negative scale.
                Vector3 half{std::fabs(s.x) * 0.5f, std::fabs(s.y) * 0.5f, std::fabs(s.z) * 0.5f};
                // Only the turn about the vertical axis counts.
                float yaw = tr->eulerAngles().y * 3.14159265f / 180.0f;
                t->cache()->addBoxObstacle(&c.x, &half.x, yaw, &ref);
            }
            o->obstacleRef_ = ref;
            o->meshGeneration_ = NavWorld::Current().generation;
            o->version_ = tr->changeVersion();
        }
    }

    void Step(float dt) {
        if (!tiles()) {
            // The mesh went (its surface was disabled or destroyed): nobody stands on a mesh
            // now. A new mesh takes the running agents back where they stand.
            if (crowd) {
                for (NavMeshAgent* a : agents) a->crowdIndex_ = -1;
                dtFreeCrowd(crowd);
                crowd = nullptr;
            }
            return;
        }
        // Obstacle changes go in before Update, so that it already works on this step's additions
        // and removals.
        SyncObstacles();
        tiles()->Update();
        if (agents.empty() || !Ready(static_cast<int>(agents.size()))) return;
        // A transform moved by code takes its agent along, snapped onto the mesh; speed, radius
        // and the other plain fields set since the last step reach the crowd here.
        for (NavMeshAgent* a : agents) {
            // Off the mesh: the transform belongs to other code and is left untouched.
            if (a->crowdIndex_ < 0) continue;
            if (a->transform()->changeVersion() != a->version_) a->Place(a->transform()->position());
            // Place may just have failed and left the agent without a slot, so the index is tested
            // a second time.
            if (a->crowdIndex_ < 0) continue;
            const dtCrowdAgentParams p = Params(*a);
            crowd->updateAgentParameters(a->crowdIndex_, &p);
        }
        crowd->update(dt, nullptr);
        for (NavMeshAgent* a : agents) {
            if (a->crowdIndex_ < 0) continue;
            const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
            Transform* tr = a->transform();
            Vector3 p{ag->npos[0], ag->npos[1], ag->npos[2]};
            // Vertical speed is left out so that agents stay upright on slopes and turn only about
            // the vertical axis.
            Vector3 v{ag->vel[0], 0.0f, ag->vel[2]};
            tr->SetPosition(p);
            // Below 0.01 units per second (1e-4 squared) the direction is mostly noise, so the
            // agent keeps its facing.
            if (a->angularSpeed > 0 && v.sqrMagnitude() > 1e-4f) {
                Quaternion want = Quaternion::LookRotation(v.normalized());
                // angularSpeed is per second: 120 degrees with dt = 0.02 allows 2.4 degrees in
                // this step.
                tr->SetRotation(Quaternion::RotateTowards(tr->rotation(), want, a->angularSpeed * dt));
            }
            // resetMoveTarget below sets the state to NONE, so the arrival code runs once per
            // requested target. hasPath_ stays true after arrival.
            if (a->hasPath_ && ag->targetState != DT_CROWDAGENT_TARGET_NONE) {
                Vector3 d = a->destination_ - p;
                // Only horizontal distance counts, so a height difference to the destination
                // cannot prevent arrival.
                d.y = 0;
                // The floor of 0.05 gives agents with a stoppingDistance of 0 a small area they
                // can actually hit.
                if (d.magnitude() <= std::max(a->stoppingDistance, 0.05f)) {
                    // Arrived: stop here, rather than drift on by what acceleration cannot brake.
                    crowd->resetMoveTarget(a->crowdIndex_);
                    dtCrowdAgent* e = crowd->getEditableAgent(a->crowdIndex_);
                    dtVset(e->vel, 0, 0, 0);
                    dtVset(e->dvel, 0, 0, 0);
                    dtVset(e->nvel, 0, 0, 0);
                }
            }
            // Taken after both writes above; otherwise the next step would see the crowd's own
            // movement as an outside move and place the agent anew, losing its speed.
            a->version_ = tr->changeVersion();
        }
    }
};

// Gives the agent a fresh crowd entry at the mesh point nearest to at: the old entry goes, the
// crowd is made ready, the point is snapped and the agent added. On false the agent ends up off
// the mesh with crowdIndex_ -1.
bool NavMeshAgent::Place(Vector3 at) {
    NavCrowd& c = NavCrowd::Current();
    if (crowdIndex_ >= 0 && c.crowd) c.crowd->removeAgent(crowdIndex_);
    crowdIndex_ = -1;
    // Listed before anything can fail, so an agent without a mesh is still picked up when a crowd
    // is built later. It must also come before Ready, whose capacity check counts this agent.
    if (std::find(c.agents.begin(), c.agents.end(), this) == c.agents.end()) c.agents.push_back(this);
    if (!c.Ready(static_cast<int>(c.agents.size()))) return false;
    // A new crowd re-places every agent, this one too: that entry would stay behind as a
    // second, unmoving body that the agent keeps colliding with.
    if (crowdIndex_ >= 0) {
        c.crowd->removeAgent(crowdIndex_);
        crowdIndex_ = -1;
    }
    Vector3 onMesh;
    NavQuery q(areaMask, c.tiles());
    if (!q.Snap(at, onMesh)) return false;
    dtCrowdAgentParams p = c.Params(*this);
    int idx = c.crowd->addAgent(&onMesh.x, &p);
    // addAgent returns -1 when it finds no free slot.
    if (idx < 0) return false;
    crowdIndex_ = idx;
    transform()->SetPosition(onMesh);
    version_ = transform()->changeVersion();
    // A new entry has no target, so an agent that was under way is sent to its destination again.
    if (hasPath_ && !stopped_) RequestTarget();
    return true;
}

// Hands the crowd only the end point, snapped to a polygon; the crowd finds its own way there and
// does not follow the corners stored in path_. If nothing lies near the destination, no request is
// made.
void NavMeshAgent::RequestTarget() {
    NavCrowd& c = NavCrowd::Current();
    if (crowdIndex_ < 0 || !c.crowd) return;
    Vector3 end;
    NavQuery q(areaMask, c.tiles());
    dtPolyRef ref = q.Snap(destination_, end);
    if (ref) c.crowd->requestMoveTarget(crowdIndex_, ref, &end.x);
}

// The result may be ignored: without a mesh the agent stays listed and joins when a crowd is
// built.
void NavMeshAgent::OnEnable() { Place(transform()->position()); }

// Uses Find, since the crowd may already be gone when the world is torn down. The path is kept, so
// an agent enabled again walks on unless it is stopped.
void NavMeshAgent::OnDisable() {
    auto* c = World::Current().Find<NavCrowd>();
    if (!c) return;
    if (crowdIndex_ >= 0 && c->crowd) c->crowd->removeAgent(crowdIndex_);
    crowdIndex_ = -1;
    c->agents.erase(std::remove(c->agents.begin(), c->agents.end(), this), c->agents.end());
}

// Pausing drops only the crowd's target; path and destination remain, so resuming requests the
// same destination. Off the mesh just the flag is stored, and Place respects it later.
void NavMeshAgent::SetIsStopped(bool stopped) {
    stopped_ = stopped;
    auto* c = World::Current().Find<NavCrowd>();
    if (!c || !c->crowd || crowdIndex_ < 0) return;
    if (stopped) c->crowd->resetMoveTarget(crowdIndex_);
    else if (hasPath_) RequestTarget();
}

// Off the mesh no query is made. out is overwritten even on failure, so callers must go by the
// return value.
bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath* out) const {
    NavMeshPath p;
    bool ok = isOnNavMesh() && NavQuery(areaMask).Path(transform()->position(), target, p);
    if (out) *out = p;
    return ok;
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    NavMeshPath p;
    if (!CalculatePath(target, &p) || p.corners.empty()) return false;
    return SetPath(p);
}

bool NavMeshAgent::SetPath(const NavMeshPath& p) {
    if (!isOnNavMesh() || p.corners.empty() || p.status == NavMeshPathStatus::PathInvalid) return false;
    path_ = p;
    hasPath_ = true;
    // The path's last corner, which can differ from the point passed to SetDestination. It must be
    // set before RequestTarget, which reads it.
    destination_ = p.corners.back();
    if (!stopped_) RequestTarget();
    return true;
}

// destination_ keeps its old value; hasPath_ is what tells whether it still counts.
void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    path_.ClearCorners();
    auto* c = World::Current().Find<NavCrowd>();
    if (c && c->crowd && crowdIndex_ >= 0) c->crowd->resetMoveTarget(crowdIndex_);
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_) return 0.0f;
    const Vector3 at = transform()->position();
    // Along the way still to go, measured from where the agent stands now; off the mesh (or
    // when no way is found) the straight line.
    NavMeshPath left;
    // Runs a new path query at every call, because the corners in path_ date from when the path
    // was set. For corners (0,0,0), (3,0,0), (3,0,4) the sum is 7, where the straight line would
    // be 5.
    if (isOnNavMesh() && NavQuery(areaMask).Path(at, destination_, left) && left.corners.size() >= 2) {
        float length = 0.0f;
        for (std::size_t i = 1; i < left.corners.size(); ++i) length += (left.corners[i] - left.corners[i - 1]).magnitude();
        return length;
    }
    return (destination_ - at).magnitude();
}

// The speed the crowd really moves at, not the one it wants; zero off the mesh.
Vector3 NavMeshAgent::velocity() const {
    auto* c = World::Current().Find<NavCrowd>();
    if (!c || !c->crowd || crowdIndex_ < 0) return {};
    const float* v = c->crowd->getAgent(crowdIndex_)->vel;
    return {v[0], v[1], v[2]};
}

void NavMeshAgent::Move(Vector3 offset) {
    if (!isOnNavMesh()) return;
    NavQuery q(areaMask);
    Vector3 from;
    // Sliding needs the polygon to start from, which the snap supplies.
    dtPolyRef ref = q.Snap(transform()->position(), from);
    if (!ref) return;
    Vector3 end;
    const dtPolyRef endRef = q.Slide(ref, from, from + offset, end);
    NavCrowd& c = NavCrowd::Current();
    if (!endRef || !c.crowd) {
        Place(end);
        return;
    }
    // Moved where it stands in the crowd: no new slot and no second search for the polygon,
    // the same fresh state a new entry gets.
    dtCrowdAgent* ag = c.crowd->getEditableAgent(crowdIndex_);
    const dtCrowdAgentParams p = c.Params(*this);
    c.crowd->updateAgentParameters(crowdIndex_, &p);
    // The corridor, wall boundary and neighbours all describe the old spot; left as they were, the
    // next update would steer from there.
    ag->corridor.reset(endRef, &end.x);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    dtVcopy(ag->npos, &end.x);
    // The old target went with the old corridor, so it is cleared here and requested again at the
    // end.
    ag->targetState = DT_CROWDAGENT_TARGET_NONE;
    transform()->SetPosition(end);
    version_ = transform()->changeVersion();
    if (hasPath_ && !stopped_) RequestTarget();
}

bool NavMeshAgent::Raycast(Vector3 target, NavMeshHit* hit) const {
    return NavMesh::Raycast(transform()->position(), target, hit, areaMask);
}

// The path survives a warp: Place requests the destination again from the new spot unless the
// agent is stopped.
bool NavMeshAgent::Warp(Vector3 position) { return Place(position); }

void NavMeshObstacle::OnEnable() {
    // Every running obstacle is stepped; only carving ones cut the mesh.
    auto& c = NavCrowd::Current();
    // With no ref, the next step carves this obstacle afresh if carving is set.
    obstacleRef_ = 0;
    if (std::find(c.obstacles.begin(), c.obstacles.end(), this) == c.obstacles.end()) c.obstacles.push_back(this);
}

void NavMeshObstacle::OnDisable() {
    auto* c = World::Current().Find<NavCrowd>();
    if (!c) return;
    c->obstacles.erase(std::remove(c->obstacles.begin(), c->obstacles.end(), this), c->obstacles.end());
    NavTileCache* t = c->tiles();
    // Removed only if the ref belongs to the current mesh; with an older generation the number
    // could name a different obstacle.
    if (t && obstacleRef_ && meshGeneration_ == NavWorld::Current().generation) t->cache()->removeObstacle(obstacleRef_);
    obstacleRef_ = 0;
}

// Built at the first call and then reused. Only settings and public state are registered;
// crowdIndex_ and version_ are left out because they mean something only to the running crowd.
const TypeInfo& NavMeshAgent::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<NavMeshAgent, Behaviour>("NavMeshAgent")
                                      .Field("speed", &NavMeshAgent::speed)
                                      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
                                      .Field("acceleration", &NavMeshAgent::acceleration)
                                      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
                                      .Field("radius", &NavMeshAgent::radius)
                                      .Field("height", &NavMeshAgent::height)
                                      .Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
                                      .Field("areaMask", &NavMeshAgent::areaMask)
                                      .Property("isStopped", &NavMeshAgent::isStopped, &NavMeshAgent::SetIsStopped)
                                      .NotSerialized()
                                      .ReadOnlyProperty("isOnNavMesh", &NavMeshAgent::isOnNavMesh)
                                      .ReadOnlyProperty("hasPath", &NavMeshAgent::hasPath)
                                      .ReadOnlyProperty("remainingDistance", &NavMeshAgent::remainingDistance)
                                      .ReadOnlyProperty("destination", &NavMeshAgent::destination)
                                      .ReadOnlyProperty("velocity", &NavMeshAgent::velocity);
    return type;
}

// shape is registered as the plain int it is stored as; SyncObstacles compares it with the Capsule
// value and treats any other number as a box.
const TypeInfo& NavMeshObstacle::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<NavMeshObstacle, Behaviour>("NavMeshObstacle")
                                      .Field("shape", &NavMeshObstacle::shape)
                                      .Field("center", &NavMeshObstacle::center)
                                      .Field("size", &NavMeshObstacle::size)
                                      .Field("carving", &NavMeshObstacle::carving);
    return type;
}

}  // namespace engine
