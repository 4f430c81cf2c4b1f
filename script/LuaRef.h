#pragma once
// A kept reference to any Lua value (a script's user data, an option of any type), for C++
// that stores what a script handed over and gives it back later unchanged.
#include <memory>

#include "script/Stack.h"

namespace script {

class LuaRef {
public:
    LuaRef() = default;
    // Keeps the value at `idx` of L's stack; nil (or a state not made by a LuaState) keeps nothing.
    LuaRef(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return;
        lua_pushvalue(L, idx);
        ref_ = detail::RegistryRef::FromTop(L);
    }

    // Empty for nil, and once the state has closed.
    bool empty() const { return !ref_ || !ref_->L(); }
    explicit operator bool() const { return !empty(); }
    lua_State* L() const { return ref_ ? ref_->L() : nullptr; }
    // LUA_TNIL when empty.
    int type() const {
        lua_State* L = this->L();
        if (!L) return LUA_TNIL;
        ref_->Push(L);
        const int t = lua_type(L, -1);
        lua_pop(L, 1);
        return t;
    }
    // Pushes the value (nil when empty).
    void PushValue(lua_State* L) const {
        if (empty())
            lua_pushnil(L);
        else
            ref_->Push(L);
    }
    // The value converted to T (T{} when empty or of another type).
    template <class T>
    T As() const {
        lua_State* L = this->L();
        if (!L) return T{};
        ref_->Push(L);
        T v = Stack<T>::Get(L, -1);
        lua_pop(L, 1);
        return v;
    }

private:
    std::shared_ptr<detail::RegistryRef> ref_;
};

template <>
struct Stack<LuaRef> {
    static void Push(lua_State* L, const LuaRef& r) { r.PushValue(L); }
    static LuaRef Check(lua_State* L, int idx) { return LuaRef(L, idx); }
    static LuaRef Get(lua_State* L, int idx) { return LuaRef(L, idx); }
    static bool Is(lua_State*, int) { return true; }
};

}  // namespace script
