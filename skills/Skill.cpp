/*
 * Plays a tree of definitions over time and holds the elements, delayed calls and pending
 * definitions of one run. Play starts what is due and queues the rest; UpdateWithTime then steps
 * elements, delayed calls, pending definitions and the lifetime, in that order. Stop asks the
 * elements to end, while DoDead gives the lists back and runs the calls still waiting. Callbacks
 * may re-enter the skill, so epoch_ tells a loop that Play, Reset or DoDead has replaced its run,
 * and stepDepth_ holds a death back until the step is over.
 */
#include "skills/Skill.h"

#include <algorithm>
#include <cmath>

#include "actors/BaseController.h"
#include "actors/ControllerManager.h"
#include "core/GameHelper.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "resources/ListPool.h"
#include "resources/ResourceHelper.h"
#include "skills/SkillManager.h"
#include "skills/SkillSceneComponents.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

struct SkillStatics {
    bool areaDrawerEnable = true;
    Callback<Transform*, int> anySkillFinishCall;
    std::vector<Transform*> emptyTargetList;
    int ghostsMade = 0;
    int ghostsDestroyed = 0;
};

SkillStatics& Statics() { return engine::World::Current().Get<SkillStatics>(); }

// A list counts as alive while one of its transforms is, so an empty list does not; a location
// that is neither a transform nor a list always does.
bool LocationAlive(const ILocation& l) {
    if (auto* t = dynamic_cast<const TransformLocation*>(&l)) return t->_tansform.alive();
    if (auto* list = dynamic_cast<const TransformListLocation*>(&l)) {
        for (const auto& e : list->list)
            if (e->_tansform.alive()) return true;
        return false;
    }
    return true;
}

// An after-image: the copied meshes live as long as the ghost does.
struct Ghost {
    Ref<GameObject> object;
    std::vector<Skill::BakedMesh> parts;
    std::vector<std::unique_ptr<engine::Mesh>> bakedMeshes;
};

}  // namespace

// One set shared by the process, unlike Statics(). PlayMisc tests a hook before calling it, so one
// left empty simply does nothing.
SkillActorHooks& SkillActorHooks::Get() {
    static SkillActorHooks hooks;
    return hooks;
}

bool& Skill::areaDrawerEnable() { return Statics().areaDrawerEnable; }
Callback<Transform*, int>& Skill::anySkillFinishCall() { return Statics().anySkillFinishCall; }
// One list shared by all callers: each call empties it, so copy the contents out before anyone
// asks again.
std::vector<Transform*>& Skill::GetEmptyTargetList() {
    auto& list = Statics().emptyTargetList;
    list.clear();
    return list;
}
int& Skill::ghostsMade() { return Statics().ghostsMade; }
int& Skill::ghostsDestroyed() { return Statics().ghostsDestroyed; }

Skill::Skill(std::shared_ptr<const SkillData> data) : _data(std::move(data)) {}

Skill::~Skill() {
    if (eventTweener.IsActive()) eventTweener.Kill(false);
    ReleaseLists();
}

std::shared_ptr<Skill> Skill::LoadFromName(const std::string& skillName) {
    std::shared_ptr<const SkillData> data = LoadSkillData(skillName);
    if (!data) return nullptr;
    return std::make_shared<Skill>(std::move(data));
}

// Null data is accepted here, unlike in LoadFromName: Play then starts no definition, and with no
// lifetime the steps do not stop the skill by themselves.
std::shared_ptr<Skill> Skill::LoadFromData(std::shared_ptr<const SkillData> data) {
    return std::make_shared<Skill>(std::move(data));
}

// ---- source and target -------------------------------------------------------------------

void Skill::SetSource(Transform* trans) {
    // A null source leaves the old one in place, whereas a null transform in SetTarget clears the
    // target.
    if (!trans) return;
    _source = std::make_shared<TransformLocation>(trans);
    sourcePoint = trans->position();
    sourceRotation = trans->rotation();
    layer = trans->gameObject()->layer();
}

void Skill::SetSource(const Vector3& position) { _source = std::make_shared<PointLocation>(position); }
void Skill::SetTarget(const Vector3& position) { _target = std::make_shared<PointLocation>(position); }

