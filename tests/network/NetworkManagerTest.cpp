// NetworkManager end to end against real loopback servers, with the script hooks recorded in C++.
#include "network/Asio.h" // first: see there
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "app/demo-server/DemoServer.h"
#include "core/GameManager.h"
#include "core/MainThreadActionQueue.h"
#include "core/ProfilerTools.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/time/FrameDriver.h"
#include "network/NetworkBindings.h"
#include "network/NetworkManager.h"
#include "script/LuaState.h"
#include "tests/network/LoopbackPeer.h"

using namespace nettest;
using engine::LogLevel;
using engine::ScopedLogCapture;

namespace {

class HookRecorder : public NetworkHooks {
public:
    bool PrepareReceive() override { return prepare; }
    bool CanReceive() override { return canReceive; }
    void OnReceivedMessage(std::uint16_t op, const char* body, std::size_t size) override {
        std::string text(body, size);
        events.push_back("msg " + std::to_string(op) + " " + text);
        if (onMessage) onMessage(op, text);
    }
    void OnConnected(const std::string& ip, int port) override {
        events.push_back("connected " + ip + ":" + std::to_string(port));
    }
    void OnDisconnect(const std::string& ip, int port, DisType disType, const std::string& text) override {
        events.push_back("disconnect " + ip + ":" + std::to_string(port) + " " +
                         std::to_string(static_cast<int>(disType)) + " " + text);
    }
    void OnInternetChanged() override { events.push_back("internet"); }

    std::size_t Count(const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }

    bool prepare = true;
    bool canReceive = true;
    std::function<void(std::uint16_t, const std::string&)> onMessage;
    std::vector<std::string> events;
};

// The frame's time as the test sets it: hooks "spend" time by moving it on.
class ManualClock : public PumpClock {
public:
    long FrameElapsedMS() override { return ms; }
    long ms = 0;
};

class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThreadActionQueue::Clear();
        manager->SetHooks(hooks);
        manager->SetPumpClock(clock);
    }
    void TearDown() override {
        manager->OnDestory();
        hooks->onMessage = nullptr;
        hooks->canReceive = false;
        while (manager->GetQueueCount() > 0) manager->ProcessMessage();
        MainThreadActionQueue::Clear();
        manager->SetHooks(nullptr);
        manager->SetPumpClock(nullptr);
    }

    void BeginFrame() {
        ProfilerTools::FrameBegin();
        clock->ms = 0;
    }
    // One main-thread frame as GameManager runs it: the hand-off queue, then the pump.
    void RunFrame() {
        BeginFrame();
        MainThreadActionQueue::Process();
        manager->ProcessMessage();
    }
    // Runs frames until `done` or 10 s.
    bool FramesUntil(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            RunFrame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    void Queue(int count) {
        for (int i = 0; i < count; ++i) manager->OnReceivedMessage(static_cast<std::uint16_t>(i), "m" + std::to_string(i));
    }
    std::vector<std::string> Messages(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i < to; ++i) out.push_back("msg " + std::to_string(i) + " m" + std::to_string(i));
        return out;
    }
    // One frame on the pump's own clock with `count` messages queued, op `slowOp` taking 11 ms of
    // real time: returns how many that frame delivered; the rest follow in later frames. Both
    // checked to arrive in order.
    int PumpWithSlowMessage(int count, int slowOp) {
        hooks->events.clear();
        hooks->onMessage = [slowOp](std::uint16_t op, const std::string&) {
            if (op == slowOp) std::this_thread::sleep_for(11ms);
        };
        Queue(count);
        ProfilerTools::FrameBegin();
        manager->ProcessMessage();
        int delivered = static_cast<int>(hooks->events.size());
        EXPECT_EQ(hooks->events, Messages(0, delivered));
        hooks->onMessage = nullptr;
        while (manager->GetQueueCount() > 0) {
            ProfilerTools::FrameBegin();
            manager->ProcessMessage();
        }
        EXPECT_EQ(hooks->events, Messages(0, count));
        return delivered;
    }
    std::string Connect(demoserver::DemoServer& server) {
        manager->SendConnect("127.0.0.1", server.port());
        EXPECT_TRUE(FramesUntil([&] { return hooks->Count("connected") == 1; }));
        return "127.0.0.1:" + std::to_string(server.port());
    }

    NetworkManager* manager = NetworkManager::GetInstance();
    std::shared_ptr<HookRecorder> hooks = std::make_shared<HookRecorder>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(NetworkManagerTest, ConnectsSendsAndPumpsTheEcho) {
    demoserver::DemoServer server;
    server.Start();
    std::string key = Connect(server);
    EXPECT_EQ(hooks->events[0], "connected " + key);
    manager->SendMessage(key, demoserver::kEcho, "ping");
    ASSERT_TRUE(FramesUntil([&] { return hooks->Count("msg") == 1; }));
    EXPECT_EQ(hooks->events, (std::vector<std::string>{"connected " + key, "msg 1 ping"}));
}

