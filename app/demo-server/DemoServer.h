#pragma once
// The demo game server: a small loopback peer speaking the game's frames, for the demo and the
// tests. Header-only so tests and benchmarks can run it in-process.
//
// Ops (client to server):
//   1 Echo      replies with one frame of op 1 and the same body.
//   2 PushN     body = count (u32 BE) [, body size (u16 BE), default 16]; replies with `count`
//               frames of op 2 whose body starts with the frame's index (u32 BE) when it fits,
//               then bytes (index + i) & 0xff.
//   3 CloseNow  closes the connection once everything asked for before it has been written.
// Any other op is ignored; a malformed frame ends the session.
#include "network/Asio.h"
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "network/FrameCodec.h"

namespace demoserver {

enum Op : std::uint16_t { kEcho = 1, kPushN = 2, kCloseNow = 3 };

// Body of a PushN request.
inline std::string PushRequest(std::uint32_t count, std::uint16_t bodySize = 16) {
    std::string body(6, '\0');
    body[0] = static_cast<char>(count >> 24);
    body[1] = static_cast<char>(count >> 16);
    body[2] = static_cast<char>(count >> 8);
    body[3] = static_cast<char>(count);
    body[4] = static_cast<char>(bodySize >> 8);
    body[5] = static_cast<char>(bodySize);
    return body;
}

// Body of pushed frame `index`: what a client can check a received frame against.
inline void FillPushBody(std::uint32_t index, std::uint8_t* out, std::size_t size) {
    // Copied from a ramp of every byte value, so the server is not what a benchmark measures.
    static const std::vector<std::uint8_t> ramp = [] {
        std::vector<std::uint8_t> r(256 + 65536);
        for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i & 0xff);
        return r;
    }();
    if (size <= 65536) {
        std::memcpy(out, ramp.data() + (index & 0xff), size);
    } else {
        for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>((index + i) & 0xff);
    }
    if (size >= 4) {
        out[0] = static_cast<std::uint8_t>(index >> 24);
        out[1] = static_cast<std::uint8_t>(index >> 16);
        out[2] = static_cast<std::uint8_t>(index >> 8);
        out[3] = static_cast<std::uint8_t>(index);
    }
}

class Session : public std::enable_shared_from_this<Session> {
public:
    explicit Session(asio::ip::tcp::socket socket) : socket_(std::move(socket)), buffer_(65536) {}

    void Start() {
        std::error_code ignored;
        socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
        Read();
    }
    void Stop() {
        std::error_code ignored;
        socket_.close(ignored);
    }

private:
    // Pushes are generated a chunk at a time, so a push of millions costs one chunk of memory.
    static constexpr std::size_t kChunkBytes = 256 * 1024;

    struct Pending {
        std::vector<std::uint8_t> bytes;   // a ready frame
        std::uint32_t pushLeft = 0;        // or a push still to generate
        std::uint32_t pushNext = 0;
        std::uint16_t pushSize = 0;
        bool close = false;                // or the close mark
    };

    void Read() {
        auto self = shared_from_this();
        socket_.async_read_some(asio::buffer(buffer_), [this, self](std::error_code ec, std::size_t n) {
            if (ec) return Stop();
            bool ok = frames_.Feed(buffer_.data(), n, [this](std::uint16_t op, const char* body, std::size_t size) {
                OnFrame(op, std::string_view(body, size));
            });
            if (!ok) return Stop();
            if (!closing_) Read();
            Flush();
        });
    }

    void OnFrame(std::uint16_t op, std::string_view body) {
        if (closing_) return;
        Pending p;
        switch (op) {
        case kEcho:
            FrameCodec::Encode(kEcho, body, p.bytes);
            break;
        case kPushN: {
            if (body.size() < 4) return;
            auto b = reinterpret_cast<const std::uint8_t*>(body.data());
            p.pushLeft = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
            p.pushSize = body.size() >= 6 ? FrameCodec::ReadU16(b + 4) : 16;
            if (p.pushSize > FrameCodec::kMaxBodySize) p.pushSize = FrameCodec::kMaxBodySize;
            if (p.pushLeft == 0) return;
            break;
        }
        case kCloseNow:
            p.close = true;
            closing_ = true;
            break;
        default:
            return;
        }
        pending_.push_back(std::move(p));
    }

    // Starts the next write when none is running.
    void Flush() {
        if (writing_) return;
        out_.clear();
        while (!pending_.empty() && out_.size() < kChunkBytes) {
            Pending& p = pending_.front();
            if (p.close) {
                if (!out_.empty()) break; // write what came before the close mark first
                pending_.clear();
                std::error_code ignored;
                socket_.shutdown(asio::socket_base::shutdown_both, ignored);
                return Stop();
            }
            if (!p.bytes.empty()) {
                out_.insert(out_.end(), p.bytes.begin(), p.bytes.end());
                pending_.pop_front();
                continue;
            }
            while (p.pushLeft > 0 && out_.size() < kChunkBytes) {
                std::size_t at = out_.size();
                out_.resize(at + 4 + p.pushSize);
                FrameCodec::WriteU16(out_.data() + at, static_cast<std::uint16_t>(p.pushSize + 2));
                FrameCodec::WriteU16(out_.data() + at + 2, kPushN);
                FillPushBody(p.pushNext, out_.data() + at + 4, p.pushSize);
                ++p.pushNext;
                --p.pushLeft;
            }
            if (p.pushLeft == 0) pending_.pop_front();
        }
        if (out_.empty()) return;
        writing_ = true;
        auto self = shared_from_this();
        asio::async_write(socket_, asio::buffer(out_), [this, self](std::error_code ec, std::size_t) {
            writing_ = false;
            if (ec) return Stop();
            Flush();
        });
    }

    asio::ip::tcp::socket socket_;
    std::vector<std::uint8_t> buffer_;
    FrameReassembler frames_;
    std::deque<Pending> pending_;
    std::vector<std::uint8_t> out_;
    bool writing_ = false;
    bool closing_ = false;
};

// Listens on host:port (0 picks a free port) and serves every client on one thread.
class DemoServer {
public:
    explicit DemoServer(const std::string& host = "127.0.0.1", std::uint16_t port = 0)
        : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::make_address(host), port)) {}
    ~DemoServer() { Stop(); }
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
    int accepted() const { return accepted_.load(); }

    // Serves on a thread of its own.
    void Start() {
        Accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    // Serves on the calling thread until Stop().
    void Run() {
        Accept();
        io_.run();
    }
    void Stop() {
        io_.stop();
        if (thread_.joinable()) thread_.join();
    }
    asio::io_context& context() { return io_; }

private:
    void Accept() {
        acceptor_.async_accept([this](std::error_code ec, asio::ip::tcp::socket socket) {
            if (ec) return;
            ++accepted_;
            std::make_shared<Session>(std::move(socket))->Start();
            Accept();
        });
    }

    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
    std::atomic<int> accepted_{0};
};

} // namespace demoserver
