#pragma once
// The collision world behind Physics: one Bullet collision object per running collider,
// the rigid bodies, the trigger pairs of the last step. A service of the World: it goes with
// the world (FrameDriver::Reset, a ScopedWorld) and puts its two fixed-step stages into that
// world's schedule ("physics" at stage::Physics, "triggers" at stage::Triggers).
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current world's physics (made on first use).
    static PhysicsWorld& Current();

    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    bool queriesHitBackfaces = false;

    void Add(Collider* c);
    void Remove(Collider* c);
    void ShapeChanged(Collider* c);
    void BodiesChanged() { ++bodyEpoch_; }
    void AddBody(Rigidbody* b);
    void RemoveBody(Rigidbody* b);

    // Simulate, then Triggers: one whole step.
    void Step(float dt);
    // Integrates the bodies by dt seconds.
    void Simulate(float dt);
    // Sends the trigger messages of the pairs overlapping now.
    void Triggers();
    // Re-reads the transforms that moved since the last sync.
    void Sync();

    bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int mask);
    RaycastHit2D Raycast2D(Vector2 origin, Vector2 direction, float distance, int mask);
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int mask);
    std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int mask);
    std::vector<RaycastHit> BoxCastAll(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                       Vector3 direction, float maxDistance, int mask);
    std::vector<RaycastHit> CapsuleCastAll(Vector3 p1, Vector3 p2, float radius, Vector3 direction,
                                           float maxDistance, int mask);

    // Running colliders, for the debug painter.
    std::vector<Collider*> Colliders() const;
    std::size_t colliderCount() const { return entries_.size(); }

    struct Impl;
    struct Entry;

private:
    struct Pair {
        Ref<Collider> a, b;
    };
    void SyncEntry(Entry& e, bool force);
    void Integrate(float dt);
    void InstallStages();
    float ClipDistance(Vector3 origin, float maxDistance) const;

    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<Rigidbody*> bodies_;
    std::map<std::pair<int, int>, Pair> pairs_;
    std::uint64_t syncedEpoch_ = 0;
    std::uint64_t bodyEpoch_ = 1;
};

}  // namespace engine