TEST_F(NetworkManagerTest, UnknownKeyWarnsAndSendsNothing) {
    ScopedLogCapture log;
    manager->SendMessage("10.0.0.1:4000", 1, "x");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can not find connect:10.0.0.1:4000"));
}

TEST_F(NetworkManagerTest, ServerCloseWithTenQueuedDeliversThemThenRecvError) {
    demoserver::DemoServer server;
    server.Start();
    std::string key = Connect(server);
    manager->SendMessage(key, demoserver::kPushN, demoserver::PushRequest(10, 2));
    manager->SendMessage(key, demoserver::kCloseNow, "");
    // Nothing runs on the main thread meanwhile: the 10 wait in the queue behind the break.
    ASSERT_TRUE(Eventually([&] { return MainThreadActionQueue::Count() == 1; }));
    EXPECT_EQ(manager->GetQueueCount(), 10);
    hooks->events.clear();
    RunFrame();
    ASSERT_EQ(hooks->events.size(), 11u);
    EXPECT_EQ(hooks->Count("msg 2 "), 10u);
    EXPECT_EQ(hooks->events.back(), "disconnect " + key + " 4 RecvError:bytesRead < 1");
}

TEST_F(NetworkManagerTest, DisconnectReportWaitsForMessagesLeftByTheBudget) {
    Queue(10);
    hooks->onMessage = [this](std::uint16_t op, const std::string&) {
        if (op == 0) clock->ms += 11;
    };
    manager->OnDisconnect("h", 1, DisType::Exception, "Exception:boom");
    BeginFrame();
    MainThreadActionQueue::Process();
    EXPECT_EQ(hooks->events, Messages(0, 1)); // the budget stopped the drain; the report waits
    EXPECT_EQ(MainThreadActionQueue::Count(), 1u);
    ASSERT_TRUE(FramesUntil([&] { return hooks->Count("disconnect") == 1; }));
    auto expected = Messages(0, 10);
    expected.push_back("disconnect h:1 3 Exception:boom");
    EXPECT_EQ(hooks->events, expected);
}

TEST_F(NetworkManagerTest, HookErrorDuringTheDrainKeepsTheReport) {
    Queue(3);
    hooks->onMessage = [](std::uint16_t op, const std::string&) {
        if (op == 0) throw std::runtime_error("script error");
    };
    manager->OnDisconnect("h", 1, DisType::RecvError, "RecvError:bytesRead < 1");
    BeginFrame();
    EXPECT_THROW(MainThreadActionQueue::Process(), std::runtime_error);
    ASSERT_TRUE(FramesUntil([&] { return hooks->Count("disconnect") == 1; }));
    auto expected = Messages(0, 3);
    expected.push_back("disconnect h:1 4 RecvError:bytesRead < 1");
    EXPECT_EQ(hooks->events, expected);
}

TEST_F(NetworkManagerTest, RefusedConnectReportsConnExceptionOnTheMainThread) {
    int port = ClosedPort();
    manager->SendConnect("127.0.0.1", port);
    ASSERT_TRUE(Eventually([&] { return MainThreadActionQueue::Count() == 1; }));
    EXPECT_TRUE(hooks->events.empty()); // not before the main thread runs its queue
    RunFrame();
    EXPECT_EQ(hooks->events,
              (std::vector<std::string>{"disconnect 127.0.0.1:" + std::to_string(port) + " 2 ConnException:Conn Failed"}));
    EXPECT_EQ(manager->socketDic.count("127.0.0.1:" + std::to_string(port)), 1u); // kept until Disconnect
}

TEST_F(NetworkManagerTest, DisconnectReportsInitiativeAtOnceAndForgetsTheKey) {
    demoserver::DemoServer server;
    server.Start();
    std::string key = Connect(server);
    manager->Disconnect("127.0.0.1", server.port());
    EXPECT_EQ(hooks->events.back(), "disconnect " + key + " 0 Initiative:Initiative Disconnect.");
    EXPECT_EQ(manager->socketDic.count(key), 0u);
    ScopedLogCapture log;
    manager->SendMessage(key, 1, "x");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can not find connect:" + key));
}

