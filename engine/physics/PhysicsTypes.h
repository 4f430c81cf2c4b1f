#pragma once

namespace engine {
// Registers Collider, BoxCollider, SphereCollider, CapsuleCollider, BoxCollider2D,
// CircleCollider2D and Rigidbody. Idempotent.
void RegisterPhysicsTypes();
}  // namespace engine
