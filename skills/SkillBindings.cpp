/*
 * Exposes the skill classes and enumerations to a Lua state. BindSkills is the one entry point: it
 * registers the enumerations, then each class, mostly through typed wrappers that fetch and check
 * arguments themselves. Four Skill members take arguments those wrappers do not describe, either
 * one of several types or a definition view, so they are raw Lua functions that read the stack by
 * hand. Each of them first resolves its self object, then tests the argument, and raises a Lua
 * error before the skill is touched if the argument does not fit.
 */
#include "skills/SkillBindings.h"

#include "script/Binding.h"
#include "script/RecordValues.h"
// The hit record that SkillEditorHelper hands to scripts is a plain table, as physics gives it.
#include "script/engine/physics/PhysicsValues.h"
#include "skills/ColliderHelper.h"
#include "skills/Skill.h"
#include "skills/SkillEnums.h"
#include "skills/SkillManager.h"
#include "skills/SkillRecordView.h"
#include "skills/SkillSceneComponents.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// Fetches the Skill at stack index 1, or raises a Lua error that names the member. luaL_error does
// not return, so the dereference below is reached with a non-null pointer only. Calling
// skill.SetTarget(pos) with a dot instead of a colon ends here, because pos then sits at index 1.
Skill& Self(lua_State* L, const char* member) {
    Skill* s = script::Stack<Skill*>::Get(L, 1);
    if (!s) luaL_error(L, "bad self to 'Skill.%s' (Skill expected, got %s)", member, luaL_typename(L, 1));
    return *s;
}

// Gives the basic Lua type name for error messages: "table", "userdata", or "no value" for an
// index past the last argument.
const char* Got(lua_State* L, int idx) { return luaL_typename(L, idx); }

// SetTarget(position | transform | list | nil): a list goes by its first entry (transforms:
// a list target; positions: nothing changes; empty: an empty list target); nil clears it.
int SetTarget(lua_State* L) {
    Skill& s = Self(L, "SetTarget");
    // Has to come before the type tests: nil means clear the target here, and must not reach an
    // overload as a null transform.
    if (lua_isnoneornil(L, 2)) {
        s.ClearTarget();
        return 0;
    }
    if (script::Stack<Transform*>::Is(L, 2)) {
        s.SetTarget(script::Stack<Transform*>::Get(L, 2));
        return 0;
    }
    // Tested before the plain table case, so whatever the binding accepts as a Vector3 is taken as
    // one position and not walked as a list.
    if (script::Stack<Vector3>::Is(L, 2)) {
        s.SetTarget(script::Stack<Vector3>::Get(L, 2));
        return 0;
    }
    if (!lua_istable(L, 2))
        return luaL_error(L, "bad argument #1 to 'Skill.SetTarget' (Vector3, Transform or list expected, got %s)", Got(L, 2));
    std::vector<Transform*> list;
    // lua_objlen is Lua's # operator. An empty table gives 0, the loop is skipped, and SetTarget
    // receives an empty list, which is not the same as clearing the target.
    const int n = static_cast<int>(lua_objlen(L, 2));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, 2, i);
        // Only entry 1 can turn the list into a list of positions. With a transform first and a
        // position second, the second entry fails the Transform test and raises an error naming
        // [2].
        if (i == 1 && script::Stack<Vector3>::Is(L, -1)) {
            lua_pop(L, 1);
            return 0;  // a list of positions: no effect
        }
        // nil gets its own test, so a hole in the list is an error rather than a null entry in the
        // target list.
        if (!script::Stack<Transform*>::Is(L, -1) || lua_isnil(L, -1)) {
            const char* got = Got(L, -1);
            return luaL_error(L, "bad argument #1 to 'Skill.SetTarget' (Transform expected at [%d], got %s)", i, got);
        }
        list.push_back(script::Stack<Transform*>::Get(L, -1));
        // Popping in each round keeps the stack level constant; a long list would otherwise use up
        // the slots Lua guarantees to a C function.
        lua_pop(L, 1);
    }
    // Reached once the whole list has passed, so an error halfway through leaves the skill's
    // earlier target in place.
    s.SetTarget(list);
    return 0;
}

// Picks the C++ overload from the Lua type. Unlike SetTarget, nil leaves the source unchanged, and
// there is no list form.
int SetSource(lua_State* L) {
    Skill& s = Self(L, "SetSource");
    if (lua_isnoneornil(L, 2)) return 0;  // ignored, as for a missing transform
    if (script::Stack<Transform*>::Is(L, 2)) s.SetSource(script::Stack<Transform*>::Get(L, 2));
    else if (script::Stack<Vector3>::Is(L, 2)) s.SetSource(script::Stack<Vector3>::Get(L, 2));
    else return luaL_error(L, "bad argument #1 to 'Skill.SetSource' (Vector3 or Transform expected, got %s)", Got(L, 2));
    return 0;
}

