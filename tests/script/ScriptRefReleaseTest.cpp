/*
 * Drops the last C++ handles to a Lua table and a Lua function on a job thread and follows when
 * the values die. A weak table shows whether each value is still alive, and the main-thread queue
 * shows the release waiting. Only after the queue is processed may a full collection clear the
 * weak entry. A failure hook gathers any reports made meanwhile, and there must be none.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/jobs/Jobs.h"
#include "engine/jobs/MainThread.h"
#include "script/LuaFunction.h"
#include "script/LuaRef.h"
#include "script/LuaState.h"
#include "tests/script/ScriptTest.h"

namespace {

using script::testing::Eval;

// Script values held by C++ and let go on a worker reach the registry only on the main thread.
TEST(ScriptRefRelease, ReferencesDroppedOnAWorkerAreReleasedOnTheMainThread) {
    std::vector<std::string> offMain;
    auto previous = engine::SetMainThreadFailureHook([&](std::string_view what) { offMain.emplace_back(what); });
    // Starts with an empty queue, so the count of 1 below is this test's own release.
    engine::Jobs::MainThread().Clear();
    script::LuaState lua;
    lua.DoString(R"(
        weak = setmetatable({}, {__mode = "v"})
        local value, fn = {}, function() end
        weak.value, weak.fn = value, fn
        held, heldFn = value, fn
    )", "=setup");
    lua_getglobal(lua.L(), "held");
    auto ref = std::make_shared<script::LuaRef>(lua.L(), -1);
    lua_pop(lua.L(), 1);
    lua_getglobal(lua.L(), "heldFn");
    auto fn = std::make_shared<script::LuaFunction>(lua.L(), -1);
    lua_pop(lua.L(), 1);
    // The handles are now the only strong holders; with the globals still set, the weak entries
    // would never clear.
    lua.DoString("held, heldFn = nil, nil", "=drop");

    struct Case {
        const char* what;
        std::function<void()> drop;
    };
    std::vector<Case> cases = {{"value", [&] { ref.reset(); }}, {"fn", [&] { fn.reset(); }}};
    engine::Jobs::Account& account = engine::Jobs::GetAccount("test-ref-release", engine::Jobs::Patience::Yield());
    for (auto& c : cases) {
        engine::Jobs::Submit(account, c.drop);
        // The drop must have finished before the queue and the weak table are read.
        account.WaitIdle();
        lua.FullGC();
        EXPECT_TRUE(Eval<bool>(lua, std::string("weak.") + c.what + " ~= nil"))
            << c.what << ": the worker did not touch the registry";
        EXPECT_EQ(engine::Jobs::MainThread().Count(), 1u) << c.what << ": the release waits for the main thread";
        engine::Jobs::MainThread().Process();
        lua.FullGC();
        EXPECT_TRUE(Eval<bool>(lua, std::string("weak.") + c.what + " == nil")) << c.what << ": released on the main thread";
    }
    // The installed hook refers to the local `offMain`, so it must be replaced before the test
    // returns.
    engine::SetMainThreadFailureHook(std::move(previous));
    EXPECT_TRUE(offMain.empty()) << offMain.front();
}

} // namespace