void Skill::SetTarget(Transform* trans) {
    if (trans) _target = std::make_shared<TransformLocation>(trans);
    else _target.reset();
}

void Skill::SetTarget(const std::vector<Transform*>& targetList) { _target = std::make_shared<TransformListLocation>(targetList); }

// ---- playing -----------------------------------------------------------------------------

void Skill::Play() {
    currentTime = 0;
    playing = true;
    // Any loop of an earlier run that is still on the call stack sees the change and leaves the
    // lists alone.
    ++epoch_;
    if (!holdsLists_) {
        _elementList = ListPool<std::shared_ptr<SEBase>>::Get();
        activeDefines = ListPool<ActiveDefine>::Get();
        holdsLists_ = true;
    } else {
        activeDefines.clear();
    }
    if (_data) {
        for (const auto& define : _data->defines) {
            if (define->delay >= 0.001) activeDefines.push_back({define->delay, nullptr, define, 0, false});
            else PlayElement(define, nullptr, nullptr);
        }
    }
    // shared_from_this needs a shared_ptr owner, which both Load functions provide; without one it
    // throws.
    SkillManager::GetInstance()->AddSkill(shared_from_this());
}

// Speed 2 turns a step of 0.02 into 0.04 for the skill's own timers; elements get no time passed
// in and work out theirs.
void Skill::FixedStep() { UpdateWithTime(engine::Time::fixedDeltaTime() * speed); }

void Skill::UpdateWithTime(double dt) {
    if (dead) return;
    if (!playing) {
        // The step that ends a pause only resumes, so elements run from the step after. A pause of
        // 0.05 with steps of 0.02 goes to 0.03, then 0.01, and resumes in the third step.
        if (dt < pauseTime - kSkillTimeEpsilon) pauseTime -= dt;
        else Resume();
        return;
    }
    ++stepDepth_;
    const unsigned epoch = epoch_;
    // Elements: additions made by callbacks step from the next step.
    if (holdsLists_) {
        const std::size_t n = _elementList.size();
        for (std::size_t i = 0; i < n && epoch == epoch_ && i < _elementList.size(); ++i) {
            // The copy keeps the element alive and valid if a callback grows the list or replaces
            // the run.
            const std::shared_ptr<SEBase> e = _elementList[i];
            if (!e->finish) e->FixedStep();
        }
        // Finished elements leave after the loop, so the indices above hold. After a restart the
        // list belongs to the new run and is left alone.
        if (epoch == epoch_)
            _elementList.erase(std::remove_if(_elementList.begin(), _elementList.end(),
                                              [](const std::shared_ptr<SEBase>& e) { return e->finish; }),
                               _elementList.end());
    }
    // Delayed calls; one added with no time waits for the skill's death.
    if (epoch == epoch_) {
        const std::size_t n = delayCalls.size();
        bool any = false;
        for (std::size_t i = 0; i < n && epoch == epoch_ && i < delayCalls.size(); ++i) {
            if (delayCalls[i].done || delayCalls[i].time <= 0) continue;
            delayCalls[i].time -= dt;
            // Repeated subtraction can leave a tiny remainder instead of 0; the tolerance counts
            // it as due.
            if (delayCalls[i].time <= kSkillTimeEpsilon) {
                // Marked and moved out before the call, since the callback may add a delayed call
                // and so reallocate the vector.
                delayCalls[i].done = true;
                any = true;
                std::function<void()> call = std::move(delayCalls[i].callback);
                if (call) SkillSafeCall(call);
            }
        }
        if (any && epoch == epoch_)
            delayCalls.erase(std::remove_if(delayCalls.begin(), delayCalls.end(), [](const DelayCall& c) { return c.done; }),
                             delayCalls.end());
    }
    if (isFinish) {
        // Finished before this point of the step: it dies once no element runs.
        --stepDepth_;
        // stepDepth_ is lowered first because DoDead only marks deadPending_ while a step is open.
        // A stopped skill comes through here each step, so its delayed calls still count down
        // while its elements wind up, but no pending definition starts.
        if (deadPending_ || (epoch == epoch_ && autoDelete && _elementList.empty())) {
            deadPending_ = false;
            DoDead();
        }
        return;
    }
    if (epoch == epoch_ && holdsLists_) {
        // Pending definitions, in list order.
        const std::size_t n = activeDefines.size();
        bool any = false;
        for (std::size_t i = 0; i < n && epoch == epoch_ && i < activeDefines.size(); ++i) {
            ActiveDefine& a = activeDefines[i];
            if (!a.define) continue;
            a.time -= dt;
            if (a.time <= kSkillTimeEpsilon) {
                // Both are taken out before PlayElement, which can run callbacks that change
                // activeDefines and invalidate the reference. The emptied define also marks the
                // entry for removal.
                std::shared_ptr<EBaseDefine> define = std::move(a.define);
                LocationPtr source = std::move(a.source);
                any = true;
                PlayElement(define, source, nullptr);
            }
        }
        if (any && epoch == epoch_)
            activeDefines.erase(std::remove_if(activeDefines.begin(), activeDefines.end(),
                                               [](const ActiveDefine& a) { return !a.define; }),
                                activeDefines.end());
    }
    if (epoch == epoch_ && !isFinish) {
        currentTime += dt;
        const double life = _data ? _data->maxLifeTime : 0;
        // A lifetime of 0 means no limit. Stop itself does not kill the skill: the isFinish branch
        // of a later step does, unless a callback asks for the death sooner.
        if (life > 0 && currentTime >= life - kSkillTimeEpsilon) Stop(false);
    }
    --stepDepth_;
    if (deadPending_) {
        // A death asked for by a callback during the step, once the step's loops are done.
        deadPending_ = false;
        DoDead();
    }
}

