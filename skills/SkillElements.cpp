/*
 * Builds the elements a skill plays and runs the effects and sounds attached to them. Create picks
 * a factory by the definition's kind, a bound effect takes its location in Play, and
 * ActiveComponents builds and starts the components. A loading effect asks its element for a
 * position and hands the new object back through OnRendererLoaded, so the location must be set
 * before components start. FixedStep then steps the components until they finish, and a stop
 * travels from an element to its components and sub elements. Live effects are counted per world,
 * while the table of kinds is shared by the whole process.
 */
#include "skills/SkillElements.h"

#include <map>

#include "audio/AudioManager.h"
#include "core/GameManager.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "resources/ResourceHelper.h"
#include "skills/SEActorElements.h"
#include "skills/SEAreaDrawer.h"
#include "skills/SEElementEmitter.h"
#include "skills/SELineCaster.h"
#include "skills/SEBullet.h"
#include "skills/SECollider.h"
#include "skills/Skill.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// Shared with every effect component, so one that outlives its world still counts safely.
struct EffectCountsService {
    std::shared_ptr<SkillEffectCounts> counts = std::make_shared<SkillEffectCounts>();
};

std::map<SkillElemType, SEBase::Factory>& Kinds() {
    // A function-local static is built on first use, so RegisterKind works even when called from
    // another file's static initializer. Audio, Misc and Event have no entry here, and Create
    // returns null for them until one is registered.
    static std::map<SkillElemType, SEBase::Factory> kinds = {
        {SkillElemType::Bind,
         [](Skill* s, const std::shared_ptr<EBaseDefine>& d) -> std::shared_ptr<SEBase> {
             return std::make_shared<SEBind>(s, d);
         }},
        {SkillElemType::Bullet, [](Skill* s, const std::shared_ptr<EBaseDefine>& d) -> std::shared_ptr<SEBase> { return std::make_shared<SEBullet>(s, d); }},
        {SkillElemType::Collide, [](Skill* s, const std::shared_ptr<EBaseDefine>& d) -> std::shared_ptr<SEBase> { return std::make_shared<SECollider>(s, d); }},
        {SkillElemType::Move, [](Skill* s, const std::shared_ptr<EBaseDefine>& d) -> std::shared_ptr<SEBase> { return std::make_shared<SEMove>(s, d); }},
        {SkillElemType::Animation, [](Skill* s, const std::shared_ptr<EBaseDefine>& d) -> std::shared_ptr<SEBase> { return std::make_shared<SEAnimation>(s, d); }},
        {SkillElemType::LineRenderer, [](Skill* s, const std::shared_ptr<EBaseDefine>& d) -> std::shared_ptr<SEBase> { return std::make_shared<SELineCaster>(s, d); }},
        {SkillElemType::ElementEmitter, [](Skill* s, const std::shared_ptr<EBaseDefine>& d) -> std::shared_ptr<SEBase> { return std::make_shared<SEElementEmitter>(s, d); }},
        {SkillElemType::AreaDrawer, [](Skill* s, const std::shared_ptr<EBaseDefine>& d) -> std::shared_ptr<SEBase> { return std::make_shared<SEAreaDrawer>(s, d); }},
    };
    return kinds;
}

// The file leaves a quaternion all zero when it was never set; that turns nothing.
Quaternion Rotation(const Quaternion& q) {
    if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0) return Quaternion::identity();
    return q;
}

Vector3 Scale(const Vector3& a, const Vector3& b) { return Vector3{a.x * b.x, a.y * b.y, a.z * b.z}; }

}  // namespace

// ---- effect component --------------------------------------------------------------------

std::shared_ptr<SkillEffectCounts> SkillComponentEffect::Counts() {
    return engine::World::Current().Get<EffectCountsService>().counts;
}
int& SkillComponentEffect::curEffectCount() { return engine::World::Current().Get<EffectCountsService>().counts->cur; }
int& SkillComponentEffect::maxEffectCount() { return engine::World::Current().Get<EffectCountsService>().counts->max; }

// The counter is fetched once and kept, so the increment in Play and the decrement in Destroy
// reach the same counter even if another world has become current in between.
SkillComponentEffect::SkillComponentEffect(SEBase* container, std::shared_ptr<const SCDataEffect> d)
    : SkillComponentBase(container), data(std::move(d)), counts_(Counts()), placementKey_{CallbackKey::Unique()} {
    lifeTime = data->maxLifeTime;
    // The handler captures this, so it has to be removed before the component goes away; the
    // unique key lets Destroy take out this handler alone.
    container->setTransformCall.Add(
        [this](Vector3 p, Quaternion r) { OnSetTransform(p, r); }, placementKey_);
}

