#pragma once
// The state-machine animation player. Play, CrossFade and parameter changes are requests the
// animators stage acts on in its next run (once a frame, scaled time, after Update and the
// timeline, before LateUpdate): it enters requested states, advances time, takes transitions
// whose conditions hold, and poses the transforms below its object with the clips of each
// layer (mixed during a transition; later layers override what they drive).
#include <limits>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Value.h"

namespace engine {

struct AnimatorStateInfo {
    int shortNameHash = 0;
    int fullPathHash = 0;
    // Time in the state over its length: the integer part counts the loops done, and a state
    // that does not loop goes on past 1.
    float normalizedTime = 0.0f;
    float length = 0.0f;
    float speed = 1.0f;
    bool loop = false;
    // The name as a state name or as "<layer>.<state>".
    bool IsName(const std::string& name) const;
};

class Animator : public Behaviour {
    ENGINE_OBJECT(Animator, Behaviour)

    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    AssetRef runtimeAnimatorController;
    float speed = 1.0f;

    RuntimeAnimatorController* controller() const;
    void SetController(RuntimeAnimatorController* controller);
    // True once the controller's parameters and default states are set up.
    bool isInitialized() const { return initialized_; }
    int layerCount() const;

    static int StringToHash(const std::string& name) { return engine::StringToHash(name); }

    // Enters the state at the next update. layer -1: the first layer that has it. A time of
    // kKeepTime keeps a state that already plays where it is, and starts another at 0.
    void Play(int stateHash, int layer = -1, float normalizedTime = kKeepTime);
    void PlayInFixedTime(int stateHash, int layer = -1, float fixedTime = kKeepTime);
    // Starts a transition from the current state lasting normalizedDuration of its length.
    void CrossFade(int stateHash, float normalizedDuration, int layer = -1, float normalizedTime = kKeepTime);
    void CrossFadeInFixedTime(int stateHash, float fixedDuration, int layer = -1, float fixedTime = kKeepTime);
    // Back to the controller's defaults: parameters, default states at time 0.
    void Rebind();
    bool HasState(int layer, int stateHash) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The transition's destination; zeros outside a transition.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    void SetFloat(int id, float value);
    float GetFloat(int id) const;
    void SetInteger(int id, int value);
    int GetInteger(int id) const;
    void SetBool(int id, bool value);
    bool GetBool(int id) const;
    void SetTrigger(int id);
    void ResetTrigger(int id);

    // The animators stage: advances by the frame's scaled time and poses.
    void Tick(double deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Request {
        bool pending = false;
        int state = -1;
        bool fixedTime = false;
        double time = kKeepTime;
        bool fade = false;
        bool fixedDuration = false;
        double duration = 0.0;
    };
    struct LayerRun {
        int current = -1;
        double time = 0.0;  // seconds in the current state
        int next = -1;
        double nextTime = 0.0;
        double duration = 0.0;
        double elapsed = 0.0;
        Request request;
    };

    bool EnsureInitialized();
    void Enqueue(int stateHash, int layer, bool fade, bool fixedDuration, double duration, bool fixedTime,
                 double time, const char* what);
    int Param(int id, AnimatorControllerParameterType type, const char* what) const;
    double StateLength(const AnimatorStateDef& s) const;
    bool StateLoops(const AnimatorStateDef& s) const;
    double StateSpeed(const AnimatorStateDef& s) const;
    void SampleState(const AnimatorStateDef& s, double seconds, float weight, AnimationPose& pose) const;
    // (child clip, weight) of a blend state at the current parameter value.
    std::vector<std::pair<int, float>> BlendWeights(const AnimatorStateDef& s) const;
    bool ConditionsHold(const AnimatorTransitionDef& t) const;
    AnimatorStateInfo Info(int layer, int state, double seconds) const;

    RuntimeAnimatorController* initializedFor_ = nullptr;
    bool initialized_ = false;
    std::vector<float> values_;  // parameter values, booleans and triggers as 0/1
    std::vector<LayerRun> layers_;
};

} // namespace engine
