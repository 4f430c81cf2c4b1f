// The network's script face: the Lua hooks and the bindings, in a real script state.
#include <gtest/gtest.h>

#include "core/ProfilerTools.h"
#include "engine/log/Debug.h"
#include "network/LuaNetworkHooks.h"
#include "network/NetworkBindings.h"
#include "network/NetworkManager.h"
#include "script/LuaState.h"

using engine::LogLevel;
using engine::ScopedLogCapture;

namespace {

class LuaNetworkHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Bound before the script runs, so the script's "Network or {}" keeps the bound table and
        // adds its receive hook to it.
        BindNetwork(state.L());
        state.DoString(R"(
            Network = Network or {}
            received = {}
            function Network.OnReceivedMessage(op, body)
                if body == "fail" then error("hook failed") end
                received[#received + 1] = { op = op, body = body, kind = type(op) }
            end
        )");
    }
    template <class T>
    T Eval(const std::string& expr) {
        // Wraps the text in a global function that each call redefines, so it must be a single Lua
        // expression. Results come back typed, and strings keep their zero bytes.
        state.DoString("function __eval() return " + expr + " end");
        return state.GetFunction("__eval").Invoke<T>();
    }

    // The manager delivering to this state's hooks; null when the receive hook is missing.
    NetworkManager* ManagerWithScriptHooks() {
        auto lua = std::make_shared<LuaNetworkHooks>(LuaNetworkHooks::Source{[] { return true; }, [this] { return &state; }});
        // False means there was no script state to look in. A nil hook function still gives true
        // here and shows only in CanReceive.
        if (!lua->PrepareReceive()) return nullptr;
        NetworkManager* manager = NetworkManager::GetInstance();
        // The manager is one instance for the whole process, while these hooks point into this
        // fixture's state. Each test that calls this must set the hooks back to null before it
        // ends.
        manager->SetHooks(lua);
        return manager;
    }

    // Declared before the hooks so that it is destroyed after them, as they keep a handle to a
    // function inside this state.
    script::LuaState state;
    LuaNetworkHooks hooks{{[] { return true; }, [this] { return &state; }}};
};

TEST_F(LuaNetworkHooksTest, ReceiveHookGetsOpAsNumberAndBodyAsByteString) {
    ASSERT_TRUE(hooks.PrepareReceive());
    ASSERT_TRUE(hooks.CanReceive());
    // No terminator and a zero in the middle, so only the size passed along can give the right
    // three bytes.
    const char body[] = {'a', '\0', 'b'};
    // The largest 16-bit op, which would arrive as -1 if it were treated as signed.
    hooks.OnReceivedMessage(65535, body, sizeof body);
    EXPECT_EQ(Eval<int>("received[1].op"), 65535);
    EXPECT_EQ(Eval<std::string>("received[1].kind"), "number");
    EXPECT_EQ(Eval<std::string>("received[1].body"), std::string(body, 3));
}

TEST_F(LuaNetworkHooksTest, HookErrorRaisesAndLeavesTheStackAsItWas) {
    ASSERT_TRUE(hooks.PrepareReceive());
    // Taken after PrepareReceive, so the comparison covers the failing call alone.
    int top = lua_gettop(state.L());
    EXPECT_THROW(hooks.OnReceivedMessage(1, "fail", 4), script::LuaError);
    EXPECT_EQ(lua_gettop(state.L()), top);
    hooks.OnReceivedMessage(2, "ok", 2); // the handle still works
    // Only "ok" was stored, because the hook raises on "fail" before it appends.
    EXPECT_EQ(Eval<int>("#received"), 1);
}

TEST_F(LuaNetworkHooksTest, MissingHookMeansMessagesHaveNowhereToGo) {
    // Removed before PrepareReceive, which is what looks the function up and logs the warning.
    state.DoString("Network.OnReceivedMessage = nil");
    ScopedLogCapture log;
    EXPECT_TRUE(hooks.PrepareReceive());
    EXPECT_FALSE(hooks.CanReceive());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "[Lua] function not found: Network.OnReceivedMessage"));
}

TEST(LuaNetworkHooks, StartedRuntimeWithoutStateDropsTheConnectedReport) {
    // The first function says the runtime has started, the second that it has no state. Together
    // they make PrepareReceive warn and return false.
    LuaNetworkHooks hooks{{[] { return true; }, []() -> script::LuaState* { return nullptr; }}};
    ScopedLogCapture log;
    EXPECT_FALSE(hooks.PrepareReceive());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can not find luaState to call function"));
}