// Starts one definition and then, recursively, those of its children whose bornType is None,
// handing them the same source and target. The children start even if the parent made no element.
// Returns null for types that report none and when an element is refused.
std::shared_ptr<SEBase> Skill::PlayElement(const std::shared_ptr<EBaseDefine>& define, LocationPtr source, LocationPtr target) {
    if (!define) return nullptr;
    std::shared_ptr<SEBase> element;
    switch (define->eType) {
    // Not listed: the skill neither steps a bullet from _elementList nor counts it in Crowded.
    case SkillElemType::Bullet: element = PlayWithSourceTarget(define, source, target, false); break;
    case SkillElemType::Move:
    case SkillElemType::LineRenderer: element = PlayWithSourceTarget(define, source, target, true); break;
    case SkillElemType::AreaDrawer:
        // Played, but it reports no element, so no child attaches to it.
        if (areaDrawerEnable()) PlayWithSourceTarget(define, source, target, true);
        break;
    case SkillElemType::Misc: PlayMisc(static_cast<const MiscDefine&>(*define)); break;
    case SkillElemType::Event: PlayEvent(*define); break;
    case SkillElemType::Audio: break;
    case SkillElemType::Bind:
    case SkillElemType::Collide:
    case SkillElemType::Animation:
    case SkillElemType::ElementEmitter: element = PlayAtLocation(define, source, target); break;
    }
    for (std::size_t i = 0; i < define->subDefine.size(); ++i) {
        const std::shared_ptr<EBaseDefine> child = define->subDefine[i];
        if (child->bornType != BornType::None) continue;
        std::shared_ptr<SEBase> childElement = PlayElement(child, source, target);
        // Tying a child's life to its parent needs both elements, so a child of an Event or Misc
        // definition runs on its own.
        if (element && childElement && child->useParentLife) element->AddSubElement(std::move(childElement));
    }
    return element;
}

bool Skill::Crowded() {
    if (_elementList.size() < kMaxRunningElements) return false;
    if (!warnedCrowded_) {
        warnedCrowded_ = true;
        engine::Debug::LogWarning("Skill " + (_data ? _data->name : std::string()) + ": " +
                                  std::to_string(kMaxRunningElements) + " elements are running; new ones are refused");
    }
    return true;
}

