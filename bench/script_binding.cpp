// Cost of crossing between Lua and C++ through the binding layer, against raw Lua C API
// code doing the same work in the same run.
//   LuaToCpp/Baseline_RawCFunction  obj:Add(1) on a userdata whose metatable indexes a table of
//                                   hand-written lua_CFunctions, checking self and the argument
//                                   the usual way (luaL_checkudata, luaL_checkinteger)
//   LuaToCpp/UncheckedRawCFunction  the same without the self check (crashes on a bad self;
//                                   shown for context only)
//   LuaToCpp/BoundMethod            obj:Add(1) on a script::Class binding
//   LuaToCpp/PropertyRead           obj.value on a script::Class property
//   CppToLua/Baseline_RawPcall      rawgeti + push (integer, 100-byte string) + lua_pcall
//   CppToLua/StepwisePCall          LuaFunction BeginPCall, then PushUInt16/PushBuffer/PCall on the call
//   CppToLua/Call                   LuaFunction::Call(op, body)
// Each Lua-to-C++ iteration is a Lua loop of kCalls calls, so the loop cost is shared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "script/Binding.h"
#include "script/LuaState.h"

namespace {

constexpr int kCalls = 1000;

struct Counter {
    int value = 0;
    int Add(int x) { return value += x; }
    int GetValue() const { return value; }
};

int RawAdd(lua_State* L) {
    auto* c = *static_cast<Counter**>(luaL_checkudata(L, 1, "RawCounter"));
    lua_pushinteger(L, c->Add(static_cast<int>(luaL_checkinteger(L, 2))));
    return 1;
}

int UncheckedAdd(lua_State* L) {
    auto* c = *static_cast<Counter**>(lua_touserdata(L, 1));
    lua_pushinteger(L, c->Add(static_cast<int>(luaL_checkinteger(L, 2))));
    return 1;
}

struct Fixture {
    script::LuaState lua;
    Counter counter;
    script::LuaFunction raw, unchecked, bound, property, hook;
    int hookRef = LUA_NOREF;

    Fixture() {
        lua_State* L = lua.L();
        script::Class<Counter>(L, "Counter")
            .Method("Add", &Counter::Add)
            .Property("value", &Counter::GetValue);
        script::Stack<Counter*>::Push(L, &counter);
        lua_setglobal(L, "bound");

        // The raw version: a userdata holding the pointer, methods in the __index table.
        *static_cast<Counter**>(lua_newuserdata(L, sizeof(Counter*))) = &counter;
        luaL_newmetatable(L, "RawCounter");
        lua_newtable(L);
        lua_pushcfunction(L, &RawAdd);
        lua_setfield(L, -2, "Add");
        lua_pushcfunction(L, &UncheckedAdd);
        lua_setfield(L, -2, "UncheckedAdd");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "raw");

        lua.DoString(R"(
            function RunRaw(n) local o, s = raw, 0 for i = 1, n do s = o:Add(1) end return s end
            function RunUnchecked(n) local o, s = raw, 0 for i = 1, n do s = o:UncheckedAdd(1) end return s end
            function RunBound(n) local o, s = bound, 0 for i = 1, n do s = o:Add(1) end return s end
            function RunProperty(n) local o, s = bound, 0 for i = 1, n do s = s + o.value end return s end
            function OnReceivedMessage(op, body) end
        )");
        raw = lua.GetFunction("RunRaw");
        unchecked = lua.GetFunction("RunUnchecked");
        bound = lua.GetFunction("RunBound");
        property = lua.GetFunction("RunProperty");
        hook = lua.GetFunction("OnReceivedMessage");
        lua_getglobal(L, "OnReceivedMessage");
        hookRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
};

Fixture& F() {
    static Fixture* f = new Fixture();
    return *f;
}

void RunLoop(benchmark::State& state, script::LuaFunction& fn) {
    for (auto _ : state) benchmark::DoNotOptimize(fn.Invoke<double>(kCalls));
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void LuaToCpp_Baseline_RawCFunction(benchmark::State& state) { RunLoop(state, F().raw); }
void LuaToCpp_UncheckedRawCFunction(benchmark::State& state) { RunLoop(state, F().unchecked); }
void LuaToCpp_BoundMethod(benchmark::State& state) { RunLoop(state, F().bound); }
void LuaToCpp_PropertyRead(benchmark::State& state) { RunLoop(state, F().property); }

const std::string& Body() {
    static const std::string body(100, 'm');
    return body;
}

void CppToLua_Baseline_RawPcall(benchmark::State& state) {
    Fixture& f = F();
    lua_State* L = f.lua.L();
    const std::string& body = Body();
    std::uint16_t op = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.hookRef);
        lua_pushinteger(L, op++);
        lua_pushlstring(L, body.data(), body.size());
        if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
    }
}

void CppToLua_StepwisePCall(benchmark::State& state) {
    Fixture& f = F();
    const std::string& body = Body();
    std::uint16_t op = 0;
    for (auto _ : state) {
        auto call = f.hook.BeginPCall();
        call.PushUInt16(op++);
        call.PushBuffer(body.data(), body.size());
        call.PCall();
    }
}

void CppToLua_Call(benchmark::State& state) {
    Fixture& f = F();
    const std::string_view body = Body();
    std::uint16_t op = 0;
    for (auto _ : state) f.hook.Call(op++, body);
}

}  // namespace

BENCHMARK(LuaToCpp_Baseline_RawCFunction)->Name("LuaToCpp/Baseline_RawCFunction");
BENCHMARK(LuaToCpp_UncheckedRawCFunction)->Name("LuaToCpp/UncheckedRawCFunction");
BENCHMARK(LuaToCpp_BoundMethod)->Name("LuaToCpp/BoundMethod");
BENCHMARK(LuaToCpp_PropertyRead)->Name("LuaToCpp/PropertyRead");
BENCHMARK(CppToLua_Baseline_RawPcall)->Name("CppToLua/Baseline_RawPcall");
BENCHMARK(CppToLua_StepwisePCall)->Name("CppToLua/StepwisePCall");
BENCHMARK(CppToLua_Call)->Name("CppToLua/Call");

BENCHMARK_MAIN();