TEST(LuaNetworkHooks, NamedHooksWithoutScriptsWarnWithTheirName) {
    LuaNetworkHooks hooks; // the Lua client's state: none in this test
    ScopedLogCapture log;
    // With no state to call into, each report must return normally and leave nothing but its
    // warning.
    hooks.OnConnected("127.0.0.1", 1);
    hooks.OnDisconnect("127.0.0.1", 1, DisType::RecvError, "RecvError:bytesRead < 1");
    hooks.OnInternetChanged();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can not find luaState to call functionNetwork.OnConnected"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can not find luaState to call functionNetwork.OnDisconnect"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can not find luaState to call functionNetwork.OnInternetChanged"));
}

TEST_F(LuaNetworkHooksTest, PumpDeliversQueuedMessagesToTheScriptInOrder) {
    NetworkManager* manager = ManagerWithScriptHooks();
    ASSERT_NE(manager, nullptr);
    // Each message has its own op and a body of a different length, 0 to 4 bytes, so a swap, a
    // loss or an emptied body would show. They are only queued here; the script sees them during
    // ProcessMessage.
    for (int i = 0; i < 5; ++i) manager->OnReceivedMessage(static_cast<std::uint16_t>(100 + i), std::string(i, 'x'));
    ProfilerTools::FrameBegin();
    manager->ProcessMessage();
    // Cleared before the first check, since a failing ASSERT leaves the test at once and would
    // otherwise leave the manager with hooks into a destroyed state.
    manager->SetHooks(nullptr);
    ASSERT_EQ(Eval<int>("#received"), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Eval<int>("received[" + std::to_string(i + 1) + "].op"), 100 + i);
        EXPECT_EQ(Eval<std::string>("received[" + std::to_string(i + 1) + "].body"), std::string(i, 'x'));
    }
}

TEST_F(LuaNetworkHooksTest, BindingsExposeTheScriptFace) {
    // The C++ literal is raw, so Lua itself turns \0 into a zero byte and the data has three
    // bytes. The last call sends to a key that this test never connected, and it must not raise an
    // error.
    state.DoString(R"(
        local m = Network.ProtoMessage.New()
        m.op = 258
        m.data = "a\0b"
        msgOp, msgData, msgShape = m.op, m.data, m:IsShapeMessage()
        local m2 = Network.ProtoMessage.New(7, "xy")
        m2Op, m2Data = m2.op, m2.data
        local nm = NetworkManager.GetInstance()
        queued = nm:GetQueueCount()
        NetworkManager.internetCheckTime = 1.5
        checkTime = NetworkManager.internetCheckTime
        nm:SendMessage("nowhere:1", 1, "x")
    )");
    // Scripts see these numbers, so they are written out here. Checking against the enum alone
    // would not notice a renumbering.
    EXPECT_EQ(Eval<int>("DisType.Initiative"), 0);
    EXPECT_EQ(Eval<int>("DisType.ConnTimeout"), 1);
    EXPECT_EQ(Eval<int>("DisType.ConnException"), 2);
    EXPECT_EQ(Eval<int>("DisType.Exception"), 3);
    EXPECT_EQ(Eval<int>("DisType.RecvError"), 4);
    // The script table, the names in disconnect texts and the C++ values are one description.
    int entries = 0;
    for (const auto& v : engine::EnumTable<DisType>::kValues) {
        SCOPED_TRACE(std::string(v.name));
        EXPECT_EQ(Eval<int>("DisType." + std::string(v.name)), static_cast<int>(v.value));
        EXPECT_EQ(DisTypeName(v.value), v.name);
        ++entries;
    }
    EXPECT_EQ(entries, 5);
    // Counts the script's side too, as the loop above would miss an extra entry that exists only
    // in the Lua table.
    EXPECT_EQ(Eval<int>("(function() local n = 0 for _ in pairs(DisType) do n = n + 1 end return n end)()"), 5);
    // 9 is not one of the enumerators; the name lookup must still return a text for it.
    EXPECT_EQ(DisTypeName(static_cast<DisType>(9)), "Unknown");
    EXPECT_EQ(Eval<int>("msgOp"), 258);
    EXPECT_EQ(Eval<std::string>("msgData"), std::string("a\0b", 3));
    EXPECT_FALSE(Eval<bool>("msgShape"));
    EXPECT_EQ(Eval<int>("m2Op"), 7);
    EXPECT_EQ(Eval<std::string>("m2Data"), "xy");
    // Compared with the live count and not with 0, because the manager is shared with other tests
    // in the process.
    EXPECT_EQ(Eval<int>("queued"), NetworkManager::GetInstance()->GetQueueCount());
    EXPECT_FLOAT_EQ(Eval<float>("checkTime"), 1.5f);
    EXPECT_FLOAT_EQ(NetworkManager::internetCheckTime(), 1.5f);
    // The interval is static, so the 1.5 set by the script would carry over into later tests.
    NetworkManager::internetCheckTime() = NetworkManager::kInternetCheckInterval;
}

