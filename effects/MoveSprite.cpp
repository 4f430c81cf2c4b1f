/*
 * Moves one object along a timed curve in the local space of its parent. MoveTo stores the start,
 * target, curve and duration, and Step then advances the clock and places the object until the
 * time is up. Both ask the virtual FollowTarget for the target, so a world sprite re-aims at the
 * ground point under a screen element while a UI sprite keeps its fixed point. A final move ends
 * in Arrive, which destroys the object; a following Step that finds it gone returns false.
 */
#include "effects/MoveSprite.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

using engine::Vector3;

MoveSprite::MoveSprite(engine::GameObject* go, engine::Transform* parent, const Vector3& point, const std::string& stateName,
                       bool isRandomRotate, int sortingOrder) {
    _go = engine::Ref<engine::GameObject>(go);
    // Without an object the references stay empty, MoveTo does nothing and Step returns false at
    // once.
    if (!go) return;
    _transform = engine::Ref<engine::Transform>(go->transform());
    _transform->SetParent(parent, false);
    _transform->SetLocalPosition(point);
    _animator = engine::Ref<engine::Animator>(go->GetComponentInChildren<engine::Animator>());
    if (_animator && !stateName.empty()) {
        const float start = isRandomRotate ? engine::Random::Range(0.0f, 1.0f) : 0.0f;
        _animator->PlayInFixedTime(engine::Animator::StringToHash(stateName), -1, start);
    }
    if (sortingOrder > 0)
        if (auto* sprite = go->GetComponentInChildren<engine::SpriteRenderer>()) sprite->SetSortingOrder(sortingOrder);
}

void MoveSprite::MoveTo(engine::Transform* _target, const Vector3& _posTarget, const engine::AnimationCurve& _curve,
                        float time, bool _destroyWhenArrived) {
    if (!_go) return;
    Vector3 target = _posTarget;
    // FollowTarget overwrites the local target only when it succeeds, so _posTarget is the
    // fallback.
    if (_target) FollowTarget(_target, target);
    if (Vector3::Distance(target, _transform->localPosition()) < stoppingDistance) {
        // Already there: a final move is done, or its burst would wait for it for ever.
        if (_destroyWhenArrived) Arrive();
        return;
    }
    // Captured only after the distance check, so a skipped move that is not final leaves a move
    // already under way as it was.
    posSource = _transform->localPosition();
    posTarget = target;
    curve = _curve;
    moveTime = time;
    moveTarget = engine::Ref<engine::Transform>(_target);
    destroyWhenArrived = _destroyWhenArrived;
    movedTime = 0.0f;
    moving = true;
}

bool MoveSprite::Step(float dt) {
    if (!_go || !_transform) return false;
    if (!moving) return true;
    movedTime += dt;
    // Only the end point is refreshed; posSource stays, so the path bends towards a target that
    // moves.
    if (moveTarget) FollowTarget(moveTarget.get(), posTarget);
    // A move of no length lands at once instead of dividing by zero.
    const float t = moveTime > 0.0f ? movedTime / moveTime : 1.0f;
    _transform->SetLocalPosition(Vector3::Lerp(posSource, posTarget, curve.Evaluate(t)));
    if (movedTime >= moveTime) {
        moving = false;
        if (destroyWhenArrived) Arrive();
    }
    return true;
}

void MoveSprite::Destroy() {
    if (_go) engine::Object::Destroy(_go.get());
}

void MoveSprite::Arrive() {
    // Set before Destroy, so the caller can tell a landing from an object destroyed by something
    // else.
    arrived_ = true;
    moving = false;
    Destroy();
}

MoveSpriteWorld::MoveSpriteWorld(engine::GameObject* go, engine::Transform* parent, const Vector3& point,
                                 const std::string& stateName, bool isRandomRotate, int sortingOrder, engine::Canvas* mainCanvas)
    : MoveSprite(go, parent, point, stateName, isRandomRotate, sortingOrder), mainCanvas_(mainCanvas) {}

bool MoveSpriteWorld::GroundPointUnder(const engine::Canvas* mainCanvas, const engine::Transform* target, Vector3& world) {
    const engine::Camera* main = engine::Camera::main();
    if (!target || !main) return false;
    // An overlay canvas (or none) draws its elements at their screen pixels.
    const auto* uiCamera = mainCanvas ? dynamic_cast<const engine::Camera*>(mainCanvas->viewCamera()) : nullptr;
    const Vector3 at = target->position();
    const Vector3 screen = uiCamera ? uiCamera->WorldToScreenPoint(at) : Vector3{at.x, at.y, 0.0f};
    const engine::Ray ray = main->ScreenPointToRay(screen);
    if (std::fabs(ray.direction.y) < 1e-6f) return false;
    // The factor is the distance along the ray to height 0: an origin at height 10 with direction
    // y -0.5 gives 20, and 10 - 0.5 * 20 = 0.
    world = ray.origin + ray.direction * std::fabs(ray.origin.y / ray.direction.y);
    return true;
}

bool MoveSpriteWorld::FollowTarget(engine::Transform* target, Vector3& local) const {
    Vector3 world;
    if (!GroundPointUnder(mainCanvas_.get(), target, world)) return false;
    const engine::Transform* parent = _transform ? _transform->parent() : nullptr;
    local = parent ? parent->InverseTransformPoint(world) : world;
    return true;
}
