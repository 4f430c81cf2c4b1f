/*
 * Describes the physics components to the engine's type system: one StaticType per class builds a
 * TypeInfo that names the class, its base and the properties that can be read and set by name.
 * Each description is built on the first call of its StaticType and kept in a function static, so
 * later calls return the same object. RegisterPhysicsTypes calls them up front, so the types are
 * known before anything asks for them by name.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

const TypeInfo& Collider::StaticType() {
    // The static initializer runs the whole builder chain once, even if two threads arrive
    // together; a property added to the chain needs no other registration step.
    static const TypeInfo& type = TypeInfo::Build<Collider, Behaviour>("Collider")
                                      .Abstract()
                                      .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
    return type;
}

const TypeInfo& BoxCollider::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<BoxCollider, Collider>("BoxCollider")
                                      .Property("center", &BoxCollider::center, &BoxCollider::SetCenter)
                                      .Property("size", &BoxCollider::size, &BoxCollider::SetSize);
    return type;
}

const TypeInfo& SphereCollider::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<SphereCollider, Collider>("SphereCollider")
                                      .Property("center", &SphereCollider::center, &SphereCollider::SetCenter)
                                      .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
    return type;
}

const TypeInfo& CapsuleCollider::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<CapsuleCollider, Collider>("CapsuleCollider")
                                      .Property("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter)
                                      .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
                                      .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
                                      .Property("direction", &CapsuleCollider::direction,
                                                &CapsuleCollider::SetDirection);
    return type;
}

const TypeInfo& BoxCollider2D::StaticType() {
    // The 2D shapes derive straight from Collider, not from their 3D counterparts, and call their
    // centre "offset".
    static const TypeInfo& type = TypeInfo::Build<BoxCollider2D, Collider>("BoxCollider2D")
                                      .Property("offset", &BoxCollider2D::offset, &BoxCollider2D::SetOffset)
                                      .Property("size", &BoxCollider2D::size, &BoxCollider2D::SetSize);
    return type;
}

const TypeInfo& CircleCollider2D::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<CircleCollider2D, Collider>("CircleCollider2D")
                                      .Property("offset", &CircleCollider2D::offset, &CircleCollider2D::SetOffset)
                                      .Property("radius", &CircleCollider2D::radius, &CircleCollider2D::SetRadius);
    return type;
}

const TypeInfo& Rigidbody::StaticType() {
    // Property goes through a getter and a setter, while Field takes a pointer to the data member,
    // so a write through a Field runs no Rigidbody code.
    static const TypeInfo& type = TypeInfo::Build<Rigidbody, Component>("Rigidbody")
                                      .Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
                                      .Field("useGravity", &Rigidbody::useGravity)
                                      .Field("isKinematic", &Rigidbody::isKinematic)
                                      .Field("constraints", &Rigidbody::constraints)
                                      .Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity)
                                      .NotSerialized();
    return type;
}

// The returned references are dropped on purpose: the calls matter for running the static
// initializers. Collider has no call of its own here and appears as the base type of the five
// shapes.
void RegisterPhysicsTypes() {
    BoxCollider::StaticType();
    SphereCollider::StaticType();
    CapsuleCollider::StaticType();
    BoxCollider2D::StaticType();
    CircleCollider2D::StaticType();
    Rigidbody::StaticType();
}

}  // namespace engine
