#pragma once
// A body that moves its GameObject (and the colliders on it and its children). Dynamic
// bodies fall with gravity, take forces and are pushed out of the static and kinematic
// colliders they run into; kinematic bodies follow their transform and only take part in
// triggers and queries. Motion is integrated once per fixed step (semi-implicit Euler).
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 2;
inline constexpr int FreezePositionY = 4;
inline constexpr int FreezePositionZ = 8;
inline constexpr int FreezeRotationX = 16;
inline constexpr int FreezeRotationY = 32;
inline constexpr int FreezeRotationZ = 64;
inline constexpr int FreezePosition = 14;
inline constexpr int FreezeRotation = 112;
inline constexpr int FreezeAll = 126;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
    ENGINE_OBJECT(Rigidbody, Component)

    ~Rigidbody() override;

    float mass() const noexcept { return mass_; }
    void SetMass(float m);  // > 0, else refused with a warning
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = RigidbodyConstraints::None;
    Vector3 velocity() const noexcept { return velocity_; }
    void SetVelocity(Vector3 v);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);

    void Awake() override;
    void OnDestroy() override;

    // For the physics world: integrates one step of `dt` seconds under `gravity`.
    void Integrate(float dt, Vector3 gravity);
    // Removes the velocity that points into a surface with this normal.
    void StopAgainst(Vector3 normal);

private:
    Vector3 Constrained(Vector3 v) const;
    float mass_ = 1.0f;
    Vector3 velocity_;
    Vector3 force_;         // Force and Acceleration (already divided by mass), this step
    Vector3 pendingDelta_;  // Impulse and VelocityChange, applied at the next step
};

}  // namespace engine
