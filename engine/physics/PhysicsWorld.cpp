/*
 * Keeps a Bullet collision world in step with the engine's colliders and answers rays, overlaps
 * and sweeps from it. Bullet only detects: SyncEntry copies each collider's transform into a
 * btCollisionObject, while Integrate moves rigid bodies and pushes them out of solids itself. A
 * fixed step runs Simulate and then Triggers, which compares the trigger pairs found now with the
 * last ones to send enter, stay and exit. Rays, overlaps and sweeps call Sync before they ask
 * Bullet, so they see transforms changed since the step. 2D and 3D shapes share one tree and are
 * kept apart by QueryFilter.
 */
#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/World.h"
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// Bullet eats a box side thinner than its margin; a flat box keeps this much thickness.
constexpr float kMinHalfExtent = 1e-3f;
// A collider scaled to nothing still gets a shape of this radius, so Bullet is not handed a
// sphere, disc or capsule of zero size.
constexpr float kMinRadius = 1e-4f;
// Depth of the slab that stands for a 2D shape (2D queries run in the z = 0 plane).
constexpr float k2DHalfDepth = 0.5f;

btVector3 B(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 V(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// btQuaternion takes w last, the order used here.
btQuaternion B(Quaternion q) { return {q.x, q.y, q.z, q.w}; }

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Infinity passes this test but not Finite, so a query can take an infinite maximum distance and
// still refuse NaN.
bool NotNaN(float f) { return !std::isnan(f); }
bool NotNaN(Vector3 v) { return NotNaN(v.x) && NotNaN(v.y) && NotNaN(v.z); }
bool NotNaN(Quaternion q) { return NotNaN(q.x) && NotNaN(q.y) && NotNaN(q.z) && NotNaN(q.w); }

// The caller owns the shape, and since btCollisionObject keeps just a raw pointer to it, the shape
// has to live as long as it is in use. Absolute values make a negative size, as a mirrored scale
// can give, build the same shape as the positive one. Every kind built here derives from
// btConvexShape, which the cast in BoxCastAll depends on.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
    switch (s.kind) {
    case ColliderShape::Box:
    case ColliderShape::Box2D: {
        Vector3 h{std::max(std::fabs(s.halfExtents.x), kMinHalfExtent),
                  std::max(std::fabs(s.halfExtents.y), kMinHalfExtent),
                  s.kind == ColliderShape::Box2D ? k2DHalfDepth : std::max(std::fabs(s.halfExtents.z), kMinHalfExtent)};
        return std::make_unique<btBoxShape>(B(h));
    }
    case ColliderShape::Sphere:
        return std::make_unique<btSphereShape>(std::max(std::fabs(s.radius), kMinRadius));
    case ColliderShape::Circle2D: {
        float r = std::max(std::fabs(s.radius), kMinRadius);
        // The cylinder takes half extents, so the circle becomes a disc of radius r reaching from
        // z = -0.5 to z = 0.5.
        return std::make_unique<btCylinderShapeZ>(btVector3(r, r, k2DHalfDepth));
    }
    case ColliderShape::Capsule: {
        float r = std::max(std::fabs(s.radius), kMinRadius);
        // Bullet's capsule height is the distance between the two cap centres, not the full
        // length. Radius 0.5 and height 2 leave 1; height 0.8 would leave -0.2 and is held at 0,
        // which makes a plain sphere.
        float cyl = std::max(std::fabs(s.height) - 2.0f * r, 0.0f);
        // Direction 0 lies along x and 2 along z; any other value falls through to y.
        if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
        if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
        return std::make_unique<btCapsuleShape>(r, cyl);
    }
    }
    return nullptr;
}

// Half extents of the shape's box in its own axes.
Vector3 LocalExtents(const ColliderShape& s) {
    // Unlike MakeShape, this applies no minimum size and gives 2D shapes no depth, so bounds show
    // the collider's own size and not that of the Bullet shape.
    switch (s.kind) {
    case ColliderShape::Box: return {std::fabs(s.halfExtents.x), std::fabs(s.halfExtents.y), std::fabs(s.halfExtents.z)};
    case ColliderShape::Box2D: return {std::fabs(s.halfExtents.x), std::fabs(s.halfExtents.y), 0.0f};
    case ColliderShape::Sphere: return {s.radius, s.radius, s.radius};
    case ColliderShape::Circle2D: return {s.radius, s.radius, 0.0f};
    case ColliderShape::Capsule: {
        float r = std::fabs(s.radius);
        // A capsule is never shorter than its caps: radius 0.5 with height 2 gives 1 along the
        // axis, with height 0.4 it gives 0.5.
        float half = std::max(std::fabs(s.height) * 0.5f, r);
        Vector3 e{r, r, r};
        (s.direction == 0 ? e.x : s.direction == 2 ? e.z : e.y) = half;
        return e;
    }
    }
    return {};
}

}  // namespace

