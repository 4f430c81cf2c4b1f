#include "script/LuaState.h"

#include "engine/jobs/MainThread.h"

#include <string>
#include <string_view>

#include "engine/log/Debug.h"
#include "script/Runtime.h"
#include "script/Stack.h"

namespace script {
namespace detail {

int Traceback(lua_State* L) {
    // Called by Lua with the error message as its only argument.
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1))
            msg = lua_tostring(L, -1);
        else
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, msg, 1);
    return 1;
}

}  // namespace detail

namespace {

// print to the engine log, tab-separated like Lua's own print.
int Print(lua_State* L) {
    const int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    std::string line;
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        if (!s) return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) line += '\t';
        line.append(s, len);
        lua_pop(L, 1);
    }
    engine::Debug::Log(line);
    return 0;
}

// Requires `name` in protected mode; false (with the message in `error`) when it fails.
bool Require(lua_State* L, const char* name, std::string& error) {
    lua_getglobal(L, "require");
    lua_pushstring(L, name);
    if (lua_pcall(L, 1, 0, 0) != 0) {
        const char* s = lua_tostring(L, -1);
        error = s ? s : "unknown error";
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// Whether a module can be found: preloaded, or a file on package.path or package.cpath.
bool ModuleFindable(lua_State* L, const char* name) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_getfield(L, -1, name);
    bool found = !lua_isnil(L, -1);
    lua_pop(L, 2);
    for (const char* path : {"path", "cpath"}) {
        if (found) break;
        lua_getfield(L, -1, "searchpath");
        if (!lua_isfunction(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        lua_pushstring(L, name);
        lua_getfield(L, -3, path);
        if (lua_pcall(L, 2, 1, 0) == 0) found = lua_isstring(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return found;
}

// Opens "pb" if it can be found; true once it is open.
bool OpenPb(lua_State* L) {
    if (!ModuleFindable(L, "pb")) return false;
    std::string error;
    if (!Require(L, "pb", error)) {
        engine::Debug::LogWarning("[Lua] module pb could not be loaded: " + error);
        return false;
    }
    return true;
}

// Returns whether "pb" was opened.
bool OpenModules(lua_State* L, bool openSocket) {
    for (const char* name : {"cjson", "cjson.safe", "socket.core", "mime.core"}) {
        if (!openSocket && (std::string_view(name) == "socket.core" || std::string_view(name) == "mime.core")) continue;
        std::string error;
        if (!Require(L, name, error)) engine::Debug::LogWarning("[Lua] module " + std::string(name) + " could not be loaded: " + error);
    }
    if (OpenPb(L)) return true;
    engine::Debug::Log("[Lua] module pb is not available");
    return false;
}

}  // namespace

LuaState::LuaState() : LuaState(Options{}) {}

LuaState::LuaState(const Options& options) {
    ENGINE_ASSERT_MAIN_THREAD();
    L_ = luaL_newstate();
    if (!L_) throw LuaError("cannot create a Lua state (out of memory)");
    luaL_openlibs(L_);

    link_ = std::make_shared<detail::StateLink>();
    link_->L = L_;
    lua_pushlightuserdata(L_, link_.get());
    detail::SetRegistry(L_, &detail::kStateLinkKey);
    lua_pushlightuserdata(L_, this);
    detail::SetRegistry(L_, &detail::kOwnerKey);
    lua_pushcfunction(L_, &detail::Traceback);
    link_->traceback = lua_topointer(L_, -1);
    link_->tracebackRef = luaL_ref(L_, LUA_REGISTRYINDEX);

    lua_pushcfunction(L_, &Print);
    lua_setglobal(L_, "print");

    detail::InstallObjectSupport(L_);
    detail::InstallValueTypes(L_);
    pbOpen_ = OpenModules(L_, options.openSocket);
    // The message handler stays at index 1 for calls made from the top level.
    lua_settop(L_, 0);
    lua_rawgeti(L_, LUA_REGISTRYINDEX, link_->tracebackRef);
}

LuaState::~LuaState() {
    ENGINE_ASSERT_MAIN_THREAD();
    // Handles kept by C++ see the state as gone from here on; the collector below still
    // releases what Lua owned.
    link_->L = nullptr;
    link_->delegates.clear();
    lua_close(L_);
}

LuaState* LuaState::From(lua_State* L) {
    detail::PushRegistry(L, &detail::kOwnerKey);
    auto* s = static_cast<LuaState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return s;
}

void LuaState::AddSearchPath(const std::string& dir) {
    ENGINE_ASSERT_MAIN_THREAD();
    std::string base = dir;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "path");
    std::string path = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "";
    lua_pop(L_, 1);
    path = base + "/?.lua;" + base + "/?/init.lua;" + path;
    lua_pushlstring(L_, path.data(), path.size());
    lua_setfield(L_, -2, "path");
    lua_pop(L_, 1);
    // A game may ship its own "pb" with its scripts.
    if (!pbOpen_) pbOpen_ = OpenPb(L_);
}

namespace {

// Loads a chunk above the message handler and runs it; a load or run error throws LuaError
// with the message (and traceback), leaving the stack as it was.
template <class Load>
void RunChunk(lua_State* L, int handlerRef, Load load, const std::string& name) {
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, handlerRef);
    const bool loaded = load() == 0;
    if (!loaded || lua_pcall(L, 0, 0, top + 1) != 0) {
        const char* text = lua_tostring(L, -1);
        std::string message = text ? text : (loaded ? "error in " : "cannot load ") + name;
        lua_settop(L, top);
        throw LuaError(message);
    }
    lua_settop(L, top);
}

}  // namespace

void LuaState::DoFile(const std::string& path) {
    ENGINE_ASSERT_MAIN_THREAD();
    RunChunk(L_, link_->tracebackRef, [&] { return luaL_loadfile(L_, path.c_str()); }, path);
}

void LuaState::DoString(std::string_view code, const std::string& chunkName) {
    ENGINE_ASSERT_MAIN_THREAD();
    RunChunk(
        L_, link_->tracebackRef, [&] { return luaL_loadbuffer(L_, code.data(), code.size(), chunkName.c_str()); },
        chunkName);
}

LuaFunction LuaState::FindFunction(std::string_view dottedName) const {
    ENGINE_ASSERT_MAIN_THREAD();
    // Raw lookups: hooks are plain fields, and a table whose __index raises (a "strict"
    // global table) must not turn a missing hook into an error.
    const int top = lua_gettop(L_);
    lua_pushvalue(L_, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = dottedName.find('.', start);
        const std::string_view part = dottedName.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty() || !lua_istable(L_, -1)) {
            lua_settop(L_, top);
            return {};
        }
        lua_pushlstring(L_, part.data(), part.size());
        lua_rawget(L_, -2);
        lua_remove(L_, -2);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    LuaFunction f = lua_isfunction(L_, -1) ? LuaFunction(L_, -1) : LuaFunction();
    lua_settop(L_, top);
    return f;
}

LuaFunction LuaState::GetFunction(std::string_view dottedName) const {
    LuaFunction f = FindFunction(dottedName);
    if (!f) engine::Debug::LogWarning("[Lua] function not found: " + std::string(dottedName));
    return f;
}

void LuaState::FullGC() { lua_gc(L_, LUA_GCCOLLECT, 0); }

std::size_t LuaState::RefreshDelegateMap() {
    std::size_t dropped = 0;
    for (auto it = link_->delegates.begin(); it != link_->delegates.end();) {
        if (it->second.expired()) {
            it = link_->delegates.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

std::size_t LuaState::DelegateCount() const {
    std::size_t n = 0;
    for (const auto& [key, ref] : link_->delegates)
        if (!ref.expired()) ++n;
    return n;
}

}  // namespace script
