#include "network/NetworkManager.h"

#include <algorithm>
#include <vector>

#include "core/GameManager.h"
#include "core/MainThreadActionQueue.h"
#include "core/ProfilerTools.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "network/LuaNetworkHooks.h"
#include "network/PumpCounter.h"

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

void NetworkManager::SetPumpClock(std::shared_ptr<PumpClock> clock) { clock_ = std::move(clock); }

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

namespace {

class FrameStopwatch : public PumpClock {
public:
    long FrameElapsedMS() override { return ProfilerTools::FrameElapsedMS(); }
};

// Simulated time moves only between frames: inside one, none of it passes.
class SimulatedFrameTime : public PumpClock {
public:
    long FrameElapsedMS() override { return 0; }
};

FrameStopwatch& Stopwatch() {
    static FrameStopwatch realtime;
    return realtime;
}

PumpClock& DefaultClock() {
    static SimulatedFrameTime simulated;
    if (engine::FrameDriver::timeMode() == engine::TimeMode::Simulated) return simulated;
    return Stopwatch();
}

// Drained pieces kept for reuse (about 4 MiB of a flood's reads), and the largest buffers a kept
// piece may hold (a read is at most 64 KiB, so these only let go of what a burst grew).
constexpr std::size_t kSparePieces = 64;
constexpr std::size_t kKeptBytes = 256 << 10;
constexpr std::size_t kKeptRecords = kKeptBytes / 16;

} // namespace

void NetworkManager::ProcessMessage() {
    std::size_t n;
    {
        std::lock_guard lock(queueLock_);
        if (pendingConnects_ > 0) return;
        SyncClearLocked();
        n = BatchLeft() + incomingCount_;
    }
    if (n == 0) return;
    // Held for the pump, so a hook that replaces the clock or the hooks does not pull them away.
    auto hooks = hooks_;
    auto held = clock_;
    PumpClock& clock = held ? *held : DefaultClock();
    // On the frame's stopwatch the time-stamp counter vouches for the part of the budget that
    // cannot have run out (see PumpCounter). Its start is read before the stopwatch: at that
    // moment at most preMs + 1 ms had passed in the frame.
    std::uint64_t clearFrom = 0;
    const bool counted = &clock == &Stopwatch() && PumpCounter::Available();
    if (counted) {
        PumpCounter::Sample sample{};
        if (counter_.Known()) {
            clearFrom = PumpCounter::Ticks();
        } else if (PumpCounter::Read(sample)) {
            counter_.Learn(sample);
            clearFrom = sample.ticks;
        }
    }
    // CheckCostTimeOverflow's rule as one bound: 10 ms spent here, or 33 ms in the frame.
    const long preMs = clock.FrameElapsedMS();
    const long stopAt = std::min(preMs + ProfilerTools::kNetWorkCPUTimeMs, ProfilerTools::kFrameAvgMs);
    const std::uint64_t clearSpan = counted && clearFrom != 0 ? counter_.ClearSpan(stopAt - preMs - 1) : 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (BatchLeft() == 0 && !Refill()) return;
        // A connect emptied the queue meanwhile: the next pump drops what is left of the batch.
        if (clears_.load(std::memory_order_relaxed) != batchClears_) return;
        const Record record = batch_->records[next_++];
        batchLeft_.store(BatchLeft(), std::memory_order_relaxed);
        // The body stays valid during the call unless the hook itself pumps again.
        if (hooks->CanReceive()) hooks->OnReceivedMessage(record.op, batch_->bytes.data() + record.offset, record.size);
        // The budget is checked after every message: by the counter while it vouches, then by
        // the clock. A counter read before clearFrom (another core's) wraps and reads the clock.
        if (clearSpan != 0 && PumpCounter::Ticks() - clearFrom < clearSpan) continue;
        if (clock.FrameElapsedMS() >= stopAt) return;
    }
}

void NetworkManager::SyncClearLocked() {
    std::uint32_t clears = clears_.load(std::memory_order_relaxed);
    if (clears == batchClears_) return;
    batch_->Clear();
    next_ = 0;
    batchClears_ = clears;
    batchLeft_.store(0, std::memory_order_relaxed);
}

bool NetworkManager::Refill() {
    std::lock_guard lock(queueLock_);
    if (pendingConnects_ > 0) return false;
    SyncClearLocked();
    if (incoming_.empty()) return false;
    RecycleLocked(std::move(batch_));
    batch_ = std::move(incoming_.front());
    incoming_.pop_front();
    incomingCount_ -= batch_->records.size();
    next_ = 0;
    batchLeft_.store(batch_->records.size(), std::memory_order_relaxed);
    return true;
}

NetworkManager::Piece NetworkManager::TakeSpareLocked() {
    if (spare_.empty()) return std::make_unique<Batch>();
    Piece piece = std::move(spare_.back());
    spare_.pop_back();
    return piece;
}

void NetworkManager::RecycleLocked(Piece piece) {
    if (!piece || spare_.size() >= kSparePieces) return;
    if (piece->bytes.capacity() > kKeptBytes || piece->records.capacity() > kKeptRecords) return;
    piece->Clear();
    spare_.push_back(std::move(piece));
}

void NetworkManager::Enqueue(const ReceivedFrame* frames, std::size_t count) {
    if (count == 0) return;
    Piece piece;
    {
        std::lock_guard lock(queueLock_);
        piece = TakeSpareLocked();
    }
    // Copied without the lock, so the pump never waits for a read's bodies to be copied.
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += frames[i].size;
    piece->records.reserve(count);
    piece->bytes.reserve(total);
    for (std::size_t i = 0; i < count; ++i) {
        piece->records.push_back(Record{piece->bytes.size(), static_cast<std::uint32_t>(frames[i].size), frames[i].op});
        piece->bytes.append(frames[i].body, frames[i].size);
    }
    std::lock_guard lock(queueLock_);
    piece->firstSeq = lastSeq_ + 1;
    lastSeq_ += count;
    incomingCount_ += count;
    incoming_.push_back(std::move(piece));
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
        for (Piece& piece : incoming_) RecycleLocked(std::move(piece));
        incoming_.clear();
        incomingCount_ = 0;
        clears_.fetch_add(1, std::memory_order_relaxed);
        batchLeft_.store(0, std::memory_order_relaxed);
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
    ReceivedFrame frame{op, bytes.data(), bytes.size()};
    Enqueue(&frame, 1);
}

void NetworkManager::OnReceivedFrames(const ReceivedFrame* frames, std::size_t count) { Enqueue(frames, count); }

int NetworkManager::GetQueueCount() const {
    std::lock_guard lock(queueLock_);
    return static_cast<int>(batchLeft_.load(std::memory_order_relaxed) + incomingCount_);
}

bool NetworkManager::HasMessagesUpTo(std::uint64_t mark) const {
    std::lock_guard lock(queueLock_);
    if (clears_.load(std::memory_order_relaxed) == batchClears_ && BatchLeft() > 0)
        return batch_->firstSeq + next_ <= mark;
    return !incoming_.empty() && incoming_.front()->firstSeq <= mark;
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