TEST_F(NetworkManagerTest, OnDestoryClosesEveryConnectionAtOnce) {
    demoserver::DemoServer server;
    server.Start();
    manager->SendConnect("127.0.0.1", server.port());
    manager->SendConnect("localhost", server.port());
    ASSERT_TRUE(FramesUntil([&] { return hooks->Count("connected") == 2; }));
    ScopedLogCapture log;
    manager->OnDestory();
    EXPECT_EQ(hooks->Count("disconnect"), 2u);
    for (const auto& e : hooks->events) {
        if (e.rfind("disconnect", 0) != 0) continue;
        EXPECT_NE(e.find(" 0 Initiative:SocketClient:OnRemove"), std::string::npos) << e;
    }
    EXPECT_TRUE(manager->socketDic.empty());
    EXPECT_TRUE(log->Contains(LogLevel::Info, "NetworkManager was destroy"));
}

TEST_F(NetworkManagerTest, PumpStopsAtItsBudgetAndResumesInOrder) {
    Queue(10);
    hooks->onMessage = [this](std::uint16_t op, const std::string&) {
        if (op == 2) clock->ms += 11;
    };
    BeginFrame();
    manager->ProcessMessage();
    EXPECT_EQ(hooks->events, Messages(0, 3));
    EXPECT_EQ(manager->GetQueueCount(), 7);
    BeginFrame();
    manager->ProcessMessage();
    EXPECT_EQ(hooks->events, Messages(0, 10));
}

// The budget is checked after every message: the message that reaches it is the last one,
// whether the pump's own 10 ms or the frame's 33 ms run out first, and whichever message it is.
TEST_F(NetworkManagerTest, PumpStopsRightAfterTheMessageThatReachesTheBudget) {
    struct Case {
        long frameMsAtStart;
        int slowOp;
        long slowMs;
        int delivered;
    };
    for (const Case& c : {Case{0, 0, 10, 1}, Case{0, 5, 10, 6}, Case{0, 5, 9, 10}, Case{0, 9, 50, 10},
                          Case{5, 3, 10, 4}, Case{20, 3, 9, 10}, Case{25, 3, 8, 4}, Case{32, 0, 1, 1}}) {
        SCOPED_TRACE("frame at " + std::to_string(c.frameMsAtStart) + " ms, op " + std::to_string(c.slowOp) +
                     " takes " + std::to_string(c.slowMs) + " ms");
        hooks->events.clear();
        hooks->onMessage = [&](std::uint16_t op, const std::string&) {
            clock->ms += op == c.slowOp ? c.slowMs : 0;
        };
        Queue(10);
        BeginFrame();
        clock->ms = c.frameMsAtStart;
        manager->ProcessMessage();
        EXPECT_EQ(hooks->events, Messages(0, c.delivered));
        EXPECT_EQ(manager->GetQueueCount(), 10 - c.delivered);
        hooks->onMessage = nullptr;
        BeginFrame();
        manager->ProcessMessage();
        EXPECT_EQ(hooks->events, Messages(0, 10));
    }
}

// Without a clock of its own the pump follows the time mode: simulated frames do not see the
// real time a hook takes, so they deliver what was queued whatever the machine's load; real-time
// frames stop at the budget (a loaded machine can only make them stop sooner).
TEST_F(NetworkManagerTest, DefaultClockFollowsTheTimeMode) {
    manager->SetPumpClock(nullptr);
    struct Case {
        engine::TimeMode mode;
        int fewest;
        int most;
    };
    for (const Case& c : {Case{engine::TimeMode::Simulated, 10, 10}, Case{engine::TimeMode::Realtime, 1, 3}}) {
        SCOPED_TRACE(c.mode == engine::TimeMode::Simulated ? "simulated" : "real time");
        engine::FrameDriver::SetTimeMode(c.mode);
        int delivered = PumpWithSlowMessage(10, 2);
        EXPECT_GE(delivered, c.fewest);
        EXPECT_LE(delivered, c.most);
    }
    engine::FrameDriver::SetTimeMode(engine::TimeMode::Simulated);
}

// On the frame's stopwatch the pump learns the time-stamp counter's rate over its first pumps
// (at least 200 ms apart) and then checks the counter after each message while it vouches for
// the budget: it still never delivers a message past the one that used the budget up. A loaded
// machine can only make it stop sooner.
TEST_F(NetworkManagerTest, RealTimePumpNeverRunsPastTheSlowMessage) {
    manager->SetPumpClock(nullptr);
    engine::FrameDriver::SetTimeMode(engine::TimeMode::Realtime);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int delivered = PumpWithSlowMessage(1000, 520);
        EXPECT_GE(delivered, 1);
        EXPECT_LE(delivered, 521);
        // Far enough apart for the counter's rate to be learnt before the next round.
        std::this_thread::sleep_for(210ms);
    }
    engine::FrameDriver::SetTimeMode(engine::TimeMode::Simulated);
}

