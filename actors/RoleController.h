#pragma once
// Moves, turns and animates one character actor that the scripts drive directly (a humanoid
// with an animator). A plain object: a script creates it, binds it to the actor's scene object
// and calls FixedStep once per fixed step. Movement goes through the actor's nav-mesh agent;
// the animator's idle/run blend follows the move state; the controller also owns the actor's
// material tweens and swaps, its blob shadow, and the switch to free physics when the actor
// leaves the mesh. Main thread only; the class-wide scratch values are valid within one call.
#include <optional>
#include <string>
#include <vector>

#include "actors/Moves.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Material.h"
#include "engine/core/Callback.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Color.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "resources/ResourceNode.h"

class RoleController {
public:
    enum class MoveState { None = 0, Direction = 1, PointMove = 2, UncontrolDirection = 3, PathFinding = 4, TouchMove = 5 };

    struct AttachRenderer {
        int boneIndex = 0;
        engine::Ref<engine::Renderer> renderer;
        engine::Ref<engine::Transform> root;
        engine::Ref<engine::Material> savedMaterial;
        static const engine::RecordInfo& StaticRecord();
    };

    // Animator parameter ids, hashed once; scripts may replace them.
    static inline int anim_moveSpeed = engine::Animator::StringToHash("moveSpeed");
    static inline int anim_idleToRun = engine::Animator::StringToHash("idleToRun");
    static inline int anim_fighting = engine::Animator::StringToHash("fighting");
    static inline int anim_IdleRun = engine::Animator::StringToHash("IdleRun");
    static inline int anim_amuse = engine::Animator::StringToHash("amuse");
    static inline float blendChangePerFrame = 0.2f;
    static inline float angularSpeed = 360.0f;
    static inline std::vector<engine::Material*> tempMaterials;
    static inline engine::NavMeshHit tempNavHit;

    float autoAmuseTime = 10.0f;
    engine::Ref<engine::GameObject> _go;
    engine::Ref<engine::Transform> _trans;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::NavMeshAgent> _navAgent;
    std::optional<engine::NavMeshPath> _navPath;
    engine::Ref<ResourceNode> _resNode;
    engine::Ref<engine::Rigidbody> _rigidBody;
    engine::Ref<engine::Material> _material;
    std::vector<AttachRenderer> rendererList;
    bool fightingState = false;
    bool rendererEnable = true;
    float animMoveSpeed = 5.0f;
    float defaultMoveSpeed = 5.0f;
    float currentMoveSpeed = 5.0f;
    float idleRunBlend = 0.0f;
    engine::Tween materailTwenner;
    RotationState rotState = RotationState::None;
    MoveState moveState = MoveState::None;
    engine::Quaternion targetRotation{0.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 moveAmount;
    engine::Vector3 curMove;
    engine::Callback<int> onHitNavMeshCall;

    RoleController();
    ~RoleController();
    RoleController(const RoleController&) = delete;
    RoleController& operator=(const RoleController&) = delete;

    // Set-up and tear-down.
    void SetSceneObject(engine::GameObject* go);
    void AddRigidBody();
    void AddNavAgent();
    void EnableNavAgent();
    void EnableRigidbody();
    void DisableNavAgent();
    bool CheckIsOnNavmesh();
    bool IsRoleOnNavMesh() const;
    void Destroy();
    void CreateShadow(const std::string& resPath, float scaleX, float ScaleZ);
    // Adds an entry to rendererList, remembering the renderer's own material for
    // RevertOriginalMaterials.
    void AddAttachRenderer(engine::Renderer* renderer, int boneIndex, engine::Transform* root);

    // The step and its parts.
    void FixedStep();
    void UpdateMove();
    void UpdateRotation();
    void UpdateAnimator();
    void UpdatePointMove();
    void UpdateDirectMove();
    void UpdateUncontrolDirectMove();
    void UpdatePathFinding();

    void MoveTo(engine::Vector3 moveToPoint, RotationType rotType = RotationType::Immediate);
    void MoveBy(engine::Vector3 moveOffset);
    void MoveBy(engine::Vector3 moveOffset, RotationType rotType, float speed);
    void MoveBy(engine::Vector3 moveOffset, float speed, bool lookForward);
    void TouchMove(engine::Vector3 moveOffset);
    void UncontrollMoveBy(engine::Vector3 moveOffset, float speed, bool lookForward);
    bool PathFinding(engine::Vector3 moveToPoint, float speedScale = 1.0f);
    void StopMove();
    void SetMoveSpeed(float moveSpeed);
    void SetMoveSpeedScale(float scale);
    void SetMoveState(MoveState state) { moveState = state; }

    void LookAtDir(engine::Vector3 dir, RotationType rotType);
    void LookAtPoint(engine::Vector3 point);
    void SmoothLookAt(engine::Vector3 dir) { LookAtDir(dir, RotationType::Smooth); }
    void SetRotation(bool isLock);
    void SetRotationLock(bool isLock);

    void SetFightState(bool fighting) { fightingState = fighting; }
    bool IsPlayingAnimation(const std::string& animationName) const;
    void ForceAnimation(const std::string& animationName);
    void SetAnimationFreeze(bool freeze);

    void SetRendererEnable(bool enable);
    void ChangeShader(const std::string& shaderName);
    std::vector<engine::Material*> GetCurrentMaterials();
    void DoMaterialColorAnimation(const std::string& matName, float duration, engine::Color startValue, engine::Color endValue,
                                  engine::Color finishValue);
    void DoMaterialValueAnimation(const std::string& matName, float duration, float startValue, float endValue, float finishValue);
    void CompleteMaterailTweenImme(bool withCallBack);
    void ChangeMaterial(engine::Material* material);
    void RevertOriginalMaterials();

    bool IsMoving() const { return moveState != MoveState::None; }
    bool IsStandIdle() const { return moveState == MoveState::None; }
    bool IsTouchMoving() const { return moveState == MoveState::TouchMove; }
    bool TryMove() const { return true; }
    bool CanMove() const { return true; }
    engine::Vector3 GetPosition() const;
    engine::Quaternion GetRotation() const;
    void SetPosition(engine::Vector3 position);
    engine::Vector3 GetNavAgentTarget() const;
    // Null without an agent or a path.
    const std::vector<engine::Vector3>* GetNavAgentPathPoints() const;
    float GetNavPathLength(engine::Vector3 targetPos);
    float GetPointsNavPathLength(engine::Vector3 from, engine::Vector3 to) const;

private:
    actors::Turning Turn() { return {_trans.get(), rotState, targetRotation}; }
    void KillMaterialTween();
};