// Members are built from top to bottom and destroyed in reverse. The dispatcher, broadphase and
// world keep pointers to the members above them, so this order must stay.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    // Every query (triggers, rays, overlaps, sweeps) walks the tree itself; nothing reads the
    // broadphase's pair list, so none is kept: finding and dropping pairs for each moved proxy
    // was most of a fixed step's cost.
    btNullPairCache noPairs;
    btDbvtBroadphase broadphase{&noPairs};
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    // Makes the broadphase put off its pair search when a proxy is added or moved; with no pair
    // list to fill, that search would be wasted work.
    Impl() { broadphase.m_deferedcollide = true; }
};

// One collider as of its last SyncEntry. Entries sit behind unique_ptr, so the raw pointers held
// by the collider and by Bullet's user pointer stay valid while entries_ grows or is reordered.
struct PhysicsWorld::Entry {
    Collider* collider = nullptr;
    Ref<Collider> ref;
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;
    ColliderShape desc;
    std::uint64_t version = ~std::uint64_t{0};
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Vector3 worldCenter;
    Quaternion rotation;
    int layer = -1;
    bool shapeDirty = true;
    bool trigger = false;
    bool is2D = false;
    Rigidbody* body = nullptr;
    std::uint64_t bodyEpoch = 0;
    // Slot in entries_, which lets Remove work without a search; whatever moves an entry has to
    // update it.
    std::size_t index = 0;
};

namespace {

// Null for the temporary probe objects of the queries, which never get a user pointer; callers
// that may meet one have to check.
PhysicsWorld::Entry* EntryOf(const btCollisionObject* o) {
    return static_cast<PhysicsWorld::Entry*>(o->getUserPointer());
}

// The filter every query shares: layer mask, triggers, 2D or 3D.
struct QueryFilter {
    int mask = -1;
    bool hitTriggers = true;
    bool want2D = false;
    // Stands in for Bullet's own group and mask test, as the callbacks override needsCollision
    // with it. The group is the single layer bit set in SyncEntry: layer 3 gives 8, which a mask
    // of 8 accepts and a mask of 4 refuses.
    bool Accepts(const btBroadphaseProxy* p) const {
        if (!(p->m_collisionFilterGroup & mask)) return false;
        const auto* e = EntryOf(static_cast<const btCollisionObject*>(p->m_clientObject));
        if (!e || e->is2D != want2D) return false;
        return hitTriggers || !e->trigger;
    }
};

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    QueryFilter filter;
    ClosestRay(const btVector3& a, const btVector3& b, QueryFilter f) : ClosestRayResultCallback(a, b), filter(f) {
        // The default sub-simplex cast drifts by millimetres on curved shapes.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.Accepts(p); }
};

// Collects what overlaps `self`. A pair can report several contact points, but each entry lands in
// `found` once; `found` and `deepest` hold the same entries, one in order of discovery and the
// other for lookup.
struct Overlaps : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self;
    std::vector<PhysicsWorld::Entry*> found;
    // For pushing bodies apart: the deepest contact per other object (normal points at self).
    std::unordered_map<PhysicsWorld::Entry*, std::pair<btVector3, btScalar>> deepest;
    Overlaps(QueryFilter f, const btCollisionObject* s) : filter(f), self(s) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.Accepts(p); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Contacts within the margin are reported too: only real overlaps count.
        if (cp.getDistance() > 0) return 0;
        // Self can arrive as either object of the pair. Bullet's normal points from B towards A,
        // so it is negated when self is B.
        bool selfIsA = w0->getCollisionObject() == self;
        const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
        PhysicsWorld::Entry* e = EntryOf(other);
        if (!e) return 0;
        auto it = deepest.find(e);
        btVector3 n = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        if (it == deepest.end()) {
            found.push_back(e);
            deepest.emplace(e, std::make_pair(n, cp.getDistance()));
        } else if (cp.getDistance() < it->second.second) {
            // Overlap distances are negative, so the smaller one is deeper: -0.3 replaces a stored
            // -0.1.
            it->second = {n, cp.getDistance()};
        }
        return 0;
    }
};

