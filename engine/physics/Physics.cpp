/*
 * Static front for scripts: each call looks up the current PhysicsWorld and forwards to it, so
 * nothing is stored here. The settings are fields of that world, and a value set while one world
 * is current is not carried over to another by this code.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// A hit without a collider, as after a miss, has no transform.
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
Transform* RaycastHit2D::transform() const { return collider ? collider->transform() : nullptr; }

Vector3 Physics::gravity() { return PhysicsWorld::Current().gravity; }
void Physics::SetGravity(Vector3 g) { PhysicsWorld::Current().gravity = g; }
bool Physics::queriesHitTriggers() { return PhysicsWorld::Current().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { PhysicsWorld::Current().queriesHitTriggers = hit; }
bool Physics::queriesHitBackfaces() { return PhysicsWorld::Current().queriesHitBackfaces; }
void Physics::SetQueriesHitBackfaces(bool hit) { PhysicsWorld::Current().queriesHitBackfaces = hit; }

bool Physics::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask) {
    return PhysicsWorld::Current().Raycast(ray, hit, maxDistance, layerMask);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask) {
    // Ray's constructor normalises the direction, so the raw one can only be put back afterwards.
    // The overload taking a Ray passes it on as it is.
    Ray ray(origin, direction);
    // A NaN direction would normalise to zero and pass unnoticed: the query refuses it.
    if (std::isnan(direction.x) || std::isnan(direction.y) || std::isnan(direction.z)) ray.direction = direction;
    return PhysicsWorld::Current().Raycast(ray, hit, maxDistance, layerMask);
}
std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask) {
    return PhysicsWorld::Current().OverlapSphere(center, radius, layerMask);
}
std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                           int layerMask) {
    return PhysicsWorld::Current().OverlapBox(center, halfExtents, orientation, layerMask);
}
std::vector<RaycastHit> Physics::BoxCastAll(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                            Quaternion orientation, float maxDistance, int layerMask) {
    // The world takes orientation before direction, the reverse of this function's order.
    return PhysicsWorld::Current().BoxCastAll(center, halfExtents, orientation, direction, maxDistance, layerMask);
}
// p1 and p2 are the centres of the capsule's end spheres. SphereCastAll passes the same point
// twice, which leaves a plain sphere to sweep.
std::vector<RaycastHit> Physics::CapsuleCastAll(Vector3 p1, Vector3 p2, float radius, Vector3 direction,
                                                float maxDistance, int layerMask) {
    return PhysicsWorld::Current().CapsuleCastAll(p1, p2, radius, direction, maxDistance, layerMask);
}
// Needed only when code relies on the world's state between queries, since the queries sync by
// themselves.
void Physics::SyncTransforms() { PhysicsWorld::Current().Sync(); }
void Physics::Simulate(float step) { PhysicsWorld::Current().Step(step); }

// The result comes back by value with no separate success flag, so callers test its collider for
// null to tell a miss.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    return PhysicsWorld::Current().Raycast2D(origin, direction, distance, layerMask);
}

}  // namespace engine
