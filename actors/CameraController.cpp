/*
 * Drives the main camera from shared parameter sets. A step blends animationFrom towards
 * animationTo into currentParam, turns the camera and computes _newPoint from the result, adds the
 * shake and writes the position last. Callers edit the resting set, add or remove temporary views
 * or set a focus target, and the next step picks this up. Setup has to find a main camera first,
 * since a step without one returns early. The small components at the end place a camera directly,
 * tune a view or switch on depth.
 */
#include "actors/CameraController.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr int kUILayerBit = 1 << 5;
constexpr float kMinSmoothTime = 0.0001f;
constexpr float kShakeThreshold = 0.05f;

float Smooth(float t) { return std::max(t, kMinSmoothTime); }
Vector3 Raised(const engine::Transform& t, float height) { return t.position() + Vector3{0.0f, height, 0.0f}; }
}  // namespace

// ---- CameraParameter ----

void CameraParameter::ResetToDefault() {
    distance = 28.5f;
    fov = 32.0f;
    heightOffset = 1.0f;
    eulerAngle = {50.0f, 0.0f, 0.0f};
    topDown = false;
    priority = 0;
}

// Used to snapshot the shown view into animationFrom. times is put back because it belongs to the
// receiving set, while the look-at reference is copied and goes on following its object.
void CameraParameter::CopyFrom(const CameraParameter& copy) {
    const Vector3 keep = times;
    *this = copy;
    times = keep;
}

// ---- CameraController ----

CameraController* CameraController::GetInstance() { return &engine::World::Current().Get<CameraController>(); }

CameraController::~CameraController() {
    // The tween's callbacks capture this, so the tween has to end before the members go.
    shakeInfo.tweener.Kill(false);
    SetUpdateEnable(false);
}

void CameraController::Setup() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    _cam = engine::Ref<engine::Camera>(cam);
    _camTrans = engine::Ref<engine::Transform>(cam->transform());
    _cameraGO = engine::Ref<engine::GameObject>(cam->gameObject());
    cam->cullingMask ^= kUILayerBit;
    engine::Camera::SetupCurrent(cam);
    cam->orthographic = false;
    if (!updateEnable) SetUpdateEnable(true);
}

void CameraController::SetUpdateEnable(bool enable) {
    if (enable == updateEnable) return;
    updateEnable = enable;
    Callback<>& chain = GameManager::GetInstance()->afterUpdateDelegate;
    if (enable)
        chain.Add([] { CameraController::GetInstance()->FixedStep(); }, key_);
    else
        chain.Remove(key_);
}

void CameraController::SetCameraActive(bool active) {
    if (engine::GameObject* go = _cameraGO.get()) go->SetActive(active);
}

void CameraController::SetCameraEnabled(bool isEnabled) {
    if (engine::Camera* cam = _cam.get()) cam->SetEnabled(isEnabled);
}

void CameraController::ChangeFov(float changeValue) { defaultParam->fov = Mathf::Clamp(defaultParam->fov + changeValue, 15.0f, 65.0f); }
void CameraController::SetRotateY(float setValue) { defaultParam->eulerAngle.y = setValue; }
void CameraController::SetRotateX(float setValue) { defaultParam->eulerAngle.x = setValue; }
void CameraController::ChangeRotateY(float changeValue) { defaultParam->eulerAngle.y += changeValue * 0.4f; }
// Input is scaled by 0.4 before the clamp: from a pitch of 50, an input of 50 gives 70 and one of
// 100 stops at 85.
void CameraController::ChangeRotateX(float changeValue) {
    defaultParam->eulerAngle.x = Mathf::Clamp(defaultParam->eulerAngle.x + changeValue * 0.4f, 15.0f, 85.0f);
}

// Pans along the camera's right and up axes, then drops the height so the point stays on its
// level. At a pitch of 50 degrees an upward input of 10 moves it about 0.77. A live look-at target
// overwrites the point when the resting set is next blended, so the pan lasts only without one.
void CameraController::ChangeLookAt(Vector2 changeValue) {
    const engine::Transform* t = _camTrans.get();
    const Vector3 right = t ? t->right() : Vector3::right();
    const Vector3 up = t ? t->up() : Vector3::up();
    Vector3 offset = (right * changeValue.x + up * changeValue.y) * 0.1f;
    offset.y = 0.0f;
    defaultParam->lookAtPoint += offset;
}

