#pragma once
// Test peers on loopback: a raw TCP server that writes and reads exact bytes, and a recorder of
// everything a connection reports.
#include "network/Asio.h"
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/SocketClient.h"

namespace nettest {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

inline Bytes Frame(std::uint16_t op, const std::string& body) {
    Bytes out(4 + body.size());
    out[0] = static_cast<std::uint8_t>((body.size() + 2) >> 8);
    out[1] = static_cast<std::uint8_t>((body.size() + 2) & 0xff);
    out[2] = static_cast<std::uint8_t>(op >> 8);
    out[3] = static_cast<std::uint8_t>(op & 0xff);
    std::copy(body.begin(), body.end(), out.begin() + 4);
    return out;
}

// A server that accepts one client at a time and lets the test speak raw bytes.
class RawPeer {
public:
    RawPeer() : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {}
    // With a small receive buffer, inherited by the accepted socket: a peer that never reads
    // then makes the client's writes wait for room after a few frames.
    explicit RawPeer(int receiveBufferBytes) : acceptor_(io_) {
        asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
        acceptor_.open(endpoint.protocol());
        acceptor_.set_option(asio::socket_base::receive_buffer_size(receiveBufferBytes));
        acceptor_.bind(endpoint);
        acceptor_.listen();
    }
    int port() const { return acceptor_.local_endpoint().port(); }

    void Accept() {
        socket_ = std::make_unique<asio::ip::tcp::socket>(io_);
        acceptor_.accept(*socket_);
        socket_->set_option(asio::ip::tcp::no_delay(true));
    }
    void Write(const Bytes& bytes) { asio::write(*socket_, asio::buffer(bytes)); }
    Bytes Read(std::size_t n) {
        Bytes out(n);
        asio::read(*socket_, asio::buffer(out));
        return out;
    }
    // Bytes available within `wait`, without blocking longer.
    std::size_t Available(std::chrono::milliseconds wait) {
        std::this_thread::sleep_for(wait);
        return socket_->available();
    }
    // True when the client closed its end (a read returns end of file).
    bool ClientClosed() {
        std::uint8_t b;
        std::error_code ec;
        socket_->read_some(asio::buffer(&b, 1), ec);
        return ec == asio::error::eof || ec == asio::error::connection_reset;
    }
    void Close() {
        std::error_code ignored;
        if (socket_) socket_->close(ignored);
    }
    // Closes with a reset instead of an orderly end.
    void Reset() {
        std::error_code ignored;
        socket_->set_option(asio::socket_base::linger(true, 0), ignored);
        socket_->close(ignored);
    }
    // Waits until the unread bytes stop growing: the client's writes wait for room. Polled, since
    // nothing signals it; `steady` readings 50 ms apart must agree.
    bool WaitUntilWriterStalls(std::chrono::milliseconds timeout = 20s, int steady = 4) {
        auto end = std::chrono::steady_clock::now() + timeout;
        std::size_t last = 0;
        int same = 0;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(50ms);
            std::size_t now = socket_->available();
            same = (now == last && now > 0) ? same + 1 : 0;
            last = now;
            if (same >= steady) return true;
        }
        return false;
    }

private:
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    std::unique_ptr<asio::ip::tcp::socket> socket_;
};

struct Received {
    std::uint16_t op;
    std::string body;
    bool operator==(const Received&) const = default;
};

struct Disconnected {
    std::string ip;
    int port;
    DisType type;
    std::string text;
};

// Records a SocketClient's reports, from whatever thread they come.
class Recorder : public SocketSink {
public:
    void OnConnected(const std::string& ip, int port) override {
        std::lock_guard lock(mutex_);
        connected.push_back(ip + ":" + std::to_string(port));
        cv_.notify_all();
    }
    void OnReceivedMessage(std::uint16_t op, std::string bytes) override {
        std::lock_guard lock(mutex_);
        received.push_back({op, std::move(bytes)});
        cv_.notify_all();
    }
    SocketClient::DisconnectCall DisconnectCall() {
        return [this](const std::string& ip, int port, DisType type, const std::string& text) {
            std::lock_guard lock(mutex_);
            disconnects.push_back({ip, port, type, text});
            cv_.notify_all();
        };
    }
    // Waits until `done` holds (checked under the lock) or 10 s pass.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, timeout, done);
    }
    std::size_t ReceivedCount() {
        std::lock_guard lock(mutex_);
        return received.size();
    }
    template <class F>
    auto Locked(F&& f) {
        std::lock_guard lock(mutex_);
        return f();
    }

    std::vector<std::string> connected;
    std::vector<Received> received;
    std::vector<Disconnected> disconnects;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
};

// Polls `done` every millisecond until it holds or `timeout` passes (for state nobody signals).
inline bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A port on loopback that nothing listens on.
inline int ClosedPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    int port = a.local_endpoint().port();
    a.close();
    return port;
}

} // namespace nettest
