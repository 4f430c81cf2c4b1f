#pragma once
// The particle modules' curves and colours for scripts: a number is a constant curve
// (`main.startSize = 0.5`), a Color a constant colour; a table is the whole record. Every
// binding that passes these types includes this header, so one conversion is used throughout.
#include "engine/render/ParticleSystem.h"
#include "script/RecordValues.h"

namespace script {

namespace detail {
// Records that scripts may also give in a short form (a number for a curve, a Color for a
// gradient): Stack<T> supplies Read (both forms), Is and kExpected; the rest is shared.
template <class T>
struct ShortFormStack {
    static void Push(lua_State* L, const T& v) { PushRecord(L, T::StaticRecord().ToValue(&v).AsRecord()); }
    static bool ReadWhole(lua_State* L, int idx, T& out) {
        engine::Value v;
        T t;
        if (!lua_istable(L, idx) || !ReadRecord(L, idx, T::StaticRecord(), v) || !T::StaticRecord().FromValue(v, &t))
            return false;
        out = t;
        return true;
    }
    static T Check(lua_State* L, int idx) {
        T out;
        if (!Stack<T>::Read(L, idx, out)) ArgTypeError(L, idx, Stack<T>::kExpected);
        return out;
    }
    static T Get(lua_State* L, int idx) {
        T out;
        Stack<T>::Read(L, idx, out);
        return out;
    }
};
}  // namespace detail

template <>
struct Stack<engine::MinMaxCurve, void> : detail::ShortFormStack<engine::MinMaxCurve> {
    static constexpr const char* kExpected = "number or MinMaxCurve";
    static bool Read(lua_State* L, int idx, engine::MinMaxCurve& out) {
        if (lua_type(L, idx) != LUA_TNUMBER) return ReadWhole(L, idx, out);
        out = engine::MinMaxCurve(static_cast<float>(lua_tonumber(L, idx)));
        return true;
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER || lua_istable(L, idx); }
};

template <>
struct Stack<engine::MinMaxGradient, void> : detail::ShortFormStack<engine::MinMaxGradient> {
    static constexpr const char* kExpected = "Color or MinMaxGradient";
    static bool Read(lua_State* L, int idx, engine::MinMaxGradient& out) {
        if (!lua_istable(L, idx)) return false;
        lua_getfield(L, idx, "r");
        const bool color = lua_type(L, -1) == LUA_TNUMBER;
        lua_pop(L, 1);
        if (!color) return ReadWhole(L, idx, out);
        out = engine::MinMaxGradient(Stack<engine::Color>::Get(L, idx));
        return true;
    }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

}  // namespace script
