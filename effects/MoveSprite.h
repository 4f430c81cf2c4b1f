#pragma once
// One flying object of a burst (a coin, a gem): placed under a canvas, animated, and moved
// along an easing curve from where it is to a target. UI sprites fly to a fixed point of their
// canvas; world sprites follow a transform (a screen element) by the point of the ground under
// it. The emitter steps them in the fixed step.
#include <string>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace engine {
class Canvas;
}

class MoveSprite {
public:
    // Re-parents `go` under `parent` (local placement, not world), puts it at local `point`,
    // plays `stateName` on its first animator from fixed time 0 (a random time in [0, 1] s with
    // isRandomRotate) and, when sortingOrder > 0, sets it on its first sprite renderer.
    MoveSprite(engine::GameObject* go, engine::Transform* parent, const engine::Vector3& point, const std::string& stateName,
               bool isRandomRotate, int sortingOrder);
    virtual ~MoveSprite() = default;
    MoveSprite(const MoveSprite&) = delete;
    MoveSprite& operator=(const MoveSprite&) = delete;

    // Starts a move from the current local position to _posTarget (world sprites: following
    // _target) over `time` seconds. Nothing when the object is already within stoppingDistance
    // of the target; a final move (_destroyWhenArrived) skipped that way has arrived.
    void MoveTo(engine::Transform* _target, const engine::Vector3& _posTarget, const engine::AnimationCurve& _curve,
                float time, bool _destroyWhenArrived);
    // One step of `dt` seconds; false once the object is gone.
    bool Step(float dt);
    void SetMoveState(bool isMoving) { moving = isMoving; }
    void Destroy();
    // The final move ended at its target (the object is destroyed, or about to be).
    bool arrived() const { return arrived_; }

    engine::Ref<engine::GameObject> _go;
    engine::Ref<engine::Transform> _transform;
    engine::Ref<engine::Animator> _animator;
    engine::Vector3 posSource;
    engine::Vector3 posTarget;
    engine::AnimationCurve curve;
    engine::Ref<engine::Transform> moveTarget;
    float stoppingDistance = 0.05f;
    float moveSpeed = 6.0f;  // kept for callers; moves are timed
    float moveTime = 0.0f;
    float movedTime = 0.0f;
    bool moving = false;
    bool destroyWhenArrived = false;

protected:
    // The local target of a move that follows `target`; false keeps the current one.
    virtual bool FollowTarget(engine::Transform* target, engine::Vector3& local) const {
        (void)target;
        (void)local;
        return false;
    }

private:
    void Arrive();
    bool arrived_ = false;
};

// Flies on the front canvas to a fixed point of it.
class MoveSpriteUI : public MoveSprite {
public:
    using MoveSprite::MoveSprite;
};

// Flies in the world to the ground point under a followed screen element: the element is seen
// through the main canvas's camera (as is, on an overlay canvas), the main camera casts a ray
// through that screen point, and the target is where the ray meets height 0, taken into the
// local space of the sprite's parent. A ray along the ground, or a missing camera, keeps the
// last target.
class MoveSpriteWorld : public MoveSprite {
public:
    MoveSpriteWorld(engine::GameObject* go, engine::Transform* parent, const engine::Vector3& point, const std::string& stateName,
                    bool isRandomRotate, int sortingOrder, engine::Canvas* mainCanvas);

    // The world point of the ground under `target`; false when there is none.
    static bool GroundPointUnder(const engine::Canvas* mainCanvas, const engine::Transform* target, engine::Vector3& world);

protected:
    bool FollowTarget(engine::Transform* target, engine::Vector3& local) const override;

private:
    engine::Ref<engine::Canvas> mainCanvas_;
};
