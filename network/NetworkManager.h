#pragma once
// The scripts' server connection: opens and closes connections (one SocketClient per
// "host:port"), sends frames, queues received messages and pumps them into the script hook
// "Network.OnReceivedMessage" on the main thread within the frame budget, reports connects and
// disconnects, and polls the device's reachability every 3 seconds.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/Callback.h"
#include "network/DisType.h"
#include "network/NetworkHooks.h"
#include "network/ProtoMessage.h"
#include "network/PumpCounter.h"
#include "network/SocketClient.h"

// Where the message pump reads the time spent in the frame, in whole milliseconds since the
// frame began (the frame's stopwatch). Replaceable, so budget tests set the time themselves.
class PumpClock {
public:
    virtual ~PumpClock() = default;
    virtual long FrameElapsedMS() = 0;
};

class NetworkManager : public SocketSink {
public:
    static NetworkManager* GetInstance();

    // Subscribes Update to GameManager's per-frame chain.
    void Init();
    // Per frame: the reachability poll, then ProcessMessage().
    void Update();
    // The same with an explicit frame time (hosts and tests that drive frames themselves).
    void Update(float deltaTime);
    // Hands the messages queued at the start to the scripts in arrival order, checking the
    // clock after every message: it stops as soon as the pump has spent 10 ms or the frame
    // 33 ms, and the rest wait for the next frame. A hook error leaves with the error.
    void ProcessMessage();

    // The pump's clock; null restores the default, which follows the frame driver's time mode
    // at each pump: in real time the frame's stopwatch (ProfilerTools), in simulated time the
    // simulated time spent in the frame, which does not advance while a frame runs. So a
    // simulated frame delivers every message queued when its pump starts, whatever the load.
    void SetPumpClock(std::shared_ptr<PumpClock> clock);

    void SendConnect(const std::string& ip, int port);
    void SendMessage(const std::string& socketKey, int op, std::string_view msg);
    void Disconnect(const std::string& ip, int port);
    // Closes every connection (each reports Initiative at once) and unsubscribes.
    void OnDestory();

    // From SocketClient, on a socket completion thread.
    void OnConnected(const std::string& ip, int port) override;
    void OnReceivedMessage(std::uint16_t op, std::string bytes) override;
    void OnReceivedFrames(const ReceivedFrame* frames, std::size_t count) override;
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

    // Received messages, stored without an allocation per message: one piece per hand-over (a
    // read's frames), records in arrival order and their bodies end to end in one buffer.
    // Pieces are filled outside the queue's lock and recycled, so the lock is only ever held to
    // link or unlink a piece and the buffers stay warm.
    struct Record {
        std::size_t offset;
        std::uint32_t size;
        std::uint16_t op;
    };
    struct Batch {
        std::vector<Record> records;
        std::string bytes;
        std::uint64_t firstSeq = 0; // sequence number of records[0]
        void Clear() {
            records.clear();
            bytes.clear();
        }
    };
    using Piece = std::unique_ptr<Batch>;

    static std::string Key(const std::string& ip, int port) { return ip + ":" + std::to_string(port); }
    void ReportDisconnect(const std::string& ip, int port, DisType disType, const std::string& text,
                          std::uint64_t mark);
    bool HasMessagesUpTo(std::uint64_t mark) const;

    std::shared_ptr<NetworkHooks> hooks_;
    std::shared_ptr<PumpClock> clock_; // null: by the time mode
    PumpCounter counter_; // main thread: the cheaper check on the frame's stopwatch

    // Queues the frames of one hand-over as one piece, in order.
    void Enqueue(const ReceivedFrame* frames, std::size_t count);
    // Called with queueLock_ held: a piece to fill, and a drained one back to the spares.
    Piece TakeSpareLocked();
    void RecycleLocked(Piece piece);
    // Called with queueLock_ held: forgets the main thread's batch after a connect emptied the queue.
    void SyncClearLocked();
    // Main thread: takes the next queued piece as batch_. False when nothing may be pumped.
    bool Refill();
    std::size_t BatchLeft() const { return batch_->records.size() - next_; }

    // msgQueue is incoming_ plus what the pump has taken out but not yet handed over (batch_ from
    // next_ on); queueLock_ guards incoming_ and the fields after it. Sequence numbers let a
    // disconnect report wait for the messages before it.
    mutable std::mutex queueLock_;
    std::deque<Piece> incoming_;
    std::size_t incomingCount_ = 0; // messages in incoming_
    std::vector<Piece> spare_;
    std::uint64_t lastSeq_ = 0;
    // Connected reports queued but not yet run: messages wait behind them, so the scripts hear
    // of the connection (and the receive hook is resolved) before its first message.
    int pendingConnects_ = 0;
    // Counts the emptyings at connects; changed under queueLock_, read by the pump without it.
    std::atomic<std::uint32_t> clears_{0};

    // Main thread only.
    Piece batch_ = std::make_unique<Batch>();
    std::size_t next_ = 0;
    std::uint32_t batchClears_ = 0;
    // BatchLeft() for GetQueueCount from any thread.
    std::atomic<std::size_t> batchLeft_{0};
};