std::shared_ptr<SEBase> Skill::PlayAtLocation(const std::shared_ptr<EBaseDefine>& define, LocationPtr source, LocationPtr target) {
    const auto& e = static_cast<const ElementDefine&>(*define);
    // An explicit location wins over the skill's own; Sponsor picks the source side, any other
    // type the target side.
    LocationPtr at = e.sourceType == TargetType::Sponsor ? (source ? source : _source) : (target ? target : _target);
    if (!at || Crowded()) return nullptr;
    std::shared_ptr<SEBase> element = SEBase::Create(this, define);
    if (!element) return nullptr;
    if (element->Play(at)) {
        SkillManager::GetInstance()->CountPlayed(*define);
        element->ActiveComponents(*define);
        if (holdsLists_) _elementList.push_back(element);
    }
    return element;
}

std::shared_ptr<SEBase> Skill::PlayWithSourceTarget(const std::shared_ptr<EBaseDefine>& define, LocationPtr source,
                                                    LocationPtr target, bool listed) {
    LocationPtr s = source ? source : _source;
    LocationPtr t = target ? target : _target;
    if (listed && Crowded()) return nullptr;
    std::shared_ptr<SEBase> element = SEBase::Create(this, define);
    if (!element) return nullptr;
    if (!element->Play(s, t)) return nullptr;
    SkillManager::GetInstance()->CountPlayed(*define);
    element->ActiveComponents(*define);
    if (listed && holdsLists_) _elementList.push_back(element);
    return element;
}

void Skill::PlayMisc(const MiscDefine& d) {
    SkillActorHooks& hooks = SkillActorHooks::Get();
    if (d.miscType == MiscType::CameraShake) {
        if (shakeEnable && hooks.doShake)
            hooks.doShake(engine::Vector2{d.miscVector.x, d.miscVector.y}, static_cast<float>(d.miscFloat), 1, d.easy);
    } else if (d.miscType == MiscType::CameraFocus) {
        if (focusEnable && hooks.doAction)
            hooks.doAction(d.miscVector, static_cast<float>(d.miscFloat), static_cast<float>(d.miscFloat2),
                           static_cast<float>(d.miscFloat3));
    }
}

// ---- events ------------------------------------------------------------------------------

void Skill::PlayEvent(const EBaseDefine& inDefine) {
    if (inDefine.eType != SkillElemType::Event) return;
    const auto& d = static_cast<const EventDefine&>(inDefine);
    switch (d.eventType) {
    case SkillEventType::HideRenderer: PlayHideRendererEvent(d); break;
    case SkillEventType::LookAtTarget: PlayLookAtEvent(d); break;
    case SkillEventType::BakeMesh: PlayBakeMeshEvent(d); break;
    case SkillEventType::SpriteMove: break;
    }
}

void Skill::PlayHideRendererEvent(const EventDefine& define) {
    Transform* src = _source ? _source->GetTransform() : nullptr;
    if (!src) return;
    Transform* bone = GameHelper::GetBone(src, static_cast<int>(define.boneParm));
    if (!bone) return;
    // Shared, because std::function needs a copyable callable and the callback moves the list out
    // to return it to the pool.
    auto hidden = std::make_shared<std::vector<Ref<engine::Renderer>>>(ListPool<Ref<engine::Renderer>>::Get());
    for (engine::Renderer* r : bone->gameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
        if (r->gameObject()->CompareTag("Effect")) continue;
        r->SetEnabled(false);
        hidden->emplace_back(r);
    }
    // With a time of 0 or less the renderers stay hidden until DoDead runs the call.
    AddDelayCall(define.time, [hidden] {
        for (const auto& ref : *hidden)
            if (engine::Renderer* r = ref.get()) r->SetEnabled(true);
        ListPool<Ref<engine::Renderer>>::Release(std::move(*hidden));
    });
}

