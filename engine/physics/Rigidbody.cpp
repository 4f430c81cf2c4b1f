/*
 * Gathers forces and impulses into one velocity per body. AddForce only accumulates; Integrate
 * folds the sums into velocity_ once per step and empties them. Awake enters the body in the
 * physics world, which keeps a plain pointer, so OnDestroy has to take it out again.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Rigidbody::~Rigidbody() = default;

void Rigidbody::SetMass(float m) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(m > 0) || !std::isfinite(m)) {
        Debug::LogWarning("Rigidbody.mass must be positive and finite");
        return;
    }
    mass_ = m;
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        Debug::LogWarning("Rigidbody.velocity must be finite");
        return;
    }
    velocity_ = Constrained(v);
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
    if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.z)) {
        Debug::LogWarning("Rigidbody.AddForce: the force must be finite");
        return;
    }
    // With mass 2 and dt 0.02, a Force of 10 adds 0.1 to the velocity, an Impulse of 10 adds 5.
    switch (mode) {
    case ForceMode::Force: force_ += f / mass_; break;
    case ForceMode::Acceleration: force_ += f; break;
    case ForceMode::Impulse: pendingDelta_ += f / mass_; break;
    case ForceMode::VelocityChange: pendingDelta_ += f; break;
    default: Debug::LogWarning("Rigidbody.AddForce: unknown ForceMode"); break;
    }
}

void Rigidbody::Awake() { PhysicsWorld::Current().AddBody(this); }
void Rigidbody::OnDestroy() {
    if (auto* w = World::Current().Find<PhysicsWorld>()) w->RemoveBody(this);
}

Vector3 Rigidbody::Constrained(Vector3 v) const {
    if (constraints & RigidbodyConstraints::FreezePositionX) v.x = 0;
    if (constraints & RigidbodyConstraints::FreezePositionY) v.y = 0;
    if (constraints & RigidbodyConstraints::FreezePositionZ) v.z = 0;
    return v;
}

void Rigidbody::Integrate(float dt, Vector3 gravity) {
    Vector3 accel = force_;
    if (useGravity) accel += gravity;
    velocity_ = Constrained(velocity_ + pendingDelta_ + accel * dt);
    force_ = {};
    pendingDelta_ = {};
}

void Rigidbody::StopAgainst(Vector3 n) {
    // n must have unit length. Velocity (3, -4, 0) against normal (0, 1, 0) gives into = -4 and
    // leaves (3, 0, 0).
    float into = Vector3::Dot(velocity_, n);
    if (into < 0) velocity_ -= n * into;
}

}  // namespace engine