TEST_F(LuaNetworkHooksTest, ScriptsReadAndWriteOnInternetChangedCall) {
    state.DoString(R"(
        calls = 0
        NetworkManager.onInternetChangedCall = function() calls = calls + 1 end
    )");
    ASSERT_EQ(NetworkManager::onInternetChangedCall().size(), 1u);
    NetworkManager::onInternetChangedCall().Invoke();
    EXPECT_EQ(Eval<int>("calls"), 1);
    // Reading the property gives the script something it can call, and calling it runs the handler
    // again: 1 becomes 2.
    state.DoString("got = NetworkManager.onInternetChangedCall; got()");
    EXPECT_EQ(Eval<int>("calls"), 2);
    // The event is static and its handler belongs to this test's script state, so it must go
    // before that state does.
    NetworkManager::onInternetChangedCall().Clear();
}

// A script hook that pumps again nests a second call of the same kept handle: both calls
// complete, every message arrives once and in order, and the handle works afterwards.
TEST_F(LuaNetworkHooksTest, HookThatPumpsAgainNestsCallsInOrder) {
    state.DoString(R"(
        order = {}
        function Network.OnReceivedMessage(op, body)
            order[#order + 1] = op .. body
            if op == 1 then NetworkManager.GetInstance():ProcessMessage() end
            order[#order + 1] = "/" .. op
        end
        function Order() return table.concat(order, " ") end
    )");
    NetworkManager* manager = ManagerWithScriptHooks();
    ASSERT_NE(manager, nullptr);
    // Op 0 runs alone. Op 1 pumps from inside its hook, so op 2 starts and ends before op 1 does,
    // which gives "1m 2m /2 /1" in the order below.
    for (int i = 0; i < 3; ++i) manager->OnReceivedMessage(static_cast<std::uint16_t>(i), "m");
    int top = lua_gettop(state.L());
    ProfilerTools::FrameBegin();
    manager->ProcessMessage();
    // Queued after the nested calls have returned, to show that the handle can still be used.
    manager->OnReceivedMessage(3, "m");
    manager->ProcessMessage();
    manager->SetHooks(nullptr);
    EXPECT_EQ(Eval<std::string>("Order()"), "0m /0 1m 2m /2 /1 3m /3");
    EXPECT_EQ(lua_gettop(state.L()), top);
}

// The nested call fails: its error leaves both calls, each restoring its own part of the stack.
TEST_F(LuaNetworkHooksTest, ErrorInANestedHookCallLeavesBothCallsCleanly) {
    state.DoString(R"(
        order = {}
        function Network.OnReceivedMessage(op, body)
            order[#order + 1] = op
            if op == 1 then NetworkManager.GetInstance():ProcessMessage() end
            if op == 2 then error("nested failure") end
        end
        function Order() return table.concat(order, " ") end
    )");
    NetworkManager* manager = ManagerWithScriptHooks();
    ASSERT_NE(manager, nullptr);
    // Op 1 pumps again and op 2 fails inside that inner pump. The error passes through the inner
    // call, the script and the outer call, leaving op 3 queued.
    for (int i = 1; i <= 3; ++i) manager->OnReceivedMessage(static_cast<std::uint16_t>(i), "m");
    int top = lua_gettop(state.L());
    ProfilerTools::FrameBegin();
    try {
        manager->ProcessMessage();
        // Records a failure without leaving the test, so the hooks are still cleared further down.
        ADD_FAILURE() << "the hook's error did not leave the pump";
    } catch (const script::LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("nested failure"), std::string::npos) << e.what();
    }
    EXPECT_EQ(lua_gettop(state.L()), top);
    ProfilerTools::FrameBegin();
    manager->ProcessMessage(); // the rest waited for the next pump
    manager->SetHooks(nullptr);
    // Op 2 appears once: a message whose hook fails has already left the queue and is not
    // delivered again.
    EXPECT_EQ(Eval<std::string>("Order()"), "1 2 3");
    EXPECT_EQ(lua_gettop(state.L()), top);
}

} // namespace
