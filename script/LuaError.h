#pragma once
// Errors raised by scripts, and the link that tells kept handles whether their state lives.
#include <lua.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace script {

// A Lua error seen from C++: the Lua message followed by a traceback.
class LuaError : public std::runtime_error {
public:
    explicit LuaError(const std::string& what) : std::runtime_error(what) {}
};

namespace detail {

// Shared by a LuaState and every handle made from it. When the state closes, `L` becomes
// null: handles kept by C++ (delegate entries, hooks) then do nothing instead of touching
// a freed state.
class RegistryRef;
struct StateLink : std::enable_shared_from_this<StateLink> {
    lua_State* L = nullptr;
    int tracebackRef = LUA_NOREF;  // message handler for protected calls
    const void* traceback = nullptr;  // the handler's identity (lua_topointer)
    // Lua function -> the reference shared by every delegate entry made from it.
    std::unordered_map<const void*, std::weak_ptr<RegistryRef>> delegates;
    // Expired entries are pruned when the map reaches this size (and it doubles), so a
    // script making fresh closures every frame cannot grow it without bound.
    std::size_t pruneAt = 256;
};

// The link of a state made by LuaState, or null for a state made elsewhere.
std::shared_ptr<StateLink> GetStateLink(lua_State* L);

// A registry reference that is released when its last copy goes, if the state still lives.
class RegistryRef {
public:
    RegistryRef(std::shared_ptr<StateLink> link, int ref) : link_(std::move(link)), ref_(ref) {}
    ~RegistryRef() {
        if (link_ && link_->L && ref_ != LUA_NOREF && ref_ != LUA_REFNIL) luaL_unref(link_->L, LUA_REGISTRYINDEX, ref_);
    }
    RegistryRef(const RegistryRef&) = delete;
    RegistryRef& operator=(const RegistryRef&) = delete;

    // Pops the value on top of L's stack into a new reference.
    static std::shared_ptr<RegistryRef> FromTop(lua_State* L);
    // The one way references are made: the last copy let go on a worker thread does not touch
    // the registry there; the reference is handed to the main-thread mailbox, which releases
    // it on the main thread (when the action runs, or is dropped).
    static std::shared_ptr<RegistryRef> Make(std::shared_ptr<StateLink> link, int ref);

    lua_State* L() const { return link_ ? link_->L : nullptr; }
    int ref() const { return ref_; }
    const std::shared_ptr<StateLink>& link() const { return link_; }
    void Push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref_); }

private:
    std::shared_ptr<StateLink> link_;
    int ref_;
};

// Message handler of protected calls: the error message plus a traceback.
int Traceback(lua_State* L);

// Stack index of the message handler for a call made now. A LuaState keeps one at index 1
// of its stack, which serves every call made from the top level at no cost; calls made
// from inside a C function (where index 1 is an argument) push one. The handler is known by
// its identity, the cheapest look at index 1 (no look into the function it holds).
inline int PushHandler(lua_State* L, const StateLink& link) {
    if (lua_topointer(L, 1) == link.traceback) return 1;
    lua_rawgeti(L, LUA_REGISTRYINDEX, link.tracebackRef);
    return lua_gettop(L);
}

} // namespace detail
} // namespace script
