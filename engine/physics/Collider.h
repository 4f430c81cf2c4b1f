#pragma once
// Collision shapes of a GameObject. A collider belongs to the nearest Rigidbody at or above
// its object; without one it is static. Shapes follow the transform's position, rotation
// and lossyScale. 2D colliders live in the x-y plane and answer only the 2D queries.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Rigidbody;

// What the physics world builds a Bullet shape from (world-scaled sizes, local offset).
struct ColliderShape {
    enum Kind { Box, Sphere, Capsule, Box2D, Circle2D };
    Kind kind = Box;
    Vector3 center;       // in the object's space, already scaled
    Vector3 halfExtents;  // Box, Box2D
    float radius = 0.0f;  // Sphere, Capsule, Circle2D
    float height = 0.0f;  // Capsule: full height, caps included
    int direction = 1;    // Capsule: 0 x, 1 y, 2 z
};

class Collider : public Behaviour {
    ENGINE_OBJECT(Collider, Behaviour)

    bool isTrigger() const noexcept { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // World-space box around the shape; empty (zero box at the origin) while not running.
    Bounds bounds() const;
    // The Rigidbody this collider moves with (itself or an ancestor's), or null.
    Rigidbody* attachedRigidbody() const;
    virtual bool is2D() const { return false; }
    // The shape with the transform's lossyScale applied.
    virtual ColliderShape Shape(Vector3 lossyScale) const = 0;

    void OnEnable() override;
    void OnDisable() override;

    // The physics world's record of this collider while it is running.
    void* physicsEntry = nullptr;

protected:
    // Size or offset changed: the world rebuilds the shape before its next use.
    void ShapeChanged();

private:
    bool isTrigger_ = false;
};

class BoxCollider : public Collider {
    ENGINE_OBJECT(BoxCollider, Collider)
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c) { center_ = c; ShapeChanged(); }
    Vector3 size() const { return size_; }
    void SetSize(Vector3 s) { size_ = s; ShapeChanged(); }
    ColliderShape Shape(Vector3 lossyScale) const override;

private:
    Vector3 center_;
    Vector3 size_{1.0f, 1.0f, 1.0f};
};

class SphereCollider : public Collider {
    ENGINE_OBJECT(SphereCollider, Collider)
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c) { center_ = c; ShapeChanged(); }
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; ShapeChanged(); }
    ColliderShape Shape(Vector3 lossyScale) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
    ENGINE_OBJECT(CapsuleCollider, Collider)
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c) { center_ = c; ShapeChanged(); }
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; ShapeChanged(); }
    float height() const { return height_; }
    void SetHeight(float h) { height_ = h; ShapeChanged(); }
    // 0 x, 1 y, 2 z; anything else is refused.
    int direction() const { return direction_; }
    void SetDirection(int d);
    ColliderShape Shape(Vector3 lossyScale) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

class BoxCollider2D : public Collider {
    ENGINE_OBJECT(BoxCollider2D, Collider)
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 o) { offset_ = o; ShapeChanged(); }
    Vector2 size() const { return size_; }
    void SetSize(Vector2 s) { size_ = s; ShapeChanged(); }
    bool is2D() const override { return true; }
    ColliderShape Shape(Vector3 lossyScale) const override;

private:
    Vector2 offset_;
    Vector2 size_{1.0f, 1.0f};
};

class CircleCollider2D : public Collider {
    ENGINE_OBJECT(CircleCollider2D, Collider)
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 o) { offset_ = o; ShapeChanged(); }
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; ShapeChanged(); }
    bool is2D() const override { return true; }
    ColliderShape Shape(Vector3 lossyScale) const override;

private:
    Vector2 offset_;
    float radius_ = 0.5f;
};

// Components that want trigger messages derive from this as well as from Component.
// `other` is null when the other collider was destroyed.
class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    virtual void OnTriggerEnter(Collider* other) { (void)other; }
    virtual void OnTriggerStay(Collider* other) { (void)other; }
    virtual void OnTriggerExit(Collider* other) { (void)other; }
};

}  // namespace engine
