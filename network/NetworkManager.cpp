#include "network/NetworkManager.h"

#include <vector>

#include "core/GameManager.h"
#include "core/MainThreadActionQueue.h"
#include "core/ProfilerTools.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/time/Time.h"
#include "network/LuaNetworkHooks.h"

namespace {

int CurrentReachability() { return static_cast<int>(engine::Application::internetReachability()); }

// Identity of the pump in GameManager's per-frame chain.
CallbackKey UpdateKey(NetworkManager* manager) { return CallbackKey{manager, 0x4e4d5550}; }

} // namespace

NetworkManager* NetworkManager::GetInstance() {
    static NetworkManager* instance = new NetworkManager(); // lives for the process
    return instance;
}

NetworkManager::NetworkManager() : hooks_(std::make_shared<LuaNetworkHooks>()) {
    lastNetwokrReachability();
    // Made before the socket threads start, the hand-off queue is destroyed after they are
    // joined at exit, so a late completion never reaches a destroyed queue.
    MainThreadActionQueue::Count();
}

int& NetworkManager::lastNetwokrReachability() {
    static int value = CurrentReachability();
    return value;
}

float& NetworkManager::internetCheckTime() {
    static float value = kInternetCheckInterval;
    return value;
}

Callback<>& NetworkManager::onInternetChangedCall() {
    static Callback<> value;
    return value;
}

void NetworkManager::SetHooks(std::shared_ptr<NetworkHooks> hooks) {
    hooks_ = hooks ? std::move(hooks) : std::make_shared<LuaNetworkHooks>();
}

void NetworkManager::Init() {
    GameManager::GetInstance()->AddUpdateDelegate(Callback<>([this] { Update(); }, UpdateKey(this)));
}

void NetworkManager::Update() { Update(engine::Time::deltaTime()); }

void NetworkManager::Update(float deltaTime) {
    float& checkTime = internetCheckTime();
    checkTime -= deltaTime;
    if (checkTime <= 0) {
        checkTime = kInternetCheckInterval;
        int now = CurrentReachability();
        if (now != lastNetwokrReachability()) {
            lastNetwokrReachability() = now;
            hooks_->OnInternetChanged();
        }
    }
    ProcessMessage();
}

void NetworkManager::ProcessMessage() {
    std::size_t n;
    {
        std::lock_guard lock(queueLock_);
        if (pendingConnects_ > 0) return;
        n = msgQueue_.size();
    }
    long preMs = ProfilerTools::FrameElapsedMS();
    auto hooks = hooks_;
    for (std::size_t i = 0; i < n; ++i) {
        Network::ProtoMessage message;
        {
            std::lock_guard lock(queueLock_);
            if (msgQueue_.empty()) return;
            message = std::move(msgQueue_.front().message);
            msgQueue_.pop_front();
        }
        if (hooks->CanReceive()) hooks->OnReceivedMessage(message.op, message.data.data(), message.data.size());
        if (ProfilerTools::CheckCostTimeOverflow(preMs, ProfilerTools::kNetWorkCPUTimeMs)) return;
    }
}

void NetworkManager::SendConnect(const std::string& ip, int port) {
    std::string key = Key(ip, port);
    auto it = socketDic.find(key);
    std::shared_ptr<SocketClient> client;
    if (it != socketDic.end()) {
        client = it->second;
    } else {
        client = SocketClient::Create(*this);
        socketDic.emplace(key, client);
        client->OnRegister();
    }
    client->SendConnect(ip, port, [this](const std::string& host, int p, DisType type, const std::string& text) {
        OnDisconnect(host, p, type, text);
    });
}

void NetworkManager::SendMessage(const std::string& socketKey, int op, std::string_view msg) {
    auto it = socketDic.find(socketKey);
    if (it == socketDic.end()) {
        engine::Debug::LogWarning("Can not find connect:" + socketKey);
        return;
    }
    it->second->SendMessage(op, msg);
}

void NetworkManager::Disconnect(const std::string& ip, int port) {
    auto it = socketDic.find(Key(ip, port));
    if (it == socketDic.end()) return;
    // Forgotten before the report runs, so a hook that reconnects gets a fresh client.
    auto client = std::move(it->second);
    socketDic.erase(it);
    client->Close(DisType::Initiative, "Initiative Disconnect.");
}

void NetworkManager::OnDestory() {
    // A snapshot: the Initiative reports run scripts, which may connect or disconnect meanwhile.
    auto clients = socketDic;
    for (auto& [key, client] : clients) {
        client->OnRemove();
        auto it = socketDic.find(key);
        if (it != socketDic.end() && it->second == client) socketDic.erase(it);
    }
    GameManager::GetInstance()->RemoveUpdateDelegate(Callback<>([] {}, UpdateKey(this)));
    {
        std::lock_guard lock(queueLock_);
        pendingConnects_ = 0;
    }
    engine::Debug::Log("NetworkManager was destroy");
}

void NetworkManager::OnConnected(const std::string& ip, int port) {
    {
        std::lock_guard lock(queueLock_);
        msgQueue_.clear();
        ++pendingConnects_;
    }
    MainThreadActionQueue::Add([this, ip, port] {
        {
            std::lock_guard lock(queueLock_);
            if (pendingConnects_ > 0) --pendingConnects_;
        }
        auto hooks = hooks_;
        if (!hooks->PrepareReceive()) return;
        hooks->OnConnected(ip, port);
    });
}

void NetworkManager::OnReceivedMessage(std::uint16_t op, std::string bytes) {
    std::lock_guard lock(queueLock_);
    msgQueue_.push_back(Queued{++lastSeq_, Network::ProtoMessage(op, std::move(bytes))});
}

void NetworkManager::OnReceivedMessages(std::vector<Network::ProtoMessage>& messages) {
    std::lock_guard lock(queueLock_);
    for (auto& m : messages) msgQueue_.push_back(Queued{++lastSeq_, std::move(m)});
}

int NetworkManager::GetQueueCount() const {
    std::lock_guard lock(queueLock_);
    return static_cast<int>(msgQueue_.size());
}

bool NetworkManager::HasMessagesUpTo(std::uint64_t mark) const {
    std::lock_guard lock(queueLock_);
    return !msgQueue_.empty() && msgQueue_.front().seq <= mark;
}

void NetworkManager::OnDisconnect(const std::string& ip, int port, DisType disType, const std::string& errorString) {
    if (disType == DisType::Initiative) {
        hooks_->OnDisconnect(ip, port, disType, errorString);
        return;
    }
    std::uint64_t mark;
    {
        std::lock_guard lock(queueLock_);
        mark = lastSeq_;
    }
    MainThreadActionQueue::Add([this, ip, port, disType, errorString, mark] {
        ReportDisconnect(ip, port, disType, errorString, mark);
    });
}

// Main thread. Every message received before the break goes to the scripts first; when the
// budget or a hook error leaves some of them queued, the report waits for the next frame
// rather than overtaking them or getting lost.
void NetworkManager::ReportDisconnect(const std::string& ip, int port, DisType disType, const std::string& text,
                                      std::uint64_t mark) {
    auto retry = [this, ip, port, disType, text, mark] { ReportDisconnect(ip, port, disType, text, mark); };
    try {
        ProcessMessage();
    } catch (...) {
        MainThreadActionQueue::Add(retry);
        throw;
    }
    if (HasMessagesUpTo(mark)) {
        MainThreadActionQueue::Add(retry);
        return;
    }
    hooks_->OnDisconnect(ip, port, disType, text);
}
