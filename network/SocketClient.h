#pragma once
// One TCP connection to the game server: asynchronous connect and read loop on the socket
// completion threads, reassembly of frames, synchronous writes from the main thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "network/DisType.h"

// One frame cut from the stream; the body points into the connection's buffers and is valid
// only during the call that receives it.
struct ReceivedFrame {
    std::uint16_t op;
    const char* body;
    std::size_t size;
};

// Where a connection reports; NetworkManager in the game, a recorder in tests.
// Every call comes from a socket completion thread, with none of the client's locks held, so a
// sink may call the client back (IsConnected, SendMessage, Close). A report already on its way
// may still arrive after Close() returns, until the client itself is destroyed: a sink must
// outlive its client.
class SocketSink {
public:
    virtual ~SocketSink() = default;
    virtual void OnConnected(const std::string& ip, int port) = 0;
    virtual void OnReceivedMessage(std::uint16_t op, std::string bytes) = 0;
    // Every frame cut from one read, in order, so a sink can queue them under one lock and copy
    // each body once.
    virtual void OnReceivedFrames(const ReceivedFrame* frames, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            OnReceivedMessage(frames[i].op, std::string(frames[i].body, frames[i].size));
    }
};

class SocketClient : public std::enable_shared_from_this<SocketClient> {
public:
    using DisconnectCall = std::function<void(const std::string& ip, int port, DisType disType,
                                              const std::string& text)>;

    static constexpr std::size_t MAX_READ = 65535;
    // A write that cannot finish within this fails.
    static constexpr int kSendTimeoutMs = 100000;

    // Handlers keep the client alive, so it must be owned by a shared_ptr.
    static std::shared_ptr<SocketClient> Create(SocketSink& sink);
    ~SocketClient();

    void OnRegister();
    // Closes with Initiative ("SocketClient:OnRemove").
    void OnRemove();

    // Returns at once; the outcome arrives through the sink and disconnectCall. A connection
    // still open on this client is closed first, silently, and delivers nothing more.
    void SendConnect(const std::string& ip, int port, DisconnectCall disconnectCall);
    // Writes one frame synchronously (op's low 16 bits). A body over 65533 bytes is refused with
    // an error line; a client that is not connected sends nothing. A failed write (an error of
    // the socket, or no room within the send time-out) throws "Send failed: ...", and since part
    // of a frame may be on the wire the connection is closed with Exception and that text.
    void SendMessage(int op, std::string_view msg);

    // The send time-out of this client's writes; kSendTimeoutMs unless changed (tests).
    void SetSendTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds SendTimeout() const;
    // Ends the connection (if any) and reports "<DisType>:<msg>" through disconnectCall.
    void Close(DisType disType, const std::string& msg);

    bool IsConnected() const;
    std::string ip() const;
    int port() const;
    // Bytes of an incomplete frame held for the next read.
    std::size_t BufferedBytes() const;

    // One connection attempt; defined in SocketClient.cpp.
    struct Connection;

private:
    explicit SocketClient(SocketSink& sink);

    void BeginConnect(const std::shared_ptr<Connection>& conn);
    void OnConnectCompleted(const std::shared_ptr<Connection>& conn, const std::error_code& ec);
    void BeginRead(const std::shared_ptr<Connection>& conn);
    void OnReadCompleted(const std::shared_ptr<Connection>& conn, const std::error_code& ec,
                         std::size_t bytesRead);
    // Closes only when `conn` is still this client's connection: a replaced or closed
    // connection reports nothing.
    void CloseIfCurrent(const std::shared_ptr<Connection>& conn, DisType disType, const std::string& msg);
    bool IsCurrent(const std::shared_ptr<Connection>& conn) const;
    void Report(DisconnectCall call, const std::string& ip, int port, DisType disType,
                const std::string& msg);
    void WriteAll(Connection& conn, const std::uint8_t* data, std::size_t size);

    SocketSink& sink_;
    // Held while a connection's reports reach the sink (connect, frames) and around its
    // reassembly, so reports of one client never overlap and keep their order across a
    // reconnect. Taken before mutex_, never while holding it.
    std::mutex deliverMutex_;
    // Guards the fields below and the connection's state.
    mutable std::mutex mutex_;
    std::shared_ptr<Connection> client_;
    DisconnectCall disconnectCall_;
    std::string ip_;
    int port_ = 0;
    // Serialises senders around writeStream_, so frames never interleave.
    std::mutex writeMutex_;
    std::vector<std::uint8_t> writeStream_;
    std::atomic<std::int64_t> sendTimeoutMs_{kSendTimeoutMs};
};
