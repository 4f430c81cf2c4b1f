#pragma once
// A kept reference to a Lua table, for records and option tables that cross into C++.
#include <cstddef>
#include <memory>
#include <string>

#include "script/LuaFunction.h"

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

    // t[key] converted to V (V{} when missing or of another type).
    template <class V, class K>
    V Get(const K& key) const {
        lua_State* L = this->L();
        if (!L) return V{};
        ref_->Push(L);
        Stack<detail::PushType<K>>::Push(L, key);
        lua_gettable(L, -2);
        V v = Stack<V>::Get(L, -1);
        lua_pop(L, 2);
        return v;
    }
    template <class K, class V>
    void Set(const K& key, const V& value) {
        lua_State* L = this->L();
        if (!L) return;
        ref_->Push(L);
        Stack<detail::PushType<K>>::Push(L, key);
        Stack<detail::PushType<V>>::Push(L, value);
        lua_settable(L, -3);
        lua_pop(L, 1);
    }
    // Length of the array part (#t).
    std::size_t Length() const;

    friend bool operator==(const LuaTable& a, const LuaTable& b) {
        return a.pointer_ == b.pointer_ && a.L() == b.L();
    }

private:
    std::shared_ptr<detail::RegistryRef> ref_;
    const void* pointer_ = nullptr;
};

}  // namespace script
