#pragma once
// Queries of the physics world and its settings, as scripts know them. Every query sees the
// transforms as they are at the call. Masks are layer bit masks; one hit per collider.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Ray.h"

namespace engine {

class Collider;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;
    Transform* transform() const;
};

struct RaycastHit2D {
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;
    float fraction = 0.0f;
    Collider* collider = nullptr;
    Transform* transform() const;
};

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 4;  // layer 2
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = -1;
    static constexpr float Infinity = 3.40282347e38f;

    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    // Colliders are convex, so back faces never face a query; kept for scripts that set it.
    static bool queriesHitBackfaces();
    static void SetQueriesHitBackfaces(bool hit);

    // Nearest hit along the ray within maxDistance.
    static bool Raycast(const Ray& ray, RaycastHit* hit = nullptr, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit = nullptr, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers);
    // Colliders overlapping the shape, by instance id.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers);
    static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                             Quaternion orientation = Quaternion::identity(),
                                             int layerMask = AllLayers);
    // Every collider the swept shape meets, nearest first; those overlapping the start are
    // reported at distance 0, point = start, normal = -direction.
    static std::vector<RaycastHit> BoxCastAll(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                              Quaternion orientation = Quaternion::identity(),
                                              float maxDistance = Infinity, int layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit> CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                  float maxDistance = Infinity,
                                                  int layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                 float maxDistance = Infinity, int layerMask = DefaultRaycastLayers) {
        return CapsuleCastAll(origin, origin, radius, direction, maxDistance, layerMask);
    }
    // Brings the world up to date with moved transforms now (queries do this themselves).
    static void SyncTransforms();
    // Advances the simulation by one fixed step and sends trigger messages.
    static void Simulate(float step);
};

class Physics2D {
public:
    static constexpr int DefaultRaycastLayers = Physics::DefaultRaycastLayers;
    // Nearest 2D collider along the ray; a hit with collider == null when nothing is hit.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Physics::Infinity,
                                int layerMask = DefaultRaycastLayers);
};

}  // namespace engine
