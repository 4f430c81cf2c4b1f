/*
 * Exposes the connection manager to scripts: the enum, the message types, then the singleton with
 * its methods and static settings. Lambdas stand in where an overload must be picked, an argument
 * converted, or a returned reference split into getter and setter.
 */
#include "network/NetworkBindings.h"

#include "network/NetworkManager.h"
#include "script/Binding.h"

void BindNetwork(lua_State* L) {
    script::Enum<DisType>(L, "DisType");

    using Network::IMessage;
    using Network::ProtoMessage;
    script::Class<IMessage>(L, "Network.IMessage").Method("IsShapeMessage", &IMessage::IsShapeMessage);
    script::Class<ProtoMessage>(L, "Network.ProtoMessage")
        .Base<IMessage>()
        .Constructor<>()
        .Constructor<std::uint16_t, std::string>()
        .Field("op", &ProtoMessage::op)
        .Field("data", &ProtoMessage::data)
        .Method("IsShapeMessage", &ProtoMessage::IsShapeMessage);

    // No constructor is bound, so scripts reach the process-wide instance through GetInstance.
    // Init puts Update in the per-frame chain; a script that also calls Update takes the frame's
    // delta time off the internet check countdown twice.
    script::Class<NetworkManager>(L, "NetworkManager")
        .StaticMethod("GetInstance", &NetworkManager::GetInstance)
        .Method("Init", &NetworkManager::Init)
        .Method("Update", [](NetworkManager& m) { m.Update(); })
        .Method("ProcessMessage", &NetworkManager::ProcessMessage)
        .Method("SendConnect", &NetworkManager::SendConnect)
        .Method("SendMessage", [](NetworkManager& m, const std::string& socketKey, int op, const std::string& msg) {
            // The key must name a client still in the manager's table; otherwise a warning is
            // logged and nothing is sent.
            m.SendMessage(socketKey, op, msg);
        })
        .Method("Disconnect", &NetworkManager::Disconnect)
        .Method("OnConnected", &NetworkManager::OnConnected)
        .Method("OnDisconnect", [](NetworkManager& m, const std::string& ip, int port, int disType,
                                   const std::string& errorString) {
            // The number picks the path: 0 (Initiative) reports at once, others wait behind
            // messages already queued.
            m.OnDisconnect(ip, port, static_cast<DisType>(disType), errorString);
        })
        .Method("OnDestory", &NetworkManager::OnDestory)
        .Method("GetQueueCount", &NetworkManager::GetQueueCount)
        .StaticProperty(
            "lastNetwokrReachability", [] { return NetworkManager::lastNetwokrReachability(); },
            [](int value) { NetworkManager::lastNetwokrReachability() = value; })
        .StaticProperty(
            "internetCheckTime", [] { return NetworkManager::internetCheckTime(); },
            [](float value) { NetworkManager::internetCheckTime() = value; })
        .StaticProperty(
            "onInternetChangedCall", [] { return NetworkManager::onInternetChangedCall(); },
            [](Callback<> value) { NetworkManager::onInternetChangedCall() = std::move(value); });
}