// Every object the swept shape meets, each with its earliest hit.
struct AllSweep : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    struct Hit {
        btScalar fraction;
        btVector3 point, normal;
    };
    std::unordered_map<PhysicsWorld::Entry*, Hit> hits;
    explicit AllSweep(QueryFilter f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.Accepts(p); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        PhysicsWorld::Entry* e = EntryOf(r.m_hitCollisionObject);
        if (!e) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // One object may report more than one hit, and the smallest fraction wins. Despite its
        // name, m_hitPointLocal carries a world space point and is stored as it comes.
        auto it = hits.find(e);
        if (it == hits.end() || r.m_hitFraction < it->second.fraction)
            hits[e] = Hit{r.m_hitFraction, r.m_hitPointLocal, n};
        // Unchanged, so that objects further along are still reported.
        return m_closestHitFraction;
    }
};

// What a trigger's box meets: every other object whose box overlaps it, as the filter allows.
struct BoxCandidates : btBroadphaseAabbCallback {
    QueryFilter filter;
    const btCollisionObject* self;
    std::vector<btCollisionObject*> found;
    BoxCandidates(QueryFilter f, const btCollisionObject* s) : filter(f), self(s) {}
    bool process(const btBroadphaseProxy* p) override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        // The trigger is in the tree too and would otherwise meet its own box.
        if (o != self && filter.Accepts(p)) found.push_back(o);
        return true;
    }
};

// Sphere against sphere or box without the general convex solver, on the shapes Bullet holds
// (margins included): the common trigger pairs. Nullopt for other shape pairs. Touching counts,
// as a contact at distance 0 does.
std::optional<bool> SimpleOverlap(const btCollisionObject* a, const btCollisionObject* b) {
    const btCollisionShape* sa = a->getCollisionShape();
    const btCollisionShape* sb = b->getCollisionShape();
    // Puts the sphere in `a`, so the code below handles sphere against box and box against sphere
    // alike. A 2D circle is a cylinder in Bullet and so takes the general path.
    if (sa->getShapeType() != SPHERE_SHAPE_PROXYTYPE) {
        if (sb->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return std::nullopt;
        std::swap(a, b);
        std::swap(sa, sb);
    }
    const btScalar r = static_cast<const btSphereShape*>(sa)->getRadius();
    const btVector3 centre = a->getWorldTransform().getOrigin();
    if (sb->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar reach = r + static_cast<const btSphereShape*>(sb)->getRadius();
        return (centre - b->getWorldTransform().getOrigin()).length2() <= reach * reach;
    }
    if (sb->getShapeType() != BOX_SHAPE_PROXYTYPE) return std::nullopt;
    const btVector3 h = static_cast<const btBoxShape*>(sb)->getHalfExtentsWithMargin();
    // Size is built into the shape and the transform only turns and moves, so distances measured
    // in the box's own axes are world distances.
    const btVector3 local = b->getWorldTransform().invXform(centre);
    btVector3 nearest = local;
    // Clamping gives the box point closest to the sphere's centre. With half extents of 1 and a
    // centre at (3, 0.5, 0) that is (1, 0.5, 0), 2 away, so a radius of 2 just touches. A centre
    // inside the box is its own nearest point and gives 0.
    for (int i = 0; i < 3; ++i) nearest[i] = std::clamp(local[i], -h[i], h[i]);
    return (local - nearest).length2() <= r * r;
}

// Returns true when the query must stop, the reverse of `ok`. Only NaN is logged; the callers turn
// down other unusable arguments silently.
bool RefuseNaN(bool ok, const char* query) {
    if (!ok) Debug::LogWarning(std::string("Physics.") + query + ": an argument is NaN; nothing is hit");
    return !ok;
}

}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { InstallStages(); }

