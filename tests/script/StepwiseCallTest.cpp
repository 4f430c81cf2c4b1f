// Step-wise calls are objects of their own: calls of one handle may overlap and nest.
#include <gtest/gtest.h>

#include <string>

#include "script/LuaState.h"
#include "tests/script/ScriptTest.h"

using script::LuaError;
using script::LuaFunction;
using script::LuaState;
using script::testing::Eval;

namespace {

constexpr const char* kRecorder = R"(
    got = {}
    function Record(op, body)
        if body == "fail" then error("refused " .. op) end
        got[#got + 1] = op .. ":" .. body
    end
    function Got() return table.concat(got, " ") end
)";

// A second call of the same (const) handle begins while the first still gathers arguments:
// each call pushes onto its own part of the stack and calls with its own arguments.
TEST(StepwiseCall, OverlappingCallsOfOneHandleKeepTheirOwnArguments) {
    LuaState lua;
    lua.DoString(kRecorder);
    const LuaFunction f = lua.GetFunction("Record");
    const int top = lua_gettop(lua.L());
    struct Case {
        const char* innerBody;
        bool innerCalls;
        const char* expected;
    };
    for (const Case& c : {Case{"in", true, "2:in 1:out"}, Case{"in", false, "1:out"}, Case{"fail", true, "1:out"}}) {
        SCOPED_TRACE(std::string(c.innerBody) + (c.innerCalls ? " called" : " not called"));
        lua.DoString("got = {}");
        auto outer = f.BeginPCall();
        ASSERT_TRUE(outer);
        outer.PushUInt16(1);
        {
            auto inner = f.BeginPCall();
            inner.PushUInt16(2);
            inner.PushBuffer(c.innerBody, std::string(c.innerBody).size());
            if (c.innerCalls) {
                try {
                    inner.PCall();
                } catch (const LuaError& e) {
                    EXPECT_NE(std::string(e.what()).find("refused 2"), std::string::npos) << e.what();
                }
            }
        } // the destructor drops what the inner call left
        outer.PushBuffer("out", 3);
        outer.PCall();
        outer.End();
        EXPECT_EQ(Eval<std::string>(lua, "Got()"), c.expected);
        EXPECT_EQ(lua_gettop(lua.L()), top);
    }
}

// A call that is moved keeps its place; the moved-from object does nothing.
TEST(StepwiseCall, MovedCallIsMadeOnceByItsNewOwner) {
    LuaState lua;
    lua.DoString(kRecorder);
    LuaFunction f = lua.GetFunction("Record");
    const int top = lua_gettop(lua.L());
    {
        auto first = f.BeginPCall();
        first.PushUInt16(5);
        auto second = std::move(first);
        EXPECT_FALSE(first);
        first.PushBuffer("lost", 4);
        first.PCall();
        second.PushBuffer("kept", 4);
        second.PCall();
    }
    EXPECT_EQ(Eval<std::string>(lua, "Got()"), "5:kept");
    EXPECT_EQ(lua_gettop(lua.L()), top);
}

} // namespace
