#pragma once
// Elements: what a definition produces in the world. The skill creates them through the
// factory, starts them at a location (or toward a target), steps them once per fixed step
// and stops them; their components show effects and play sounds.
#include <functional>
#include <memory>
#include <vector>

#include "core/Callback.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "skills/SkillData.h"
#include "skills/SkillLocation.h"

class Skill;
class SEBase;

// Timers compare with this tolerance, so a whole number of steps lands on its step.
inline constexpr double kSkillTimeEpsilon = 1e-5;

class SkillComponentBase {
public:
    explicit SkillComponentBase(SEBase* container) : _container(container) {}
    virtual ~SkillComponentBase() = default;
    virtual void Play() {}
    virtual void FixedStep() {}
    virtual void SetTimeOffset(float) {}
    virtual void Pause() {}
    virtual void Resume() {}
    virtual void DrawGizmos() {}
    virtual void Stop(bool) { finish = true; }
    virtual void SetAutoDelete(bool) {}

    SEBase* _container;
    bool finish = false;
};

struct SkillEffectCounts {
    int cur = 0;
    int max = 300;
};

class SkillComponentEffect : public SkillComponentBase {
public:
    SkillComponentEffect(SEBase* container, std::shared_ptr<const SCDataEffect> data);
    ~SkillComponentEffect() override;
    void Play() override;
    void FixedStep() override;
    void SetTimeOffset(float time) override { lifeTime -= time; }
    void SetAutoDelete(bool v) override { autoDelete = v; }
    void Stop(bool imme) override;
    void OnSetTransform(const engine::Vector3& positoin, const engine::Quaternion& rotation);

    // Live effect objects of every skill in this world, and the cap (new effects are skipped
    // only while the count is above it).
    static int& curEffectCount();
    static int& maxEffectCount();
    static std::shared_ptr<SkillEffectCounts> Counts();

    std::shared_ptr<const SCDataEffect> data;
    engine::Ref<engine::Transform> _transform;
    std::vector<engine::Ref<engine::ParticleSystem>> _particles;
    std::vector<engine::Ref<engine::Animator>> _animators;
    engine::Ref<engine::GameObject> root;
    bool autoDelete = false;
    bool createdEffect = false;
    double lifeTime = 0;

private:
    bool IsActive() const;
    void Destroy();
    std::shared_ptr<SkillEffectCounts> counts_;
    CallbackKey placementKey_;
};

class SkillComponentAudio : public SkillComponentBase {
public:
    SkillComponentAudio(SEBase* container, std::shared_ptr<const SCDataAudio> data)
        : SkillComponentBase(container), data(std::move(data)) {}
    void Play() override;

    std::shared_ptr<const SCDataAudio> data;
    bool stop = false;
};

class SEBase : public std::enable_shared_from_this<SEBase> {
public:
    using LocationPtr = std::shared_ptr<ILocation>;
    using Factory = std::function<std::shared_ptr<SEBase>(Skill*, const std::shared_ptr<EBaseDefine>&)>;

    SEBase(Skill* owner, std::shared_ptr<EBaseDefine> define);
    virtual ~SEBase() = default;

    virtual engine::Vector3 GetPosition() const;
    virtual engine::Quaternion GetRotation() const;
    virtual bool Play(LocationPtr source);
    virtual bool Play(LocationPtr source, LocationPtr target);
    virtual void OnRendererLoaded(engine::Transform* _trans);
    virtual void OnHit(const EBaseDefine& define, LocationPtr source, LocationPtr target);
    virtual void OnDestroy(const EBaseDefine& define, LocationPtr target);
    virtual void ActiveComponents(const EBaseDefine& define);
    virtual void FixedStep();
    virtual void DrawGizmos();
    virtual void Stop(bool imme);
    virtual void SetFinish(bool isFinish);

    // The element for a definition's kind, or null for a kind without one. Later folders add
    // kinds with RegisterKind (an empty factory removes a kind).
    static std::shared_ptr<SEBase> Create(Skill* skill, const std::shared_ptr<EBaseDefine>& define);
    static void RegisterKind(SkillElemType type, Factory factory);

    void SetTimeOffset(float time);
    void Pause();
    void Resume();
    float GetLife() const { return 0; }
    void _Stop(bool imme);
    void OnParentFinish() { _Stop(true); }
    void AddSubElement(std::shared_ptr<SEBase> se);

    Skill* _owner;
    std::shared_ptr<EBaseDefine> _baseDefine;
    double playSpeed = 1;
    bool finish = false;
    bool pause = false;
    bool attach = false;
    bool anyCompontent = true;
    bool useParentLife = false;
    LocationPtr localtion;
    Callback<engine::Transform*, engine::Vector3> onHitCall;
    Callback<engine::Vector3, engine::Quaternion> setTransformCall;
    std::vector<std::shared_ptr<SEBase>> subElements;
    std::vector<std::unique_ptr<SkillComponentBase>> components;
};

// A bound effect: its components' effects placed on a location or a bone of it.
class SEBind : public SEBase {
public:
    SEBind(Skill* owner, std::shared_ptr<EBaseDefine> define);
    bool Play(LocationPtr source) override;
    void OnRendererLoaded(engine::Transform* trans) override;
    void FixedStep() override;

    const EffectDefine& _define;
};
