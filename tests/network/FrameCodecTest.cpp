// The frame codec on its own: encoding, and reassembly of a byte stream cut anywhere.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "network/FrameCodec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Owns a copy of the body, because the reassembler hands out views that do not outlast the feed.
// The defaulted comparison lets whole vectors of frames be compared.
struct Frame {
    std::uint16_t op;
    std::string body;
    bool operator==(const Frame&) const = default;
};

// A refused body is recorded as a failure but does not stop the caller, since gtest's ASSERT
// macros cannot be used in a function that returns a value.
Bytes Encode(std::uint16_t op, const std::string& body) {
    Bytes out;
    EXPECT_TRUE(FrameCodec::Encode(op, body, out));
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Feeds `stream` in pieces of the given sizes (the last piece takes the rest).
struct Feeder {
    // Lives as long as the Feeder, so an incomplete frame is carried from one Feed to the next.
    FrameReassembler reassembler;
    std::vector<Frame> frames;
    // Also checks that the cut callback already knows what the feed leaves held.
    bool Feed(const std::uint8_t* p, std::size_t n) {
        std::size_t heldAtCut = 0;
        bool ok = reassembler.Feed(
            p, n,
            [this](std::uint16_t op, const char* body, std::size_t size) {
                frames.push_back({op, std::string(body, size)});
            },
            [&] { heldAtCut = reassembler.HeldAfterCut(); });
        // If the cut callback did not run, heldAtCut would stay 0 and any held bytes would make
        // this fail.
        EXPECT_EQ(heldAtCut, reassembler.Buffered());
        return ok;
    }
};

TEST(FrameCodec, EncodesOp258WithThreeByteBody) {
    Bytes out;
    ASSERT_TRUE(FrameCodec::Encode(258, std::string("\xAA\xBB\xCC", 3), out));
    // The length counts the op and the body but not itself: 2 + 3 = 5. Both numbers are
    // big-endian, so op 258 = 0x0102 becomes 01 02.
    EXPECT_EQ(out, (Bytes{0x00, 0x05, 0x01, 0x02, 0xAA, 0xBB, 0xCC}));
}

TEST(FrameCodec, EncodesLargestBodyAndRefusesOneMore) {
    // Starts with content to show that a successful encode replaces it: the size below is 65537,
    // not 65540.
    Bytes out{1, 2, 3};
    // The largest length that fits 16 bits is 65535, which leaves 65533 bytes for the body. With
    // the two length bytes the frame takes 65537.
    ASSERT_TRUE(FrameCodec::Encode(7, std::string(65533, 'x'), out));
    EXPECT_EQ(out.size(), 65537u);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);

    Bytes untouched{1, 2, 3};
    // 65534 + 2 = 65536 no longer fits the length field. The refusal must come before the output
    // is touched.
    EXPECT_FALSE(FrameCodec::Encode(7, std::string(65534, 'x'), untouched));
    EXPECT_EQ(untouched, (Bytes{1, 2, 3}));
}

TEST(FrameReassembler, TwoFramesInOneReadAreDeliveredInOrder) {
    Bytes stream = Concat({Encode(1, "first"), Encode(2, "second")});
    Feeder f;
    ASSERT_TRUE(f.Feed(stream.data(), stream.size()));
    EXPECT_EQ(f.frames, (std::vector<Frame>{{1, "first"}, {2, "second"}}));
    EXPECT_EQ(f.reassembler.Buffered(), 0u);
}

TEST(FrameReassembler, FrameSplitTwoOneRestIsDeliveredOnlyAtTheEnd) {
    Bytes stream = Encode(0x1234, "payload");
    Feeder f;
    // The frame has 11 bytes. The first piece holds just the length (9), the second adds half of
    // the op, and the last 8 bytes complete it.
    ASSERT_TRUE(f.Feed(stream.data(), 2));
    EXPECT_TRUE(f.frames.empty());
    EXPECT_EQ(f.reassembler.Buffered(), 2u);
    ASSERT_TRUE(f.Feed(stream.data() + 2, 1));
    EXPECT_TRUE(f.frames.empty());
    EXPECT_EQ(f.reassembler.Buffered(), 3u);
    ASSERT_TRUE(f.Feed(stream.data() + 3, stream.size() - 3));
    EXPECT_EQ(f.frames, (std::vector<Frame>{{0x1234, "payload"}}));
    EXPECT_EQ(f.reassembler.Buffered(), 0u);
}