void Skill::PlayLookAtEvent(const EventDefine& define) {
    Transform* actor = _source ? _source->GetTransform() : nullptr;
    if (!_target || !actor) return;
    Transform* bone = actor;
    if (auto* skeleton = actor->gameObject()->GetComponentInChildren<RoleSkeleton>(true))
        if (Transform* aim = skeleton->aimRoot.get()) bone = aim;
    const bool aimRoot = bone != actor;
    // The aim bone turns in local space and the actor itself in world space. The start is fixed,
    // so the blend does not compound from one update to the next.
    const Quaternion start = aimRoot ? bone->localRotation() : bone->rotation();
    // Held as Refs, since either object can be destroyed while the tween runs; the update then
    // does nothing.
    const Ref<Transform> actorRef(actor), boneRef(bone);
    const LocationPtr target = _target;
    const double time = define.time, turn = define.floatValue;
    if (eventTweener.IsActive()) eventTweener.Kill(false);
    auto t = std::make_shared<float>(0.0f);
    // t is the share of the event's time gone by, so the turn time reads as seconds.
    eventTweener = engine::TweenManager::Get().To([t] { return *t; }, [t](float v) { *t = v; }, 1.0f, static_cast<float>(time));
    eventTweener.SetEase(engine::Ease::Linear);
    eventTweener.OnUpdate([=] {
        Transform* a = actorRef.get();
        Transform* b = boneRef.get();
        if (!a || !b || !LocationAlive(*target)) return;
        Vector3 dir = target->GetPosition() - b->position();
        // Only the heading counts, so nothing tilts toward a higher or lower target. Below a
        // length of 0.01 there is no usable direction and the rotation stays as it is.
        dir.y = 0;
        if (dir.magnitude() < 0.01f) return;
        // With time 2 and turn 0.5, t = 0.1 is 0.2 seconds in and gives a blend of 0.4. From t =
        // 0.25 the blend is 1 and the bone follows the target until the event ends.
        const float blend = turn > 0 ? static_cast<float>(std::min(time * *t / turn, 1.0)) : 1.0f;
        if (aimRoot) {
            Vector3 local = a->InverseTransformDirection(dir);
            const Quaternion look = Quaternion::LookRotation(local);
            b->SetLocalRotation(Quaternion::Lerp(start, look, blend));
        } else {
            b->SetRotation(Quaternion::Lerp(start, Quaternion::LookRotation(dir), blend));
        }
    });
    std::weak_ptr<Skill> self = weak_from_this();
    eventTweener.OnComplete([self] {
        if (auto s = self.lock()) s->eventTweener = engine::Tween();
    });
}

void Skill::PlayBakeMeshEvent(const EventDefine& define) {
    Transform* src = _source ? _source->GetTransform() : nullptr;
    if (!src) return;
    auto ghost = std::make_shared<Ghost>();
    Ref<GameObject> go = GameObject::Create("Ghost");
    go->transform()->SetPositionAndRotation(src->position(), src->rotation());
    ghost->object = go;
    engine::Material* asset = nullptr;
    if (!define.stringValue.empty()) {
        ResourceHelper* resources = ResourceHelper::GetInstance();
        if (resources->IsValidResource(define.stringValue)) asset = resources->LoadMaterial(define.stringValue);
    }
    for (engine::Renderer* r : src->gameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
        engine::Mesh* mesh = nullptr;
        if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(r)) {
            auto baked = std::make_unique<engine::Mesh>();
            if (!skinned->BakeMesh(baked.get())) continue;
            mesh = baked.get();
            // The raw pointer was taken before the move; the mesh stays at the same address, now
            // owned by the ghost.
            ghost->bakedMeshes.push_back(std::move(baked));
        } else if (dynamic_cast<engine::MeshRenderer*>(r)) {
            auto* filter = r->gameObject()->GetComponent<engine::MeshFilter>();
            mesh = filter ? filter->sharedMesh() : nullptr;
        } else {
            continue;
        }
        Transform* rt = r->transform();
        Ref<GameObject> part = GameObject::Create("GhostMesh");
        part->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        auto* mr = part->AddComponent<engine::MeshRenderer>();
        mr->SetShadowCastingMode(engine::ShadowCastingMode::Off);
        mr->SetReceiveShadows(false);
        engine::Material* from = asset ? asset : r->sharedMaterial();
        engine::Material* own = nullptr;
        if (from) {
            mr->SetMaterial(from);
            own = mr->material();
            if (define.boolValue && own && r->sharedMaterial()) own->SetTexture("_MainTex", r->sharedMaterial()->mainTexture());
        }
        Transform* pt = part->transform();
        pt->SetLocalScale(rt->localScale());
        pt->SetPositionAndRotation(rt->position(), rt->rotation());
        pt->SetParent(go->transform(), true);
        ghost->parts.push_back({Ref<Transform>(pt), Ref<engine::Material>(own), pt->position()});
    }
    ++ghostsMade();
    const double time = define.time;
    const float grow = static_cast<float>(define.floatValue), fadeFrom = static_cast<float>(define.floatValue2);
    const Vector3 drift = define.positionParm;
    auto t = std::make_shared<float>(0.0f);
    engine::Tween tween =
        engine::TweenManager::Get().To([t] { return *t; }, [t](float v) { *t = v; }, 1.0f, static_cast<float>(time));
    tween.SetEase(engine::Ease::Linear);
    // Only the delayed call below is meant to own the ghost; a strong pointer here would tie its
    // life to the tween as well.
    std::weak_ptr<Ghost> weak = ghost;
    tween.OnUpdate([weak, t, grow, fadeFrom, drift] {
        auto g = weak.lock();
        if (!g) return;
        // k runs from fadeFrom to 1: with fadeFrom 0.5, t = 0.5 gives k = 0.75, hence an alpha of
        // 0.25 and, with grow 1, a scale of 1.75.
        const float k = fadeFrom + (1.0f - fadeFrom) * *t;
        for (const BakedMesh& p : g->parts) {
            if (engine::Material* m = p.material.get()) m->SetFloat("_AdjustAlpha", 1.0f - k);
            if (Transform* tr = p.root.get()) {
                const float s = 1.0f + k * grow;
                tr->SetLocalScale(Vector3{s, s, s});
                tr->SetPosition(p.startPosition + drift * k);
            }
        }
    });
    // Runs when the time is up, or from DoDead if the skill dies first, so the tween may still be
    // active. It captures no skill pointer, and the baked meshes are freed with the last copy of
    // ghost.
    AddDelayCall(time, [ghost, tween]() mutable {
        if (tween.IsActive()) tween.Kill(false);
        if (GameObject* g = ghost->object.get()) engine::Object::Destroy(g);
        ghost->object = nullptr;
        ++ghostsDestroyed();
    });
}