int PlayEvent(lua_State* L) {
    Skill& s = Self(L, "PlayEvent");
    // The local shared_ptr keeps its reference until PlayEvent has returned, even if the event
    // runs script code that drops the definition. Null means the argument was no definition view.
    std::shared_ptr<const EBaseDefine> d = ToSkillDefineView(L, 2);
    if (!d) return luaL_error(L, "bad argument #1 to 'Skill.PlayEvent' (EBaseDefine expected, got %s)", Got(L, 2));
    s.PlayEvent(*d);
    return 0;
}

int PlayMove(lua_State* L) {
    Skill& s = Self(L, "PlayMove");
    // Same conversion as in PlayEvent: any definition view is accepted here, and its kind is not
    // checked before PlayMove gets it.
    std::shared_ptr<const EBaseDefine> d = ToSkillDefineView(L, 2);
    if (!d) return luaL_error(L, "bad argument #1 to 'Skill.PlayMove' (EBaseDefine expected, got %s)", Got(L, 2));
    s.PlayMove(*d);
    return 0;
}

}  // namespace

void BindSkills(lua_State* L) {
    // The enumeration type arrives as a template argument and its Lua name as a value, so the set
    // of exposed enumerations is kept in ForEachSkillEnum and not here.
    ForEachSkillEnum([L]<class E>(const char* name) { script::Enum<E>(L, name); });
    using Cb = Callback<>;
    using HitCb = Callback<Transform*, Vector3>;
    // Properties given without a setter, such as playing and currentTime, are read-only for
    // scripts. The callback getters return by value, so a script changes a callback by assigning
    // the property. GetEmptyTargetList also returns a copy of the vector, which keeps script edits
    // out of the world's shared list.
    script::Class<Skill>(L, "Skill")
        .StaticMethod("LoadFromName", [](const std::string& name) { return Skill::LoadFromName(name); })
        .StaticMethod("LoadFromData", [](std::shared_ptr<const SkillData> d) { return Skill::LoadFromData(std::move(d)); })
        .StaticMethod("GetEmptyTargetList", [] { return Skill::GetEmptyTargetList(); })
        .StaticProperty("areaDrawerEnable", [] { return Skill::areaDrawerEnable(); },
                        [](bool v) { Skill::areaDrawerEnable() = v; })
        .StaticProperty("anySkillFinishCall", [] { return Skill::anySkillFinishCall(); },
                        [](Callback<Transform*, int> cb) { Skill::anySkillFinishCall() = std::move(cb); })
        // For reports: skill files read in this world, after-images made and destroyed.
        .StaticMethod("DataFileReads", [] { return SkillDataFileReads(); })
        .StaticProperty("ghostsMade", [] { return Skill::ghostsMade(); })
        .StaticProperty("ghostsDestroyed", [] { return Skill::ghostsDestroyed(); })
        .Property("_data", [](const Skill& s) { return s._data; })
        .Field("hideEffect", &Skill::hideEffect)
        .Field("bulletFeature", &Skill::bulletFeature)
        .Field("layer", &Skill::layer)
        .Field("bindEffectScale", &Skill::bindEffectScale)
        .Field("autoDelete", &Skill::autoDelete)
        .Property("finishCallback", [](const Skill& s) { return s.finishCallback; },
                  [](Skill& s, Cb cb) { s.finishCallback = std::move(cb); })
        .Property("destoryCallback", [](const Skill& s) { return s.destoryCallback; },
                  [](Skill& s, Cb cb) { s.destoryCallback = std::move(cb); })
        .Property("onHitCall", [](const Skill& s) { return s.onHitCall; }, [](Skill& s, HitCb cb) { s.onHitCall = std::move(cb); })
        .Field("gameDataID", &Skill::gameDataID)
        .Field("isFinish", &Skill::isFinish)
        .Field("dead", &Skill::dead)
        .Field("logicGroup", &Skill::logicGroup)
        .Field("focusEnable", &Skill::focusEnable)
        .Field("shakeEnable", &Skill::shakeEnable)
        .Field("speed", &Skill::speed)
        .Field("canBreakInGuideTime", &Skill::canBreakInGuideTime)
        .Field("sourcePoint", &Skill::sourcePoint)
        .Field("sourceRotation", &Skill::sourceRotation)
        .Property("playing", [](const Skill& s) { return s.playing; })
        .Property("currentTime", [](const Skill& s) { return s.currentTime; })
        .Method("GetData", [](const Skill& s) { return s._data; })
        .RawMethod("SetSource", &SetSource)
        .RawMethod("SetTarget", &SetTarget)
        .Method("Play", [](Skill& s) { s.Play(); })
        .Method("FixedStep", &Skill::FixedStep)
        .Method("PauseAnimationAndEffect", &Skill::PauseAnimationAndEffect)
        .Method("Resume", &Skill::Resume)
        .Method("SetTimeOffset", &Skill::SetTimeOffset)
        .Method("Stop", &Skill::Stop)
        .Method("ForceStop", &Skill::ForceStop)
        .Method("TryBreak", &Skill::TryBreak)
        .Method("CanBreakNow", &Skill::CanBreakNow)
        .Method("IsEffective", &Skill::IsEffective)
        .Method("GetEffectTime", &Skill::GetEffectTime)
        .Method("GetLifeTime", &Skill::GetLifeTime)
        .Method("GetGuideTime", &Skill::GetGuideTime)
        .Method("CanMove", &Skill::CanMove)
        .Method("Reset", &Skill::Reset)
        .Method("DoDead", &Skill::DoDead)
        .RawMethod("PlayEvent", &PlayEvent)
        .RawMethod("PlayMove", &PlayMove)
        .Method("OnTransformRemove", &Skill::OnTransformRemove)
        .Method("OnDrawGizmos", &Skill::OnDrawGizmos)
        .Property("RunningElementCount", [](const Skill& s) { return s.RunningElementCount(); });

    // The counts here are methods and need a call, as in manager:RunningCount(), while Skill's
    // RunningElementCount is a property read without parentheses.
    script::Class<SkillManager>(L, "SkillManager")
        .StaticMethod("GetInstance", &SkillManager::GetInstance)
        .Method("Init", &SkillManager::Init)
        .Method("Clear", &SkillManager::Clear)
        .Method("RunningCount", &SkillManager::RunningCount)
        .Method("FlyingBulletCount", &SkillManager::FlyingBulletCount)
        .Method("DrawSkillGizmos", &SkillManager::DrawSkillGizmos)
        .Method("PlayedCount", &SkillManager::PlayedCount)
        .Method("HitCount", &SkillManager::HitCount);
    script::Class<ColliderHelper>(L, "ColliderHelper").StaticMethod("GetColliderMask", &ColliderHelper::GetColliderMask);

    // The current count has no setter, so scripts can read it but change only the maximum.
    script::Class<SkillComponentEffect>(L, "SkillComponentEffect")
        .StaticProperty("curEffectCount", [] { return SkillComponentEffect::curEffectCount(); })
        .StaticProperty("maxEffectCount", [] { return SkillComponentEffect::maxEffectCount(); },
                        [](int v) { SkillComponentEffect::maxEffectCount() = v; });

    script::Class<CustomCurveCfg>(L, "CustomCurveCfg")
        .Method("GetCurve", [](const CustomCurveCfg& c, int index) -> std::optional<engine::AnimationCurve> {
            // A null curve becomes an empty optional instead of being dereferenced. A found curve
            // is copied out, so the script's value does not point into the component.
            const engine::AnimationCurve* curve = c.GetCurve(index);
            if (!curve) return std::nullopt;
            return *curve;
        });
    script::Class<EffectPreview>(L, "EffectPreview")
        .Method("Play", &EffectPreview::Play)
        .Method("Pause", &EffectPreview::Pause)
        .Method("Resume", &EffectPreview::Resume)
        .Method("SetRootAnimationName", &EffectPreview::SetRootAnimationName);
    // Both delegates follow the pattern of Skill's callbacks: reading gives a copy, and assigning
    // replaces the whole callback.
    script::Class<SkillEditorHelper>(L, "SkillEditorHelper")
        .Property("hitDelegate", [](const SkillEditorHelper& h) { return h.hitDelegate; },
                  [](SkillEditorHelper& h, Callback<engine::RaycastHit> cb) { h.hitDelegate = std::move(cb); })
        .Property("keyDownDegate", [](const SkillEditorHelper& h) { return h.keyDownDegate; },
                  [](SkillEditorHelper& h, Callback<engine::KeyCode> cb) { h.keyDownDegate = std::move(cb); })
        .Method("ResetToOriginal", &SkillEditorHelper::ResetToOriginal);
    // The const references keep these two calls to lookups; the skeleton cannot be changed through
    // them.
    script::Class<RoleSkeleton>(L, "RoleSkeleton")
        .Method("GetBone", [](const RoleSkeleton& r, LocaltionType t) { return r.GetBone(t); })
        .Method("GetController", [](const RoleSkeleton& r, int index) { return r.GetController(index); });
}
