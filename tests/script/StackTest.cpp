/*
 * Checks how C++ values cross the Lua stack in both directions. Push and Get are tested as a pair
 * through RoundTrip, while Eval feeds Get with values written in Lua. Get is lenient and turns a
 * wrong type into a zero, an empty handle or a left-out entry, whereas Check raises an error.
 * Handles to tables, functions and arbitrary values must keep them alive through a collection and
 * give back the same object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/LuaRef.h"
#include "script/LuaState.h"
#include "script/Stack.h"
#include "tests/script/ScriptTest.h"

using script::LuaFunction;
using script::LuaState;
using script::LuaTable;
using script::Stack;
using script::testing::Eval;

namespace {
// The gap before Auto makes the test depend on the numeric value, not on the position in the list.
enum class Mode { Off = 0, On = 1, Auto = 7 };

// Relies on Push leaving exactly one value, which is popped after Get has converted it, so the
// stack ends at its old height.
template <class T>
T RoundTrip(LuaState& lua, const T& v) {
    Stack<T>::Push(lua.L(), v);
    T out = Stack<T>::Get(lua.L(), -1);
    lua_pop(lua.L(), 1);
    return out;
}
}  // namespace

TEST(Stack, ScalarsRoundTrip) {
    LuaState lua;
    EXPECT_EQ(RoundTrip<int>(lua, -42), -42);
    EXPECT_EQ(RoundTrip<std::uint16_t>(lua, 65535), 65535);
    // 2^52 + 3 needs more than 32 bits but stays below 2^53, so a double holds it exactly.
    EXPECT_EQ(RoundTrip<std::int64_t>(lua, (std::int64_t{1} << 52) + 3), (std::int64_t{1} << 52) + 3);
    EXPECT_FLOAT_EQ(RoundTrip<float>(lua, 0.125f), 0.125f);
    EXPECT_TRUE(RoundTrip<bool>(lua, true));
    EXPECT_EQ(RoundTrip<Mode>(lua, Mode::Auto), Mode::Auto);
    // The explicit length keeps the bytes after the embedded zero; without it the string would end
    // at "a".
    const std::string bytes("a\0b\xff", 4);
    EXPECT_EQ(RoundTrip<std::string>(lua, bytes), bytes);
    // Fractions are cut towards zero, so -3.9 gives -3 and not -4.
    EXPECT_EQ(Eval<int>(lua, "3.9"), 3);
    EXPECT_EQ(Eval<int>(lua, "-3.9"), -3);
    // Values that do not fit become 0 instead of undefined behaviour.
    EXPECT_EQ(Eval<int>(lua, "0/0"), 0);
    EXPECT_EQ(Eval<std::int64_t>(lua, "math.huge"), 0);
    EXPECT_EQ(Eval<int>(lua, "'text'"), 0);
    EXPECT_EQ(Eval<std::string>(lua, "12"), "12");
}

TEST(Stack, ContainersRoundTrip) {
    LuaState lua;
    std::vector<int> list{3, 1, 2};
    EXPECT_EQ(RoundTrip(lua, list), list);
    std::map<std::string, int> m{{"a", 1}, {"b", 2}};
    EXPECT_EQ(RoundTrip(lua, m), m);
    std::unordered_map<int, std::string> u{{1, "x"}, {20, "y"}};
    EXPECT_EQ(RoundTrip(lua, u), u);
    EXPECT_EQ(Eval<int>(lua, "#{1, 2, 3}"), 3);
    auto fromLua = Eval<std::vector<std::string>>(lua, "{'p', 'q'}");
    EXPECT_EQ(fromLua, (std::vector<std::string>{"p", "q"}));
    // Entries of other types are left out of maps.
    auto mixed = Eval<std::map<std::string, int>>(lua, "{a = 1, b = 'no', [3] = 4}");
    // `b` is left out for its string value and `[3]` for its number key.
    EXPECT_EQ(mixed, (std::map<std::string, int>{{"a", 1}}));
    EXPECT_EQ(Eval<std::optional<int>>(lua, "nil"), std::nullopt);
    EXPECT_EQ(Eval<std::optional<int>>(lua, "5"), 5);
    EXPECT_EQ(RoundTrip<std::optional<std::string>>(lua, std::nullopt), std::nullopt);
}

TEST(Stack, ListArgumentsAreChecked) {
    LuaState lua;
    lua_State* L = lua.L();
    // Check is called from a C function, so its error reaches the script as a failed call. Get
    // would have read 'x' as 0.
    lua_pushcfunction(L, [](lua_State* S) -> int {
        auto v = Stack<std::vector<int>>::Check(S, 1);
        lua_pushinteger(S, static_cast<lua_Integer>(v.size()));
        return 1;
    });
    lua_setglobal(L, "count");
    EXPECT_EQ(Eval<int>(lua, "count({1, 2, 3})"), 3);
    EXPECT_NE(script::testing::ErrorOf(lua, "count({1, 'x'})").find("bad list element #2"), std::string::npos);
    EXPECT_NE(script::testing::ErrorOf(lua, "count(5)").find("table expected"), std::string::npos);
}

TEST(Stack, TablesAndFunctionsAreKeptReferences) {
    LuaState lua;
    LuaTable t = Eval<LuaTable>(lua, "{name = 'cfg', 10, 20}");
    ASSERT_TRUE(t);
    EXPECT_EQ(t.Get<std::string>("name"), "cfg");
    EXPECT_EQ(t.Get<int>(2), 20);
    // Only the list part counts: 10 and 20, not `name`.
    EXPECT_EQ(t.Length(), 2u);
    t.Set("count", 3);
    lua.DoString("function Read(tbl) return tbl.count end");
    EXPECT_EQ(lua.GetFunction("Read").Invoke<int>(t), 3);
    LuaFunction f = Eval<LuaFunction>(lua, "function(a) return a * 2 end");
    // Eval leaves its value in the global `__result`, which would keep the function alive, so it
    // is cleared before collecting.
    lua.DoString("__result = nil collectgarbage()");
    EXPECT_EQ(f.Invoke<int>(21), 42);  // kept alive by the handle
    EXPECT_FALSE(Eval<LuaFunction>(lua, "5"));
    // Metamethods apply to kept tables; one that raises gives a LuaError.
    LuaTable strict = Eval<LuaTable>(lua, "setmetatable({}, {__index = function(_, k) error('no ' .. k) end})");
    EXPECT_THROW(strict.Get<int>("x"), script::LuaError);
    LuaTable derived = Eval<LuaTable>(lua, "setmetatable({}, {__index = {inherited = 7}})");
    EXPECT_EQ(derived.Get<int>("inherited"), 7);
    // Value types read fields raw, so a raising __index does not matter.
    lua.DoString("odd = setmetatable({x = 1, y = 2}, {__index = function() error('boom') end})");
    EXPECT_FLOAT_EQ(Eval<engine::Vector2>(lua, "odd").y, 2.0f);
    // The table has no z, and Get fills in 0.
    EXPECT_FLOAT_EQ(Eval<engine::Vector3>(lua, "odd").z, 0.0f);
    EXPECT_FALSE(Eval<LuaTable>(lua, "'str'"));
}

TEST(Stack, AnyValueIsKeptAndGivenBack) {
    LuaState lua;
    struct Case {
        const char* expr;
        int type;
    } cases[] = {{"{tag = 'mine'}", LUA_TTABLE}, {"'text'", LUA_TSTRING}, {"12", LUA_TNUMBER},
                 {"function() end", LUA_TFUNCTION}, {"nil", LUA_TNIL}, {"false", LUA_TBOOLEAN}};
    lua.DoString("function Same(a, b) return rawequal(a, b) end");
    for (const Case& c : cases) {
        script::LuaRef r = Eval<script::LuaRef>(lua, c.expr);
        EXPECT_EQ(r.type(), c.type) << c.expr;
        // The handle is pushed twice and compared with rawequal, so for the table and the function
        // this proves identity, not equal content.
        EXPECT_TRUE(lua.GetFunction("Same").Invoke<bool>(r, r)) << c.expr;
    }
    script::LuaRef t = Eval<script::LuaRef>(lua, "{tag = 'mine'}");
    lua.DoString("__result = nil collectgarbage()");
    EXPECT_EQ(t.As<LuaTable>().Get<std::string>("tag"), "mine");
    EXPECT_EQ(Eval<script::LuaRef>(lua, "42").As<int>(), 42);
    // A handle to nil counts as empty, although its type still reads as LUA_TNIL.
    EXPECT_TRUE(Eval<script::LuaRef>(lua, "nil").empty());
}
