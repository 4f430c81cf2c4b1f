/*
 * Lets a skill scene look up bones, controllers and curves on its models, replay effects on a
 * timer and run the skill, audio and unit managers by itself. The lookups only read serialized
 * fields. The effect preview gathers the components below its object, and its fixed step counts up
 * to the particle start and restarts when looping. The scene driver holds no skill state: it
 * forwards input to callbacks and steps shared managers, which it initializes in Start and clears
 * in OnDestroy. Registration builds the type records of all four components.
 */
#include "skills/SkillSceneComponents.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/log/Debug.h"
#include "engine/time/Time.h"
#include "actors/ControllerManager.h"
#include "audio/AudioManager.h"
#include "skills/SkillManager.h"

using engine::TypeInfo;

// The function-local static builds the record on the first call, and later calls return the same
// one. A new serialized member needs its own Field entry here.
const TypeInfo& RoleSkeleton::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<RoleSkeleton, engine::Component>("RoleSkeleton")
                                      .Field("rootBone", &RoleSkeleton::rootBone)
                                      .Field("leftHand", &RoleSkeleton::leftHand)
                                      .Field("rightHand", &RoleSkeleton::rightHand)
                                      .Field("hurt", &RoleSkeleton::hurt)
                                      .Field("back", &RoleSkeleton::back)
                                      .Field("head", &RoleSkeleton::head)
                                      .Field("weapon1", &RoleSkeleton::weapon1)
                                      .Field("wepaon2", &RoleSkeleton::wepaon2)
                                      .Field("controllers", &RoleSkeleton::controllers)
                                      .Field("aimRoot", &RoleSkeleton::aimRoot);
    return type;
}

engine::Transform* RoleSkeleton::GetBone(LocaltionType localtoinType) const {
    // An unset rootBone comes back as null; there is no fallback to the component's own transform,
    // so callers must check.
    if (localtoinType == LocaltionType::Original) return rootBone.get();
    return transform();
}

engine::RuntimeAnimatorController* RoleSkeleton::GetController(int index) const {
    // The sign is tested before the cast, because -1 as size_t would become a huge index. An index
    // in range can still give null when its slot holds no controller.
    if (index < 0 || index >= static_cast<int>(controllers.size())) return nullptr;
    return controllers[static_cast<std::size_t>(index)].get();
}

const TypeInfo& CustomCurveCfg::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<CustomCurveCfg, engine::Component>("CustomCurveCfg").Field("curves", &CustomCurveCfg::curves);
    return type;
}

// The pointer leads into the vector's own storage, so it is good only until curves is resized or
// the component goes away.
const engine::AnimationCurve* CustomCurveCfg::GetCurve(int index) const {
    if (index < 0 || index >= static_cast<int>(curves.size())) return nullptr;
    return &curves[static_cast<std::size_t>(index)];
}

// ---- effect preview ----------------------------------------------------------------------

const TypeInfo& EffectPreview::StaticType() {
    // NotSerialized applies to the Field just before it: the three playback values are run-time
    // state, while delay, loop and animation name are saved.
    static const TypeInfo& type = TypeInfo::Build<EffectPreview, engine::Behaviour>("EffectPreview")
                                      .Field("effectDelay", &EffectPreview::effectDelay)
                                      .Field("loop", &EffectPreview::loop)
                                      .Field("rootAnimationName", &EffectPreview::rootAnimationName)
                                      .Field("currentTime", &EffectPreview::currentTime).NotSerialized()
                                      .Field("played", &EffectPreview::played).NotSerialized()
                                      .Field("pause", &EffectPreview::pause).NotSerialized();
    return type;
}

// Rebuilds the lists from scratch, so a repeated call adds no duplicates. Passing true includes
// inactive children. The lists hold references that can go empty, which is why users test each
// get() before use.
void EffectPreview::Collect() {
    _animations.clear();
    _animators.clear();
    _particles.clear();
    for (auto* a : gameObject()->GetComponentsInChildren<engine::Animation>(true)) _animations.emplace_back(a);
    for (auto* a : gameObject()->GetComponentsInChildren<engine::Animator>(true)) _animators.emplace_back(a);
    for (auto* p : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true)) _particles.emplace_back(p);
    rootAnimator = gameObject()->GetComponent<engine::Animator>();
}

bool EffectPreview::IsRootAnimationPlaying() const {
    const engine::Animator* a = rootAnimator.get();
    if (!a || !a->isInitialized()) return false;
    // During a transition the state being entered counts, so a root animation that is just
    // blending in is already seen as playing.
    const engine::AnimatorStateInfo info = a->IsInTransition(0) ? a->GetNextAnimatorStateInfo(0) : a->GetCurrentAnimatorStateInfo(0);
    return info.IsName(rootAnimationName) && !info.loop && info.normalizedTime < 1.0f;
}