// Bullet's world keeps raw pointers to the objects, so they are taken out before the entries free
// them. Clearing physicsEntry keeps a collider that outlives this world from reaching a freed
// entry.
PhysicsWorld::~PhysicsWorld() {
    for (auto& e : entries_) {
        impl_->world.removeCollisionObject(e->object.get());
        if (e->collider) e->collider->physicsEntry = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Current() { return World::Current().Get<PhysicsWorld>(); }

void PhysicsWorld::InstallStages() {
    // The stages belong to the world's schedule, as this world does.
    if (FrameSchedule::Has("physics")) return;
    // The stages look up Current() on every run and capture no pointer, so they act on whichever
    // world is current at that moment.
    FrameSchedule::AddFixed("physics", stage::Physics, [] { Current().Simulate(Time::fixedDeltaTime()); });
    FrameSchedule::AddFixed("triggers", stage::Triggers, [] { Current().Triggers(); });
}

// Adding a collider twice does nothing, since physicsEntry marks it as present.
void PhysicsWorld::Add(Collider* c) {
    if (c->physicsEntry) return;
    auto e = std::make_unique<Entry>();
    e->collider = c;
    e->ref = Ref<Collider>(c);
    e->object = std::make_unique<btCollisionObject>();
    e->object->setUserPointer(e.get());
    e->is2D = c->is2D();
    e->index = entries_.size();
    c->physicsEntry = e.get();
    // The forced sync builds the shape and puts the object in Bullet's world, so a new collider
    // can be hit at once, even if no transform changes before the next query.
    SyncEntry(*e, true);
    entries_.push_back(std::move(e));
}

void PhysicsWorld::Remove(Collider* c) {
    auto* e = static_cast<Entry*>(c->physicsEntry);
    if (!e) return;
    c->physicsEntry = nullptr;
    // Has to come before the entry is destroyed below, because Bullet holds a raw pointer to the
    // object.
    if (e->object->getBroadphaseHandle()) impl_->world.removeCollisionObject(e->object.get());
    std::size_t i = e->index;
    // The last entry takes the freed slot, so removal costs the same at any size but the order of
    // entries_ changes. If the entry is already last, the swap does nothing.
    std::swap(entries_[i], entries_.back());
    entries_[i]->index = i;
    entries_.pop_back();
}

// Only marks the shape; SyncEntry rebuilds it later, so several changes in a row cost one rebuild.
// The stored epoch is reset as well, since Sync would otherwise skip a collider whose size changed
// while nothing moved.
void PhysicsWorld::ShapeChanged(Collider* c) {
    if (auto* e = static_cast<Entry*>(c->physicsEntry)) e->shapeDirty = true;
    syncedEpoch_ = 0;
}

void PhysicsWorld::AddBody(Rigidbody* b) {
    if (std::find(bodies_.begin(), bodies_.end(), b) == bodies_.end()) bodies_.push_back(b);
    BodiesChanged();
}

void PhysicsWorld::RemoveBody(Rigidbody* b) {
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
    // Entries hold plain pointers to bodies, so they are cleared right here and not left for the
    // next sync, when the body may be gone.
    for (auto& e : entries_)
        if (e->body == b) e->body = nullptr;
    BodiesChanged();
}

// Brings one entry up to date in this order: body, shape, pose, flags, then broadphase. Without
// `force` it returns early when the transform version, layer, shape and trigger flag are all
// unchanged.
void PhysicsWorld::SyncEntry(Entry& e, bool force) {
    Transform* t = e.collider->transform();
    std::uint64_t v = t->changeVersion();
    GameObject* go = e.collider->gameObject();
    bool layerChanged = go->layer() != e.layer;
    // Done before the early return, so a collider that stands still still learns of a body added
    // or removed around it. A changed transform also triggers the lookup.
    if (e.bodyEpoch != bodyEpoch_ || v != e.version || force) {
        e.body = e.collider->attachedRigidbody();
        e.bodyEpoch = bodyEpoch_;
    }
    bool trigger = e.collider->isTrigger();
    if (!force && !layerChanged && !e.shapeDirty && v == e.version && trigger == e.trigger) return;

    Vector3 pos = t->position();
    Quaternion rot = t->rotation();
    Vector3 scale = t->lossyScale();
    e.version = t->changeVersion();
    // The scale is baked into the Bullet shape, so a new scale means a new shape, while moving or
    // turning keeps the old one.
    if (e.shapeDirty || !(scale == e.scale) || !e.shape) {
        e.desc = e.collider->Shape(scale);
        auto shape = MakeShape(e.desc);
        // Taking the object out leaves it without a broadphase handle, and that makes the code
        // further down add it again with the new shape's box.
        if (e.object->getBroadphaseHandle()) impl_->world.removeCollisionObject(e.object.get());
        // The object is pointed at the new shape before the next line frees the old one, so it
        // never refers to a dead shape.
        e.object->setCollisionShape(shape.get());
        e.shape = std::move(shape);
        e.scale = scale;
        e.shapeDirty = false;
    }
    // The offset is turned with the collider: a center of (1, 0, 0) under a quarter turn about z
    // lies at pos + (0, 1, 0).
    e.worldCenter = pos + rot * e.desc.center;
    e.rotation = rot;
    if (e.is2D) {
        e.worldCenter.z = 0.0f;
        // Only the turn about z counts in the plane.
        e.rotation = Quaternion::Euler(0.0f, 0.0f, rot.eulerAngles().z);
    }
    e.object->setWorldTransform(btTransform(B(e.rotation), B(e.worldCenter)));
    e.trigger = trigger;
    // Static to Bullet even on a moving body, since positions come from the transforms and Bullet
    // does no simulation here.
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e.object->setCollisionFlags(flags);
    // The filter group is given when the object is added, so a layer change needs a removal and a
    // new add; a plain move only refreshes the box.
    if (!e.object->getBroadphaseHandle() || layerChanged) {
        if (e.object->getBroadphaseHandle()) impl_->world.removeCollisionObject(e.object.get());
        e.layer = go->layer();
        // Each layer is one bit, so the layer is cut to 0..31 to keep the shift valid. The mask of
        // -1 excludes nothing; filtering is left to QueryFilter.
        impl_->world.addCollisionObject(e.object.get(), static_cast<int>(1u << (e.layer & 31)), -1);
    } else {
        impl_->world.updateSingleAabb(e.object.get());
    }
}

void PhysicsWorld::Sync() {
    // Nothing moved and no shape changed: the world is as it was. (A layer change alone is
    // picked up at the next step.)
    if (syncedEpoch_ == Transform::changeEpoch()) return;
    for (auto& e : entries_) SyncEntry(*e, false);
    syncedEpoch_ = Transform::changeEpoch();
}

// Turns an infinite or huge distance into one that ends just past everything in the tree. Infinity
// times a zero direction component is NaN, which would spoil the end point of a ray.
float PhysicsWorld::ClipDistance(Vector3 origin, float maxDistance) const {
    if (std::isfinite(maxDistance) && maxDistance < 1e7f) return maxDistance;
    btVector3 mn, mx;
    impl_->broadphase.getBroadphaseAabb(mn, mx);
    Vector3 c = V((mn + mx) * 0.5f);
    // Distance to the centre of all boxes, plus half their diagonal, plus 1 to spare. For bounds
    // from (-3, -4, 0) to (3, 4, 0) and an origin at (20, 0, 0) that is 20 + 5 + 1 = 26.
    float reach = (origin - c).magnitude() + V(mx - mn).magnitude() * 0.5f + 1.0f;
    if (!std::isfinite(reach)) reach = 1e7f;
    return std::min(maxDistance, reach);
}

void PhysicsWorld::Step(float dt) {
    Simulate(dt);
    Triggers();
}

// Visits every entry without Sync's shortcut, which would miss changes that leave the transform
// epoch alone, such as a new layer.
void PhysicsWorld::Simulate(float dt) {
    for (auto& e : entries_) SyncEntry(*e, false);
    syncedEpoch_ = Transform::changeEpoch();
    Integrate(dt);
}

// Moves each active, non-kinematic body by its velocity, then looks for solid contacts of its
// colliders and moves it out again. Bodies are handled one after another, so a later body meets
// the earlier ones where they ended up.
void PhysicsWorld::Integrate(float dt) {
    for (Rigidbody* b : bodies_) {
        GameObject* go = b->gameObject();
        if (!go || !go->activeInHierarchy() || b->isKinematic) continue;
        Transform* t = b->transform();
        b->Integrate(dt, gravity);
        t->SetPosition(t->position() + b->velocity() * dt);
        // Pushed out of the solid colliders it ran into, a few passes for corners.
        for (int pass = 0; pass < 3; ++pass) {
            Vector3 push;
            bool touched = false;
            for (auto& e : entries_) {
                if (e->body != b || e->trigger) continue;
                // The body has just moved, so its collider must be synced again or the contact
                // test would run at the old place.
                SyncEntry(*e, false);
                // Triggers are left out on both sides: they never push a body.
                QueryFilter f{-1, false, e->is2D};
                Overlaps cb(f, e->object.get());
                impl_->world.contactTest(e->object.get(), cb);
                for (Entry* other : cb.found) {
                    // Colliders of the same body may overlap freely.
                    if (other->body == b) continue;
                    auto [n, d] = cb.deepest[other];
                    Vector3 normal = V(n);
                    // The normal points at this body and d is zero or negative: d = -0.2 on a
                    // floor with normal (0, 1, 0) pushes up by 0.2.
                    push += normal * -d;
                    b->StopAgainst(normal);
                    touched = true;
                }
            }
            if (!touched) break;
            // Leaves the entries behind the transforms. The next pass syncs this body's solid
            // colliders, and Triggers calls Sync for the rest.
            t->SetPosition(t->position() + push);
        }
    }
}

// Finds the pairs in two steps, boxes first and exact shapes second, then sends events once the
// new set is complete. Listeners therefore run after the search and cannot disturb its loop over
// entries_.
void PhysicsWorld::Triggers() {
    Sync();
    std::map<std::pair<int, int>, Pair> now;
    std::vector<Entry*> found;
    for (auto& e : entries_) {
        if (!e->trigger) continue;
        const btCollisionObject* self = e->object.get();
        BoxCandidates candidates(QueryFilter{-1, true, e->is2D}, self);
        btVector3 lo, hi;
        self->getCollisionShape()->getAabb(self->getWorldTransform(), lo, hi);
        impl_->broadphase.aabbTest(lo, hi, candidates);
        found.clear();
        for (btCollisionObject* other : candidates.found) {
            // An empty optional means the pair needs the general solver; a plain false means the
            // shapes were tested and do not touch.
            if (std::optional<bool> simple = SimpleOverlap(self, other)) {
                if (*simple) found.push_back(EntryOf(other));
                continue;
            }
            // The filter has already been applied to the candidates, so here the callback only
            // tells whether there is a contact at distance 0 or below.
            Overlaps cb(QueryFilter{-1, true, e->is2D}, self);
            impl_->world.contactPairTest(e->object.get(), other, cb);
            if (!cb.found.empty()) found.push_back(EntryOf(other));
        }
        for (Entry* o : found) {
            if (!o) continue;
            if (!e->body && !o->body) continue;   // a pair needs a rigid body on one side
            if (e->body && e->body == o->body) continue;  // parts of one body
            int a = e->collider->GetInstanceID(), b = o->collider->GetInstanceID();
            // Two triggers find each other from both sides, and the sorted ids make that one key.
            // For ids 7 and 3 the key is (3, 7) and the collider with id 3 becomes `a`.
            auto key = std::minmax(a, b);
            if (now.count(key)) continue;
            now.emplace(key, a < b ? Pair{e->ref, o->ref} : Pair{o->ref, e->ref});
        }
    }
    // The new pairs are stored before any listener runs, and the loops below walk local copies, so
    // a change to pairs_ during a callback does not upset them.
    auto previous = std::move(pairs_);
    pairs_ = now;

    enum Phase { Enter, Stay, Exit };
    auto send = [](Collider* self, Collider* other, Phase phase) {
        if (!self) return;
        GameObject* own = self->gameObject();
        Rigidbody* body = self->attachedRigidbody();
        GameObject* bodyObject = body ? body->gameObject() : nullptr;
        // Both the collider's object and its body's object are told. When they are the same, the
        // second slot is null, so a listener is not called twice.
        for (GameObject* go : {own, bodyObject == own ? nullptr : bodyObject}) {
            if (!go) continue;
            for (Component* c : go->GetComponents<Component>()) {
                auto* l = dynamic_cast<TriggerListener*>(c);
                if (!l || !c->isRunning()) continue;
                if (phase == Enter) l->OnTriggerEnter(other);
                else if (phase == Stay) l->OnTriggerStay(other);
                else l->OnTriggerExit(other);
            }
        }
    };
    // Both colliders of a pair hear of it, the one with the smaller id first.
    for (auto& [key, p] : now) {
        Phase ph = previous.count(key) ? Stay : Enter;
        send(p.a.get(), p.b.get(), ph);
        send(p.b.get(), p.a.get(), ph);
    }
    // A pair also ends when one of its colliders left the world, since it is then no longer found.
    // The Refs stand in for the entries, which may be freed by now.
    for (auto& [key, p] : previous) {
        if (now.count(key)) continue;
        send(p.a.get(), p.b.get(), Exit);
        send(p.b.get(), p.a.get(), Exit);
    }
}

// Finds the nearest 3D collider along the ray. `hit` may be null when only yes or no matters, and
// it is left untouched on a miss.
bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int mask) {
    if (RefuseNaN(NotNaN(ray.origin) && NotNaN(ray.direction) && NotNaN(maxDistance), "Raycast")) return false;
    if (!Finite(ray.origin) || ray.direction.sqrMagnitude() < 1e-12f || !(maxDistance > 0)) return false;
    Sync();
    float dist = ClipDistance(ray.origin, maxDistance);
    btVector3 from = B(ray.origin), to = B(ray.origin + ray.direction * dist);
    ClosestRay cb(from, to, QueryFilter{mask, queriesHitTriggers, false});
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        Entry* e = EntryOf(cb.m_collisionObject);
        hit->point = V(cb.m_hitPointWorld);
        hit->normal = V(cb.m_hitNormalWorld.normalized());
        // The fraction refers to the clipped ray, so it is multiplied by `dist` and not by
        // maxDistance.
        hit->distance = cb.m_closestHitFraction * dist;
        hit->collider = e->collider;
    }
    return true;
}

