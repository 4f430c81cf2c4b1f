#pragma once
// A simple unit: a soldier or creature with a baked vertex-animation player, moved directly,
// along a navigation path, by flying over obstacles or kinematically. A base loop (idle, walk,
// fly) follows the move state and one-shot animations play over it. Units are registered in
// the ControllerManager, which steps them once per fixed step, and are the entries of the
// RVOManager's target trees. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "actors/Moves.h"
#include "effects/AnimController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "resources/ResourceNode.h"

namespace engine {
class Material;
}

class BaseController {
public:
    enum class MoveState { None = 0, Direction = 1, PointMove = 2, UncontrolDirection = 3, PathFinding = 4, Fly = 5, KinematicMove = 6 };

    static inline float angularSpeed = 360.0f;  // degrees per second of a smooth turn
    static inline std::vector<engine::Material*> tempMaterials;

    engine::Ref<engine::GameObject> _go;
    engine::Ref<engine::Transform> _transform;
    engine::Ref<AnimController> _anim;
    engine::Ref<ResourceNode> _resNode;
    engine::Ref<engine::CapsuleCollider> _cc;
    engine::Ref<engine::NavMeshAgent> _navAgent;
    float animMoveSpeed = 5.0f;
    float defaultMoveSpeed = 5.0f;
    float currentMoveSpeed = 5.0f;
    RotationState rotState = RotationState::None;
    MoveState moveState = MoveState::None;
    engine::Quaternion targetRotation{0.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 moveAmount;
    engine::Vector3 curMove;
    std::string curAnimName;
    float curAnimLen = 0.0f;
    bool isBaseAnim = true;
    float radius = 0.0f;
    bool selectable = true;

    void SetSceneObject(engine::GameObject* go);
    void AddCollider(float radius);
    void AddNavAgent();
    // With destoryGO the scene object goes; otherwise its agent and collider are disabled.
    void Destroy(bool destoryGO);
    void CreateShadow(const std::string& resPath, float scaleX, float ScaleZ);

    // The move step and the animation step; turning is stepped by UpdateRotation only.
    void Update();
    void UpdateMove();
    void UpdateAnimation();
    void UpdateRotation();
    void UpdateDirectMove();
    void UpdateUncontrolDirectMove();
    void UpdateKinematicMove();
    // In the step: a stopped agent ends the path move.
    void UpdatePathfinding();
    // Not in the step: arrival within 0.01 on the ground ends the path move.
    void UpdatePathFinding();

    void SetMoveSpeed(float moveSpeed);
    void SetMoveSpeedScale(float scale);
    void SetMoveState(MoveState state) { moveState = state; }
    void MoveBy(engine::Vector3 moveOffset);
    void MoveBy(engine::Vector3 moveOffset, RotationType rotType, float speed);
    void MoveBy(engine::Vector3 moveOffset, float speed, bool lookForward);
    void UncontrollMoveBy(engine::Vector3 moveOffset, float speed, bool lookForward);
    void MoveTo(engine::Vector3 moveToPoint, RotationType rotType = RotationType::Immediate);
    bool PathFinding(engine::Vector3 moveToPoint, float speedScale = 1.0f);
    void KinematicMove(engine::Vector3 moveToPoint);
    void FlyTo(engine::Vector3 moveToPoint);
    void StopMove();
    void PlayAnimation(const std::string& animName, bool baseAnim);
    bool IsPlayingAnimation(const std::string&) const { return false; }

    void LookAtDir(engine::Vector3 dir, RotationType rotType);
    void LookAtPoint(engine::Vector3 point);
    void SmoothLookAt(engine::Vector3 dir) { LookAtDir(dir, RotationType::Smooth); }
    void SetRotation(bool isLock);
    void SetRotationLock(bool isLock);

    bool IsMoving() const { return moveState != MoveState::None; }
    bool IsStandIdle() const { return moveState == MoveState::None; }
    bool TryMove() const { return true; }
    bool CanMove() const { return true; }
    engine::Vector3 GetPosition() const;
    engine::Quaternion GetRotation() const;
    void SetPosition(engine::Vector3 position);

    // The unit's transform while its object is alive (a destroyed object counts as gone).
    engine::Transform* LiveTransform() const;

private:
    actors::Turning Turn() { return {LiveTransform(), rotState, targetRotation}; }
    void MoveStep(engine::Vector3 step);
    engine::Transform* FirstMeshRendererTransform() const;
};
