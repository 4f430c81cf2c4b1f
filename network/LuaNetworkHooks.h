#pragma once
// The network hooks as Lua functions of the main script state: "Network.OnConnected",
// "Network.OnDisconnect", "Network.OnInternetChanged" by name, "Network.OnReceivedMessage"
// through a kept handle and the step-wise protected call.
#include <cstdint>
#include <functional>

#include "network/NetworkHooks.h"
#include "script/LuaFunction.h"

namespace script {
class LuaState;
}

class LuaNetworkHooks : public NetworkHooks {
public:
    // Where the receive handle is resolved; the Lua client's main state by default. The state
    // provider also decides whether the runtime has started (runtimeStarted).
    struct Source {
        std::function<bool()> runtimeStarted;
        std::function<script::LuaState*()> mainState;
    };
    LuaNetworkHooks();
    explicit LuaNetworkHooks(Source source);

    bool PrepareReceive() override;
    bool CanReceive() override;
    void OnReceivedMessage(std::uint16_t op, const char* body, std::size_t size) override;
    void OnConnected(const std::string& ip, int port) override;
    void OnDisconnect(const std::string& ip, int port, DisType disType, const std::string& text) override;
    void OnInternetChanged() override;

    // Resolves the receive hook in `state` now (hosts without a Lua client, benchmarks).
    bool ResolveReceive(script::LuaState& state);

private:
    Source source_;
    script::LuaFunction recviveMessageLuaFunc_;
};