void CameraController::SetCurrentDistance(float distance) { defaultParam->distance = distance; }
float CameraController::GetCurrentDistance() const { return defaultParam->distance; }
void CameraController::SetHeightOffset(float height) { defaultParam->heightOffset = height; }

void CameraController::ReplaceCurrentParam(Param param) {
    if (!param) return;
    if (defaultParam->lookAt) param->lookAt = defaultParam->lookAt;
    defaultParam = std::move(param);
}

void CameraController::LookAtDefault(engine::Transform* trans) {
    // Copied before defaultParam changes, because the old target identifies the sets to move over:
    // those that followed it get the new one, while views with a target of their own keep it.
    const engine::Ref<engine::Transform> old = defaultParam->lookAt;
    const engine::Ref<engine::Transform> now(trans);
    if (animationFrom->lookAt == old) animationFrom->lookAt = now;
    for (const Param& p : states)
        if (p && p->lookAt == old) p->lookAt = now;
    defaultParam->lookAt = now;
    currentParam->lookAt = now;
    if (!trans) return;
    const Vector3 point = Raised(*trans, defaultParam->heightOffset);
    defaultParam->lookAtPoint = point;
    currentParam->lookAtPoint = point;
    _lookPoint = point;
    if (engine::Transform* cam = _camTrans.get()) cam->LookAt(point);
}

void CameraController::LookAtParameter(engine::Transform* trans) {
    if (HoldingAction()) animationTo->lookAt = engine::Ref<engine::Transform>(trans);
}

void CameraController::SetParameterVec(Vector3 vec) {
    if (!HoldingAction()) return;
    Vector3& e = animationTo->eulerAngle;
    e += vec;
    // Yaw is brought back by one turn, enough while a single change stays below 360: 350 plus 20
    // becomes 10.
    if (e.y > 360.0f) e.y -= 360.0f;
    if (e.y < -360.0f) e.y += 360.0f;
}

void CameraController::SetTarget(engine::Transform* target, bool force) {
    // A forced target that is still alive gives way only to another forced one.
    if (!force && forceTarget && _target) return;
    _target = engine::Ref<engine::Transform>(target);
    forceTarget = force;
}

void CameraController::RemoveTarget() {
    _target = {};
    forceTarget = false;
}

// The power decides whether the camera shakes, the tween how long. With ease 0 the power stays
// constant, otherwise it follows v down from 1 to 0: a power of 2 is 0.5 when v is 0.25. A call
// during a shake does not start a second tween.
void CameraController::DoShake(Vector2 inPower, float time, float priority, int ease) {
    shakeInfo.power = inPower;
    shakeInfo.priority = priority;
    if (shakeInfo.tweener.IsActive()) return;
    auto v = std::make_shared<float>(1.0f);
    engine::Tween tw = engine::TweenManager::Get().To([v] { return *v; }, [v](float x) { *v = x; }, 0.0f, time);
    if (ease != 0) tw.SetEase(static_cast<engine::Ease>(ease));
    tw.OnUpdate([this, v, inPower, ease] { shakeInfo.power = ease == 0 ? inPower : inPower * *v; })
        .OnComplete([this] {
            // Needed for ease 0, where nothing else brings the power down and the shake would go
            // on.
            shakeInfo.power = Vector2{};
            shakeInfo.tweener = engine::Tween();
        });
    shakeInfo.tweener = tw;
}

// Starts from the resting angles, target and look point. The height is added to the resting
// offset: 1 plus 0.5 gives 1.5. topDown keeps its initial true, so an action is placed exactly and
// the damp times have no effect while it is the blend target.
CameraController::Param CameraController::MakeAction(Vector3 times, float dist, float height) const {
    auto p = std::make_shared<CameraParameter>();
    p->distance = dist;
    p->heightOffset = defaultParam->heightOffset + height;
    p->eulerAngle = defaultParam->eulerAngle;
    p->positionDamp = 0.2f;
    p->rotationDamp = 0.2f;
    p->times = times;
    p->lookAt = defaultParam->lookAt;
    p->lookAtPoint = defaultParam->lookAtPoint;
    return p;
}

void CameraController::DoAction(Vector3 times, float dist, float height, float xRotatoin) {
    if (HoldingAction()) return;
    Param p = MakeAction(times, dist, height);
    if (xRotatoin > 0.0f) p->eulerAngle.x = xRotatoin;
    p->priority = 20;
    AddCameraAnimation(std::move(p));
}

