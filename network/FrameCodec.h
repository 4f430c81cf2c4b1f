#pragma once
// The game server's wire frame, the same both ways, numbers big-endian:
//   L (2 bytes) = 2 + body length | op (2 bytes) | body (L - 2 bytes)
// Pure, header-only code: no sockets, so the reassembly can be fuzzed and tested byte by byte,
// and the demo server speaks the same frames without linking the framework.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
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
// Whole frames are cut straight from the bytes passed in; only an incomplete frame is copied.
class FrameReassembler {
public:
    FrameReassembler() { buffer_.reserve(kMaxFrame); }

    // Hands each complete frame to onFrame(op, body, bodySize) in order, then calls onCut() once.
    // Every body pointer stays valid until onCut() returns, so a caller may collect them and queue
    // them together. Returns false on a malformed frame (L < 2): frames before it were delivered,
    // the buffer is emptied and Error() tells why.
    template <class OnFrame, class OnCut>
    bool Feed(const std::uint8_t* data, std::size_t size, OnFrame&& onFrame, OnCut&& onCut) {
        std::size_t pos = 0;
        if (!buffer_.empty()) {
            // Complete the held frame with only the bytes it still needs.
            if (buffer_.size() < 3) pos = Take(data, size, pos, 3 - buffer_.size());
            if (buffer_.size() < 3) return Done(onCut);
            std::uint16_t length = FrameCodec::ReadU16(buffer_.data());
            if (length < 2) return Fail(length, onCut);
            std::size_t frameEnd = 2 + static_cast<std::size_t>(length);
            pos = Take(data, size, pos, frameEnd - buffer_.size());
            if (buffer_.size() < frameEnd) return Done(onCut);
            onFrame(FrameCodec::ReadU16(buffer_.data() + 2), reinterpret_cast<const char*>(buffer_.data() + 4),
                    static_cast<std::size_t>(length - 2));
        }
        while (size - pos >= 3) {
            std::uint16_t length = FrameCodec::ReadU16(data + pos);
            if (length < 2) return Fail(length, onCut);
            if (size - pos - 2 < length) break; // incomplete: keep L for the next read
            onFrame(FrameCodec::ReadU16(data + pos + 2), reinterpret_cast<const char*>(data + pos + 4),
                    static_cast<std::size_t>(length - 2));
            pos += 2 + static_cast<std::size_t>(length);
        }
        held_ = size - pos;
        onCut();
        // The held frame (if any) was delivered above: keep only the new incomplete one.
        buffer_.assign(data + pos, data + size);
        return true;
    }

    template <class OnFrame>
    bool Feed(const std::uint8_t* data, std::size_t size, OnFrame&& onFrame) {
        return Feed(data, size, std::forward<OnFrame>(onFrame), [] {});
    }

    // Bytes of an incomplete frame waiting for the rest.
    std::size_t Buffered() const { return buffer_.size(); }
    // What Buffered() is once the current Feed returns; already right inside onCut().
    std::size_t HeldAfterCut() const { return held_; }
    void Clear() { buffer_.clear(); }
    const std::string& Error() const { return error_; }

private:
    // The largest frame: the held one never needs more room.
    static constexpr std::size_t kMaxFrame = 2 + 65535;

    std::size_t Take(const std::uint8_t* data, std::size_t size, std::size_t pos, std::size_t want) {
        std::size_t n = std::min(want, size - pos);
        buffer_.insert(buffer_.end(), data + pos, data + pos + n);
        return pos + n;
    }
    template <class OnCut>
    bool Done(OnCut& onCut) {
        held_ = buffer_.size();
        onCut();
        return true;
    }
    template <class OnCut>
    bool Fail(std::uint16_t length, OnCut& onCut) {
        held_ = 0;
        onCut();
        error_ = "Invalid frame length " + std::to_string(length);
        buffer_.clear();
        return false;
    }

    std::vector<std::uint8_t> buffer_;
    std::size_t held_ = 0;
    std::string error_;
};
