/*
 * Turns Lua values on the stack into handles that C++ can keep, and releases them again. Function
 * and table handles hold a shared RegistryRef, tied to the StateLink whose address is stored in
 * the Lua registry. Handles to one function share a reference through the link's delegates map,
 * while each table handle built from the stack takes its own. Pushing a handle whose state has
 * closed gives nil.
 */
#include "script/LuaFunction.h"

#include <algorithm>

#include "engine/jobs/Jobs.h"
#include "engine/jobs/MainThread.h"
#include "script/LuaTable.h"
#include "script/Runtime.h"

namespace script {
namespace detail {

std::shared_ptr<StateLink> GetStateLink(lua_State* L) {
    PushRegistry(L, &kStateLinkKey);
    auto* link = static_cast<StateLink*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return link ? link->shared_from_this() : nullptr;
}

std::shared_ptr<RegistryRef> RegistryRef::FromTop(lua_State* L) {
    auto link = GetStateLink(L);
    if (!link) {
        lua_pop(L, 1);
        return nullptr;
    }
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return Make(std::move(link), ref);
}

std::shared_ptr<RegistryRef> RegistryRef::Make(std::shared_ptr<StateLink> link, int ref) {
    return std::shared_ptr<RegistryRef>(new RegistryRef(std::move(link), ref), [](RegistryRef* r) {
        if (engine::IsMainThread()) {
            delete r;
            return;
        }
        // The action's body is empty; its capture owns r, so destroying the action deletes the
        // reference.
        engine::Jobs::MainThread().Post([keep = std::shared_ptr<RegistryRef>(r)] {});
    });
}

}  // namespace detail

LuaFunction::LuaFunction(lua_State* L, int idx) {
    if (!lua_isfunction(L, idx)) return;
    pointer_ = lua_topointer(L, idx);
    auto link = detail::GetStateLink(L);
    if (!link) return;
    // Handles to one function share one registry reference (and the delegate map entry).
    auto it = link->delegates.find(pointer_);
    if (it != link->delegates.end()) {
        // A live reference keeps the function from being collected, so its address cannot be
        // reused; an expired entry may belong to an earlier function and is replaced below.
        if (auto ref = it->second.lock()) {
            ref_ = std::move(ref);
            return;
        }
    }
    lua_pushvalue(L, idx);
    ref_ = detail::RegistryRef::Make(link, luaL_ref(L, LUA_REGISTRYINDEX));
    if (link->delegates.size() >= link->pruneAt) {
        std::erase_if(link->delegates, [](const auto& entry) { return entry.second.expired(); });
        // With 200 live entries left the next sweep waits for 400; with 10 left it stays at 256.
        link->pruneAt = std::max<std::size_t>(256, 2 * link->delegates.size());
    }
    link->delegates[pointer_] = ref_;
}

void LuaFunction::PushFunction(lua_State* L) const {
    if (ref_ && ref_->L())
        ref_->Push(L);
    else
        lua_pushnil(L);
}

void LuaFunction::Fail(lua_State* L, int handler) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    // Copied before the pop, after which Lua may free the string.
    std::string message = s ? std::string(s, n) : std::string("(error object is not a string)");
    // A handler pushed for this call lies just under the error and goes with it; the one at index
    // 1 stays.
    lua_pop(L, handler != 1 ? 2 : 1);
    throw LuaError(message);
}

LuaTable::LuaTable(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) return;
    pointer_ = lua_topointer(L, idx);
    lua_pushvalue(L, idx);
    ref_ = detail::RegistryRef::FromTop(L);
}

LuaTable LuaTable::New(lua_State* L) {
    lua_newtable(L);
    LuaTable t(L, -1);
    lua_pop(L, 1);
    return t;
}

void LuaTable::PushTable(lua_State* L) const {
    if (ref_ && ref_->L())
        ref_->Push(L);
    else
        lua_pushnil(L);
}

int LuaTable::GetIndex(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

int LuaTable::SetIndex(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

void LuaTable::Fail(lua_State* L, int top) {
    const char* s = lua_tostring(L, -1);
    std::string message = s ? s : "(error object is not a string)";
    lua_settop(L, top);
    throw LuaError(message);
}

std::size_t LuaTable::Length() const {
    lua_State* L = this->L();
    if (!L) return 0;
    ref_->Push(L);
    // Raw length: no metamethod runs.
    std::size_t n = lua_objlen(L, -1);
    lua_pop(L, 1);
    return n;
}

}  // namespace script
