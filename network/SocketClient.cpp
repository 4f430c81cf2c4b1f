#include "network/Asio.h" // first: see there
#include "network/SocketClient.h"

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/socket_base.hpp>
#include <chrono>
#include <poll.h>
#include <shared_mutex>
#include <stdexcept>

#include "engine/log/Debug.h"
#include "network/FrameCodec.h"
#include "network/SocketIoPool.h"

// Everything of one connection attempt. A reconnect makes a new one, so handlers of an
// earlier connection can tell they are stale by comparing with SocketClient::client_.
struct SocketClient::Connection {
    explicit Connection(asio::io_context& io) : socket(io), resolver(io), byteBuffer(MAX_READ) {}

    asio::ip::tcp::socket socket;
    asio::ip::tcp::resolver resolver;
    std::vector<std::uint8_t> byteBuffer;
    // Touched only by the read loop (one read at a time), under SocketClient::deliverMutex_.
    FrameReassembler readStream;
    std::vector<ReceivedFrame> received; // frames of the current read, reused
    std::atomic<std::size_t> buffered{0}; // readStream.Buffered() after the last read
    bool connected = false; // guarded by SocketClient::mutex_
    // The stream lock: shared by a write and by starting a read, which may overlap, exclusive
    // for closing, so the descriptor never closes under a running write.
    std::shared_mutex streamMutex;
    bool closed = false; // guarded by streamMutex
};

std::shared_ptr<SocketClient> SocketClient::Create(SocketSink& sink) {
    return std::shared_ptr<SocketClient>(new SocketClient(sink));
}

SocketClient::SocketClient(SocketSink& sink) : sink_(sink) {}

SocketClient::~SocketClient() = default;

void SocketClient::OnRegister() {
    std::lock_guard lock(writeMutex_);
    writeStream_.reserve(FrameCodec::kHeaderSize + FrameCodec::kMaxBodySize);
}

void SocketClient::OnRemove() { Close(DisType::Initiative, "SocketClient:OnRemove"); }

bool SocketClient::IsConnected() const {
    std::lock_guard lock(mutex_);
    return client_ && client_->connected;
}

std::string SocketClient::ip() const {
    std::lock_guard lock(mutex_);
    return ip_;
}

int SocketClient::port() const {
    std::lock_guard lock(mutex_);
    return port_;
}

std::size_t SocketClient::BufferedBytes() const {
    std::lock_guard lock(mutex_);
    return client_ ? client_->buffered.load() : 0;
}

namespace {

void CloseSocket(SocketClient::Connection& conn) {
    std::unique_lock stream(conn.streamMutex);
    conn.closed = true;
    std::error_code ignored;
    conn.resolver.cancel();
    if (conn.socket.is_open()) {
        conn.socket.shutdown(asio::socket_base::shutdown_both, ignored);
        conn.socket.close(ignored);
    }
}

} // namespace

