// Fuzzes the reassembly of server frames: any byte stream, cut anywhere, must give the same
// frames as the stream fed whole, never hold more than one incomplete frame, and never crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "network/FrameCodec.h"

namespace {

struct Result {
    std::vector<std::pair<std::uint16_t, std::string>> frames;
    bool ok = true;
    std::size_t buffered = 0;
};

// Bodies are kept as views and copied only in the cut callback, as the socket's read loop does:
// a view that did not last until then would show up as a different frame.
Result FeedInPieces(const std::uint8_t* data, std::size_t size, const std::vector<std::size_t>& cuts) {
    Result r;
    FrameReassembler reassembler;
    std::vector<std::pair<std::uint16_t, std::string_view>> views;
    auto onFrame = [&](std::uint16_t op, const char* body, std::size_t n) { views.emplace_back(op, std::string_view(body, n)); };
    auto onCut = [&] {
        for (const auto& [op, body] : views) r.frames.emplace_back(op, std::string(body));
        views.clear();
    };
    std::size_t pos = 0;
    for (std::size_t cut : cuts) {
        if (!r.ok) break;
        std::size_t piece = std::min(cut, size - pos);
        r.ok = reassembler.Feed(data + pos, piece, onFrame, onCut);
        pos += piece;
        if (reassembler.Buffered() > 65536) std::abort();
    }
    if (r.ok && pos < size) r.ok = reassembler.Feed(data + pos, size - pos, onFrame, onCut);
    if (!views.empty()) std::abort(); // every Feed ends with its cut callback
    r.buffered = reassembler.Buffered();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte chooses how the rest is cut.
    std::uint8_t seed = data[0];
    const std::uint8_t* stream = data + 1;
    std::size_t n = size - 1;
    std::vector<std::size_t> cuts;
    for (std::size_t left = n, i = 0; left > 0; ++i) {
        std::size_t piece = 1 + ((seed * 31 + i * 17) % 7);
        cuts.push_back(piece);
        left -= std::min(piece, left);
    }
    Result whole = FeedInPieces(stream, n, {});
    Result cut = FeedInPieces(stream, n, cuts);
    if (whole.ok != cut.ok || whole.frames != cut.frames) std::abort();
    if (whole.ok && whole.buffered != cut.buffered) std::abort();

    // Re-encoding what was cut out gives back the consumed prefix of the stream.
    if (whole.ok) {
        std::vector<std::uint8_t> again, frame;
        for (const auto& [op, body] : whole.frames) {
            FrameCodec::Encode(op, body, frame);
            again.insert(again.end(), frame.begin(), frame.end());
        }
        if (again.size() + whole.buffered != n) std::abort();
        for (std::size_t i = 0; i < again.size(); ++i)
            if (again[i] != stream[i]) std::abort();
    }
    return 0;
}