TEST(FrameReassembler, OpOnlyFrameHasEmptyBody) {
    // 2 is the smallest valid length: the op alone.
    Bytes stream{0x00, 0x02, 0xBE, 0xEF};
    Feeder f;
    ASSERT_TRUE(f.Feed(stream.data(), stream.size()));
    EXPECT_EQ(f.frames, (std::vector<Frame>{{0xBEEF, ""}}));
}

TEST(FrameReassembler, ExactlyThreeBytesStayForTheNextRead) {
    // L = 2 and one byte of op: L is read, found incomplete, and all three bytes are kept.
    Bytes stream{0x00, 0x02, 0x01};
    Feeder f;
    ASSERT_TRUE(f.Feed(stream.data(), 3));
    EXPECT_TRUE(f.frames.empty());
    EXPECT_EQ(f.reassembler.Buffered(), 3u);
    // Joins the held 0x01 to form op 0x0102, so the held bytes must come before the new one.
    std::uint8_t last = 0x02;
    ASSERT_TRUE(f.Feed(&last, 1));
    EXPECT_EQ(f.frames, (std::vector<Frame>{{0x0102, ""}}));
}

TEST(FrameReassembler, LengthBelowTwoIsMalformedAfterEarlierFrames) {
    for (std::uint8_t badLength : {0, 1}) {
        SCOPED_TRACE(int(badLength));
        // A good frame goes first to show that frames ahead of a bad length are still delivered,
        // although the feed as a whole returns false.
        Bytes stream = Concat({Encode(9, "ok"), Bytes{0x00, badLength, 0x00, 0x00, 0x00}});
        Feeder f;
        EXPECT_FALSE(f.Feed(stream.data(), stream.size()));
        EXPECT_EQ(f.frames, (std::vector<Frame>{{9, "ok"}}));
        EXPECT_EQ(f.reassembler.Error(), "Invalid frame length " + std::to_string(badLength));
        // After a bad length nothing is kept, not even the bytes that followed it.
        EXPECT_EQ(f.reassembler.Buffered(), 0u);
    }
}

TEST(FrameReassembler, StalledPeerHoldsOnlyTheIncompleteFrame) {
    Bytes big = Encode(5, std::string(1000, 'b'));
    // The first frame is complete and leaves the buffer. Of the second, 1004 bytes long, only the
    // 100 that arrived may be held.
    Bytes stream = Concat({Encode(4, "done"), Bytes(big.begin(), big.begin() + 100)});
    Feeder f;
    ASSERT_TRUE(f.Feed(stream.data(), stream.size()));
    EXPECT_EQ(f.frames.size(), 1u);
    EXPECT_EQ(f.reassembler.Buffered(), 100u);
}

