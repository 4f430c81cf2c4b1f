#pragma once
// The scripts' server connection: opens and closes connections (one SocketClient per
// "host:port"), sends frames, queues received messages and pumps them into the script hook
// "Network.OnReceivedMessage" on the main thread within the frame budget, reports connects and
// disconnects, and polls the device's reachability every 3 seconds.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/Callback.h"
#include "network/DisType.h"
#include "network/NetworkHooks.h"
#include "network/ProtoMessage.h"
#include "network/SocketClient.h"

class NetworkManager : public SocketSink {
public:
    static NetworkManager* GetInstance();

    // Subscribes Update to GameManager's per-frame chain.
    void Init();
    // Per frame: the reachability poll, then ProcessMessage().
    void Update();
    // The same with an explicit frame time (hosts and tests that drive frames themselves).
    void Update(float deltaTime);
    // Hands queued messages to the scripts in arrival order until the pump has spent 10 ms or
    // the frame 33 ms; the rest wait for the next frame. A hook error leaves with the error.
    void ProcessMessage();

    void SendConnect(const std::string& ip, int port);
    void SendMessage(const std::string& socketKey, int op, std::string_view msg);
    void Disconnect(const std::string& ip, int port);
    // Closes every connection (each reports Initiative at once) and unsubscribes.
    void OnDestory();

    // From SocketClient, on a socket completion thread.
    void OnConnected(const std::string& ip, int port) override;
    void OnReceivedMessage(std::uint16_t op, std::string bytes) override;
    void OnReceivedMessages(std::vector<Network::ProtoMessage>& messages) override;
    // From SocketClient: at once for Initiative, otherwise on the main thread after every
    // message received before the break has reached the scripts.
    void OnDisconnect(const std::string& ip, int port, DisType disType, const std::string& errorString);

    // Messages waiting for the pump: a flood shows here.
    int GetQueueCount() const;

    // The device's reachability at the last check (0 none, 1 carrier data, 2 local network),
    // taken when the class is first used.
    static int& lastNetwokrReachability();
    // Seconds until the next reachability check.
    static float& internetCheckTime();
    // Readable and writable by scripts; the framework never calls it.
    static Callback<>& onInternetChangedCall();

    static constexpr float kInternetCheckInterval = 3.0f;

    // The hooks the manager calls; the Lua ones unless a host installs others.
    void SetHooks(std::shared_ptr<NetworkHooks> hooks);

    std::map<std::string, std::shared_ptr<SocketClient>> socketDic;

private:
    NetworkManager();

    // Held by value: the framework receives only ProtoMessages, and a flood should not cost
    // an allocation per message beyond its body.
    struct Queued {
        std::uint64_t seq;
        Network::ProtoMessage message;
    };

    static std::string Key(const std::string& ip, int port) { return ip + ":" + std::to_string(port); }
    void ReportDisconnect(const std::string& ip, int port, DisType disType, const std::string& text,
                          std::uint64_t mark);
    bool HasMessagesUpTo(std::uint64_t mark) const;

    std::shared_ptr<NetworkHooks> hooks_;

    // msgQueue and its lock; seq numbers let a disconnect report wait for the messages before it.
    mutable std::mutex queueLock_;
    std::deque<Queued> msgQueue_;
    std::uint64_t lastSeq_ = 0;
    // Connected reports queued but not yet run: messages wait behind them, so the scripts hear
    // of the connection (and the receive hook is resolved) before its first message.
    int pendingConnects_ = 0;
};