TEST_F(NetworkManagerTest, PumpStopsAfterOneMessageInAnOverlongFrame) {
    Queue(5);
    BeginFrame();
    clock->ms = 34;
    manager->ProcessMessage();
    EXPECT_EQ(hooks->events, Messages(0, 1));
    EXPECT_EQ(manager->GetQueueCount(), 4);
}

TEST_F(NetworkManagerTest, MessagesWithoutAReceiveHookAreDiscarded) {
    Queue(3);
    hooks->canReceive = false;
    RunFrame();
    EXPECT_TRUE(hooks->events.empty());
    EXPECT_EQ(manager->GetQueueCount(), 0);
}

// A server that speaks first: its message must not reach the pump before the connected report.
TEST_F(NetworkManagerTest, ConnectedReportComesBeforeTheFirstMessage) {
    RawPeer peer;
    std::thread serve([&] {
        peer.Accept();
        peer.Write(nettest::Frame(42, "welcome"));
    });
    manager->SendConnect("127.0.0.1", peer.port());
    serve.join();
    ASSERT_TRUE(Eventually([&] { return manager->GetQueueCount() == 1; }));
    manager->ProcessMessage(); // the connected report is still queued: the message waits
    EXPECT_TRUE(hooks->events.empty());
    RunFrame();
    std::string key = "127.0.0.1:" + std::to_string(peer.port());
    EXPECT_EQ(hooks->events, (std::vector<std::string>{"connected " + key, "msg 42 welcome"}));
}

TEST_F(NetworkManagerTest, ReconnectOnAnOpenKeyReplacesTheConnectionQuietly) {
    demoserver::DemoServer server;
    server.Start();
    std::string key = Connect(server);
    auto client = manager->socketDic.at(key);
    manager->SendConnect("127.0.0.1", server.port());
    ASSERT_TRUE(FramesUntil([&] { return hooks->Count("connected") == 2; }));
    EXPECT_EQ(manager->socketDic.at(key), client); // the same object reconnects
    EXPECT_EQ(hooks->Count("disconnect"), 0u);
    // The client sees its connect before the server's accept handler has counted it.
    EXPECT_TRUE(Eventually([&] { return server.accepted() == 2; }));
    manager->SendMessage(key, demoserver::kEcho, "again");
    ASSERT_TRUE(FramesUntil([&] { return hooks->Count("msg") == 1; }));
}

TEST_F(NetworkManagerTest, NoConnectedHookWhenPreparationFails) {
    demoserver::DemoServer server;
    server.Start();
    hooks->prepare = false;
    manager->SendConnect("127.0.0.1", server.port());
    ASSERT_TRUE(FramesUntil([&] { return manager->socketDic.begin()->second->IsConnected() &&
                                         MainThreadActionQueue::Count() == 0; }));
    RunFrame();
    EXPECT_EQ(hooks->Count("connected"), 0u);
}

TEST_F(NetworkManagerTest, QueueCountShowsAFlood) {
    demoserver::DemoServer server;
    server.Start();
    std::string key = Connect(server);
    manager->SendMessage(key, demoserver::kPushN, demoserver::PushRequest(2000, 8));
    EXPECT_TRUE(Eventually([&] { return manager->GetQueueCount() == 2000; }));
}

TEST_F(NetworkManagerTest, InitSubscribesThePumpToTheFrameChain) {
    auto* gm = GameManager::GetInstance();
    std::size_t before = gm->updateDelegate.size();
    manager->Init();
    EXPECT_EQ(gm->updateDelegate.size(), before + 1);
    Queue(1);
    BeginFrame();
    gm->updateDelegate.Invoke();
    EXPECT_EQ(hooks->events, Messages(0, 1));
    manager->OnDestory();
    EXPECT_EQ(gm->updateDelegate.size(), before);
}

TEST_F(NetworkManagerTest, ReachabilityChangeIsReportedOnceWithinThreeSeconds) {
    using engine::NetworkReachability;
    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    NetworkManager::lastNetwokrReachability() = 2;
    NetworkManager::internetCheckTime() = 3.0f;
    manager->Update(0.5f);
    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    int frames = 0;
    while (hooks->Count("internet") == 0 && frames < 1000) {
        manager->Update(1.0f / 60);
        ++frames;
    }
    EXPECT_EQ(hooks->Count("internet"), 1u);
    EXPECT_LE(frames, 3 * 60);
    EXPECT_EQ(NetworkManager::lastNetwokrReachability(), 1);
    for (int i = 0; i < 10 * 60; ++i) manager->Update(1.0f / 60);
    EXPECT_EQ(hooks->Count("internet"), 1u);

    engine::Application::ClearInternetReachability();
    NetworkManager::lastNetwokrReachability() = static_cast<int>(engine::Application::internetReachability());
    NetworkManager::internetCheckTime() = NetworkManager::kInternetCheckInterval;
}