void CameraController::DoActionHold(Vector3 times, float dist, float height, Vector3 rotation) {
    Param p = MakeAction(times, dist, height);
    p->eulerAngle = rotation;
    p->priority = 30;
    if (!animationTo || animationTo->priority != 30) {
        AddCameraAnimation(std::move(p));
        return;
    }
    // Swapped in place: no blend back to the default between two held actions.
    states.erase(std::remove(states.begin(), states.end(), animationTo), states.end());
    animationFrom->CopyFrom(*currentParam);
    states.push_back(p);
    animationTo = std::move(p);
    animationTime = {0.0f, times.x};
}

void CameraController::StopAction(bool) {
    // The flag is ignored; the action ends at the next update and blends to whatever comes next.
    if (HoldingAction()) RemoveCameraAnimation(animationTo);
}

void CameraController::AddCameraAnimation(Param inParam) {
    if (!inParam) return;
    const int priority = inParam->priority;
    states.push_back(std::move(inParam));
    // A view of equal or lower priority stays in states and is considered when the current one
    // ends.
    if (!animationTo || animationTo->priority < priority) AnimationToNextParam();
}

void CameraController::RemoveCameraAnimation(const Param& inParam) {
    if (!inParam) return;
    // A waiting view is simply taken out. The one on show stays as animationTo until the next
    // update, because its times.z sets the length of the blend back; it is marked as finished by
    // setting elapsed to duration and the hold to zero.
    if (inParam != animationTo) {
        states.erase(std::remove(states.begin(), states.end(), inParam), states.end());
        return;
    }
    animationHoldTime = 0.0f;
    animationTime.x = animationTime.y;
}

// Writes to the caller's own set: priority 10, the resting target if it has none, and the resting
// yaw unless replaceYRotation is set.
void CameraController::SetReplaceParamRef(Param inParam, bool addRefCount) {
    if (!inParam) return;
    if (!addRefCount) {
        RemoveCameraAnimation(inParam);
        return;
    }
    if (!inParam->lookAt) inParam->lookAt = defaultParam->lookAt;
    inParam->priority = 10;
    if (!inParam->replaceYRotation) inParam->eulerAngle.y = defaultParam->eulerAngle.y;
    AddCameraAnimation(std::move(inParam));
}

void CameraController::AnimationToNextParam() {
    const Param finished = animationTo;
    // The view being left is removed even when a higher priority one cut it short, so it does not
    // return by itself afterwards.
    if (finished) states.erase(std::remove(states.begin(), states.end(), finished), states.end());
    if (states.empty()) {
        if (finished == defaultParam) {
            animationTo = nullptr;
            return;
        }
        // Back to the default; the hold stays below zero, so it rests there.
        animationTime = {0.0f, finished ? finished->times.z : 0.0f};
        animationTo = defaultParam;
    } else {
        Param best = states.front();
        // The strict comparison lets the earliest added win a tie: with priorities 10, 20 and 20
        // the first 20 is taken.
        for (const Param& p : states)
            if (p->priority > best->priority) best = p;
        animationTo = best;
        animationTime = {0.0f, best->times.x};
        animationHoldTime = best->times.y;
    }
    // Blending from the values on show, not from the finished set, avoids a jump when a blend is
    // interrupted.
    animationFrom->CopyFrom(*currentParam);
}

// With times {0.5, 2, 0.3} a view blends in for 0.5 s and holds for 2 s; if no other waits, the
// resting set returns over 0.3 s. While animationTo is null the resting set is used directly.
void CameraController::UpdateCamaraAnimation() {
    const float dt = engine::Time::deltaTime();
    if (!animationTo) {
        LerpWithTwoParams(*defaultParam, *defaultParam, 0.0f);
        return;
    }
    auto progress = [this] { return animationTime.y > 0.0f ? Mathf::Clamp01(animationTime.x / animationTime.y) : 1.0f; };
    animationTime.x += dt;
    float t = progress();
    // A negative hold does not enter this branch, which is how an endless view and the resting set
    // stay on show.
    if (t >= 1.0f && animationHoldTime >= 0.0f) {
        animationHoldTime -= dt;
        if (animationHoldTime < 0.0f) {
            AnimationToNextParam();
            if (!animationTo) {
                LerpWithTwoParams(*defaultParam, *defaultParam, 0.0f);
                return;
            }
            // Measured again for the new target: elapsed is 0, so this frame still starts from the
            // old view unless the new duration is 0.
            t = progress();
        }
    }
    LerpWithTwoParams(*animationFrom, *animationTo, t);
}

