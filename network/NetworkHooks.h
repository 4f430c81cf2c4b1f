#pragma once
// The script hooks of the server connection, behind an interface: the game calls the Lua
// functions ("Network.OnReceivedMessage" and friends, LuaNetworkHooks); C++ hosts and tests may
// install their own. Every call comes on the main thread.
#include <cstddef>
#include <cstdint>
#include <string>

#include "network/DisType.h"

class NetworkHooks {
public:
    virtual ~NetworkHooks() = default;

    // Before the connected report: resolves the receive hook if it is not yet. False when the
    // report must be dropped (the runtime has started but has no main state).
    virtual bool PrepareReceive() = 0;
    // Whether received messages have somewhere to go; messages taken while not are discarded.
    virtual bool CanReceive() = 0;
    // The body is valid during the call, until the hook pumps messages again.
    virtual void OnReceivedMessage(std::uint16_t op, const char* body, std::size_t size) = 0;
    virtual void OnConnected(const std::string& ip, int port) = 0;
    virtual void OnDisconnect(const std::string& ip, int port, DisType disType, const std::string& text) = 0;
    virtual void OnInternetChanged() = 0;
};