void EffectPreview::FixedUpdate() {
    if (pause) return;
    currentTime += engine::Time::fixedDeltaTime();
    if (!played) {
        // The comparison is strict and the time is added first: with a delay of 0.05 and steps of
        // 0.02 the particles start on the third step, at 0.06, and with a delay of 0 on the first.
        if (currentTime > effectDelay) {
            for (auto& p : _particles)
                if (auto* ps = p.get()) ps->Play(false);
            played = true;
        }
    } else if (loop && !IsRootAnimationPlaying()) {
        Play(loop);
    }
}

// Rewinds the clock and restarts the animations, but leaves the particles to FixedUpdate once the
// delay has passed. Collecting again picks up children added since the last call.
void EffectPreview::Play(bool loopIt) {
    played = false;
    currentTime = 0;
    loop = loopIt;
    if (auto* root = rootAnimator.get()) {
        const int hash = engine::Animator::StringToHash(rootAnimationName);
        if (root->HasState(0, hash)) root->Play(hash, 0, 0);
    }
    Collect();
    for (auto& a : _animations)
        if (auto* anim = a.get()) anim->Play();
    // The root animator is in this list too and is left out, since a Rebind would reset the state
    // started on it above.
    for (auto& a : _animators)
        if (auto* animator = a.get(); animator && animator != rootAnimator.get()) animator->Rebind();
}

void EffectPreview::Pause() {
    pause = true;
    for (auto& p : _particles)
        if (auto* ps = p.get()) ps->Pause(false);
    for (auto& a : _animators)
        if (auto* animator = a.get()) animator->speed = 0;
}

void EffectPreview::Resume() {
    pause = false;
    // The speed is set to 1, not to a value remembered by Pause.
    for (auto& a : _animators)
        if (auto* animator = a.get()) animator->speed = 1;
    for (auto& p : _particles)
        if (auto* ps = p.get()) ps->Play(false);
}

void EffectPreview::SetRootAnimationName(const std::string& newName) {
    rootAnimationName = newName;
    if (auto* root = rootAnimator.get()) {
        const int hash = engine::Animator::StringToHash(newName);
        // A name without a state on layer 0 is still stored, but the animator keeps playing what
        // it had.
        if (root->HasState(0, hash)) root->Play(hash, 0, 0);
    }
}

// ---- authoring-scene driver --------------------------------------------------------------

const TypeInfo& SkillEditorHelper::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<SkillEditorHelper, engine::Behaviour>("SkillEditorHelper")
                                      .Field("numOfRunningSkill", &SkillEditorHelper::numOfRunningSkill).NotSerialized();
    return type;
}

void SkillEditorHelper::Start() {
    // Without a main camera the references stay empty, and both the click ray and ResetToOriginal
    // then do nothing.
    if (engine::Camera* cam = engine::Camera::main()) {
        _camera = cam;
        _camTrans = cam->transform();
        oriPoint = cam->transform()->position();
        oriRotation = cam->transform()->rotation();
    }
    AudioManager::GetInstance()->Init();
    ControllerManager::GetInstance()->InitValues();
}

void SkillEditorHelper::Update() {
    // Each callback is wrapped on its own, so an exception from one listener is logged and the
    // remaining input checks and the skill count still run in that frame.
    auto safe = [](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            engine::Debug::LogException(e);
        }
    };
    // GetKey holds for as long as the key is down, so listeners are called every frame of a long
    // press, while a click reports once, on release.
    if (engine::Input::GetKey(engine::KeyCode::Space)) safe([&] { keyDownDegate.Invoke(engine::KeyCode::Space); });
    if (engine::Input::GetKey(engine::KeyCode::T)) safe([&] { keyDownDegate.Invoke(engine::KeyCode::T); });
    if (engine::Input::GetMouseButtonUp(0)) {
        if (engine::Camera* cam = _camera.get()) {
            engine::RaycastHit hit;
            if (engine::Physics::Raycast(cam->ScreenPointToRay(engine::Input::mousePosition()), &hit, 200.0f))
                safe([&] { hitDelegate.Invoke(hit); });
        }
    }
    numOfRunningSkill = SkillManager::GetInstance()->RunningCount();
}

void SkillEditorHelper::FixedUpdate() {
    // Skills step before units, so the unit step of the same tick runs on what the skills have
    // just done.
    SkillManager::GetInstance()->FixedStep();
    AudioManager::GetInstance()->Update();
    ControllerManager::GetInstance()->FixedStep();
}

void SkillEditorHelper::OnDestroy() {
    SkillManager::GetInstance()->Clear();
    ControllerManager::GetInstance()->Destroy();
}

void SkillEditorHelper::ResetToOriginal() {
    if (engine::Transform* t = _camTrans.get()) t->SetPositionAndRotation(oriPoint, oriRotation);
}

void RegisterSkillTypes() {
    RoleSkeleton::StaticType();
    CustomCurveCfg::StaticType();
    EffectPreview::StaticType();
    SkillEditorHelper::StaticType();
}
