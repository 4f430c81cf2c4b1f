// Messages per second from the demo server into a Lua hook: socket, reassembly, queue and pump,
// against a plain C++ client that reads the same stream with blocking reads and only counts frames.
//   NetworkThroughput/BaselineBlockingClient/<body bytes>
//   NetworkThroughput/FrameworkToLuaHook/<body bytes>
//   NetworkThroughput/LuaHookCallsOnly/<body bytes>: the same hook called straight from C++ with
//     no socket and no queue on the same stream of distinct bodies, the floor that the pump can
//     approach.
// The pump runs in real time, as on a device, so it checks its budget after every message (the
// time-stamp counter while it vouches for the budget, then the frame's stopwatch).
//
// The pump alone, on one thread: the same stream cut into 64 KiB reads, reassembled and queued as
// the socket thread would, then pumped into the same hook.
//   MessagePump/Baseline_LuaHookCallsOnly/<body bytes>  the hook called for each body in the stream
//   MessagePump/SimulatedClock/<body bytes>             reassembly, queue and pump; the simulated
//                                                       frame time, which never runs out
//   MessagePump/RealClockEveryMessage/<body bytes>      the same on the frame's stopwatch, checking the
//                                                       budget after every message: the cost of the
//                                                       check
#include "network/Asio.h" // first: see there
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

#include "app/demo-server/DemoServer.h"
#include "core/MainThreadActionQueue.h"
#include "core/ProfilerTools.h"
#include "engine/log/Debug.h"
#include "network/LuaNetworkHooks.h"
#include "network/NetworkBindings.h"
#include "network/NetworkManager.h"
#include "engine/time/FrameDriver.h"
#include "script/LuaState.h"

namespace {

constexpr std::uint32_t kMessages = 20000;

demoserver::DemoServer& Server() {
    static demoserver::DemoServer* server = [] {
        auto* s = new demoserver::DemoServer();
        s->Start();
        return s;
    }();
    return *server;
}

std::vector<std::uint8_t> PushFrame(std::uint16_t bodySize) {
    std::vector<std::uint8_t> frame;
    FrameCodec::Encode(demoserver::kPushN, demoserver::PushRequest(kMessages, bodySize), frame);
    return frame;
}

void BaselineBlockingClient(benchmark::State& state) {
    auto bodySize = static_cast<std::uint16_t>(state.range(0));
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), Server().port()});
    socket.set_option(asio::ip::tcp::no_delay(true));
    auto request = PushFrame(bodySize);
    std::vector<std::uint8_t> buffer(65535);
    for (auto _ : state) {
        asio::write(socket, asio::buffer(request));
        std::uint32_t frames = 0;
        std::size_t need = 0, have = 0; // bytes left of the current frame / bytes of its length field
        std::uint8_t length[2];
        while (frames < kMessages) {
            std::size_t n = socket.read_some(asio::buffer(buffer));
            for (std::size_t i = 0; i < n;) {
                if (need == 0) {
                    length[have++] = buffer[i++];
                    if (have == 2) {
                        need = FrameCodec::ReadU16(length);
                        have = 0;
                    }
                    continue;
                }
                std::size_t take = std::min(need, n - i);
                i += take;
                need -= take;
                if (need == 0) ++frames;
            }
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kMessages);
}

// The script side of every pump benchmark: counts messages and body bytes.
constexpr const char* kCountingHook = R"(
        Network = Network or {}
        received, bytes = 0, 0
        function Network.OnReceivedMessage(op, body)
            received = received + 1
            bytes = bytes + #body
        end
)";

