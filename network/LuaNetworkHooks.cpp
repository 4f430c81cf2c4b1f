/*
 * Carries connection events into Lua. Messages go through a function handle that PrepareReceive
 * resolves before a connect is reported, while connect, disconnect and reachability events are
 * called by name. Until the handle is valid, CanReceive is false and the pump discards what it
 * takes.
 */
#include "network/LuaNetworkHooks.h"

#include "core/GameHelper.h"
#include "core/LuaClient.h"
#include "engine/log/Debug.h"
#include "script/LuaState.h"

LuaNetworkHooks::LuaNetworkHooks()
    : LuaNetworkHooks(Source{[] { return LuaClient::GetInstance() != nullptr; }, [] { return LuaClient::GetMainState(); }}) {}

LuaNetworkHooks::LuaNetworkHooks(Source source) : source_(std::move(source)) {}

bool LuaNetworkHooks::PrepareReceive() {
    // A handle whose state has closed (the runtime restarted) is resolved again.
    if (recviveMessageLuaFunc_.IsValid()) return true;
    // Still true without a started runtime: the connect is reported, but the handle stays
    // unresolved.
    if (!source_.runtimeStarted || !source_.runtimeStarted()) return true;
    script::LuaState* state = source_.mainState ? source_.mainState() : nullptr;
    if (!state) {
        engine::Debug::LogWarning("Can not find luaState to call function");
        return false;
    }
    // The result is ignored, so a script lacking this function still gets the connect report.
    ResolveReceive(*state);
    return true;
}

bool LuaNetworkHooks::ResolveReceive(script::LuaState& state) {
    recviveMessageLuaFunc_ = state.GetFunction("Network.OnReceivedMessage");
    return recviveMessageLuaFunc_.IsValid();
}

bool LuaNetworkHooks::CanReceive() { return recviveMessageLuaFunc_.IsValid(); }

void LuaNetworkHooks::OnReceivedMessage(std::uint16_t op, const char* body, std::size_t size) {
    // The call lives on this frame's stack: a hook that pumps again nests a call of its own.
    auto call = recviveMessageLuaFunc_.BeginPCall();
    if (!call) return;
    call.PushUInt16(op);
    // Bodies lie back to back in the pump's batch with no terminator between them, so the size
    // must go along.
    call.PushBuffer(body, size);
    call.PCall();
}

void LuaNetworkHooks::OnConnected(const std::string& ip, int port) {
    GameHelper::CallLuaFunction("Network.OnConnected", ip, port);
}

void LuaNetworkHooks::OnDisconnect(const std::string& ip, int port, DisType disType, const std::string& text) {
    GameHelper::CallLuaFunction("Network.OnDisconnect", ip, port, static_cast<int>(disType), text);
}

void LuaNetworkHooks::OnInternetChanged() { GameHelper::CallLuaFunction("Network.OnInternetChanged", std::string()); }