RaycastHit2D PhysicsWorld::Raycast2D(Vector2 origin, Vector2 direction, float distance, int mask) {
    RaycastHit2D out;
    if (RefuseNaN(NotNaN(origin.x) && NotNaN(origin.y) && NotNaN(direction.x) && NotNaN(direction.y) &&
                      NotNaN(distance),
                  "Raycast2D"))
        return out;
    Vector3 d{direction.x, direction.y, 0.0f};
    if (d.sqrMagnitude() < 1e-12f || !(distance >= 0)) return out;
    // With a unit direction, `dist` is a length in world units, so the hit distance below does not
    // depend on how long the caller's vector was.
    d = d.normalized();
    Sync();
    Vector3 o{origin.x, origin.y, 0.0f};
    float dist = ClipDistance(o, distance);
    if (dist <= 0) return out;
    // The ray runs at z = 0, through the middle of the slabs that stand for 2D shapes, so it meets
    // their side walls.
    btVector3 from = B(o), to = B(o + d * dist);
    ClosestRay cb(from, to, QueryFilter{mask, queriesHitTriggers, true});
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return out;
    out.point = {cb.m_hitPointWorld.x(), cb.m_hitPointWorld.y()};
    Vector2 n{cb.m_hitNormalWorld.x(), cb.m_hitNormalWorld.y()};
    out.normal = n.normalized();
    out.distance = cb.m_closestHitFraction * dist;
    // Given relative to the distance asked for, which clipping may have shortened: a hit at 2.5 of
    // 10 is 0.25. An infinite distance has no such share, so the fraction of the clipped ray is
    // used.
    out.fraction = distance > 0 && std::isfinite(distance) ? out.distance / distance : cb.m_closestHitFraction;
    out.collider = EntryOf(cb.m_collisionObject)->collider;
    return out;
}

