/*
 * Describes each collider as a ColliderShape with the scale applied, and keeps the physics world
 * informed of colliders that start, stop or change. Setters store the value and call ShapeChanged,
 * which passes the news on; Shape computes its result afresh from the current fields.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Bounds ColliderWorldBounds(const Collider& c);  // PhysicsWorld.cpp

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
}  // namespace

void Collider::SetIsTrigger(bool trigger) {
    // Setting the same value again must not cost a rebuild.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

Bounds Collider::bounds() const { return ColliderWorldBounds(*this); }

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

void Collider::OnEnable() { PhysicsWorld::Current().Add(this); }
void Collider::OnDisable() {
    // A world already gone has dropped the record itself.
    if (auto* w = World::Current().Find<PhysicsWorld>()) w->Remove(this);
}

void Collider::ShapeChanged() {
    // Without a record the world has nothing to refresh, and the stored fields are enough for the
    // next call of Shape.
    if (physicsEntry) PhysicsWorld::Current().ShapeChanged(this);
}

// The centre keeps the sign of the scale while the extents drop it: centre 1 and size 2 under
// scale -3 give centre -3 and half extent 3.
ColliderShape BoxCollider::Shape(Vector3 s) const {
    ColliderShape out;
    out.kind = ColliderShape::Box;
    out.center = Vector3::Scale(center_, s);
    out.halfExtents = Abs(Vector3::Scale(size_, s)) * 0.5f;
    return out;
}

// A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1, 2, -3) becomes
// 1.5.
ColliderShape SphereCollider::Shape(Vector3 s) const {
    ColliderShape out;
    out.kind = ColliderShape::Sphere;
    out.center = Vector3::Scale(center_, s);
    out.radius = std::fabs(radius_) * MaxOf(s);
    return out;
}

void CapsuleCollider::SetDirection(int d) {
    // A refused value leaves the old direction and shape in place.
    if (d < 0 || d > 2) {
        Debug::LogWarning("CapsuleCollider.direction must be 0, 1 or 2");
        return;
    }
    direction_ = d;
    ShapeChanged();
}

ColliderShape CapsuleCollider::Shape(Vector3 s) const {
    ColliderShape out;
    out.kind = ColliderShape::Capsule;
    out.center = Vector3::Scale(center_, s);
    Vector3 a = Abs(s);
    // Height follows the capsule's own axis, radius the larger of the other two. Along y with
    // radius 0.5, height 2 and scale (2, 3, 1), the radius becomes 1 and the height 6.
    float along = direction_ == 0 ? a.x : direction_ == 2 ? a.z : a.y;
    float across = direction_ == 0 ? std::max(a.y, a.z) : direction_ == 2 ? std::max(a.x, a.y) : std::max(a.x, a.z);
    out.radius = std::fabs(radius_) * across;
    out.height = std::fabs(height_) * along;
    out.direction = direction_;
    return out;
}

ColliderShape BoxCollider2D::Shape(Vector3 s) const {
    ColliderShape out;
    out.kind = ColliderShape::Box2D;
    // Depth is dropped, so neither the scale's z nor a collider's place in the z direction enters
    // the 2D shape.
    out.center = {offset_.x * s.x, offset_.y * s.y, 0.0f};
    out.halfExtents = {std::fabs(size_.x * s.x) * 0.5f, std::fabs(size_.y * s.y) * 0.5f, 0.0f};
    return out;
}

ColliderShape CircleCollider2D::Shape(Vector3 s) const {
    ColliderShape out;
    out.kind = ColliderShape::Circle2D;
    out.center = {offset_.x * s.x, offset_.y * s.y, 0.0f};
    // Only x and y count, and the larger wins, which keeps the circle round under uneven scale.
    out.radius = std::fabs(radius_) * std::max(std::fabs(s.x), std::fabs(s.y));
    return out;
}

}  // namespace engine
