#pragma once
// The script runtime: one LuaJIT state with the standard libraries, the modules the game's
// scripts require ("cjson", "cjson.safe", "socket.core", "mime.core", "pb" when installed),
// print routed to the engine log, the value types (Vector3, Color, ...) and IsNull.
// Main thread only. Index 1 of the state's stack holds the message handler of protected
// calls; leave it there (removing it only makes calls a little slower).
#include <memory>
#include <string>
#include <string_view>

#include "script/LuaFunction.h"
#include "script/LuaTable.h"

namespace script {

class LuaState {
public:
    struct Options {
        // Opens "socket.core" and "mime.core" at start (LuaSocket); off leaves them to a
        // script's own require.
        bool openSocket = true;
    };
    LuaState();
    explicit LuaState(const Options& options);
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* L() const { return L_; }

    // Prepends "<dir>/?.lua" (and "<dir>/?/init.lua") to package.path; opens "pb" if it was
    // missing and the folder has it.
    void AddSearchPath(const std::string& dir);

    // Runs a file or a chunk; a load or run error throws LuaError (message + traceback).
    void DoFile(const std::string& path);
    void DoString(std::string_view code, const std::string& chunkName = "=chunk");

    // A function by dotted path of global tables ("Network.OnConnected") or plain global
    // name ("CreateCGOjbect"). A missing table or function writes the warning
    // "[Lua] function not found: <name>" and gives an invalid handle.
    LuaFunction GetFunction(std::string_view dottedName) const;
    // The same lookup without the warning, for optional hooks.
    LuaFunction FindFunction(std::string_view dottedName) const;

    // Full collection of the script heap.
    void FullGC();
    // Drops the delegate map's bindings whose chain entries (and so their Lua functions)
    // are gone; returns how many were dropped.
    std::size_t RefreshDelegateMap();
    // Functions currently bound to delegate entries.
    std::size_t DelegateCount() const;

    // The LuaState that made L (also from a coroutine of it), or null.
    static LuaState* From(lua_State* L);

private:
    lua_State* L_ = nullptr;
    std::shared_ptr<detail::StateLink> link_;
    bool pbOpen_ = false;
};

}  // namespace script