void FrameworkToLuaHook(benchmark::State& state) {
    auto bodySize = static_cast<std::uint16_t>(state.range(0));
    engine::LogLevel oldLevel = engine::Debug::MinLevel();
    engine::Debug::SetMinLevel(engine::LogLevel::Error);
    script::LuaState lua;
    BindNetwork(lua.L());
    lua.DoString(kCountingHook);
    lua.DoString("function Received() return received end");
    auto hooks = std::make_shared<LuaNetworkHooks>(LuaNetworkHooks::Source{[] { return true; }, [&] { return &lua; }});
    hooks->ResolveReceive(lua);
    script::LuaFunction receivedCount = lua.GetFunction("Received");

    NetworkManager* manager = NetworkManager::GetInstance();
    manager->SetHooks(hooks);
    engine::FrameDriver::SetTimeMode(engine::TimeMode::Realtime);
    manager->SendConnect("127.0.0.1", Server().port());
    std::string key = "127.0.0.1:" + std::to_string(Server().port());
    while (!manager->socketDic.at(key)->IsConnected()) std::this_thread::yield();

    std::string request = demoserver::PushRequest(kMessages, bodySize);
    long target = 0;
    for (auto _ : state) {
        target += kMessages;
        manager->SendMessage(key, demoserver::kPushN, request);
        // One frame per pass, as the game's main loop would run them.
        while (receivedCount.Invoke<long>() < target) {
            ProfilerTools::FrameBegin();
            MainThreadActionQueue::Process();
            manager->ProcessMessage();
            if (manager->GetQueueCount() == 0) std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kMessages);
    manager->Disconnect("127.0.0.1", Server().port());
    manager->SetHooks(nullptr);
    engine::FrameDriver::SetTimeMode(engine::TimeMode::Simulated);
    engine::Debug::SetMinLevel(oldLevel);
}

// kMessages pushed frames of `bodySize` bytes as the demo server sends them.
std::vector<std::uint8_t> PushedStream(std::size_t bodySize);

void LuaHookCallsOnly(benchmark::State& state) {
    auto bodySize = static_cast<std::size_t>(state.range(0));
    script::LuaState lua;
    lua.DoString(kCountingHook);
    LuaNetworkHooks hooks(LuaNetworkHooks::Source{[] { return true; }, [&] { return &lua; }});
    hooks.ResolveReceive(lua);
    // The very bodies the server pushes, each in memory of its own as they arrive, cut out of
    // the stream beforehand: the hook gets the same distinct bodies as through the framework.
    std::vector<std::uint8_t> stream = PushedStream(bodySize);
    std::vector<ReceivedFrame> frames;
    FrameReassembler reassembler;
    reassembler.Feed(stream.data(), stream.size(), [&](std::uint16_t op, const char* body, std::size_t size) {
        frames.push_back({op, body, size});
    });
    for (auto _ : state) {
        for (const ReceivedFrame& frame : frames) hooks.OnReceivedMessage(frame.op, frame.body, frame.size);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kMessages);
}

// kMessages pushed frames of `bodySize` bytes as the demo server sends them.
std::vector<std::uint8_t> PushedStream(std::size_t bodySize) {
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> frame;
    std::string body(bodySize, '\0');
    for (std::uint32_t i = 0; i < kMessages; ++i) {
        demoserver::FillPushBody(i, reinterpret_cast<std::uint8_t*>(body.data()), body.size());
        FrameCodec::Encode(demoserver::kPushN, body, frame);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

struct PumpFixture {
    script::LuaState lua;
    std::shared_ptr<LuaNetworkHooks> hooks;
    std::vector<std::uint8_t> stream;

    explicit PumpFixture(std::size_t bodySize) : stream(PushedStream(bodySize)) {
        lua.DoString(kCountingHook);
        hooks = std::make_shared<LuaNetworkHooks>(LuaNetworkHooks::Source{[] { return true; }, [this] { return &lua; }});
        hooks->ResolveReceive(lua);
    }
    // What the socket thread does with the stream: 64 KiB reads, each read's frames queued at once.
    void Receive(NetworkManager& manager) {
        FrameReassembler reassembler;
        std::vector<ReceivedFrame> frames;
        for (std::size_t pos = 0; pos < stream.size(); pos += SocketClient::MAX_READ) {
            std::size_t n = std::min<std::size_t>(SocketClient::MAX_READ, stream.size() - pos);
            frames.clear();
            reassembler.Feed(
                stream.data() + pos, n,
                [&](std::uint16_t op, const char* body, std::size_t size) { frames.push_back({op, body, size}); },
                [&] { manager.OnReceivedFrames(frames.data(), frames.size()); });
        }
    }
};

void MessagePumpHookOnly(benchmark::State& state) {
    PumpFixture f(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        FrameReassembler reassembler;
        reassembler.Feed(f.stream.data(), f.stream.size(), [&](std::uint16_t op, const char* body, std::size_t size) {
            f.hooks->OnReceivedMessage(op, body, size);
        });
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kMessages);
}

void MessagePump(benchmark::State& state, engine::TimeMode mode) {
    PumpFixture f(static_cast<std::size_t>(state.range(0)));
    NetworkManager* manager = NetworkManager::GetInstance();
    manager->SetHooks(f.hooks);
    engine::FrameDriver::SetTimeMode(mode);
    for (auto _ : state) {
        f.Receive(*manager);
        while (manager->GetQueueCount() > 0) {
            ProfilerTools::FrameBegin();
            manager->ProcessMessage();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kMessages);
    engine::FrameDriver::SetTimeMode(engine::TimeMode::Simulated);
    manager->SetHooks(nullptr);
}

void MessagePumpSimulated(benchmark::State& state) { MessagePump(state, engine::TimeMode::Simulated); }
void MessagePumpRealClock(benchmark::State& state) { MessagePump(state, engine::TimeMode::Realtime); }

} // namespace

BENCHMARK(BaselineBlockingClient)->Name("NetworkThroughput/BaselineBlockingClient")->Arg(16)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FrameworkToLuaHook)->Name("NetworkThroughput/FrameworkToLuaHook")->Arg(16)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LuaHookCallsOnly)->Name("NetworkThroughput/LuaHookCallsOnly")->Arg(16)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MessagePumpHookOnly)->Name("MessagePump/Baseline_LuaHookCallsOnly")->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(MessagePumpSimulated)->Name("MessagePump/SimulatedClock")->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(MessagePumpRealClock)->Name("MessagePump/RealClockEveryMessage")->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
