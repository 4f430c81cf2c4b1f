// The tweening library as scripts see it. A Tween handle is a small shared handle: Lua keeps
// a copy, and every chainable setter gives the same Lua value back (t:SetEase(1):SetDelay(2)).
// One tween is one Lua value: handles pushed here go through a weak cache keyed by the
// tween's shared state, so a tween fetched again (TweensByTarget) is the value the script
// already holds, and works as a table key; handles pushed by other bindings get a fresh
// userdata but still compare equal (==) to every other handle of the same tween.
// Lua functions handed to a tween are kept by its callbacks, which the tween frees when it
// ends; a tween holding functions of a state that has since closed is killed at its next
// step without calling them.
#include "script/engine/EngineBinders.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "script/Binding.h"
#include "script/Runtime.h"

namespace script {
namespace {

// The target of a tween as a script names it: an engine object by its address (what the
// C++ side uses, so `TweenManager.KillByTarget(transform)` finds DOMove's tweens), any other
// object or table by identity. Destroyed objects and plain values name nothing.
struct TweenTarget {
    const void* key = nullptr;
};

const void* TargetKey(lua_State* L, int idx) {
    if (detail::BoxHeader* box = detail::ToBox(L, idx)) {
        if (box->kind == detail::BoxKind::Engine) return detail::EngineObjectOf(box);
        return static_cast<detail::PtrBox*>(box)->ptr;
    }
    switch (lua_type(L, idx)) {
        case LUA_TTABLE:
        case LUA_TFUNCTION:
        case LUA_TUSERDATA:
        case LUA_TTHREAD:
        case LUA_TLIGHTUSERDATA: return lua_topointer(L, idx);
        default: return nullptr;
    }
}

}  // namespace

template <>
struct Stack<TweenTarget> {
    static void Push(lua_State* L, const TweenTarget&) { lua_pushnil(L); }
    static TweenTarget Check(lua_State* L, int idx) { return {TargetKey(L, idx)}; }
    static TweenTarget Get(lua_State* L, int idx) { return {TargetKey(L, idx)}; }
    // Not nil and not a boolean, so that KillAll(true) and KillAll(target) stay apart.
    static bool Is(lua_State* L, int idx) { return !lua_isnoneornil(L, idx) && lua_type(L, idx) != LUA_TBOOLEAN; }
};

namespace {

const char kTweenCacheKey = 0;

// Pushes the one Lua value of this tween: the cached userdata while Lua holds it, else a
// new one (a Sequence handle for a sequence, whatever the C++ handle's type). The cached
// userdata keeps its tween's state alive, so a state's address is never reused while it
// is a key here.
void PushTween(lua_State* L, const engine::Tween& t) {
    engine::detail::TweenCore* core = t.core().get();
    if (!core) {
        Stack<engine::Tween>::Push(L, t);
        return;
    }
    detail::PushRegistry(L, &kTweenCacheKey);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_newtable(L);
        lua_pushstring(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        detail::SetRegistry(L, &kTweenCacheKey);
    }
    const int cache = lua_gettop(L);
    lua_pushlightuserdata(L, core);
    lua_rawget(L, cache);
    if (!lua_isnil(L, -1)) {
        lua_remove(L, cache);
        return;
    }
    lua_pop(L, 1);
    if (auto seq = std::dynamic_pointer_cast<engine::detail::SequenceCore>(t.core()))
        Stack<engine::Sequence>::Push(L, engine::Sequence(seq));
    else
        Stack<engine::Tween>::Push(L, engine::Tween(t.core()));
    lua_pushlightuserdata(L, core);
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
    lua_remove(L, cache);
}

// __eq of Tween and Sequence userdata (one function for both, as Lua compares across the
// two only when their metamethods are the same value).
int TweenEq(lua_State* L) {
    const engine::Tween* a = Stack<engine::Tween*>::Get(L, 1);
    const engine::Tween* b = Stack<engine::Tween*>::Get(L, 2);
    lua_pushboolean(L, a && b && (a == b || (a->core() && a->core() == b->core())));
    return 1;
}

// A tween result of a bound function, pushed through the cache.
struct TweenResult {
    engine::Tween tween;
};

}  // namespace

template <>
struct Stack<TweenResult> {
    static void Push(lua_State* L, const TweenResult& r) { PushTween(L, r.tween); }
    static TweenResult Check(lua_State* L, int idx) { return {Stack<engine::Tween>::Check(L, idx)}; }
    static TweenResult Get(lua_State* L, int idx) { return {Stack<engine::Tween>::Get(L, idx)}; }
    static bool Is(lua_State* L, int idx) { return Stack<engine::Tween>::Is(L, idx); }
};

namespace {

std::vector<TweenResult> Results(const std::vector<engine::Tween>& tweens) {
    std::vector<TweenResult> out;
    out.reserve(tweens.size());
    for (const engine::Tween& t : tweens) out.push_back({t});
    return out;
}

using engine::Sequence;
using engine::Transform;
using engine::Tween;
using engine::TweenManager;
using engine::Vector3;

TweenManager& Manager() { return TweenManager::Get(); }

// Once L's state has closed, the tween is killed at its next step instead of calling into it.
void TieToState(lua_State* L, const Tween& t) {
    engine::detail::TweenCore* core = t.core().get();
    if (!core || core->hostLink || !L) return;
    auto link = detail::GetStateLink(L);
    if (!link) return;
    core->hostLink = [link] { return link->L != nullptr; };
    core->RefreshHooks();
}

std::function<void()> Action(const LuaFunction& f) {
    if (!f) return {};
    return [f] { f.Call(); };
}

// Runs a control call that may run script callbacks. When one of them fails, the tween ends
// (as a failing callback ends its tween during a frame step) and the error goes on to Lua.
template <class F>
void Guarded(const Tween& t, F f) {
    auto keep = t.core();
    try {
        f();
    } catch (...) {
        if (keep && keep->active) {
            try {
                keep->KillNow(false);
            } catch (const std::exception& e) {
                engine::Debug::LogException(e);
            }
        }
        throw;
    }
}

template <Tween& (Tween::*On)(std::function<void()>)>
Tween& SetCallback(Tween& t, LuaFunction f) {
    TieToState(f.L(), t);
    return (t.*On)(Action(f));
}

std::optional<engine::Ease> EaseOf(int index) {
    auto ease = engine::EaseFromIndex(index);
    if (!ease) engine::Debug::LogWarning("Tween.SetEase: no ease has the index " + std::to_string(index));
    return ease;
}

engine::LoopType LoopTypeOf(int value) {
    if (!engine::EnumFromInt<engine::LoopType>(value)) {
        engine::Debug::LogWarning("Tween.SetLoops: unknown loop type " + std::to_string(value) + "; Restart is used");
        return engine::LoopType::Restart;
    }
    return static_cast<engine::LoopType>(value);
}

std::optional<engine::UpdateType> UpdateTypeOf(int value) {
    if (!engine::EnumFromInt<engine::UpdateType>(value)) {
        engine::Debug::LogWarning("Tween.SetUpdate: unknown update type " + std::to_string(value));
        return std::nullopt;
    }
    return static_cast<engine::UpdateType>(value);
}

// TweenManager.To(getter, setter, endValue, duration): the end value's type picks the tween
// (number, Vector2, Vector3 or Color; a plain table is read as a Vector3, so needs x, y and z).
int To(lua_State* L) {
    for (int idx : {1, 2})
        if (!lua_isfunction(L, idx)) detail::ArgTypeError(L, idx, "function");
    const float duration = Stack<float>::Check(L, 4);
    int kind = -1;  // a number
    if (lua_istable(L, 3)) {
        kind = detail::kVector3;
        if (lua_getmetatable(L, 3)) {
            for (int which : {static_cast<int>(detail::kVector2), static_cast<int>(detail::kVector3),
                              static_cast<int>(detail::kColor), static_cast<int>(detail::kVector4),
                              static_cast<int>(detail::kQuaternion), static_cast<int>(detail::kRect)}) {
                detail::PushValueMeta(L, which);
                const bool same = lua_rawequal(L, -1, -2) != 0;
                lua_pop(L, 1);
                if (same) {
                    kind = which;
                    break;
                }
            }
            lua_pop(L, 1);
        }
        if (kind != detail::kVector2 && kind != detail::kVector3 && kind != detail::kColor)
            detail::ArgTypeError(L, 3, "number, Vector2, Vector3 or Color");
    } else if (lua_type(L, 3) != LUA_TNUMBER) {
        detail::ArgTypeError(L, 3, "number, Vector2, Vector3 or Color");
    }
    return detail::Protect(L, [L, kind, duration] {
        LuaFunction getter(L, 1), setter(L, 2);
        Tween t;
        switch (kind) {
            case detail::kVector2:
                t = Manager().To(std::function<engine::Vector2()>([getter] { return getter.Invoke<engine::Vector2>(); }),
                                 std::function<void(engine::Vector2)>([setter](engine::Vector2 v) { setter.Call(v); }),
                                 Stack<engine::Vector2>::Check(L, 3), duration);
                break;
            case detail::kVector3:
                t = Manager().To(std::function<Vector3()>([getter] { return getter.Invoke<Vector3>(); }),
                                 std::function<void(Vector3)>([setter](Vector3 v) { setter.Call(v); }),
                                 Stack<Vector3>::Check(L, 3), duration);
                break;
            case detail::kColor:
                t = Manager().To(std::function<engine::Color()>([getter] { return getter.Invoke<engine::Color>(); }),
                                 std::function<void(engine::Color)>([setter](engine::Color v) { setter.Call(v); }),
                                 Stack<engine::Color>::Check(L, 3), duration);
                break;
            default:
                t = Manager().To(std::function<float()>([getter] { return getter.Invoke<float>(); }),
                                 std::function<void(float)>([setter](float v) { setter.Call(v); }),
                                 static_cast<float>(lua_tonumber(L, 3)), duration);
                break;
        }
        TieToState(L, t);
        PushTween(L, t);
        return 1;
    });
}

TweenResult DelayedCall(float delay, LuaFunction f, bool ignoreTimeScale) {
    Tween t = Manager().DelayedCall(delay, Action(f), ignoreTimeScale);
    TieToState(f.L(), t);
    return {t};
}

// Target-wide operations: a target that names nothing (a destroyed object) touches nothing,
// rather than every tween without a target.
template <class F>
auto ForTarget(TweenTarget target, F f) -> decltype(f(target.key)) {
    if (!target.key) return decltype(f(target.key)){};
    return f(target.key);
}

void BindEnums(lua_State* L) {
    Enum<engine::Ease>(L, "Ease");
    Enum<engine::LoopType>(L, "LoopType");
    Enum<engine::UpdateType>(L, "UpdateType");
}

void BindTween(lua_State* L) {
    Class<Tween>(L, "Tween")
        .Method("SetEase",
                [](Tween& t, int ease) -> Tween& {
                    if (auto e = EaseOf(ease)) t.SetEase(*e);
                    return t;
                })
        .Method("SetEase",
                [](Tween& t, int ease, float overshoot) -> Tween& {
                    if (auto e = EaseOf(ease)) t.SetEase(*e, overshoot);
                    return t;
                })
        .Method("SetEase",
                [](Tween& t, int ease, float amplitude, float period) -> Tween& {
                    if (auto e = EaseOf(ease)) t.SetEase(*e, amplitude, period);
                    return t;
                })
        // A Lua curve from linear progress (0..1) to eased progress.
        .Method("SetEase",
                [](Tween& t, LuaFunction curve) -> Tween& {
                    if (!curve) return t.SetEase(engine::Ease::Unset);
                    TieToState(curve.L(), t);
                    return t.SetEase([curve](float x) { return curve.Invoke<float>(x); });
                })
        .Method("SetDelay", [](Tween& t, float seconds) -> Tween& { return t.SetDelay(seconds); })
        .Method("SetLoops", [](Tween& t, int loops) -> Tween& { return t.SetLoops(loops); })
        .Method("SetLoops", [](Tween& t, int loops, int type) -> Tween& { return t.SetLoops(loops, LoopTypeOf(type)); })
        .Method("SetUpdate", [](Tween& t, bool ignoreTimeScale) -> Tween& { return t.SetUpdate(ignoreTimeScale); })
        .Method("SetUpdate",
                [](Tween& t, int type, bool ignoreTimeScale) -> Tween& {
                    if (auto u = UpdateTypeOf(type)) t.SetUpdate(*u, ignoreTimeScale);
                    return t;
                })
        .Method("SetRelative", [](Tween& t) -> Tween& { return t.SetRelative(true); })
        .Method("SetRelative", [](Tween& t, bool relative) -> Tween& { return t.SetRelative(relative); })
        .Method("SetId", [](Tween& t, std::string id) -> Tween& { return t.SetId(std::move(id)); })
        .Method("SetTarget", [](Tween& t, TweenTarget target) -> Tween& { return t.SetTarget(target.key); })
        // The tween ends, without completing, once the object is destroyed (nil: at once).
        .Method("SetLink",
                [](Tween& t, engine::Object* object) -> Tween& {
                    engine::Ref<engine::Object> ref(object);
                    return t.SetLink([ref] { return static_cast<bool>(ref); });
                })
        .Method("OnStart", &SetCallback<&Tween::OnStart>)
        .Method("OnUpdate", &SetCallback<&Tween::OnUpdate>)
        .Method("OnStepComplete", &SetCallback<&Tween::OnStepComplete>)
        .Method("OnComplete", &SetCallback<&Tween::OnComplete>)
        .Method("OnKill", &SetCallback<&Tween::OnKill>)
        .Method("Kill", [](Tween& t) { Guarded(t, [&] { t.Kill(false); }); })
        .Method("Kill", [](Tween& t, std::optional<bool> complete) {
            Guarded(t, [&] { t.Kill(complete.value_or(false)); });
        })
        .Method("Complete", [](Tween& t) { Guarded(t, [&] { t.Complete(false); }); })
        .Method("Complete", [](Tween& t, std::optional<bool> withCallbacks) {
            Guarded(t, [&] { t.Complete(withCallbacks.value_or(false)); });
        })
        // Back to the start values and playing, after the delay again unless told otherwise.
        .Method("Restart", [](Tween& t) -> Tween& {
            Guarded(t, [&] { t.Restart(true); });
            return t;
        })
        .Method("Restart", [](Tween& t, bool includeDelay) -> Tween& {
            Guarded(t, [&] { t.Restart(includeDelay); });
            return t;
        })
        .Method("Pause", [](Tween& t) -> Tween& {
            t.Pause();
            return t;
        })
        .Method("Play", [](Tween& t) -> Tween& {
            t.Play();
            return t;
        })
        .Method("TogglePause", [](Tween& t) -> Tween& {
            t.TogglePause();
            return t;
        })
        .Method("IsActive", [](const Tween& t) { return t.IsActive(); })
        .Method("IsPlaying", [](const Tween& t) { return t.IsPlaying(); })
        .Method("IsComplete", [](const Tween& t) { return t.IsComplete(); })
        .Method("Duration", [](const Tween& t) { return t.Duration(true); })
        .Method("Duration", [](const Tween& t, bool includeLoops) { return t.Duration(includeLoops); })
        .Method("Elapsed", [](const Tween& t) { return t.Elapsed(); })
        .Method("CompletedLoops", [](const Tween& t) { return t.CompletedLoops(); })
        .Method("Delay", [](const Tween& t) { return t.Delay(); })
        .Method("Id", [](const Tween& t) { return t.Id(); });

    Class<Sequence>(L, "Sequence")
        .Base<Tween>()
        .Method("Append", [](Sequence& s, const Tween& t) -> Sequence& { return s.Append(t); })
        .Method("Join", [](Sequence& s, const Tween& t) -> Sequence& { return s.Join(t); })
        .Method("Insert", [](Sequence& s, float at, const Tween& t) -> Sequence& { return s.Insert(at, t); })
        .Method("Prepend", [](Sequence& s, const Tween& t) -> Sequence& { return s.Prepend(t); })
        .Method("AppendInterval", [](Sequence& s, float seconds) -> Sequence& { return s.AppendInterval(seconds); })
        .Method("PrependInterval", [](Sequence& s, float seconds) -> Sequence& { return s.PrependInterval(seconds); })
        .Method("AppendCallback",
                [](Sequence& s, LuaFunction f) -> Sequence& {
                    TieToState(f.L(), s);
                    return s.AppendCallback(Action(f));
                })
        .Method("InsertCallback", [](Sequence& s, float at, LuaFunction f) -> Sequence& {
            TieToState(f.L(), s);
            return s.InsertCallback(at, Action(f));
        });

    // Every handle of one tween compares equal, however it reached Lua.
    lua_pushcfunction(L, &TweenEq);
    const int eq = lua_gettop(L);
    Stack<Tween>::Push(L, Tween());
    Stack<Sequence>::Push(L, Sequence());
    for (int box : {eq + 1, eq + 2}) {
        if (lua_getmetatable(L, box)) {
            lua_pushvalue(L, eq);
            lua_setfield(L, -2, "__eq");
            lua_pop(L, 1);
        }
    }
    lua_settop(L, eq - 1);
}

void BindManager(lua_State* L) {
    using TM = TweenManager;
    auto newSequence = [](lua_State* L) {
        return detail::Protect(L, [L] {
            Sequence s = Manager().CreateSequence();
            TieToState(L, s);
            PushTween(L, s);
            return 1;
        });
    };
    Class<TM>(L, "TweenManager")
        .RawStaticMethod("To", &To)
        .StaticMethod("DelayedCall", [](float delay, LuaFunction f) { return DelayedCall(delay, std::move(f), true); })
        .StaticMethod("DelayedCall", [](float delay, LuaFunction f, bool ignoreTimeScale) {
            return DelayedCall(delay, std::move(f), ignoreTimeScale);
        })
        .RawStaticMethod("Sequence", newSequence)
        .RawStaticMethod("CreateSequence", newSequence)
        .StaticMethod("KillById", [](std::string id) { return Manager().KillById(id, false); })
        .StaticMethod("KillById", [](std::string id, bool complete) { return Manager().KillById(id, complete); })
        .StaticMethod("KillByTarget",
                      [](TweenTarget t) { return ForTarget(t, [](const void* k) { return Manager().KillByTarget(k); }); })
        .StaticMethod("KillByTarget",
                      [](TweenTarget t, bool complete) {
                          return ForTarget(t, [complete](const void* k) { return Manager().KillByTarget(k, complete); });
                      })
        .StaticMethod("KillAll", [] { return Manager().KillAll(false); })
        .StaticMethod("KillAll", [](bool complete) { return Manager().KillAll(complete); })
        .StaticMethod("KillAll",
                      [](TweenTarget t) { return ForTarget(t, [](const void* k) { return Manager().KillAll(k); }); })
        .StaticMethod("KillAll",
                      [](TweenTarget t, bool complete) {
                          return ForTarget(t, [complete](const void* k) { return Manager().KillAll(k, complete); });
                      })
        .StaticMethod("CompleteByTarget",
                      [](TweenTarget t) { return ForTarget(t, [](const void* k) { return Manager().CompleteByTarget(k); }); })
        .StaticMethod("PauseByTarget",
                      [](TweenTarget t) { return ForTarget(t, [](const void* k) { return Manager().PauseByTarget(k); }); })
        .StaticMethod("PlayByTarget",
                      [](TweenTarget t) { return ForTarget(t, [](const void* k) { return Manager().PlayByTarget(k); }); })
        .StaticMethod("IsTweening",
                      [](TweenTarget t) { return ForTarget(t, [](const void* k) { return Manager().IsTweening(k); }); })
        .StaticMethod("TweensByTarget",
                      [](TweenTarget t) {
                          return ForTarget(t, [](const void* k) { return Results(Manager().TweensByTarget(k)); });
                      })
        .StaticMethod("TotalActiveTweens", [] { return Manager().TotalActiveTweens(); })
        .StaticMethod("TotalPlayingTweens", [] { return Manager().TotalPlayingTweens(); })
        .StaticMethod("ManualUpdate",
                      [](float deltaTime, float unscaledDeltaTime) { Manager().ManualUpdate(deltaTime, unscaledDeltaTime); });
}

// The shortcuts are methods of Transform, added to the class the engine bindings made.
void BindTransformShortcuts(lua_State* L) {
    Class<Transform>(L, "Transform")
        .Method("DOMove", [](Transform& t, Vector3 v, float d) { return TweenResult{engine::DOMove(t, v, d)}; })
        .Method("DOLocalMove", [](Transform& t, Vector3 v, float d) { return TweenResult{engine::DOLocalMove(t, v, d)}; })
        .Method("DOScale", [](Transform& t, Vector3 v, float d) { return TweenResult{engine::DOScale(t, v, d)}; })
        .Method("DOScale", [](Transform& t, float s, float d) { return TweenResult{engine::DOScale(t, s, d)}; })
        .Method("DORotate", [](Transform& t, Vector3 e, float d) { return TweenResult{engine::DORotate(t, e, d)}; })
        .Method("DOLocalRotate", [](Transform& t, Vector3 e, float d) { return TweenResult{engine::DOLocalRotate(t, e, d)}; })
        .Method("DOKill", [](Transform& t) { return engine::DOKill(t, false); })
        .Method("DOKill", [](Transform& t, bool complete) { return engine::DOKill(t, complete); });
}

// A tween of one member of a component, with the component as its target (so KillByTarget
// and DOKill find it) and ended, without completing, once the component is destroyed.
template <class C, class V, class G, class S>
TweenResult ComponentTween(C& c, G get, S set, V endValue, float duration) {
    engine::Ref<C> ref(&c);
    Tween t = Manager().To(std::function<V()>([ref, get]() -> V {
                               C* p = ref.get();
                               return p ? get(*p) : V{};
                           }),
                           std::function<void(V)>([ref, set](V v) {
                               if (C* p = ref.get()) set(*p, v);
                           }),
                           endValue, duration);
    const engine::Object* key = &c;
    t.SetTarget(key).SetLink([ref] { return static_cast<bool>(ref); });
    return {t};
}

int KillComponentTweens(const engine::Object& o, bool complete) { return Manager().KillByTarget(&o, complete); }

// The interface shortcuts, on the classes the interface bindings name.
void BindUIShortcuts(lua_State* L) {
    using engine::Color;
    using engine::Graphic;
    using engine::RectTransform;
    using engine::Vector2;
    Class<RectTransform>(L, "RectTransform")
        .Method("DOAnchorPos",
                [](RectTransform& r, Vector2 v, float d) {
                    return ComponentTween(
                        r, [](const RectTransform& x) { return x.anchoredPosition(); },
                        [](RectTransform& x, Vector2 p) { x.SetAnchoredPosition(p); }, v, d);
                })
        .Method("DOSizeDelta", [](RectTransform& r, Vector2 v, float d) {
            return ComponentTween(
                r, [](const RectTransform& x) { return x.sizeDelta(); },
                [](RectTransform& x, Vector2 s) { x.SetSizeDelta(s); }, v, d);
        });
    Class<Graphic>(L, "Graphic")
        .Method("DOColor",
                [](Graphic& g, Color c, float d) {
                    return ComponentTween(
                        g, [](const Graphic& x) { return x.color(); }, [](Graphic& x, Color v) { x.SetColor(v); }, c, d);
                })
        // Alpha only: the colour's other channels stay as they are while it plays.
        .Method("DOFade",
                [](Graphic& g, float alpha, float d) {
                    return ComponentTween(
                        g, [](const Graphic& x) { return x.color().a; },
                        [](Graphic& x, float a) {
                            Color c = x.color();
                            c.a = a;
                            x.SetColor(c);
                        },
                        alpha, d);
                })
        .Method("DOKill", [](Graphic& g) { return KillComponentTweens(g, false); })
        .Method("DOKill", [](Graphic& g, bool complete) { return KillComponentTweens(g, complete); });
    Class<engine::Image>(L, "Image").Method("DOFillAmount", [](engine::Image& i, float amount, float d) {
        return ComponentTween(
            i, [](const engine::Image& x) { return x.fillAmount(); },
            [](engine::Image& x, float v) { x.SetFillAmount(v); }, amount, d);
    });
}

}  // namespace

void BindTweens(lua_State* L) {
    BindEnums(L);
    BindTween(L);
    BindManager(L);
    BindTransformShortcuts(L);
    BindUIShortcuts(L);
}

}  // namespace script