// The scripts' send reaches a peer that never reads: the write that finds no room within the
// send time-out raises "Send failed: ..." to the script, and the break is reported on the
// main thread like any other.
TEST_F(NetworkManagerTest, FailedSendRaisesToTheScriptAndReportsTheBreak) {
    RawPeer silent(4096);
    std::thread accept([&] { silent.Accept(); });
    manager->SendConnect("127.0.0.1", silent.port());
    accept.join();
    std::string key = "127.0.0.1:" + std::to_string(silent.port());
    ASSERT_TRUE(FramesUntil([&] { return hooks->Count("connected") == 1; }));
    manager->socketDic.at(key)->SetSendTimeout(200ms);

    script::LuaState lua;
    BindNetwork(lua.L());
    lua.DoString("key = '" + key + "'\n" + R"(
        local nm = NetworkManager.GetInstance()
        local body = string.rep("w", 65533)
        sendError = "none"
        for i = 1, 4000 do
            local ok, err = pcall(nm.SendMessage, nm, key, 9, body)
            if not ok then sendError = tostring(err) break end
        end
        function SendError() return sendError end
    )");
    std::string error = lua.GetFunction("SendError").Invoke<std::string>();
    EXPECT_NE(error.find("Send failed: timed out"), std::string::npos) << error;
    RunFrame();
    EXPECT_EQ(hooks->events.back(), "disconnect " + key + " 3 Exception:Send failed: timed out");
    EXPECT_FALSE(manager->socketDic.at(key)->IsConnected());
}

// A slow message deep in a fast stream is the last one of the frame, and the rest resume in order.
TEST_F(NetworkManagerTest, PumpStopsSoonAfterASlowMessageInAFastStream) {
    Queue(1000);
    hooks->onMessage = [this](std::uint16_t op, const std::string&) {
        if (op == 520) clock->ms += 11;
    };
    BeginFrame();
    manager->ProcessMessage();
    int delivered = static_cast<int>(hooks->events.size());
    EXPECT_LE(delivered, 520 + 64);
    EXPECT_EQ(delivered, 521);
    EXPECT_EQ(hooks->events, Messages(0, delivered));
    EXPECT_EQ(manager->GetQueueCount(), 1000 - delivered);
    ASSERT_TRUE(FramesUntil([&] { return manager->GetQueueCount() == 0; }));
    EXPECT_EQ(hooks->events, Messages(0, 1000));
}

TEST_F(NetworkManagerTest, QueueCountInsideTheHookShowsWhatStillWaits) {
    Queue(5);
    std::vector<int> seen;
    hooks->onMessage = [&](std::uint16_t, const std::string&) { seen.push_back(manager->GetQueueCount()); };
    RunFrame();
    EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1, 0}));
}

// A hook that pumps again (scripts may call ProcessMessage) gets the next messages, once each.
TEST_F(NetworkManagerTest, HookThatPumpsAgainKeepsTheOrder) {
    Queue(6);
    hooks->onMessage = [&](std::uint16_t op, const std::string&) {
        if (op == 1) manager->ProcessMessage();
    };
    RunFrame();
    EXPECT_EQ(hooks->events, Messages(0, 6));
    EXPECT_EQ(manager->GetQueueCount(), 0);
}

// A connect empties the queue, including what the running pump has taken out but not yet
// handed over; the new connection's messages wait for its connected report.
TEST_F(NetworkManagerTest, ConnectDuringThePumpDropsTheRestOfTheQueue) {
    Queue(10);
    hooks->onMessage = [&](std::uint16_t op, const std::string&) {
        if (op == 2) manager->OnConnected("h", 1);
    };
    BeginFrame();
    manager->ProcessMessage();
    EXPECT_EQ(hooks->events, Messages(0, 3));
    EXPECT_EQ(manager->GetQueueCount(), 0);
    hooks->onMessage = nullptr;
    manager->OnReceivedMessage(7, "new");
    manager->ProcessMessage();
    EXPECT_EQ(hooks->events.size(), 3u);
    RunFrame();
    auto expected = Messages(0, 3);
    expected.push_back("connected h:1");
    expected.push_back("msg 7 new");
    EXPECT_EQ(hooks->events, expected);
}

} // namespace
