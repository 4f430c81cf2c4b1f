/*
 * Plays a controller's layers of states on a game object. values_ holds one float per controller
 * parameter and layers_ one run per controller layer, both at the controller's indices; Rebind
 * builds them, so EnsureInitialized has to succeed before they are indexed. Play and CrossFade
 * calls only leave a request in their layer. Tick then takes up the request, advances the clocks,
 * tests transitions, ends finished fades, and samples the clips into a pose that it applies. A
 * run's `next` is -1 while no fade is under way.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"

namespace engine {

const TypeInfo& Animator::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<Animator, Behaviour>("Animator")
                                   .Field("runtimeAnimatorController", &Animator::runtimeAnimatorController)
                                   .AssetType("RuntimeAnimatorController")
                                   .Field("speed", &Animator::speed)
                                   .ReadOnlyProperty("isInitialized", &Animator::isInitialized)
                                   .ReadOnlyProperty("layerCount", &Animator::layerCount);
    return t;
}

// Compares hashes, so either the short name or the full path matches.
bool AnimatorStateInfo::IsName(const std::string& name) const {
    const int h = StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

// Null when no asset is set and also when the asset is of another type; callers treat both as
// having no controller.
RuntimeAnimatorController* Animator::controller() const {
    return dynamic_cast<RuntimeAnimatorController*>(runtimeAnimatorController.object.get());
}

// Dropping the initialized state makes the next use rebind, so parameters return to their defaults
// even if the same controller is set again.
void Animator::SetController(RuntimeAnimatorController* c) {
    runtimeAnimatorController = AssetRef{c ? c->name() : std::string(), Ref<Object>(c)};
    initialized_ = false;
    initializedFor_ = nullptr;
}

// Counts the controller's layers, not layers_, so it is right before the first Rebind.
int Animator::layerCount() const {
    RuntimeAnimatorController* c = controller();
    return c ? static_cast<int>(c->layers().size()) : 0;
}

void Animator::OnEnable() { AnimationSystem::Get().Add(this); }

void Animator::OnDisable() {
    // The world may have no animation system, and then there is no list to leave.
    if (auto* s = World::Current().Find<AnimationSystem>()) s->Remove(this);
}

bool Animator::EnsureInitialized() {
    RuntimeAnimatorController* c = controller();
    if (!c) {
        initialized_ = false;
        return false;
    }
    // The pointer comparison catches a controller assigned straight to the field, without
    // SetController.
    if (initialized_ && initializedFor_ == c) return true;
    Rebind();
    return initialized_;
}

// Starts over: parameters take their defaults, layers their default states, and pending requests
// are lost. Without a controller both vectors stay empty.
void Animator::Rebind() {
    RuntimeAnimatorController* c = controller();
    values_.clear();
    layers_.clear();
    initialized_ = c != nullptr;
    initializedFor_ = c;
    if (!c) return;
    for (const AnimatorParameterDef& p : c->parameters()) {
        // Each type shares the one float slot. Bools and triggers are stored as 1 or 0.
        switch (p.type) {
            case AnimatorControllerParameterType::Float: values_.push_back(p.defaultFloat); break;
            case AnimatorControllerParameterType::Int: values_.push_back(static_cast<float>(p.defaultInt)); break;
            default: values_.push_back(p.defaultBool ? 1.0f : 0.0f);
        }
    }
    for (const AnimatorLayerDef& l : c->layers()) {
        LayerRun run;
        run.current = l.defaultState;
        layers_.push_back(run);
    }
}

bool Animator::HasState(int layer, int stateHash) const {
    RuntimeAnimatorController* c = controller();
    if (!c || layer < 0 || layer >= static_cast<int>(c->layers().size())) return false;
    return c->layers()[static_cast<std::size_t>(layer)].FindState(stateHash) >= 0;
}

// Resolves the state now but leaves the switch to the next Tick. A failed lookup logs a warning
// and leaves any earlier request in place.
void Animator::Enqueue(int stateHash, int layer, bool fade, bool fixedDuration, double duration, bool fixedTime,
                       double time, const char* what) {
    if (!EnsureInitialized()) {
        Debug::LogWarning(std::string("Animator.") + what + ": \"" + (gameObject() ? gameObject()->name() : "") +
                          "\" has no controller");
        return;
    }
    const auto& layers = controller()->layers();
    int l = layer, s = -1;
    if (layer < 0) {
        // A negative layer searches all layers in order and the first match wins. The loop stops
        // as soon as `s` is found, so `l` is left at the matching layer.
        for (std::size_t i = 0; i < layers.size() && s < 0; ++i) {
            s = layers[i].FindState(stateHash);
            l = static_cast<int>(i);
        }
    } else if (layer < static_cast<int>(layers.size())) {
        // A layer past the end skips this too, leaving `s` at -1 for the warning below.
        s = layers[static_cast<std::size_t>(layer)].FindState(stateHash);
    }
    if (s < 0) {
        Debug::LogWarning(std::string("Animator.") + what + ": no state with hash " + std::to_string(stateHash) +
                          (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()));
        return;
    }
    Request& r = layers_[static_cast<std::size_t>(l)].request;
    // Replaces a request still waiting in this layer, so the last call before Tick counts. `time`
    // and `duration` keep their units here; Tick converts them once it knows the state lengths.
    r = Request{true, s, fixedTime, time, fade, fixedDuration, std::max(0.0, duration)};
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    Enqueue(stateHash, layer, false, false, 0.0, false, normalizedTime, "Play");
}
void Animator::PlayInFixedTime(int stateHash, int layer, float fixedTime) {
    Enqueue(stateHash, layer, false, false, 0.0, true, fixedTime, "PlayInFixedTime");
}
// The duration is a fraction of the current state's length, whereas CrossFadeInFixedTime takes
// seconds.
void Animator::CrossFade(int stateHash, float normalizedDuration, int layer, float normalizedTime) {
    Enqueue(stateHash, layer, true, false, normalizedDuration, false, normalizedTime, "CrossFade");
}
void Animator::CrossFadeInFixedTime(int stateHash, float fixedDuration, int layer, float fixedTime) {
    Enqueue(stateHash, layer, true, true, fixedDuration, true, fixedTime, "CrossFadeInFixedTime");
}

// Turns a parameter id into its index in values_, or -1 with a warning if the id is unknown or the
// type differs; a trigger, for instance, cannot be set through SetBool. Getters are const and do
// not bind, so after SetController they end up here and return 0 or false until a setter, a play
// call or Tick has bound the controller.
int Animator::Param(int id, AnimatorControllerParameterType type, const char* what) const {
    RuntimeAnimatorController* c = controller();
    const int p = c ? c->FindParameter(id) : -1;
    if (p < 0 || !initialized_) {
        Debug::LogWarning(std::string("Animator.") + what + ": parameter " + std::to_string(id) + " does not exist");
        return -1;
    }
    const auto actual = c->parameters()[static_cast<std::size_t>(p)].type;
    if (actual != type) {
        Debug::LogWarning(std::string("Animator.") + what + ": parameter \"" +
                          c->parameters()[static_cast<std::size_t>(p)].name + "\" is a " +
                          std::string(EnumName(actual)));
        return -1;
    }
    return p;
}

void Animator::SetFloat(int id, float value) {
    // The result can be ignored because Param checks initialized_ itself.
    EnsureInitialized();
    // NaN and infinite values are dropped without a warning, and the old value stays.
    if (int p = Param(id, AnimatorControllerParameterType::Float, "SetFloat"); p >= 0 && std::isfinite(value))
        values_[static_cast<std::size_t>(p)] = value;
}
float Animator::GetFloat(int id) const {
    const int p = Param(id, AnimatorControllerParameterType::Float, "GetFloat");
    return p >= 0 ? values_[static_cast<std::size_t>(p)] : 0.0f;
}
// Stored as a float, so integers are exact only up to 16777216 in magnitude.
void Animator::SetInteger(int id, int value) {
    EnsureInitialized();
    if (int p = Param(id, AnimatorControllerParameterType::Int, "SetInteger"); p >= 0)
        values_[static_cast<std::size_t>(p)] = static_cast<float>(value);
}
int Animator::GetInteger(int id) const {
    const int p = Param(id, AnimatorControllerParameterType::Int, "GetInteger");
    return p >= 0 ? static_cast<int>(values_[static_cast<std::size_t>(p)]) : 0;
}
void Animator::SetBool(int id, bool value) {
    EnsureInitialized();
    if (int p = Param(id, AnimatorControllerParameterType::Bool, "SetBool"); p >= 0)
        values_[static_cast<std::size_t>(p)] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(int id) const {
    const int p = Param(id, AnimatorControllerParameterType::Bool, "GetBool");
    return p >= 0 && values_[static_cast<std::size_t>(p)] != 0.0f;
}
void Animator::SetTrigger(int id) {
    EnsureInitialized();
    if (int p = Param(id, AnimatorControllerParameterType::Trigger, "SetTrigger"); p >= 0)
        values_[static_cast<std::size_t>(p)] = 1.0f;
}
void Animator::ResetTrigger(int id) {
    EnsureInitialized();
    if (int p = Param(id, AnimatorControllerParameterType::Trigger, "ResetTrigger"); p >= 0)
        values_[static_cast<std::size_t>(p)] = 0.0f;
}

// Returns pairs of clip index and weight that sum to 1. Callers must rule out an empty blend
// first, and the thresholds must ascend. With thresholds 0, 2 and 6 and a parameter of 3, the last
// two children get 0.75 and 0.25; outside the range the nearest end child gets everything.
std::vector<std::pair<int, float>> Animator::BlendWeights(const AnimatorStateDef& s) const {
    std::vector<std::pair<int, float>> out;
    const auto& children = s.blend;
    const float p = values_.empty() ? 0.0f : values_[static_cast<std::size_t>(s.blendParameter)];
    if (p <= children.front().threshold) return {{children.front().clip, 1.0f}};
    if (p >= children.back().threshold) return {{children.back().clip, 1.0f}};
    for (std::size_t i = 0; i + 1 < children.size(); ++i) {
        const AnimatorBlendChild& a = children[i];
        const AnimatorBlendChild& b = children[i + 1];
        if (p >= a.threshold && p <= b.threshold) {
            const float span = b.threshold - a.threshold;
            // Avoids dividing by zero when two children share a threshold.
            const float w = span > 0.0f ? (p - a.threshold) / span : 1.0f;
            out = {{a.clip, 1.0f - w}, {b.clip, w}};
            break;
        }
    }
    return out;
}

// Length in seconds; for a blend it is the weighted mean of its clips. Clips of 1 s and 2 s
// weighted 0.75 and 0.25 give 1.25 s, so the length moves with the blend parameter. A state
// without a clip has length 0, which callers must check before dividing.
double Animator::StateLength(const AnimatorStateDef& s) const {
    RuntimeAnimatorController* c = controller();
    if (s.clip >= 0) {
        AnimationClip* clip = c->clip(s.clip);
        return clip ? clip->length : 0.0;
    }
    if (s.blend.empty()) return 0.0;
    double length = 0.0;
    for (const auto& [index, w] : BlendWeights(s))
        if (AnimationClip* clip = c->clip(index)) length += clip->length * w;
    return length;
}

// For a blend, the first child decides for the whole state.
bool Animator::StateLoops(const AnimatorStateDef& s) const {
    const int index = s.clip >= 0 ? s.clip : (s.blend.empty() ? -1 : s.blend.front().clip);
    AnimationClip* clip = index >= 0 ? controller()->clip(index) : nullptr;
    return clip && clip->isLooping();
}

// The parameter multiplies the state's own speed, and a negative result runs the state backwards.
double Animator::StateSpeed(const AnimatorStateDef& s) const {
    double v = s.speed;
    if (s.speedParameter >= 0) v *= values_[static_cast<std::size_t>(s.speedParameter)];
    return v;
}

void Animator::SampleState(const AnimatorStateDef& s, double seconds, float weight, AnimationPose& pose) const {
    RuntimeAnimatorController* c = controller();
    auto sample = [&](AnimationClip* clip, double t, float w) {
        if (!clip || w <= 0.0f) return;
        // A clip that does not loop holds its end pose however far the state's time runs on.
        const WrapMode mode = clip->isLooping() ? clip->wrapMode : WrapMode::ClampForever;
        clip->SampleInto(pose, WrapClipTime(t, clip->length, mode), w);
    };
    if (s.clip >= 0) {
        sample(c->clip(s.clip), seconds, weight);
        return;
    }
    if (s.blend.empty()) return;
    // Children run in step: the same normalized time in each.
    const double length = StateLength(s);
    // At 0.625 s in a blend 1.25 s long the normalized time is 0.5, so a 1 s clip is read at 0.5 s
    // and a 2 s clip at 1 s. A blend of length 0 reads its clips at time 0.
    const double normalized = length > 0.0 ? seconds / length : 0.0;
    for (const auto& [index, w] : BlendWeights(s))
        if (AnimationClip* clip = c->clip(index)) sample(clip, normalized * clip->length, weight * w);
}

// All conditions must hold. An empty list holds too, which leaves the transition to its exit time
// alone.
bool Animator::ConditionsHold(const AnimatorTransitionDef& t) const {
    for (const AnimatorConditionDef& c : t.conditions) {
        const float v = values_[static_cast<std::size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v != 0.0f; break;
            case AnimatorConditionMode::IfNot: ok = v == 0.0f; break;
            case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
            case AnimatorConditionMode::Less: ok = v < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
            case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Any index that does not fit yields a default info, not an error.
AnimatorStateInfo Animator::Info(int layer, int state, double seconds) const {
    AnimatorStateInfo info;
    RuntimeAnimatorController* c = controller();
    if (!c || !initialized_ || layer < 0 || layer >= static_cast<int>(layers_.size()) || state < 0) return info;
    const AnimatorStateDef& s = c->layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    info.shortNameHash = s.nameHash;
    info.fullPathHash = s.fullPathHash;
    info.length = static_cast<float>(StateLength(s));
    // Not wrapped: 5 s into a 2 s state gives 2.5, two full plays and a half.
    info.normalizedTime = info.length > 0.0f ? static_cast<float>(seconds / info.length) : 0.0f;
    info.speed = static_cast<float>(StateSpeed(s));
    info.loop = StateLoops(s);
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const LayerRun& r = layers_[static_cast<std::size_t>(layer)];
    return Info(layer, r.current, r.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const LayerRun& r = layers_[static_cast<std::size_t>(layer)];
    return r.next >= 0 ? Info(layer, r.next, r.nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[static_cast<std::size_t>(layer)].next >= 0;
}

void Animator::Tick(double deltaTime) {
    if (!EnsureInitialized()) return;
    RuntimeAnimatorController* c = controller();
    // The animator's speed scales the fade clock as well as the states, so at speed 0 a running
    // fade stands still.
    const double dt = deltaTime * speed;
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        LayerRun& r = layers_[li];
        const AnimatorLayerDef& layer = c->layers()[li];
        auto stateAt = [&](int i) -> const AnimatorStateDef& { return layer.states[static_cast<std::size_t>(i)]; };
        // Requests first: they act at the update after the call.
        if (r.request.pending) {
            Request q = r.request;
            r.request = Request{};
            const double len = StateLength(stateAt(q.state));
            // Negative infinity as the time means that the caller gave none.
            const bool keep = std::isinf(q.time) && q.time < 0.0;
            // Normalized times become seconds here, because the run's clocks count in seconds.
            const double start = keep ? 0.0 : (q.fixedTime ? q.time : q.time * len);
            if (q.fade && r.current >= 0) {
                const double from = StateLength(stateAt(r.current));
                // A fade already under way is dropped: its target is replaced and the current
                // state stays the source.
                r.next = q.state;
                r.nextTime = start;
                // Fading over 0.25 from a state 2 s long takes 0.5 s.
                r.duration = q.fixedDuration ? q.duration : q.duration * from;
                r.elapsed = 0.0;
            } else if (!(keep && q.state == r.current && r.next < 0)) {
                // A state that already plays goes on unless a time was given.
                r.current = q.state;
                // Also reached without a given time, when the state is a different one or a fade
                // is running; it then starts at 0.
                r.time = start;
                r.next = -1;
            }
        }
        // Runs after the request, so a state started in this Tick is already posed one step in.
        r.time += dt * StateSpeed(stateAt(r.current));
        if (r.next >= 0) {
            r.nextTime += dt * StateSpeed(stateAt(r.next));
            // Counts dt without the state speeds, so a slow state does not stretch its fade.
            r.elapsed += dt;
        } else {
            // Transitions are tested only when no fade is running. Their order in the list is
            // their priority, since the first that holds is taken.
            const AnimatorStateDef& s = stateAt(r.current);
            const double len = StateLength(s);
            const double normalized = len > 0.0 ? r.time / len : 0.0;
            for (const AnimatorTransitionDef& t : s.transitions) {
                // The time is not wrapped, so an exit time of 0.9 is met from then on, in later
                // loops too.
                if (t.hasExitTime && normalized < t.exitTime) continue;
                // Triggers are cleared only after the whole transition holds. Layers share
                // values_, so a trigger spent by one layer is no longer set for the layers after
                // it.
                if (!ConditionsHold(t)) continue;
                // Triggers are spent by the transition they let through.
                for (const AnimatorConditionDef& cd : t.conditions)
                    if (c->parameters()[static_cast<std::size_t>(cd.parameter)].type ==
                        AnimatorControllerParameterType::Trigger)
                        values_[static_cast<std::size_t>(cd.parameter)] = 0.0f;
                r.next = t.to;
                r.nextTime = 0.0;
                // A transition's duration is in seconds, as it is compared with `elapsed`
                // unscaled.
                r.duration = t.duration;
                r.elapsed = 0.0;
                break;
            }
        }
        // Comes after the transition test, so a transition of duration 0 switches within the same
        // Tick. The new state takes over nextTime and continues without a jump.
        if (r.next >= 0 && r.elapsed >= r.duration) {
            r.current = r.next;
            r.time = r.nextTime;
            r.next = -1;
        }
        AnimationPose layerPose;
        if (r.next >= 0) {
            // The weight grows linearly: 0.2 s into a 0.25 s fade, the next state has 0.8 and the
            // current one 0.2. The clamp matters at negative speed, where `elapsed` drops below 0.
            const float w = r.duration > 0.0 ? static_cast<float>(std::clamp(r.elapsed / r.duration, 0.0, 1.0)) : 1.0f;
            SampleState(stateAt(r.current), r.time, 1.0f - w, layerPose);
            SampleState(stateAt(r.next), r.nextTime, w, layerPose);
        } else {
            SampleState(stateAt(r.current), r.time, 1.0f, layerPose);
        }
        // Later layers override what they drive.
        if (gameObject()) layerPose.Apply(*transform());
    }
}

} // namespace engine