SkillComponentEffect::~SkillComponentEffect() {
    // An element dropped while its effect still shows takes the effect with it, so the
    // live count never keeps an object that is gone.
    if (!finish) Destroy();
}

void SkillComponentEffect::Play() {
    // With a max of 300, a count of 300 still passes and becomes 301, and the next effect is
    // refused. Each early return leaves root empty, so the next FixedStep finds nothing active and
    // finishes the component.
    if (counts_->cur > counts_->max) return;
    ResourceHelper* resources = ResourceHelper::GetInstance();
    if (GameManager::resourceCheck && !resources->IsValidResource(data->assetPath)) return;
    engine::GameObject* go = resources->LoadSceneObject(data->assetPath, _container->GetPosition(), _container->GetRotation());
    if (!go) return;
    root = go;
    _transform = go->transform();
    ++counts_->cur;
    createdEffect = true;
    // The element places and scales the object here through a virtual call, so each kind can apply
    // its own rules, as SEBind does with offset, rotation and scale.
    _container->OnRendererLoaded(go->transform());
    const float speed = static_cast<float>(_container->playSpeed);
    for (engine::ParticleSystem* ps : go->GetComponentsInChildren<engine::ParticleSystem>(true)) {
        ps->main.simulationSpeed = speed;
        _particles.emplace_back(ps);
    }
    for (engine::Animator* a : go->GetComponentsInChildren<engine::Animator>(true)) {
        a->speed = speed;
        _animators.emplace_back(a);
    }
    if (data->modifyRendereTag)
        for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>(true)) r->gameObject()->SetTag("Effect");
}

void SkillComponentEffect::OnSetTransform(const Vector3& positoin, const Quaternion& rotation) {
    Transform* t = _transform.get();
    if (!t) return;
    if (_container->attach) {
        // While attached, the values are increments and repeated calls add up: a local position of
        // (1,0,0) moved twice by (0,2,0) ends at (1,4,0). When not attached they are absolute and
        // replace the old placement.
        t->SetLocalPosition(t->localPosition() + positoin);
        t->SetRotation(t->rotation() * rotation);
    } else {
        t->SetPositionAndRotation(positoin, rotation);
    }
}

// Tells whether something that ends by itself is still playing. Looping particle systems and
// looping animator states don't count, since they would hold the effect forever. A non-looping
// state counts while normalizedTime is below 1, so 0.99 holds the effect and 1.0 releases it. Refs
// whose object is gone are passed over.
bool SkillComponentEffect::IsActive() const {
    engine::GameObject* go = root.get();
    if (!go) return false;
    for (const auto& ref : _particles) {
        const engine::ParticleSystem* ps = ref.get();
        if (ps && !ps->main.loop && ps->IsAlive(false)) return true;
    }
    for (const auto& ref : _animators) {
        const engine::Animator* a = ref.get();
        if (!a || !a->isInitialized()) continue;
        const engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
        if (!info.loop && info.normalizedTime < 1.0f) return true;
    }
    return false;
}

void SkillComponentEffect::FixedStep() {
    // In this mode the lifetime is ignored and the effect goes as soon as IsActive turns false. It
    // also clears up a component whose object was never loaded or was destroyed from outside.
    if (autoDelete || !root) {
        if (!IsActive()) Destroy();
        return;
    }
    // A maxLifeTime of zero or less means no time limit. With 0.1 and a step of 0.02, five
    // subtractions leave about zero, and the tolerance ends the effect on that fifth step even if
    // rounding leaves a tiny positive rest.
    if (data->maxLifeTime > 0) {
        lifeTime -= engine::Time::fixedDeltaTime();
        if (lifeTime <= kSkillTimeEpsilon) Stop(true);
    }
}

// An immediate stop removes the object now. A soft stop only ends emission and sets autoDelete,
// leaving FixedStep to destroy the object once the particles already out have died.
void SkillComponentEffect::Stop(bool imme) {
    if (imme) {
        Destroy();
        return;
    }
    for (const auto& ref : _particles)
        if (engine::ParticleSystem* ps = ref.get()) ps->Stop(false, engine::ParticleSystemStopBehavior::StopEmitting);
    autoDelete = true;
}