void Skill::PlayMove(const EBaseDefine& inDefine) {
    if (inDefine.eType != SkillElemType::Move || !_target) return;
    const auto& d = static_cast<const MoveDefine&>(inDefine);
    Transform* src = _source ? _source->GetTransform() : nullptr;
    BaseController* unit = src ? ControllerManager::GetInstance()->TransformToController(src) : nullptr;
    Transform* unitTransform = unit ? unit->_transform.get() : nullptr;
    if (!unitTransform || !_target->GetTransform() || d.moveType != MoveOffset::MoveToTarget) return;
    Vector3 offset = _target->GetPosition() - unitTransform->position();
    // Above 0.01, offset.z is the distance asked for, whatever the gap: with a target 8 away and
    // offset.z 3 the unit is sent 3, otherwise the full 8.
    if (d.offset.z > 0.01f) offset = offset.normalized() * d.offset.z;
    unit->MoveBy(offset, static_cast<float>(d.moveSpeed), true);
}

// ---- pause, time, stop -------------------------------------------------------------------

void Skill::PauseAnimationAndEffect(double time) {
    // A negative pauseMatchTime makes the skill ignore pauses. A second pause replaces the
    // remaining time instead of adding to it.
    if (!_data || _data->pauseMatchTime < 0) return;
    playing = false;
    pauseTime = time;
    for (std::size_t i = 0; i < _elementList.size(); ++i) _elementList[i]->Pause();
}

void Skill::Resume() {
    playing = true;
    for (std::size_t i = 0; i < _elementList.size(); ++i) _elementList[i]->Resume();
}

void Skill::SetTimeOffset(double time) {
    // Nothing starts in here: a pending definition pushed to 0 or below starts in the next step
    // that reaches the pending list.
    currentTime += time;
    // Pending definitions come closer by the same time, so each keeps its clock time.
    for (ActiveDefine& a : activeDefines) a.time -= time;
    for (std::size_t i = 0; i < _elementList.size(); ++i) _elementList[i]->SetTimeOffset(static_cast<float>(time));
}