void SocketClient::SendConnect(const std::string& ip, int port, DisconnectCall disconnectCall) {
    engine::Debug::Log("Connect to->" + ip + ":" + std::to_string(port));
    std::shared_ptr<Connection> conn;
    {
        std::lock_guard lock(mutex_);
        disconnectCall_ = std::move(disconnectCall);
        if (client_) {
            // Replaced without a report; its handlers see they are stale and stop.
            CloseSocket(*client_);
            client_.reset();
        }
        ip_ = ip;
        port_ = port;
        conn = std::make_shared<Connection>(SocketIoPool::Context());
        client_ = conn;
    }
    std::string error;
    if (port < 0 || port > 65535) {
        error = "Port out of range: " + std::to_string(port);
    } else {
        try {
            BeginConnect(conn);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    if (!error.empty()) {
        CloseIfCurrent(conn, DisType::ConnException, error);
        engine::Debug::LogError(error);
    }
}

void SocketClient::BeginConnect(const std::shared_ptr<Connection>& conn) {
    std::lock_guard lock(mutex_);
    if (client_ != conn) return;
    auto self = shared_from_this();
    std::error_code ec;
    asio::ip::address address = asio::ip::make_address(ip_, ec);
    auto port = static_cast<std::uint16_t>(port_);
    if (!ec) {
        asio::ip::tcp::endpoint endpoint(address, port);
        conn->socket.async_connect(endpoint, [self, conn](const std::error_code& e) {
            self->OnConnectCompleted(conn, e);
        });
        return;
    }
    // A host name: resolve first, then try each address in turn.
    conn->resolver.async_resolve(
        ip_, std::to_string(port_),
        [self, conn](const std::error_code& e, asio::ip::tcp::resolver::results_type results) {
            if (e) {
                self->OnConnectCompleted(conn, e);
                return;
            }
            std::lock_guard lock(self->mutex_);
            if (self->client_ != conn) return;
            asio::async_connect(conn->socket, results,
                                [self, conn](const std::error_code& ce, const asio::ip::tcp::endpoint&) {
                                    self->OnConnectCompleted(conn, ce);
                                });
        });
}

void SocketClient::OnConnectCompleted(const std::shared_ptr<Connection>& conn, const std::error_code& ec) {
    std::string ip;
    int port = 0;
    {
        std::unique_lock lock(mutex_);
        if (client_ != conn) return;
        bool ok = !ec && conn->socket.is_open();
        if (ok) {
            std::error_code optionError;
            conn->socket.set_option(asio::ip::tcp::no_delay(true), optionError);
            // Non-blocking, so a write waits for room with its own send time-out (WriteAll);
            // reads are asynchronous and wait as long as the connection lives.
            conn->socket.non_blocking(true, optionError);
            ok = !optionError;
        }
        if (!ok) {
            lock.unlock();
            CloseIfCurrent(conn, DisType::ConnException, "Conn Failed");
            return;
        }
        conn->connected = true;
        ip = ip_;
        port = port_;
    }
    {
        // Reported before the first read starts, so the manager empties its queue before any
        // byte of this connection arrives and not after; and after a replaced connection's last
        // hand-over, so none of its frames lands behind the emptying.
        std::lock_guard deliver(deliverMutex_);
        if (!IsCurrent(conn)) return;
        sink_.OnConnected(ip, port);
    }
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        if (client_ != conn) return;
        try {
            BeginRead(conn);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (!failure.empty()) CloseIfCurrent(conn, DisType::Exception, failure);
}

// Called with mutex_ held.
void SocketClient::BeginRead(const std::shared_ptr<Connection>& conn) {
    auto self = shared_from_this();
    std::shared_lock stream(conn->streamMutex);
    if (conn->closed) return;
    conn->socket.async_read_some(asio::buffer(conn->byteBuffer.data(), conn->byteBuffer.size()),
                                 [self, conn](const std::error_code& ec, std::size_t n) {
                                     self->OnReadCompleted(conn, ec, n);
                                 });
}

bool SocketClient::IsCurrent(const std::shared_ptr<Connection>& conn) const {
    std::lock_guard lock(mutex_);
    return client_ == conn;
}

void SocketClient::OnReadCompleted(const std::shared_ptr<Connection>& conn, const std::error_code& ec,
                                   std::size_t bytesRead) {
    DisType failure = DisType::Exception;
    std::string failureText;
    {
        // Frames go to the sink without mutex_, so a sink may call back into this client; the
        // hand-over lock keeps a replaced connection's frames ahead of its successor's connect.
        std::lock_guard deliver(deliverMutex_);
        if (!IsCurrent(conn)) return; // closed or replaced: the read loop ends here
        if (ec == asio::error::eof || (!ec && bytesRead < 1)) {
            failure = DisType::RecvError;
            failureText = "bytesRead < 1";
        } else if (ec) {
            failureText = ec.message();
        } else {
            try {
                auto& received = conn->received;
                received.clear();
                bool ok = conn->readStream.Feed(
                    conn->byteBuffer.data(), bytesRead,
                    [&received](std::uint16_t op, const char* body, std::size_t size) {
                        received.push_back(ReceivedFrame{op, body, size});
                    },
                    [this, &conn, &received] {
                        // Before the hand-over, so whoever hears of the frames sees the count.
                        conn->buffered = conn->readStream.HeldAfterCut();
                        if (!received.empty()) sink_.OnReceivedFrames(received.data(), received.size());
                        received.clear();
                    });
                if (!ok) failureText = conn->readStream.Error();
            } catch (const std::exception& e) {
                failureText = e.what();
                if (failureText.empty()) failureText = "read failed";
            }
        }
    }
    if (failureText.empty()) {
        std::lock_guard lock(mutex_);
        if (client_ != conn) return;
        try {
            BeginRead(conn);
            return;
        } catch (const std::exception& e) {
            failureText = e.what();
        }
    }
    CloseIfCurrent(conn, failure, failureText);
}

void SocketClient::CloseIfCurrent(const std::shared_ptr<Connection>& conn, DisType disType, const std::string& msg) {
    DisconnectCall call;
    std::string ip;
    int port = 0;
    {
        std::lock_guard lock(mutex_);
        if (client_ != conn || !conn) return;
        CloseSocket(*conn);
        client_.reset();
        call = disconnectCall_;
        ip = ip_;
        port = port_;
    }
    Report(std::move(call), ip, port, disType, msg);
}

void SocketClient::Close(DisType disType, const std::string& msg) {
    DisconnectCall call;
    std::string ip;
    int port = 0;
    {
        std::lock_guard lock(mutex_);
        if (client_) {
            // Cleared first: this is what ends the read loop.
            auto conn = std::move(client_);
            client_.reset();
            CloseSocket(*conn);
        }
        call = disconnectCall_;
        ip = ip_;
        port = port_;
    }
    Report(std::move(call), ip, port, disType, msg);
}

void SocketClient::Report(DisconnectCall call, const std::string& ip, int port, DisType disType,
                          const std::string& msg) {
    if (!call) return;
    call(ip, port, disType, std::string(DisTypeName(disType)) + ":" + msg);
}

void SocketClient::SetSendTimeout(std::chrono::milliseconds timeout) { sendTimeoutMs_ = timeout.count(); }

std::chrono::milliseconds SocketClient::SendTimeout() const { return std::chrono::milliseconds(sendTimeoutMs_.load()); }

void SocketClient::SendMessage(int op, std::string_view msg) {
    if (msg.size() > FrameCodec::kMaxBodySize) {
        engine::Debug::LogError("SendMessage refused: a body of " + std::to_string(msg.size()) +
                                " bytes does not fit in a frame (at most " +
                                std::to_string(FrameCodec::kMaxBodySize) + "), op " + std::to_string(op));
        return;
    }
    std::shared_ptr<Connection> conn;
    std::string failure;
    {
        std::lock_guard writing(writeMutex_);
        {
            std::lock_guard lock(mutex_);
            if (!client_ || !client_->connected) return;
            conn = client_;
        }
        // Not under mutex_: a slow write must not hold up the read loop.
        std::shared_lock stream(conn->streamMutex);
        if (conn->closed) return;
        FrameCodec::Encode(static_cast<std::uint16_t>(op & 0xffff), msg, writeStream_);
        try {
            WriteAll(*conn, writeStream_.data(), writeStream_.size());
            return;
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    // Outside the stream lock, which closing takes exclusively. A partial frame may be on the
    // wire, so nothing more can be sent on this connection: it ends, and the caller hears why.
    CloseIfCurrent(conn, DisType::Exception, failure);
    throw std::runtime_error(failure);
}

// Called with the stream lock shared. The socket is non-blocking (its reads are asynchronous), so the
// synchronous write waits for room itself, up to the send time-out.
void SocketClient::WriteAll(Connection& conn, const std::uint8_t* data, std::size_t size) {
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + SendTimeout();
    std::size_t written = 0;
    while (written < size) {
        std::error_code ec;
        std::size_t n = conn.socket.write_some(asio::buffer(data + written, size - written), ec);
        if (!ec) {
            written += n;
            continue;
        }
        if (ec != asio::error::would_block && ec != asio::error::try_again && ec != asio::error::interrupted)
            throw std::runtime_error("Send failed: " + ec.message());
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) throw std::runtime_error("Send failed: timed out");
        pollfd pfd{conn.socket.native_handle(), POLLOUT, 0};
        ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 1000 * 1000)));
    }
}