namespace {
// Bullet reports hits in the order of its tree, which shifts as objects move; sorting by id gives
// callers a steady order.
std::vector<Collider*> SortedById(const std::vector<PhysicsWorld::Entry*>& found) {
    std::vector<Collider*> out;
    out.reserve(found.size());
    for (auto* e : found) out.push_back(e->collider);
    std::sort(out.begin(), out.end(),
              [](Collider* a, Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return out;
}
}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int mask) {
    if (RefuseNaN(NotNaN(center) && NotNaN(radius), "OverlapSphere")) return {};
    if (!Finite(center) || !(radius >= 0) || !std::isfinite(radius)) return {};
    Sync();
    // A radius of 0 is allowed and acts as a tiny sphere, in effect a point test; negative radii
    // were refused above.
    btSphereShape shape(std::max(radius, kMinRadius));
    // The probe is never added to the world, so other queries cannot hit it and nothing has to be
    // removed afterwards.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), B(center)));
    Overlaps cb(QueryFilter{mask, queriesHitTriggers, false}, &probe);
    impl_->world.contactTest(&probe, cb);
    return SortedById(cb.found);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                                int mask) {
    if (RefuseNaN(NotNaN(center) && NotNaN(halfExtents) && NotNaN(orientation), "OverlapBox")) return {};
    if (!Finite(center) || !Finite(halfExtents)) return {};
    Sync();
    ColliderShape desc;
    desc.halfExtents = halfExtents;
    auto shape = MakeShape(desc);
    btCollisionObject probe;
    probe.setCollisionShape(shape.get());
    // The rotation is normalized because Bullet expects a unit quaternion for a pure turn.
    probe.setWorldTransform(btTransform(B(Quaternion::Normalize(orientation)), B(center)));
    Overlaps cb(QueryFilter{mask, queriesHitTriggers, false}, &probe);
    impl_->world.contactTest(&probe, cb);
    return SortedById(cb.found);
}

namespace {
// Sweeps `shape` from `start` along `direction` for `length`, then puts whatever overlaps
// the start at distance 0 (Bullet's own fraction-0 normal means nothing).
std::vector<RaycastHit> SweepAll(btCollisionWorld& world, btConvexShape& shape, const btTransform& start,
                                 Vector3 direction, float length, const QueryFilter& filter) {
    btTransform end = start;
    // `direction` has to be a unit vector, or `length` and the distances worked out from it would
    // not be world units; both callers normalize it.
    end.setOrigin(start.getOrigin() + B(direction * length));
    AllSweep sweep(filter);
    world.convexSweepTest(&shape, start, end, sweep);

    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(start);
    Overlaps inside(filter, &probe);
    world.contactTest(&probe, inside);

    std::vector<RaycastHit> out;
    Vector3 origin = V(start.getOrigin());
    for (PhysicsWorld::Entry* e : inside.found) out.push_back({origin, -direction, 0.0f, e->collider});
    for (auto& [e, h] : sweep.hits) {
        // An object that already overlaps the start can show up in the sweep too; it is listed
        // once, at distance 0.
        if (inside.deepest.count(e)) continue;
        out.push_back({V(h.point), V(h.normal.normalized()), h.fraction * length, e->collider});
    }
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        // Equal distances are common, as every overlap at the start has 0, so the id settles their
        // order.
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->GetInstanceID() < b.collider->GetInstanceID();
    });
    return out;
}
}  // namespace

