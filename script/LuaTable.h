#pragma once
// A kept reference to a Lua table, for records and option tables that cross into C++.
#include <cstddef>
#include <memory>
#include <string>

#include "script/LuaError.h"
#include "script/StackFwd.h"

namespace script {

class LuaTable {
public:
    LuaTable() = default;
    // Keeps the table at `idx` of L's stack; invalid if that value is not a table.
    LuaTable(lua_State* L, int idx);
    // A new empty table.
    static LuaTable New(lua_State* L);

    bool IsValid() const { return ref_ && ref_->L(); }
    explicit operator bool() const { return IsValid(); }
    lua_State* L() const { return ref_ ? ref_->L() : nullptr; }
    const void* Pointer() const { return pointer_; }
    void PushTable(lua_State* L) const;

    // t[key] converted to V (V{} when missing or of another type). Metamethods apply; an
    // error raised by one is a LuaError.
    template <class V, class K>
    V Get(const K& key) const {
        lua_State* L = this->L();
        if (!L) return V{};
        const int top = lua_gettop(L);
        lua_pushcfunction(L, &GetIndex);
        ref_->Push(L);
        Stack<detail::PushType<K>>::Push(L, key);
        if (lua_pcall(L, 2, 1, 0) != 0) Fail(L, top);
        V v = Stack<V>::Get(L, -1);
        lua_settop(L, top);
        return v;
    }
    template <class K, class V>
    void Set(const K& key, const V& value) {
        lua_State* L = this->L();
        if (!L) return;
        const int top = lua_gettop(L);
        lua_pushcfunction(L, &SetIndex);
        ref_->Push(L);
        Stack<detail::PushType<K>>::Push(L, key);
        Stack<detail::PushType<V>>::Push(L, value);
        if (lua_pcall(L, 3, 0, 0) != 0) Fail(L, top);
        lua_settop(L, top);
    }
    // Length of the array part (#t).
    std::size_t Length() const;

    friend bool operator==(const LuaTable& a, const LuaTable& b) {
        return a.pointer_ == b.pointer_ && a.L() == b.L();
    }

private:
    static int GetIndex(lua_State* L);
    static int SetIndex(lua_State* L);
    [[noreturn]] static void Fail(lua_State* L, int top);

    std::shared_ptr<detail::RegistryRef> ref_;
    const void* pointer_ = nullptr;
};

}  // namespace script

#include "script/Stack.h"