void CameraController::LerpWithTwoParams(CameraParameter& from, CameraParameter& to, float t) {
    t = Mathf::Clamp01(t);
    // A look-at object that is gone leaves its parameter on the last point it gave.
    for (CameraParameter* p : {&from, &to})
        if (const engine::Transform* at = p->lookAt.get()) p->lookAtPoint = Raised(*at, p->heightOffset);
    CameraParameter& c = *currentParam;
    c.lookAtPoint = Vector3::Lerp(from.lookAtPoint, to.lookAtPoint, t);
    c.eulerAngle.x = Mathf::Lerp(from.eulerAngle.x, to.eulerAngle.x, t);
    c.eulerAngle.y = Mathf::Lerp(from.eulerAngle.y, to.eulerAngle.y, t);
    c.heightOffset = Mathf::Lerp(from.heightOffset, to.heightOffset, t);
    c.fov = Mathf::Lerp(from.fov, to.fov, t);
    c.distance = Mathf::Lerp(from.distance, to.distance, t);
    c.positionDamp = to.positionDamp;
    c.rotationDamp = to.rotationDamp;
    c.topDown = to.topDown;
    // distanceLerp pulls the view closer and flatter: at 1 nothing changes, at 0.5 a distance of
    // 28.5 becomes 16.25 and a pitch of 50 becomes 32.5. The floors hold for temporary views as
    // well.
    c.distance = std::max(Mathf::Lerp(minDist, c.distance, distanceLerp), minDist);
    c.eulerAngle.x = std::max(Mathf::Lerp(minXRot, c.eulerAngle.x, distanceLerp), minXRot);
}

void CameraController::FixedStep() {
    engine::Camera* cam = _cam.get();
    if (!updateEnable || !cam || !_camTrans) return;
    UpdateCamaraAnimation();
    _lookPoint = currentParam->lookAtPoint;
    cam->fieldOfView = currentParam->fov;
    UpdateCameraMove(engine::Time::deltaTime());
    // Runs after the move, which rebuilds _newPoint from the look point, so the random offsets do
    // not add up.
    UpdateCameraShake();
    _camTrans->SetPosition(_newPoint);
}

void CameraController::UpdateCameraMove(float dt) {
    engine::Transform& cam = *_camTrans;
    const CameraParameter& p = *currentParam;
    const CameraMod mode = p.topDown ? CameraMod::TopDown : (_target ? CameraMod::FocusTarget : CameraMod::Free);
    if (mode != camaraMod) {
        currentAngleSpeedY = 0.0f;
        currentMoveSpeed = 0.0f;
        camaraMod = mode;
    }
    if (mode == CameraMod::TopDown) {
        // Rotation comes first because forward() must reflect the new angles. This mode has no
        // damping.
        cam.SetEulerAngles(p.eulerAngle);
        _newPoint = _lookPoint - cam.forward() * p.distance;
        return;
    }
    const Vector3 euler = cam.eulerAngles();
    if (mode == CameraMod::Free) {
        // Yaw comes from where the camera stands, so it trails a moving look point and the set's
        // yaw has no effect in this mode. Pitch and distance are damped towards the set.
        const Vector3 v = _lookPoint - cam.position();
        const float d = Mathf::SmoothDamp(v.magnitude(), p.distance, currentMoveSpeed, Smooth(p.positionDamp), dt);
        // Standing on the look point: keep the rotation the camera has.
        const Vector3 look = v.sqrMagnitude() > 1e-10f ? Quaternion::LookRotation(v, Vector3::up()).eulerAngles() : euler;
        const float pitch = Mathf::SmoothDampAngle(look.x, p.eulerAngle.x, currentAngleSpeedX, Smooth(p.rotationDamp), dt);
        cam.SetEulerAngles({pitch, look.y, p.eulerAngle.z});
        _newPoint = _lookPoint - cam.forward() * d;
        return;
    }
    // FocusTarget: turn just enough to keep the target on the edge of the view.
    Vector3 toTarget = _target->position() - _lookPoint;
    Vector3 forward = cam.forward();
    toTarget.y = 0.0f;
    forward.y = 0.0f;
    // Both vectors are flattened, so this is the unsigned horizontal angle. With a field of view
    // of 32 the limit is 16: a target 26 degrees off calls for a turn of 10.
    const float a = Vector3::Angle(toTarget, forward);
    const float half = p.fov * 0.5f;
    float yaw = euler.y;
    if (a > half) {
        // The cross product gives the side: forward along +z and a target at +x yield a negative
        // y, and the yaw grows.
        yaw = Vector3::Cross(toTarget, forward).y < 0.0f ? euler.y + (a - half) : euler.y - (a - half);
    } else if (!forceTarget) {
        // An unforced target is let go once it is within the limit, so the next step leaves this
        // mode.
        _target = {};
    }
    // The next blend overwrites this, but a snapshot taken before it starts from the yaw in use.
    currentParam->eulerAngle.y = yaw;
    const float pitch = Mathf::SmoothDampAngle(euler.x, p.eulerAngle.x, currentAngleSpeedX, Smooth(p.rotationDamp), dt);
    const float newYaw = Mathf::SmoothDampAngle(euler.y, yaw, currentAngleSpeedY, Smooth(p.rotationDamp), dt);
    cam.SetEulerAngles({pitch, newYaw, p.eulerAngle.z});
    const float d = Mathf::SmoothDamp((cam.position() - _lookPoint).magnitude(), p.distance, currentMoveSpeed, Smooth(p.positionDamp), dt);
    _newPoint = _lookPoint - cam.forward() * d;
}

