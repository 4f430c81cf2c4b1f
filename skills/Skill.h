#pragma once
// One playing instance of a skill: a SkillData bound to a source and a target, a clock, the
// definitions waiting for their delays, the elements they made, camera effects and events,
// and the report of its end. The skill manager steps every playing skill each fixed step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "engine/assets/Material.h"
#include "engine/core/Ref.h"
#include "engine/log/Debug.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/tween/Tween.h"
#include "skills/SkillData.h"
#include "skills/SkillElements.h"
#include "skills/SkillLocation.h"

// The camera services a skill uses. The skills module points them at the battle camera
// (CameraController); tests put their own in.
struct SkillActorHooks {
    std::function<void(engine::Vector2 power, float time, int priority, int ease)> doShake;
    std::function<void(engine::Vector3 times, float dist, float height, float pitch)> doAction;
    static SkillActorHooks& Get();
};

class Skill : public std::enable_shared_from_this<Skill> {
public:
    using LocationPtr = std::shared_ptr<ILocation>;
    using SkillCallback = Callback<>;
    struct ActiveDefine {
        double time = 0;
        LocationPtr source;
        std::shared_ptr<EBaseDefine> define;
        int loopCount = 0;
        bool finalDefine = false;
    };
    struct DelayCall {
        double time = 0;
        std::function<void()> callback;
        bool done = false;
    };
    struct BakedMesh {
        engine::Ref<engine::Transform> root;
        engine::Ref<engine::Material> material;
        engine::Vector3 startPosition;
    };

    // Running elements one skill keeps at most (nested looping emitters multiply per step);
    // beyond it new elements are refused, with one warning per skill.
    static constexpr std::size_t kMaxRunningElements = 4096;

    explicit Skill(std::shared_ptr<const SkillData> data);
    ~Skill();

    // Class-wide values, one set per world.
    static bool& areaDrawerEnable();
    static Callback<engine::Transform*, int>& anySkillFinishCall();
    static std::vector<engine::Transform*>& GetEmptyTargetList();
    // After-images made and destroyed in this world (for reports).
    static int& ghostsMade();
    static int& ghostsDestroyed();

    static std::shared_ptr<Skill> LoadFromName(const std::string& skillName);
    static std::shared_ptr<Skill> LoadFromData(std::shared_ptr<const SkillData> data);

    const std::shared_ptr<const SkillData>& GetData() const { return _data; }
    void SetSource(engine::Transform* trans);
    void SetSource(const engine::Vector3& position);
    void SetTarget(const engine::Vector3& position);
    void SetTarget(engine::Transform* trans);
    void SetTarget(const std::vector<engine::Transform*>& targetList);
    void ClearTarget() { _target.reset(); }

    void Play();
    void FixedStep();
    void UpdateWithTime(double dt);
    void PauseAnimationAndEffect(double time);
    void Resume();
    void SetTimeOffset(double time);
    void Stop(bool imme);
    void ForceStop() { Stop(false); }
    bool TryBreak();
    bool CanBreakNow() const;
    bool IsEffective() const { return currentTime >= (_data ? _data->freezeTimeMin : 0); }
    double GetEffectTime() const { return _data ? _data->freezeTimeMin : 0; }
    double GetLifeTime() const { return _data ? _data->maxLifeTime : 0; }
    double GetGuideTime() const { return _data ? _data->guideTimeMax : 0; }
    bool CanMove() const { return !_data || _data->canMove; }
    void Reset();
    void DoDead();
    std::shared_ptr<SEBase> PlayElement(const std::shared_ptr<EBaseDefine>& define, LocationPtr source, LocationPtr target);
    void PlayEvent(const EBaseDefine& inDefine);
    void PlayHideRendererEvent(const EventDefine& define);
    void PlayMove(const EBaseDefine& inDefine);
    void OnTransformRemove(engine::Transform*) {}
    void OnDrawGizmos();
    bool IsFinish() const { return isFinish && (autoDelete || _elementList.empty()); }
    void AddDelayCall(double time, std::function<void()> call);

    // Running elements (bullets excepted) and pending definitions, for reports and tests.
    int RunningElementCount() const { return static_cast<int>(_elementList.size()); }
    int PendingDefineCount() const { return static_cast<int>(activeDefines.size()); }
    int DelayCallCount() const { return static_cast<int>(delayCalls.size()); }
    bool HoldsLists() const { return holdsLists_; }

    std::shared_ptr<const SkillData> _data;
    bool hideEffect = false;
    int bulletFeature = 0;
    std::vector<std::shared_ptr<SEBase>> _elementList;
    std::vector<ActiveDefine> activeDefines;
    std::vector<DelayCall> delayCalls;
    LocationPtr _source, _target;
    engine::Tween eventTweener;
    int layer = 0;
    engine::Vector3 bindEffectScale{1, 1, 1};
    bool autoDelete = true;
    SkillCallback finishCallback;
    SkillCallback destoryCallback;
    Callback<engine::Transform*, engine::Vector3> onHitCall;
    int gameDataID = -1;
    bool isFinish = false;
    bool playing = false;
    bool dead = false;
    int logicGroup = -1;
    double currentTime = 0;
    double pauseTime = 0;
    bool focusEnable = false;
    bool shakeEnable = false;
    double speed = 1;
    bool canBreakInGuideTime = false;
    engine::Vector3 sourcePoint{};
    engine::Quaternion sourceRotation{0, 0, 0, 0};

private:
    void ReleaseLists();
    std::shared_ptr<SEBase> PlayAtLocation(const std::shared_ptr<EBaseDefine>& define, LocationPtr source, LocationPtr target);
    std::shared_ptr<SEBase> PlayWithSourceTarget(const std::shared_ptr<EBaseDefine>& define, LocationPtr source,
                                                 LocationPtr target, bool listed);
    void PlayMisc(const MiscDefine& define);
    void PlayLookAtEvent(const EventDefine& define);
    void PlayBakeMeshEvent(const EventDefine& define);

    bool Crowded();

    bool holdsLists_ = false;
    bool warnedCrowded_ = false;
    bool stopping_ = false;
    int stepDepth_ = 0;
    bool deadPending_ = false;
    // Bumped whenever the lists are replaced or emptied, so a loop over them that ran a
    // callback knows to stop.
    unsigned epoch_ = 0;
};

// Runs a script-facing callback; a script error is logged with its traceback and the caller
// goes on.
template <class F>
void SkillSafeCall(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    }
}