// Random frames cut at random points must come out exactly as they went in.
TEST(FrameReassembler, RandomSplitsWithFixedSeedKeepEveryFrame) {
    // The generator's numbers are fixed by the standard, but the distributions may differ between
    // standard libraries, so a failing round repeats exactly only with the same library.
    std::mt19937 rng(20261223);
    for (int round = 0; round < 200; ++round) {
        std::vector<Frame> sent;
        Bytes stream;
        int count = std::uniform_int_distribution<int>(1, 40)(rng);
        for (int i = 0; i < count; ++i) {
            // Mostly small bodies, now and then a large one near the limit.
            std::size_t size = (rng() % 10 == 0) ? std::uniform_int_distribution<std::size_t>(60000, 65533)(rng)
                                                 : std::uniform_int_distribution<std::size_t>(0, 64)(rng);
            std::string body(size, '\0');
            for (auto& c : body) c = static_cast<char>(rng());
            Frame frame{static_cast<std::uint16_t>(rng()), body};
            Bytes encoded = Encode(frame.op, frame.body);
            stream.insert(stream.end(), encoded.begin(), encoded.end());
            sent.push_back(std::move(frame));
        }
        Feeder f;
        std::size_t pos = 0;
        while (pos < stream.size()) {
            // The shift by 0 to 11 favours small pieces: 70000 >> 11 is 34. It can also give 0, as
            // 1000 >> 11 does, and the next line raises that to 1 so the loop always advances.
            std::size_t piece = std::min<std::size_t>(stream.size() - pos,
                                                      std::uniform_int_distribution<std::size_t>(1, 70000)(rng) >> (rng() % 12));
            piece = std::max<std::size_t>(piece, 1);
            ASSERT_TRUE(f.Feed(stream.data() + pos, piece));
            pos += piece;
            // The largest frame is 65537 bytes and a held one lacks at least one byte, so the
            // buffer stays below that.
            EXPECT_LT(f.reassembler.Buffered(), 65537u);
        }
        ASSERT_EQ(f.frames.size(), sent.size()) << "round " << round;
        // Compared as a plain bool, so a mismatch does not print every body.
        EXPECT_TRUE(f.frames == sent) << "round " << round;
        EXPECT_EQ(f.reassembler.Buffered(), 0u);
    }
}

} // namespace

namespace {

// The bodies handed out in one Feed are only views; they must all still be readable when the
// cut callback runs, whether they lie in the held frame or in the bytes just passed in.
TEST(FrameReassembler, BodiesStayValidUntilTheCutCallback) {
    Bytes a = Encode(1, std::string(300, 'a'));
    Bytes b = Encode(2, "bb");
    Bytes c = Encode(3, "ccc");
    // Completes the first frame, whose 4 header bytes and first body byte were fed earlier, then
    // brings all of the second and 3 of the third's 7 bytes.
    Bytes rest = Concat({Bytes(a.begin() + 5, a.end()), b, Bytes(c.begin(), c.begin() + 3)});
    FrameReassembler r;
    std::vector<std::pair<std::uint16_t, std::string_view>> views;
    std::vector<Frame> atCut;
    int cuts = 0;
    // Stores only the views. Their bytes are first read in onCut, which is the lifetime under
    // test.
    auto onFrame = [&](std::uint16_t op, const char* body, std::size_t size) { views.emplace_back(op, std::string_view(body, size)); };
    auto onCut = [&] {
        ++cuts;
        for (auto& [op, body] : views) atCut.push_back({op, std::string(body)});
        views.clear();
    };
    ASSERT_TRUE(r.Feed(a.data(), 5, onFrame, onCut));
    // The cut callback runs once per feed, even when no frame was completed.
    EXPECT_EQ(cuts, 1);
    EXPECT_TRUE(atCut.empty());
    ASSERT_TRUE(r.Feed(rest.data(), rest.size(), onFrame, onCut));
    EXPECT_EQ(cuts, 2);
    // The first body spans held and new bytes, while the second lies wholly in the new ones.
    EXPECT_EQ(atCut, (std::vector<Frame>{{1, std::string(300, 'a')}, {2, "bb"}}));
    EXPECT_EQ(r.Buffered(), 3u);
}

// A bad length is found whether its bytes come in one read or are split across reads.
TEST(FrameReassembler, LengthBelowTwoIsFoundAcrossReads) {
    const Bytes bad{0x00, 0x01, 0x07};
    for (std::size_t split : {1u, 2u}) {
        SCOPED_TRACE(split);
        Feeder f;
        // With a split of 2 the whole bad length is already in, yet this feed still succeeds. The
        // error is reported once a further byte arrives.
        ASSERT_TRUE(f.Feed(bad.data(), split));
        EXPECT_FALSE(f.Feed(bad.data() + split, bad.size() - split));
        EXPECT_EQ(f.reassembler.Error(), "Invalid frame length 1");
        EXPECT_EQ(f.reassembler.Buffered(), 0u);
        EXPECT_TRUE(f.frames.empty());
    }
}

} // namespace