void SkillComponentEffect::Destroy() {
    if (finish) return;
    _particles.clear();
    _animators.clear();
    if (engine::GameObject* go = root.get()) engine::Object::Destroy(go);
    root = nullptr;
    _transform = nullptr;
    // Only an effect that was counted in Play gives its place back, so one that failed to load
    // can't push the count below the real number.
    if (createdEffect) {
        --counts_->cur;
        createdEffect = false;
    }
    // This also runs from the destructor. It works there because SEBase declares components after
    // setTransformCall, and members are destroyed in reverse order, so the callback list is still
    // alive. Keep that order.
    _container->setTransformCall.Remove(placementKey_);
    finish = true;
}

void SkillComponentAudio::Play() {
    // The position is read once at the start; this component does nothing to move the sound along
    // with the element.
    AudioManager::GetInstance()->PlayAudio3D(data->audioName, _container->GetPosition());
}

// ---- element base ------------------------------------------------------------------------

SEBase::SEBase(Skill* owner, std::shared_ptr<EBaseDefine> define) : _owner(owner), _baseDefine(std::move(define)) {}

// Without a location an element sits at the origin with no rotation.
Vector3 SEBase::GetPosition() const { return localtion ? localtion->GetPosition() : Vector3{}; }
Quaternion SEBase::GetRotation() const { return localtion ? localtion->GetRotation() : Quaternion::identity(); }
bool SEBase::Play(LocationPtr) { return true; }
bool SEBase::Play(LocationPtr, LocationPtr) { return true; }

void SEBase::OnRendererLoaded(Transform* _trans) {
    if (localtion) localtion->SyncTransform(_trans, attach);
}

// Starts the children born on a hit, running from source to target. The index loop and the copied
// pointer keep the child alive and the loop valid should PlayElement lead to a change of the list.
void SEBase::OnHit(const EBaseDefine& define, LocationPtr source, LocationPtr target) {
    for (std::size_t i = 0; i < define.subDefine.size(); ++i) {
        const auto child = define.subDefine[i];
        if (child->bornType == BornType::OnHit) _owner->PlayElement(child, source, target);
    }
}

void SEBase::OnDestroy(const EBaseDefine& define, LocationPtr target) {
    for (std::size_t i = 0; i < define.subDefine.size(); ++i) {
        const auto child = define.subDefine[i];
        if (child->bornType == BornType::OnDestroy) _owner->PlayElement(child, target, nullptr);
    }
}

void SEBase::ActiveComponents(const EBaseDefine& define) {
    // The cast below is valid only for definitions that report themselves as elements, so this
    // check must stay first.
    if (!define.IsElement()) return;
    for (const auto& c : static_cast<const ElementDefine&>(define).compontentDatas) {
        std::unique_ptr<SkillComponentBase> component;
        if (c->eoType == SCType::Audio) {
            if (_owner->hideEffect) continue;
            // The eoType tag alone is not relied on: an entry whose object is of another class
            // gives null here and is skipped.
            auto audio = std::dynamic_pointer_cast<const SCDataAudio>(std::shared_ptr<const SCDataBase>(c));
            if (!audio) continue;
            component = std::make_unique<SkillComponentAudio>(this, std::move(audio));
        } else if (c->eoType == SCType::Effect) {
            if (SkillComponentEffect::curEffectCount() > SkillComponentEffect::maxEffectCount() || _owner->hideEffect)
                continue;
            auto effect = std::dynamic_pointer_cast<const SCDataEffect>(std::shared_ptr<const SCDataBase>(c));
            if (!effect) continue;
            component = std::make_unique<SkillComponentEffect>(this, std::move(effect));
        } else {
            continue;
        }
        component->SetAutoDelete(_owner->isFinish);
        // The component is stored before it plays, so it already belongs to the element while Play
        // calls back into it. The raw pointer stays good if the vector grows, because only the
        // unique_ptr moves.
        SkillComponentBase* started = component.get();
        components.push_back(std::move(component));
        started->Play();
    }
}

void SEBase::FixedStep() {
    if (!anyCompontent) return;
    // The flag is rebuilt on each step from components that were unfinished when their turn came.
    // One that finishes during this step still counts, so the flag drops one step later. Once it
    // is false this method returns at once, so components added afterwards are not stepped.
    anyCompontent = false;
    for (std::size_t i = 0; i < components.size(); ++i) {
        SkillComponentBase* c = components[i].get();
        if (c->finish) continue;
        c->FixedStep();
        anyCompontent = true;
    }
}

void SEBase::DrawGizmos() {
    for (auto& c : components) c->DrawGizmos();
}

// An element tied to its parent's life ignores this request; the parent ends it through _Stop,
// which skips the check.
void SEBase::Stop(bool imme) {
    if (!useParentLife) _Stop(imme);
}

