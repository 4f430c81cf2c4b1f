/*
 * Exercises the Lua state wrapper and the function handles it gives out, using a plain LuaState
 * instead of the engine fixture. A typical test defines functions with DoString, looks one up by
 * dotted name, and runs it through Call, through Invoke with a converted result, or stepwise
 * through BeginPCall, the pushes, PCall and End. Lua errors reach C++ as LuaError carrying a
 * traceback. Several tests compare lua_gettop before and after, because a call must leave the
 * stack as it found it. The last tests cover the delegate map, in which the state keeps track of
 * its handles.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log/Debug.h"
#include "script/LuaState.h"
#include "tests/script/ScriptTest.h"
#include "tests/support/TempDir.h"

using engine::LogLevel;
using engine::ScopedLogCapture;
using script::LuaError;
using script::LuaFunction;
using script::LuaState;
using script::testing::ErrorOf;
using script::testing::Eval;

TEST(LuaState, PrintGoesToTheEngineLogTabSeparated) {
    LuaState lua;
    // The capture starts after the state is built, so lines logged during construction stay out of
    // it.
    ScopedLogCapture log;
    lua.DoString("print('a', 1, nil, true)");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "a\t1\tnil\ttrue"));
}

TEST(LuaState, ModulesOfTheGameAreLoaded) {
    LuaState lua;
    EXPECT_EQ(Eval<std::string>(lua, "require('cjson').encode({a = 1})"), "{\"a\":1}");
    // The safe variant returns nil plus a message on bad input instead of raising, and tostring
    // looks only at the first of the two.
    EXPECT_EQ(Eval<std::string>(lua, "tostring(require('cjson.safe').decode('{bad'))"), "nil");
    EXPECT_EQ(Eval<std::string>(lua, "type(require('socket.core').gettime)"), "function");
    EXPECT_EQ(Eval<std::string>(lua, "type(require('mime.core').b64)"), "function");
    // The parentheses cut the call down to its first result, as the encoder may return more than
    // one value.
    EXPECT_EQ(Eval<std::string>(lua, "(require('mime.core').b64('hi'))"), "aGk=");
    // The Lua parts of LuaSocket load on top of the C modules.
    EXPECT_EQ(Eval<std::string>(lua, "type(require('socket').tcp)"), "function");
    EXPECT_TRUE(Eval<bool>(lua, "package.loaded['cjson'] ~= nil and package.loaded['socket.core'] ~= nil"));
}

TEST(LuaState, SocketSwitchOffLeavesLuaSocketToTheScripts) {
    script::LuaState::Options options;
    options.openSocket = false;
    LuaState lua(options);
    // The option only stops the socket modules from being opened at startup; the JSON modules are
    // opened regardless.
    EXPECT_TRUE(Eval<bool>(lua, "package.loaded['socket.core'] == nil and package.loaded['mime.core'] == nil"));
    EXPECT_TRUE(Eval<bool>(lua, "package.loaded['cjson'] ~= nil and package.loaded['cjson.safe'] ~= nil"));
    // Still there for a script that asks.
    EXPECT_EQ(Eval<std::string>(lua, "type(require('socket.core').gettime)"), "function");
}

TEST(LuaState, MissingPbModuleWritesOneInfoLine) {
    // The capture must exist before the state, because the line is written while the state is
    // being constructed.
    ScopedLogCapture log;
    LuaState lua;
    EXPECT_EQ(log->Count(LogLevel::Info), 1u);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "[Lua] module pb is not available"));
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
}

TEST(LuaState, PbShippedWithTheScriptsIsOpened) {
    namespace fs = std::filesystem;
    testsupport::TempDir folder("pennacrest-pb-");
    const fs::path& dir = folder.path();
    // The module counts its own runs in the global `opened_pb`. The temporary stream closes at the
    // end of the statement, so the file is complete before Lua reads it.
    std::ofstream(dir / "pb.lua") << "opened_pb = (opened_pb or 0) + 1\nreturn {encode = function() return 'x' end}\n";
    {
        LuaState lua;
        EXPECT_TRUE(Eval<bool>(lua, "package.loaded.pb == nil"));
        lua.AddSearchPath(dir.string());
        // No script has called require, so it was AddSearchPath itself that found and opened the
        // module.
        EXPECT_EQ(Eval<std::string>(lua, "type(package.loaded.pb)"), "table");
        lua.AddSearchPath(dir.string());
        // Adding the same path again must not run the module twice, so the counter stays at 1.
        EXPECT_EQ(Eval<int>(lua, "opened_pb"), 1);
    }
}

TEST(LuaState, ErrorsRaiseLuaErrorWithTraceback) {
    LuaState lua;
    lua.DoString("function Inner() error('boom') end function Outer() Inner() end");
    std::string text = ErrorOf(lua, "Outer()");
    EXPECT_NE(text.find("boom"), std::string::npos) << text;
    EXPECT_NE(text.find("stack traceback:"), std::string::npos) << text;
    // Seeing the inner function's name shows that the traceback was taken before the stack
    // unwound.
    EXPECT_NE(text.find("Inner"), std::string::npos) << text;
    // Syntax errors are reported too, and the stack is left as it was.
    const int top = lua_gettop(lua.L());
    // This chunk fails while compiling and never runs, a different path from the runtime error
    // above, and its message must be popped as well.
    EXPECT_NE(ErrorOf(lua, "x = = 1").find("unexpected symbol"), std::string::npos);
    EXPECT_EQ(lua_gettop(lua.L()), top);
    // Error objects that are not strings still give a message.
    EXPECT_NE(ErrorOf(lua, "error({})").find("table value"), std::string::npos);
}

TEST(LuaState, GetFunctionByDottedName) {
    LuaState lua;
    lua.DoString(R"(
        Network = {}
        function Network.OnConnected(host, port) last = host .. ':' .. port end
        A = {B = {C = {}}}
        function A.B.C.Deep() return 'deep' end
        function CreateCGOjbect(name) return 'made ' .. name end
    )");
    // The name is resolved one table at a time: first the global Network, then its field
    // OnConnected.
    LuaFunction f = lua.GetFunction("Network.OnConnected");
    ASSERT_TRUE(f);
    f.Call("10.0.0.1", 4000);
    // The port is joined as "4000" with no decimal part, so an integer argument still reads as an
    // integer in Lua.
    EXPECT_EQ(Eval<std::string>(lua, "last"), "10.0.0.1:4000");
    EXPECT_EQ(lua.GetFunction("A.B.C.Deep").Invoke<std::string>(), "deep");
    EXPECT_EQ(lua.GetFunction("CreateCGOjbect").Invoke<std::string>("MainRole"), "made MainRole");
}

TEST(LuaState, MissingTableOrFunctionLogsAndGivesInvalidHandle) {
    LuaState lua;
    lua.DoString("Network = {} NotATable = 5");
    // The names cover a missing field, a missing table, a number where a table is needed, a
    // missing global, an empty segment and an empty name.
    struct Case {
        const char* name;
    } cases[] = {{"Network.OnConnected"}, {"Missing.OnConnected"}, {"NotATable.F"}, {"NoSuchGlobal"},
                 {"Network..X"}, {""}};
    for (const Case& c : cases) {
        // A fresh capture for each name keeps an earlier warning from satisfying a later check.
        ScopedLogCapture log;
        LuaFunction f = lua.GetFunction(c.name);
        EXPECT_FALSE(f) << c.name;
        EXPECT_TRUE(log->Contains(LogLevel::Warning, std::string("[Lua] function not found: ") + c.name)) << c.name;
        // Calling an invalid handle is a no-op, and Invoke gives the default.
        f.Call(1);
        // The 1 is the argument, not a fallback: an invalid handle gives the value-initialised
        // result, 0 for int.
        EXPECT_EQ(f.Invoke<int>(1), 0);
    }
}

// Games often make undefined globals an error; looking up a missing hook must not raise.
TEST(LuaState, LookupIgnoresStrictGlobalTables) {
    LuaState lua;
    // Both metatables raise an error when an absent key is read, so the lookup has to read the
    // tables raw, without triggering __index.
    lua.DoString(R"(
        LuaGame = {}
        function LuaGame.OnEscapeReleased() pressed = true end
        setmetatable(_G, {__index = function(_, k) error('undefined global ' .. k, 2) end})
        setmetatable(LuaGame, {__index = function(_, k) error('undefined field ' .. k, 2) end})
    )");
    ScopedLogCapture log;
    EXPECT_FALSE(lua.GetFunction("Missing.Hook"));
    EXPECT_FALSE(lua.GetFunction("LuaGame.OnApplicationQuit"));
    // The missing hooks still produce one ordinary warning each, two in all.
    EXPECT_EQ(log->Count(LogLevel::Warning), 2u);
    LuaFunction f = lua.GetFunction("LuaGame.OnEscapeReleased");
    ASSERT_TRUE(f);
    f.Call("");
    // An ordinary read of `pressed` would raise an error if the hook had not set it; rawget would
    // give nil and let the check fail normally.
    EXPECT_TRUE(Eval<bool>(lua, "rawget(_G, 'pressed')"));
}

TEST(LuaState, InvokeConvertsTheFirstResult) {
    LuaState lua;
    const int top = lua_gettop(lua.L());
    lua.DoString(R"(
        function Add(a, b) return a + b, 'ignored' end
        function Nothing() end
        function Str() return 'x\0y' end
        function Flag(b) return not b end
    )");
    // Add returns a second value, which is dropped: only the first result is converted.
    EXPECT_EQ(lua.GetFunction("Add").Invoke<int>(2, 3), 5);
    EXPECT_DOUBLE_EQ(lua.GetFunction("Add").Invoke<double>(0.25, 0.5), 0.75);
    // A function that returns nothing gives the type's default, 0 or an empty string, and not an
    // error.
    EXPECT_EQ(lua.GetFunction("Nothing").Invoke<int>(), 0);
    EXPECT_EQ(lua.GetFunction("Nothing").Invoke<std::string>(), "");
    // The explicit length of 3 is needed, because building the expected string from the literal
    // alone would stop at the zero byte.
    EXPECT_EQ(lua.GetFunction("Str").Invoke<std::string>(), std::string("x\0y", 3));
    EXPECT_TRUE(lua.GetFunction("Flag").Invoke<bool>(false));
    EXPECT_EQ(lua_gettop(lua.L()), top);
}

TEST(LuaState, StepwiseProtectedCallPassesUInt16AndBufferWithZeros) {
    LuaState lua;
    lua.DoString(R"(
        Network = {}
        function Network.OnReceivedMessage(op, body)
            got_op, got_len, got_body = op, #body, body
        end
    )");
    LuaFunction f = lua.GetFunction("Network.OnReceivedMessage");
    const int top = lua_gettop(lua.L());
    // The array has no terminator, so its size is exactly 4, with one zero inside and one at the
    // end. A copy based on strlen would deliver only "a".
    const char body[] = {'a', '\0', 'b', '\0'};
    // 0 and 65535 are the ends of the unsigned 16-bit range; read as signed, 65535 would arrive as
    // -1.
    for (std::uint16_t op : {std::uint16_t{0}, std::uint16_t{1001}, std::uint16_t{65535}}) {
        auto call = f.BeginPCall();
        ASSERT_TRUE(call);
        call.PushUInt16(op);
        call.PushBuffer(body, sizeof body);
        call.PCall();
        call.End();
        // The globals were written by the Lua function, so this shows the arguments came through
        // in order and unchanged.
        EXPECT_EQ(Eval<int>(lua, "got_op"), op);
        EXPECT_EQ(Eval<int>(lua, "got_len"), 4);
        EXPECT_EQ(Eval<std::string>(lua, "got_body"), std::string(body, sizeof body));
        EXPECT_EQ(lua_gettop(lua.L()), top);
    }
}

TEST(LuaState, StepwiseCallErrorThrowsAndRestoresTheStack) {
    LuaState lua;
    lua.DoString("function Bad(op, body) error('bad message ' .. op) end");
    LuaFunction f = lua.GetFunction("Bad");
    lua_pushinteger(lua.L(), 7);  // something of the caller's below
    const int top = lua_gettop(lua.L());
    auto call = f.BeginPCall();
    call.PushUInt16(12);
    call.PushBuffer("x", 1);
    try {
        call.PCall();
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("bad message 12"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("stack traceback:"), std::string::npos);
    }
    // End is still required after PCall has thrown. The checks that follow show the caller's 7
    // back on top with nothing left above it.
    call.End();
    EXPECT_EQ(lua_gettop(lua.L()), top);
    EXPECT_EQ(lua_tointeger(lua.L(), -1), 7);
    // Pushes without a PCall are dropped by End.
    auto unmade = f.BeginPCall();
    unmade.PushUInt16(1);
    unmade.End();
    EXPECT_EQ(lua_gettop(lua.L()), top);
}

// Calls made from inside a bound C function (where index 1 is an argument) push their own
// message handler and still report tracebacks.
TEST(LuaState, NestedCallsFromCFunctions) {
    LuaState lua;
    lua.DoString("function Hook(x) if x < 0 then error('negative') end return x * 3 end");
    // A lambda turned into a lua_CFunction cannot capture anything, so it reaches the local handle
    // through this static pointer.
    static LuaFunction* hook = nullptr;
    LuaFunction h = lua.GetFunction("Hook");
    hook = &h;
    lua_pushcfunction(lua.L(), [](lua_State* L) -> int {
        lua_Number x = luaL_checknumber(L, 1);
        // The exception is caught inside the callback, since a C++ exception must not travel
        // through Lua's own C frames.
        try {
            lua_pushnumber(L, hook->Invoke<double>(x));
        } catch (const LuaError& e) {
            // The message goes back as an ordinary result, which lets the caller read it as a
            // string.
            lua_pushstring(L, e.what());
        }
        return 1;
    });
    lua_setglobal(lua.L(), "CallHook");
    EXPECT_EQ(Eval<int>(lua, "CallHook(5)"), 15);
    std::string err = Eval<std::string>(lua, "CallHook(-1)");
    EXPECT_NE(err.find("negative"), std::string::npos);
    EXPECT_NE(err.find("stack traceback:"), std::string::npos);
    // The handler at index 1 may be removed: calls still work.
    lua_settop(lua.L(), 0);
    // The stack was just emptied, so this works only if each call brings its own handler: 2 * 3
    // gives 6.
    EXPECT_EQ(h.Invoke<int>(2), 6);
    EXPECT_NE(ErrorOf(lua, "Hook(-1)").find("stack traceback:"), std::string::npos);
    // `h` ends with this test, and the static pointer would otherwise be left dangling.
    hook = nullptr;
}

TEST(LuaState, HandlesOutliveTheState) {
    // Declared outside the inner scope so that the handle outlives the state it came from.
    LuaFunction kept;
    {
        LuaState lua;
        lua.DoString("function F() return 1 end");
        kept = lua.GetFunction("F");
        EXPECT_EQ(kept.Invoke<int>(), 1);
    }
    // Closing the state invalidates the handle; calling through it would otherwise use a closed
    // lua_State.
    EXPECT_FALSE(kept);
    kept.Call();  // nothing happens
    EXPECT_EQ(kept.Invoke<int>(), 0);
    // An invalid handle still gives a call object. It tests false and its steps do nothing, so the
    // whole sequence can run without a check at each step.
    auto call = kept.BeginPCall();
    EXPECT_FALSE(call);
    call.PushUInt16(1);
    call.PCall();
    call.End();
}

TEST(LuaState, SearchPathAndDoFile) {
    namespace fs = std::filesystem;
    testsupport::TempDir folder("pennacrest-lua-");
    const fs::path& dir = folder.path();
    fs::create_directories(dir / "Logic");
    std::ofstream(dir / "Logic" / "Mod.lua") << "return {value = 42}\n";
    // The dot in the module name stands for a directory, so 'Logic.Mod' is found at Logic/Mod.lua
    // under the search path.
    std::ofstream(dir / "Main.lua") << "local m = require('Logic.Mod')\nfunction Main() return m.value end\n";
    std::ofstream(dir / "Broken.lua") << "local x = \n";
    {
        LuaState lua;
        // A trailing slash on the folder is accepted, just as a path without one is.
        lua.AddSearchPath(dir.string() + "/");
        lua.DoFile((dir / "Main.lua").string());
        EXPECT_EQ(lua.GetFunction("Main").Invoke<int>(), 42);
        EXPECT_THROW(lua.DoFile((dir / "Broken.lua").string()), LuaError);
        // A file that cannot be opened throws the same type as one that does not compile, so
        // callers need a single handler.
        EXPECT_THROW(lua.DoFile((dir / "Absent.lua").string()), LuaError);
    }
}

TEST(LuaState, GarbageCollectionAndDelegateMap) {
    LuaState lua;
    lua.DoString("function F() end function G() end");
    {
        LuaFunction f = lua.GetFunction("F");
        LuaFunction again = lua.GetFunction("F");
        LuaFunction g = lua.GetFunction("G");
        EXPECT_TRUE(f == again);
        EXPECT_FALSE(f == g);
        // Both handles to F share one entry, so three handles count as 2.
        EXPECT_EQ(lua.DelegateCount(), 2u);
    }
    EXPECT_EQ(lua.DelegateCount(), 0u);
    // With the handles gone the live count is already 0, but two dead entries remain. Refreshing
    // removes them and returns how many it removed, so a second pass finds none.
    EXPECT_EQ(lua.RefreshDelegateMap(), 2u);
    EXPECT_EQ(lua.RefreshDelegateMap(), 0u);
    lua.FullGC();
    EXPECT_EQ(LuaState::From(lua.L()), &lua);
}

// Handles to short-lived closures do not pile up in the delegate map between refreshes.
TEST(LuaState, DelegateMapStaysBounded) {
    LuaState lua;
    lua.DoString("function Make() return function() end end");
    LuaFunction make = lua.GetFunction("Make");
    for (int i = 0; i < 5000; ++i) {
        // A handle can also come from a result instead of a lookup by name. It dies at the end of
        // each pass and leaves its map entry behind.
        LuaFunction f = make.Invoke<LuaFunction>();
        ASSERT_TRUE(f);
    }
    EXPECT_EQ(lua.DelegateCount(), 1u);  // only `make` is alive
    // After 5000 handles, fewer than 600 dead entries may be left, so the map must have cleared
    // itself during the loop.
    EXPECT_LT(lua.RefreshDelegateMap(), 600u);
}