std::vector<RaycastHit> PhysicsWorld::BoxCastAll(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                                 Vector3 direction, float maxDistance, int mask) {
    if (RefuseNaN(NotNaN(center) && NotNaN(halfExtents) && NotNaN(orientation) && NotNaN(direction) &&
                      NotNaN(maxDistance),
                  "BoxCastAll"))
        return {};
    if (!Finite(center) || !Finite(halfExtents) || direction.sqrMagnitude() < 1e-12f || !(maxDistance > 0))
        return {};
    Sync();
    Vector3 dir = direction.normalized();
    float length = ClipDistance(center, maxDistance);
    ColliderShape desc;
    desc.halfExtents = halfExtents;
    auto shape = MakeShape(desc);
    btTransform start(B(Quaternion::Normalize(orientation)), B(center));
    // The shape is owned by this function, and the sweep returns plain hits that do not refer to
    // it.
    return SweepAll(impl_->world, static_cast<btConvexShape&>(*shape), start, dir, length,
                    QueryFilter{mask, queriesHitTriggers, false});
}

std::vector<RaycastHit> PhysicsWorld::CapsuleCastAll(Vector3 p1, Vector3 p2, float radius, Vector3 direction,
                                                     float maxDistance, int mask) {
    if (RefuseNaN(NotNaN(p1) && NotNaN(p2) && NotNaN(radius) && NotNaN(direction) && NotNaN(maxDistance),
                  "CapsuleCastAll"))
        return {};
    if (!Finite(p1) || !Finite(p2) || !std::isfinite(radius) || direction.sqrMagnitude() < 1e-12f ||
        !(maxDistance > 0))
        return {};
    Sync();
    Vector3 dir = direction.normalized();
    Vector3 mid = (p1 + p2) * 0.5f;
    float length = ClipDistance(mid, maxDistance);
    // p1 and p2 are the centres of the two caps, so their distance is the height Bullet wants.
    // Points 2 apart with radius 0.5 make a capsule 3 long, centred between them.
    Vector3 axis = p2 - p1;
    float r = std::max(std::fabs(radius), kMinRadius);
    std::unique_ptr<btConvexShape> shape;
    Quaternion rot = Quaternion::identity();
    // Ends this close together give no axis to turn towards, so the capsule becomes a sphere.
    if (axis.magnitude() < 1e-6f) {
        shape = std::make_unique<btSphereShape>(r);
    } else {
        shape = std::make_unique<btCapsuleShape>(r, axis.magnitude());
        // Bullet's plain capsule stands along y and is turned onto the line from p1 to p2.
        rot = Quaternion::FromToRotation(Vector3::up(), axis);
    }
    btTransform start(B(rot), B(mid));
    return SweepAll(impl_->world, *shape, start, dir, length, QueryFilter{mask, queriesHitTriggers, false});
}

