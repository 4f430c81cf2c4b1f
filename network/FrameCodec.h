#pragma once
// The game server's wire frame, the same both ways, numbers big-endian:
//   L (2 bytes) = 2 + body length | op (2 bytes) | body (L - 2 bytes)
// Pure, header-only code: no sockets, so the reassembly can be fuzzed and tested byte by byte,
// and the demo server speaks the same frames without linking the framework.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class FrameCodec {
public:
    static constexpr std::size_t kHeaderSize = 4;
    // The length field counts op and body, so this is the largest body that fits.
    static constexpr std::size_t kMaxBodySize = 65535 - 2;

    // Writes one frame into `out` (replacing its contents). False, and `out` untouched, when the
    // body does not fit the 16-bit length.
    static bool Encode(std::uint16_t op, std::string_view body, std::vector<std::uint8_t>& out) {
        if (body.size() > kMaxBodySize) return false;
        out.resize(kHeaderSize + body.size());
        WriteU16(out.data(), static_cast<std::uint16_t>(body.size() + 2));
        WriteU16(out.data() + 2, op);
        if (!body.empty()) std::memcpy(out.data() + kHeaderSize, body.data(), body.size());
        return true;
    }

    static std::uint16_t ReadU16(const std::uint8_t* p) {
        return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
    }
    static void WriteU16(std::uint8_t* p, std::uint16_t v) {
        p[0] = static_cast<std::uint8_t>(v >> 8);
        p[1] = static_cast<std::uint8_t>(v & 0xff);
    }
};

// Accumulates a byte stream and cuts out every complete frame. Between calls it holds only the
// start of one incomplete frame, so a peer that stalls mid-frame costs at most one frame of memory.
class FrameReassembler {
public:
    FrameReassembler() { buffer_.reserve(kInitialCapacity); }

    // Appends `size` bytes and hands each complete frame to onFrame(op, body, bodySize) in order.
    // Returns false on a malformed frame (L < 2): frames before it were delivered, the buffer is
    // emptied and Error() tells why. The body pointer is valid only during the call.
    template <class OnFrame>
    bool Feed(const std::uint8_t* data, std::size_t size, OnFrame&& onFrame) {
        if (size > 0) buffer_.insert(buffer_.end(), data, data + size);
        const std::uint8_t* p = buffer_.data();
        std::size_t total = buffer_.size();
        std::size_t pos = 0;
        while (total - pos >= 3) {
            std::uint16_t length = FrameCodec::ReadU16(p + pos);
            if (length < 2) {
                error_ = "Invalid frame length " + std::to_string(length);
                buffer_.clear();
                return false;
            }
            if (total - pos - 2 < length) break; // incomplete: keep L for the next read
            std::uint16_t op = FrameCodec::ReadU16(p + pos + 2);
            onFrame(op, reinterpret_cast<const char*>(p + pos + 4), static_cast<std::size_t>(length - 2));
            pos += 2 + static_cast<std::size_t>(length);
        }
        if (pos > 0) {
            std::size_t rest = total - pos;
            if (rest > 0) std::memmove(buffer_.data(), buffer_.data() + pos, rest);
            buffer_.resize(rest);
        }
        return true;
    }

    // Bytes of an incomplete frame waiting for the rest.
    std::size_t Buffered() const { return buffer_.size(); }
    void Clear() { buffer_.clear(); }
    const std::string& Error() const { return error_; }

private:
    // One full read plus the largest incomplete frame: enough that the buffer never grows.
    static constexpr std::size_t kInitialCapacity = 65535 + 65537;
    std::vector<std::uint8_t> buffer_;
    std::string error_;
};
