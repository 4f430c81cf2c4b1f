/*
 * Gives Lua scripts the animation side of the engine: curves and their keys, clips, the legacy
 * Animation player and the controller-driven Animator. BindAnimation runs the engine's own type
 * registration first, then declares the enumerations and class tables in the Lua state it is
 * handed, and keeps nothing itself between calls. Curves come in from scripts as tables, so
 * evaluating one or storing it in a clip goes through Sorted before the engine uses the keys.
 * State and parameter names become integers in Hash, and the engine's Animator is then called with
 * that integer.
 */
#include "script/engine/anim/AnimationBindings.h"

#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "script/Binding.h"
#include "script/RecordValues.h"

namespace script {

namespace {
using engine::Animation;
using engine::AnimationCurve;
using engine::Animator;
using engine::Keyframe;
using Str = const std::string&;

// The one route from a name to an id in these bindings. Animator.StringToHash and the name forms
// of Play, CrossFade, SetFloat and the rest all use it, so an id a script asked for equals the one
// a name form computes. Changing it in one place only would break that match.
int Hash(Str name) { return engine::StringToHash(name); }

// A curve from a script table, with its keys sorted as every stored curve's are.
AnimationCurve Sorted(const AnimationCurve& c) { return AnimationCurve(c.keys()); }
}  // namespace

void BindAnimation(lua_State* L) {
    engine::RegisterAnimationTypes();
    Enum<engine::WrapMode>(L, "WrapMode");
    Enum<engine::AnimatorControllerParameterType>(L, "AnimatorControllerParameterType");

    // Evaluate is a static method taking the curve as its first argument, because a curve is a
    // record table on the script side and carries no methods. Each Evaluate call builds a sorted
    // copy of the curve before sampling it, so its cost grows with the number of keys.
    Class<AnimationCurve>(L, "AnimationCurve")
        .StaticMethod("New", [] { return AnimationCurve(); })
        .StaticMethod("New", [](std::vector<Keyframe> keys) { return AnimationCurve(std::move(keys)); })
        .StaticMethod("Evaluate", [](const AnimationCurve& c, float t) { return Sorted(c).Evaluate(t); })
        .StaticMethod("Linear",
                      [](float t0, float v0, float t1, float v1) {
                          // The slope of the straight line between the two points. Two keys at the
                          // same time would divide by zero, so that case uses a slope of 0.
                          const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
                          // The slope goes on the two tangents that face each other, the first
                          // key's out and the second key's in; the outer tangents stay 0.
                          // Linear(0, 0, 2, 1) has slope 0.5 and gives the keys (0, 0, in 0, out
                          // 0.5) and (2, 1, in 0.5, out 0).
                          return AnimationCurve({Keyframe(t0, v0, 0.0f, slope), Keyframe(t1, v1, slope, 0.0f)});
                      })
        .StaticMethod("Constant",
                      [](float t0, float t1, float v) { return AnimationCurve({Keyframe(t0, v), Keyframe(t1, v)}); });
    // The two-argument form leaves the tangents to the engine's constructor; the four-argument
    // form takes the incoming tangent before the outgoing one.
    Class<Keyframe>(L, "Keyframe")
        .StaticMethod("New", [](float t, float v) { return Keyframe(t, v); })
        .StaticMethod("New", [](float t, float v, float in, float out) { return Keyframe(t, v, in, out); });

    Class<engine::AnimationClip>(L, "AnimationClip")
        .Property("isLooping", &engine::AnimationClip::isLooping)
        .Method("SampleAnimation", &engine::AnimationClip::SampleAnimation)
        .Method("SetCurve", [](engine::AnimationClip& c, Str path, Str property, const AnimationCurve& curve) {
            // A script may list its keys in any order, so they are sorted before the clip gets
            // them: keys at times 1, 0 and 0.5 are handed over as 0, 0.5 and 1. Whatever the
            // clip's SetCurve returns goes back to the script.
            return c.SetCurve(path, property, Sorted(curve));
        });
    Class<engine::AnimationState>(L, "AnimationState");
    // Play and Stop are wrapped in lambdas, one per argument count, because a bare member pointer
    // can't say which overload is meant or carry a default argument. Both forms of Play return the
    // engine's result, while Stop returns nothing.
    Class<Animation>(L, "Animation")
        .Method("Play", [](Animation& a) { return a.Play(); })
        .Method("Play", [](Animation& a, Str name) { return a.Play(name); })
        .Method("Stop", [](Animation& a) { a.Stop(); })
        .Method("Stop", [](Animation& a, Str name) { a.Stop(name); })
        .Method("IsPlaying", &Animation::IsPlaying)
        .Method("Sample", &Animation::Sample)
        .Method("AddClip", &Animation::AddClip)
        .Method("RemoveClip", &Animation::RemoveClip)
        .Method("GetClipCount", &Animation::GetClipCount)
        .Method("GetState", &Animation::GetState)
        .Method("GetStates", &Animation::GetStates);

    Class<engine::RuntimeAnimatorController>(L, "RuntimeAnimatorController")
        .Property("animationClips", [](engine::RuntimeAnimatorController& c) { return c.animationClips(); });
    // The fields are read-only to scripts: they report on a state, and playback is steered through
    // the Animator methods bound below.
    Class<engine::AnimatorStateInfo>(L, "AnimatorStateInfo")
        .Method("IsName", &engine::AnimatorStateInfo::IsName)
        .ReadOnlyField("shortNameHash", &engine::AnimatorStateInfo::shortNameHash)
        .ReadOnlyField("fullPathHash", &engine::AnimatorStateInfo::fullPathHash)
        .ReadOnlyField("normalizedTime", &engine::AnimatorStateInfo::normalizedTime)
        .ReadOnlyField("length", &engine::AnimatorStateInfo::length)
        .ReadOnlyField("speed", &engine::AnimatorStateInfo::speed)
        .ReadOnlyField("loop", &engine::AnimatorStateInfo::loop);

    // Each count of optional arguments has its own lambda, since C++ default arguments are lost
    // through a function pointer; an argument left out falls to the engine's default. Play("Run",
    // 1) hashes "Run" and calls a.Play(hash, 1), leaving the time to the engine. CrossFade takes
    // its duration before the layer, unlike Play, where the layer comes second. HasState has no
    // hashing lambda, so it takes just what the engine's method takes.
    Class<Animator>(L, "Animator")
        .StaticMethod("StringToHash", [](Str name) { return Hash(name); })
        .Method("Play", [](Animator& a, Str s) { a.Play(Hash(s)); })
        .Method("Play", [](Animator& a, int h) { a.Play(h); })
        .Method("Play", [](Animator& a, Str s, int layer) { a.Play(Hash(s), layer); })
        .Method("Play", [](Animator& a, int h, int layer) { a.Play(h, layer); })
        .Method("Play", [](Animator& a, Str s, int layer, float t) { a.Play(Hash(s), layer, t); })
        .Method("Play", [](Animator& a, int h, int layer, float t) { a.Play(h, layer, t); })
        .Method("PlayInFixedTime", [](Animator& a, Str s) { a.PlayInFixedTime(Hash(s)); })
        .Method("PlayInFixedTime", [](Animator& a, int h) { a.PlayInFixedTime(h); })
        .Method("PlayInFixedTime", [](Animator& a, Str s, int layer) { a.PlayInFixedTime(Hash(s), layer); })
        .Method("PlayInFixedTime", [](Animator& a, int h, int layer) { a.PlayInFixedTime(h, layer); })
        .Method("PlayInFixedTime", [](Animator& a, Str s, int layer, float t) { a.PlayInFixedTime(Hash(s), layer, t); })
        .Method("PlayInFixedTime", [](Animator& a, int h, int layer, float t) { a.PlayInFixedTime(h, layer, t); })
        .Method("CrossFade", [](Animator& a, Str s, float d) { a.CrossFade(Hash(s), d); })
        .Method("CrossFade", [](Animator& a, int h, float d) { a.CrossFade(h, d); })
        .Method("CrossFade", [](Animator& a, Str s, float d, int layer) { a.CrossFade(Hash(s), d, layer); })
        .Method("CrossFade", [](Animator& a, int h, float d, int layer) { a.CrossFade(h, d, layer); })
        .Method("CrossFade", [](Animator& a, Str s, float d, int layer, float t) { a.CrossFade(Hash(s), d, layer, t); })
        .Method("CrossFade", [](Animator& a, int h, float d, int layer, float t) { a.CrossFade(h, d, layer, t); })
        .Method("Rebind", &Animator::Rebind)
        .Method("HasState", &Animator::HasState)
        .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo)
        .Method("GetNextAnimatorStateInfo", &Animator::GetNextAnimatorStateInfo)
        .Method("IsInTransition", &Animator::IsInTransition)
        .Method("SetFloat", [](Animator& a, Str n, float v) { a.SetFloat(Hash(n), v); })
        .Method("SetFloat", [](Animator& a, int id, float v) { a.SetFloat(id, v); })
        .Method("GetFloat", [](const Animator& a, Str n) { return a.GetFloat(Hash(n)); })
        .Method("GetFloat", [](const Animator& a, int id) { return a.GetFloat(id); })
        .Method("SetInteger", [](Animator& a, Str n, int v) { a.SetInteger(Hash(n), v); })
        .Method("SetInteger", [](Animator& a, int id, int v) { a.SetInteger(id, v); })
        .Method("GetInteger", [](const Animator& a, Str n) { return a.GetInteger(Hash(n)); })
        .Method("GetInteger", [](const Animator& a, int id) { return a.GetInteger(id); })
        .Method("SetBool", [](Animator& a, Str n, bool v) { a.SetBool(Hash(n), v); })
        .Method("SetBool", [](Animator& a, int id, bool v) { a.SetBool(id, v); })
        .Method("GetBool", [](const Animator& a, Str n) { return a.GetBool(Hash(n)); })
        .Method("GetBool", [](const Animator& a, int id) { return a.GetBool(id); })
        .Method("SetTrigger", [](Animator& a, Str n) { a.SetTrigger(Hash(n)); })
        .Method("SetTrigger", [](Animator& a, int id) { a.SetTrigger(id); })
        .Method("ResetTrigger", [](Animator& a, Str n) { a.ResetTrigger(Hash(n)); })
        .Method("ResetTrigger", [](Animator& a, int id) { a.ResetTrigger(id); });
}

}  // namespace script