std::vector<Collider*> PhysicsWorld::Colliders() const {
    std::vector<Collider*> out;
    for (auto& e : entries_) out.push_back(e->collider);
    std::sort(out.begin(), out.end(),
              [](Collider* a, Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return out;
}

// Bounds of a running collider, from what the world last synced (synced first).
Bounds ColliderWorldBounds(const Collider& c) {
    auto* e = static_cast<PhysicsWorld::Entry*>(c.physicsEntry);
    // A collider without an entry is not in the world and gets default bounds.
    if (!e) return Bounds();
    PhysicsWorld::Current().Sync();
    Vector3 ext = LocalExtents(e->desc);
    Matrix4x4 m = Matrix4x4::TRS(Vector3::zero(), e->rotation, Vector3::one());
    // Turns each half axis by itself and adds up the absolute parts, which gives the tightest box
    // around the turned one. Extents (1, 1, 0) at 45 degrees about z give about 0.707 + 0.707 =
    // 1.414 in x and y. For round shapes the result can be larger than needed.
    Vector3 ax = m.MultiplyVector({ext.x, 0, 0}), ay = m.MultiplyVector({0, ext.y, 0}),
            az = m.MultiplyVector({0, 0, ext.z});
    Vector3 world{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                  std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    // Bounds takes the full size, hence twice the half extents.
    return Bounds(e->worldCenter, world * 2.0f);
}

}  // namespace engine
