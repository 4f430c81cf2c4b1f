// Cost of the SDK's answers reaching the scripts, against calling the script function directly.
//   SDK/BaselineLuaCall  the scripts' callback called 1,000 times from C++ (LuaFunction::Call
//                        with an event name and a JSON text)
//   SDK/HubMessages      1,000 messages sent by the Java side in one frame: JavaBridge::SendMessage,
//                        delivery at the frame's start, the manager hub's method, its event, the
//                        bridge's response handler, sdkCallBackDelegate calling the same function
//                        (installed by the script itself, through the binding)
// Each iteration is one frame (HubMessages) or one loop (the baseline) of kMessages.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "engine/time/FrameDriver.h"
#include "script/LuaFunction.h"
#include "script/LuaState.h"
#include "sdk/MobrixMobile.h"
#include "sdk/MobrixMobileManger.h"
#include "sdk/SDKInterface.h"
#include "sdk/SdkBindings.h"

namespace {

constexpr int kMessages = 1000;
const std::string kText = R"({"reward":"gold","amount":50})";

struct Script {
    script::LuaState lua;
    script::LuaFunction callback;
    Script() {
        lua.DoString(R"(
            heard = 0
            function OnSdk(name, json) heard = heard + #json end
        )");
        callback = lua.GetFunction("OnSdk");
    }
};

void BaselineLuaCall(benchmark::State& state) {
    Script s;
    for (auto _ : state)
        for (int i = 0; i < kMessages; ++i) s.callback.Call(std::string("MXSDKRewardedVideoReceived"), kText);
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void HubMessages(benchmark::State& state) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    engine::ScopedEngine engine;
    engine::JavaBridge::Clear();
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    RegisterSdkTypes();
    SDKInterface::ResetInstance();
    Script s;
    SDKInterface* sdk = SDKInterface::GetInstance();
    sdk->Init();
    BindSdk(s.lua.L());
    s.lua.DoString("SDKInterface.GetInstance().sdkCallBackDelegate = OnSdk");
    engine::FrameDriver::RunFrame();
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            engine::JavaBridge::SendMessage(mobrix::kManagerObject, "onRewardedVideoCompleted", kText);
        engine::FrameDriver::RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    sdk->sdkCallBackDelegate = nullptr;
    SDKInterface::ResetInstance();
    engine::Application::Reset();
}

} // namespace

BENCHMARK(BaselineLuaCall)->Name("SDK/BaselineLuaCall")->Unit(benchmark::kMicrosecond);
BENCHMARK(HubMessages)->Name("SDK/HubMessages")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