void Skill::Stop(bool imme) {
    if (stopping_) return;  // re-entered from its own callbacks
    stopping_ = true;
    // Set before the callbacks, so they and a step in progress already see the skill as finished.
    isFinish = true;
    if (finishCallback) {
        // Taken out first, so it runs once and the callback can set a new one for the next run.
        SkillCallback call = std::move(finishCallback);
        finishCallback.Clear();
        SkillSafeCall([&] { call.Invoke(); });
    }
    if (auto& any = anySkillFinishCall()) {
        Transform* t = _source ? _source->GetTransform() : nullptr;
        // Copied because a callback may change the shared one while it is being invoked.
        const Callback<Transform*, int> call = any;
        SkillSafeCall([&] { call.Invoke(t, gameDataID); });
    }
    // Read after the callbacks, so only a restart or death during the loop below cuts it short.
    const unsigned epoch = epoch_;
    const std::size_t n = _elementList.size();
    for (std::size_t i = 0; i < n && epoch == epoch_ && i < _elementList.size(); ++i) {
        const std::shared_ptr<SEBase> e = _elementList[i];
        e->Stop(imme);
    }
    if (eventTweener.IsActive()) eventTweener.Kill(false);
    eventTweener = engine::Tween();
    stopping_ = false;
}

bool Skill::TryBreak() {
    if (!CanBreakNow()) return false;
    Stop(false);
    return true;
}

bool Skill::CanBreakNow() const {
    if (currentTime <= 0.01) return false;
    const double freezeMin = _data ? _data->freezeTimeMin : 0, freezeMax = _data ? _data->freezeTimeMax : 0;
    const double guide = _data ? _data->guideTimeMax : 0;
    // With a freeze from 0.3 to 0.8, a break works before 0.3 and after 0.8; canBreakInGuideTime
    // also opens the time before guideTimeMax, even inside the freeze. Without data the limits are
    // 0, so only the first 0.01 seconds refuse.
    return currentTime > freezeMax || (freezeMin > 0 && currentTime < freezeMin) ||
           (canBreakInGuideTime && currentTime < guide);
}

void Skill::Reset() {
    if (holdsLists_) activeDefines.clear();
    ++epoch_;
    if (finishCallback) {
        // finishCallback stays set for the next Stop; the copy keeps this call intact if the
        // callback replaces it.
        const SkillCallback call = finishCallback;  // kept
        SkillSafeCall([&] { call.Invoke(); });
    }
    // Cleared after the callback, so a Stop made inside it leaves no finished state behind. The
    // pending definitions are gone by now, and Play has to queue them again.
    isFinish = false;
    dead = false;
    deadPending_ = false;
    currentTime = 0;
}

void Skill::DoDead() {
    if (dead) return;
    if (stepDepth_ > 0) {
        // Asked for by a callback of this skill's own step: done when the step ends.
        deadPending_ = true;
        return;
    }
    dead = true;
    ++epoch_;
    ReleaseLists();
    // What waits on the skill runs now: hidden renderers come back, ghosts go.
    std::vector<DelayCall> calls = std::move(delayCalls);
    // A moved-from vector has unspecified contents; once cleared it can take calls that the
    // callbacks add, which are not part of this loop.
    delayCalls.clear();
    for (DelayCall& c : calls)
        if (!c.done && c.callback) SkillSafeCall(c.callback);
    // Destroys what the callbacks captured, such as a ghost's meshes, before the empty storage
    // goes back to the pool.
    calls.clear();
    ListPool<DelayCall>::Release(std::move(calls));
}

void Skill::ReleaseLists() {
    // Lets the destructor call this after DoDead without giving the lists back twice.
    if (!holdsLists_) return;
    holdsLists_ = false;
    ListPool<std::shared_ptr<SEBase>>::Release(std::move(_elementList));
    ListPool<ActiveDefine>::Release(std::move(activeDefines));
    _elementList.clear();
    activeDefines.clear();
}

void Skill::OnDrawGizmos() {
    for (std::size_t i = 0; i < _elementList.size(); ++i) _elementList[i]->DrawGizmos();
}

void Skill::AddDelayCall(double time, std::function<void()> call) {
    if (delayCalls.capacity() == 0) delayCalls = ListPool<DelayCall>::Get();
    delayCalls.push_back({time, std::move(call), false});
}
