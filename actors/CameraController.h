#pragma once
// The battle's camera rig. Each frame, after every per-frame update, it places the main camera
// from a resting parameter set (distance, pitch, yaw, field of view, look-at target) and a
// prioritised stack of temporary views that blend in, hold and blend back out; it follows the
// look point, keeps a focus target in view and adds a random shake. One per world
// (GetInstance); main thread only.
#include <memory>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"

// Placement mode. LookAtPoint is declared only: the rig never enters it.
enum class CameraMod { Free = 0, TopDown = 1, FocusTarget = 2, LookAtPoint = 3 };

// One view. Shared by reference: a caller keeping a parameter may change it while it is shown.
class CameraParameter {
public:
    float distance = 28.5f;
    float fov = 32.0f;
    float heightOffset = 1.0f;
    engine::Vector3 eulerAngle{50.0f, 0.0f, 0.0f};
    float positionDamp = 0.2f;
    float rotationDamp = 0.2f;
    bool topDown = true;
    bool replaceYRotation = true;
    // x: blend-in time; y: hold time (negative holds until removed); z: blend-back time.
    engine::Vector3 times;
    int priority = 0;  // 0 default, 10 replacement view, 20 camera action, 30 held action
    engine::Ref<engine::Transform> lookAt;
    engine::Vector3 lookAtPoint;

    void ResetToDefault();
    // Every field but times.
    void CopyFrom(const CameraParameter& copy);
};

struct CameraShakeInfo {
    float priority = 0.0f;  // kept, not compared
    engine::Tween tweener;
    engine::Vector2 power;  // horizontal and vertical amplitude
};

class CameraController {
public:
    using Param = std::shared_ptr<CameraParameter>;

    static CameraController* GetInstance();
    ~CameraController();

    CameraShakeInfo shakeInfo;
    std::vector<Param> states;
    engine::Ref<engine::Transform> _camTrans;
    engine::Ref<engine::Camera> _cam;
    engine::Ref<engine::GameObject> _cameraGO;
    CameraMod camaraMod = CameraMod::TopDown;
    engine::Vector3 _lookPoint;
    engine::Vector3 _newPoint;
    Param defaultParam = std::make_shared<CameraParameter>();
    Param currentParam = std::make_shared<CameraParameter>();
    Param animationFrom = std::make_shared<CameraParameter>();
    Param animationTo;
    float animationHoldTime = 0.0f;
    engine::Vector2 animationTime;  // x: elapsed; y: duration
    float currentMoveSpeed = 0.0f;
    float currentAngleSpeedX = 0.0f;
    float currentAngleSpeedY = 0.0f;
    float minDist = 4.0f;
    float minXRot = 15.0f;
    float distanceLerp = 1.0f;
    bool lookAtDamping = false;
    engine::Ref<engine::Transform> _target;
    bool forceTarget = false;
    bool updateEnable = false;

    // Binds the main camera, toggles its UI layer bit, makes it current and perspective, and
    // starts the per-frame update.
    void Setup();
    // Joins (true) or leaves (false) the after-update chain.
    void SetUpdateEnable(bool enable);
    void SetCameraActive(bool active);
    void SetCameraEnabled(bool isEnabled);
    void ChangeFov(float changeValue);
    void SetRotateY(float setValue);
    void SetRotateX(float setValue);
    void ChangeRotateY(float changeValue);
    void ChangeRotateX(float changeValue);
    void ChangeLookAt(engine::Vector2 changeValue);
    void SetDistanceLerp(float lerp) { distanceLerp = lerp; }
    void SetCurrentDistance(float distance);
    float GetCurrentDistance() const;
    void SetHeightOffset(float height);
    void ReplaceCurrentParam(Param param);
    void LookAtDefault(engine::Transform* trans);
    void LookAtParameter(engine::Transform* trans);
    void SetParameterVec(engine::Vector3 vec);
    void SetTarget(engine::Transform* target, bool force);
    void RemoveTarget();
    void DoShake(engine::Vector2 inPower, float time, float priority, int ease);
    void DoAction(engine::Vector3 times, float dist, float height, float xRotatoin);
    void DoActionHold(engine::Vector3 times, float dist, float height, engine::Vector3 rotation);
    void StopAction(bool imme);
    void AddCameraAnimation(Param inParam);
    void RemoveCameraAnimation(const Param& inParam);
    void SetReplaceParamRef(Param inParam, bool addRefCount);
    void UpdateCamaraAnimation();
    void AnimationToNextParam();
    // The per-frame update (also callable directly).
    void FixedStep();

    // A held action (priority 30 or more) is the blend target.
    bool HoldingAction() const { return animationTo && animationTo->priority >= 30; }

private:
    void LerpWithTwoParams(CameraParameter& from, CameraParameter& to, float t);
    void UpdateCameraMove(float dt);
    void UpdateCameraShake();
    Param MakeAction(engine::Vector3 times, float dist, float height) const;
    engine::CallbackKey key_ = engine::CallbackKey::Unique();
};

// Scene companions.
class TopDownCamera : public engine::Behaviour {
    ENGINE_OBJECT(TopDownCamera, engine::Behaviour)
    float distance = 25.0f;
    float fov = 40.0f;
    float heightOffset = 1.0f;  // kept, not used
    engine::Vector3 eulerAngle{60.0f, 0.0f, 0.0f};
    void FixedUpdate() override;
};

// Tunes a parameter live: shown as a replacement view while the component runs.
class CameraDebugger : public engine::Behaviour {
    ENGINE_OBJECT(CameraDebugger, engine::Behaviour)
    std::shared_ptr<CameraParameter> parameter = std::make_shared<CameraParameter>();
    engine::Ref<engine::Transform> lookAt;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

class CameraDepthTexture : public engine::Behaviour {
    ENGINE_OBJECT(CameraDepthTexture, engine::Behaviour)
    static constexpr int kDepth = 1;
    void Awake() override;
    void EnableDetpth();
    // Depth off, then on again when there is a camera: ends with depth on.
    void DisableDetpth();

private:
    engine::Camera* Target() const;
};

void RegisterCameraTypes();