void CameraController::UpdateCameraShake() {
    const Vector2 power = shakeInfo.power;
    if (!(power.x > kShakeThreshold || power.y > kShakeThreshold)) return;
    const engine::Transform& cam = *_camTrans;
    // Shifts the range 0 to 2p to -p to p: a power of 0.5 moves the camera up to 0.5 either way in
    // its view plane.
    _newPoint += cam.right() * (engine::Random::Range(0.0f, 2.0f * power.x) - power.x);
    _newPoint += cam.up() * (engine::Random::Range(0.0f, 2.0f * power.y) - power.y);
}

// ---- companions ----

const engine::TypeInfo& TopDownCamera::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<TopDownCamera, engine::Behaviour>("TopDownCamera")
                                              .Field("distance", &TopDownCamera::distance)
                                              .Field("fov", &TopDownCamera::fov)
                                              .Field("heightOffset", &TopDownCamera::heightOffset)
                                              .Field("eulerAngle", &TopDownCamera::eulerAngle);
    return type;
}

// Places the main camera around this object without damping. The position is derived from
// forward(), so the angles are set first.
void TopDownCamera::FixedUpdate() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    cam->fieldOfView = fov;
    engine::Transform* t = cam->transform();
    t->SetEulerAngles(eulerAngle);
    t->SetPosition(transform()->position() - t->forward() * distance);
}

const engine::TypeInfo& CameraDebugger::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<CameraDebugger, engine::Behaviour>("CameraDebugger")
                                              .Field("lookAt", &CameraDebugger::lookAt);
    return type;
}

void CameraDebugger::Start() {
    CameraController* c = CameraController::GetInstance();
    c->Setup();
    parameter->times.y = 0.0f;
    c->SetReplaceParamRef(parameter, true);
}

void CameraDebugger::Update() {
    // Acts when lookAt names an object other than the one the parameter follows. The parameter
    // then becomes the resting set and a step runs at once, ahead of the after-update chain.
    if (!lookAt || lookAt == parameter->lookAt) return;
    parameter->lookAt = lookAt;
    CameraController* c = CameraController::GetInstance();
    c->ReplaceCurrentParam(parameter);
    c->FixedStep();
}

// Ends the view if it is on show or drops it if it is waiting; a parameter that Update made the
// resting set remains so.
void CameraDebugger::OnDestroy() { CameraController::GetInstance()->SetReplaceParamRef(parameter, false); }

const engine::TypeInfo& CameraDepthTexture::StaticType() {
    static const engine::TypeInfo& type =
        engine::TypeInfo::Build<CameraDepthTexture, engine::Behaviour>("CameraDepthTexture");
    return type;
}

engine::Camera* CameraDepthTexture::Target() const {
    if (engine::Camera* own = GetComponent<engine::Camera>()) return own;
    return engine::Camera::main();
}

void CameraDepthTexture::Awake() { EnableDetpth(); }

void CameraDepthTexture::EnableDetpth() {
    if (engine::Camera* cam = Target()) cam->depthTextureMode = kDepth;
}

void CameraDepthTexture::DisableDetpth() {
    engine::Camera* cam = Target();
    if (!cam) return;
    cam->depthTextureMode = 0;
    cam->depthTextureMode = kDepth;
}

// StaticType builds its type on the first call, so these calls make sure all three exist even if
// nothing else has asked for them.
void RegisterCameraTypes() {
    TopDownCamera::StaticType();
    CameraDebugger::StaticType();
    CameraDepthTexture::StaticType();
}