void SEBase::SetFinish(bool isFinish) {
    finish = isFinish;
    // Let go of them once stopped: a bullet among them holds the skill that holds this
    // element, and the skill may never step again to release its lists.
    std::vector<std::shared_ptr<SEBase>> stopping = isFinish ? std::move(subElements) : subElements;
    if (isFinish) subElements.clear();
    for (std::size_t i = 0; i < stopping.size(); ++i) stopping[i]->_Stop(true);
}

void SEBase::_Stop(bool imme) {
    for (std::size_t i = 0; i < components.size(); ++i)
        if (!components[i]->finish) components[i]->Stop(imme);
    // After a soft stop the element stays unfinished while it has components, giving their effects
    // time to fade.
    if (imme || components.empty()) SetFinish(true);
}

void SEBase::SetTimeOffset(float time) {
    // For an effect this shortens the remaining life: 2.0 seconds with an offset of 0.5 leaves
    // 1.5. The end itself comes in a later FixedStep.
    for (auto& c : components) c->SetTimeOffset(time);
}

void SEBase::Pause() {
    if (pause) return;
    for (auto& c : components) c->Pause();
    pause = true;
}

void SEBase::Resume() {
    for (auto& c : components) c->Resume();
    pause = false;
}

void SEBase::AddSubElement(std::shared_ptr<SEBase> se) { subElements.push_back(std::move(se)); }

std::shared_ptr<SEBase> SEBase::Create(Skill* skill, const std::shared_ptr<EBaseDefine>& define) {
    if (!define) return nullptr;
    const auto it = Kinds().find(define->eType);
    if (it == Kinds().end() || !it->second) return nullptr;
    std::shared_ptr<SEBase> e = it->second(skill, define);
    if (!e) return nullptr;
    e->onHitCall = skill->onHitCall;
    e->useParentLife = define->useParentLife;
    return e;
}

void SEBase::RegisterKind(SkillElemType type, Factory factory) {
    // Registering a kind that already has a factory replaces it, built-in kinds included. Elements
    // created earlier are not affected.
    if (factory) Kinds()[type] = std::move(factory);
    else Kinds().erase(type);  // an empty factory takes the kind out again
}

// ---- bound effect ------------------------------------------------------------------------

SEBind::SEBind(Skill* owner, std::shared_ptr<EBaseDefine> define)
    : SEBase(owner, std::move(define)), _define(static_cast<const EffectDefine&>(*_baseDefine)) {
    // The speed is read once, at construction, and reaches particles and animators when an effect
    // loads. The _define reference stays valid because _baseDefine shares ownership of the
    // definition.
    playSpeed = owner->speed;
    attach = _define.attach;
}

bool SEBind::Play(LocationPtr source) {
    localtion = source ? source->GetBoneLocaltion(_define.sourceBoneName) : nullptr;
    // The hit is reported at the start, without any collision, when the definition asks for it and
    // there is a location to report.
    if (_define.callHitCallback && _owner->onHitCall && localtion) {
        Transform* t = localtion->GetTransform();
        const Vector3 p = localtion->GetPosition();
        SkillSafeCall([&] { _owner->onHitCall.Invoke(t, p); });
    }
    return true;
}

void SEBind::OnRendererLoaded(Transform* trans) {
    if (!trans) return;
    if (localtion) localtion->SyncTransform(trans, _define.attach);
    if (_define.doTransform) {
        const Vector3 offset = _define.offset;
        // An attached object takes the offset in its parent's space as it is. A free one has it
        // turned by the location first, so that the offset follows the direction the location
        // faces.
        if (_define.attach) trans->SetLocalPosition(trans->localPosition() + offset);
        else trans->SetLocalPosition(trans->localPosition() + (localtion ? localtion->TransformVector(offset) : offset));
        trans->SetLocalRotation(trans->localRotation() * Rotation(_define.rotation));
        const Vector3 s = _define.scale;
        // An all-zero scale counts as unset and is skipped; a single zero axis is still applied.
        if (!(s.x == 0 && s.y == 0 && s.z == 0)) trans->SetLocalScale(Scale(trans->localScale(), s));
    }
    // The skill's own scale comes on top, with or without doTransform: a definition scale of 2 and
    // a skill scale of 0.5 leave the object at its loaded size.
    trans->SetLocalScale(Scale(trans->localScale(), _owner->bindEffectScale));
}

void SEBind::FixedStep() {
    SEBase::FixedStep();
    // An element without components therefore finishes on its first step.
    if (!anyCompontent) SetFinish(true);
}
