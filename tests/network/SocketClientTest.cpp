// SocketClient against real loopback peers: the demo server and raw sockets of the test.
#include "network/Asio.h" // first: see there
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "app/demo-server/DemoServer.h"
#include "engine/log/Debug.h"
#include "network/FrameCodec.h"
#include "tests/network/LoopbackPeer.h"

using namespace nettest;
using engine::LogLevel;
using engine::ScopedLogCapture;

namespace {

// Each test gets its own recorder, raw peer and client. The recorder is the client's sink, and
// SendConnect also takes the recorder's disconnect call, so both kinds of outcome land in one
// place where the tests wait for them.
class SocketClientTest : public ::testing::Test {
protected:
    // Returning from here does not mean connected. The outcome shows up later as an entry in
    // recorder.connected or recorder.disconnects, so a test waits on one of these before it goes
    // on.
    void ConnectTo(int port) {
        client->SendConnect("127.0.0.1", port, recorder.DisconnectCall());
    }
    // Accept sits on a helper thread so that it can wait while this thread starts the connect.
    // After the join the peer has its socket, but the client's own report may still be on its way,
    // hence the wait for it. A failed ASSERT leaves just this helper, not the calling test.
    void ConnectAndAccept() {
        std::thread accept([this] { peer.Accept(); });
        ConnectTo(peer.port());
        accept.join();
        ASSERT_TRUE(recorder.WaitFor([&] { return recorder.connected.size() == 1; }));
    }
    // Connects to `silent` (a peer that never reads) and waits for the connected report.
    void ConnectToSilent(RawPeer& silent) {
        std::thread accept([&] { silent.Accept(); });
        ConnectTo(silent.port());
        accept.join();
        ASSERT_TRUE(recorder.WaitFor([&] { return recorder.connected.size() == 1; }));
    }
    // Sends the largest frames until a write throws (its text) or the connection is gone ("").
    std::string SendUntilFailure(int limit = 4000) {
        // The largest body the codec takes, so the buffers between the two ends fill in as few
        // writes as possible.
        std::string body(FrameCodec::kMaxBodySize, 'w');
        // The limit keeps a peer that does read from making this endless: 4000 frames of 65533 + 4
        // bytes are about 262 MB. The IsConnected check ends the loop when the break was noticed
        // elsewhere, since a send on a closed client does not throw. An empty result therefore
        // means either a closed connection or the limit reached.
        for (int i = 0; i < limit && client->IsConnected(); ++i) {
            try {
                client->SendMessage(9, body);
            } catch (const std::exception& e) {
                return e.what();
            }
        }
        return "";
    }
    // The order matters: close, drop the test's reference, then wait until no one else holds the
    // client. The client reports into the recorder, which is destroyed with the fixture right
    // after this, so a client still alive by then could report into a dead object.
    void TearDown() override {
        client->Close(DisType::Initiative, "test over");
        // Taken before the reset, since afterwards nothing would be left to observe the client
        // through.
        std::weak_ptr<SocketClient> gone = client;
        client.reset();
        ASSERT_TRUE(Eventually([&] { return gone.expired(); }));
    }

    Recorder recorder;
    RawPeer peer;
    // Declared after the recorder on purpose: members are built in order and destroyed in reverse,
    // so the recorder exists before the client gets it and outlives the fixture's reference to the
    // client.
    std::shared_ptr<SocketClient> client = SocketClient::Create(recorder);
};

TEST_F(SocketClientTest, EchoRoundTripThroughTheDemoServer) {
    demoserver::DemoServer server;
    server.Start();
    ConnectTo(server.port());
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.connected.size() == 1; }));
    EXPECT_EQ(recorder.connected[0], "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_TRUE(client->IsConnected());

    // The explicit length keeps the zero byte inside the body. Built from the literal alone, the
    // string would end at "hello", 5 bytes instead of 11, and the test would not show that bodies
    // are binary.
    std::string body("hello\0world", 11);
    client->SendMessage(demoserver::kEcho, body);
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.received.size() == 1; }));
    EXPECT_EQ(recorder.received[0], (Received{demoserver::kEcho, body}));
}

TEST_F(SocketClientTest, TwoFramesInOneWriteArriveInOrder) {
    ConnectAndAccept();
    Bytes both = Frame(1, "a");
    Bytes second = Frame(2, "bc");
    // Joined into one buffer of 5 + 6 bytes, so a single read on the client can hold both frames
    // and has to deliver twice.
    both.insert(both.end(), second.begin(), second.end());
    peer.Write(both);
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.received.size() == 2; }));
    EXPECT_EQ(recorder.received, (std::vector<Received>{{1, "a"}, {2, "bc"}}));
}

TEST_F(SocketClientTest, FrameSplitTwoOneRestOverTheSocket) {
    ConnectAndAccept();
    Bytes frame = Frame(77, "split body");
    // The cuts fall after the length field and then in the middle of the op. Waiting for
    // BufferedBytes between the writes makes the client read each piece by itself; without it TCP
    // could merge the pieces and the split would go untested.
    peer.Write(Bytes(frame.begin(), frame.begin() + 2));
    ASSERT_TRUE(Eventually([&] { return client->BufferedBytes() == 2; }));
    peer.Write(Bytes(frame.begin() + 2, frame.begin() + 3));
    ASSERT_TRUE(Eventually([&] { return client->BufferedBytes() == 3; }));
    EXPECT_EQ(recorder.ReceivedCount(), 0u);
    peer.Write(Bytes(frame.begin() + 3, frame.end()));
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.received.size() == 1; }));
    EXPECT_EQ(recorder.received[0], (Received{77, "split body"}));
    EXPECT_EQ(client->BufferedBytes(), 0u);
}

TEST_F(SocketClientTest, WritesOp258WithThreeByteBodyAsSevenBytes) {
    ConnectAndAccept();
    client->SendMessage(258, std::string("\x10\x20\x30", 3));
    // The length counts the op and the body but not itself: 2 + 3 = 5. Both fields are big-endian,
    // so op 258 (0x0102) goes out as 01 02.
    EXPECT_EQ(peer.Read(7), (Bytes{0x00, 0x05, 0x01, 0x02, 0x10, 0x20, 0x30}));
}

TEST_F(SocketClientTest, OpIsSentAsItsLow16Bits) {
    ConnectAndAccept();
    client->SendMessage(0x10203, "");
    // 0x10203 loses its upper bits and becomes 0x0203. With an empty body the length is 2, the
    // smallest valid one.
    EXPECT_EQ(peer.Read(4), (Bytes{0x00, 0x02, 0x02, 0x03}));
}

TEST_F(SocketClientTest, OversizeBodyIsRefusedAndNothingIsSent) {
    ConnectAndAccept();
    ScopedLogCapture log;
    // One byte too many: 65534 + 2 for the op is 65536, which a 16-bit length cannot hold. At
    // 65533 the sum is 65535, sent as FF FF below.
    client->SendMessage(9, std::string(65534, 'x'));
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "SendMessage refused: a body of 65534 bytes does not fit in a frame (at most 65533), op 9"));
    // Sending again on the same connection also shows that the refusal did not close it.
    client->SendMessage(9, std::string(65533, 'y'));
    Bytes header = peer.Read(4);
    EXPECT_EQ(header, (Bytes{0xFF, 0xFF, 0x00, 0x09})); // the first bytes on the wire are the second frame's
    Bytes body = peer.Read(65533);
    EXPECT_EQ(body, Bytes(65533, 'y'));
}

TEST_F(SocketClientTest, LengthBelowTwoClosesWithException) {
    ConnectAndAccept();
    Bytes bytes = Frame(3, "kept");
    // A length of 1 cannot even cover the two bytes of the op. It follows a good frame in the same
    // write, so the client must deliver that frame before it gives up on the stream.
    bytes.insert(bytes.end(), {0x00, 0x01, 0x00});
    peer.Write(bytes);
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.disconnects.size() == 1; }));
    EXPECT_EQ(recorder.disconnects[0].type, DisType::Exception);
    EXPECT_EQ(recorder.disconnects[0].text, "Exception:Invalid frame length 1");
    EXPECT_EQ(recorder.received, (std::vector<Received>{{3, "kept"}}));
    EXPECT_FALSE(client->IsConnected());
    EXPECT_TRUE(peer.ClientClosed());
}

TEST_F(SocketClientTest, ServerCloseIsRecvErrorAfterTheFramesBeforeIt) {
    ConnectAndAccept();
    for (int i = 0; i < 10; ++i) peer.Write(Frame(static_cast<std::uint16_t>(i), std::to_string(i)));
    peer.Close();
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.disconnects.size() == 1; }));
    // Checked without another wait: once the disconnect is recorded, the ten frames have to be
    // there already. This fails if the break could overtake frames still being delivered.
    EXPECT_EQ(recorder.received.size(), 10u);
    const auto& d = recorder.disconnects[0];
    EXPECT_EQ(d.ip, "127.0.0.1");
    EXPECT_EQ(d.port, peer.port());
    EXPECT_EQ(d.type, DisType::RecvError);
    EXPECT_EQ(d.text, "RecvError:bytesRead < 1");
}

TEST_F(SocketClientTest, RefusedConnectIsConnExceptionConnFailed) {
    ScopedLogCapture log;
    int port = ClosedPort();
    ConnectTo(port);
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.disconnects.size() == 1; }));
    EXPECT_EQ(recorder.disconnects[0].type, DisType::ConnException);
    EXPECT_EQ(recorder.disconnects[0].text, "ConnException:Conn Failed");
    EXPECT_TRUE(recorder.connected.empty());
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Connect to->127.0.0.1:" + std::to_string(port)));
}

TEST_F(SocketClientTest, UnresolvableHostIsConnFailed) {
    // The .invalid top-level domain is reserved and never resolves, so this fails in name lookup
    // rather than in the connect. Both failures give the same text.
    client->SendConnect("no-such-host.invalid", 80, recorder.DisconnectCall());
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.disconnects.size() == 1; }));
    EXPECT_EQ(recorder.disconnects[0].text, "ConnException:Conn Failed");
}

TEST_F(SocketClientTest, PortOutOfRangeFailsAtOnceWithItsMessage) {
    ScopedLogCapture log;
    // Ports end at 65535.
    client->SendConnect("127.0.0.1", 70000, recorder.DisconnectCall());
    ASSERT_EQ(recorder.disconnects.size(), 1u); // reported before SendConnect returned
    EXPECT_EQ(recorder.disconnects[0].text, "ConnException:Port out of range: 70000");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Port out of range: 70000"));
}

TEST_F(SocketClientTest, HostNameIsResolved) {
    demoserver::DemoServer server;
    server.Start();
    client->SendConnect("localhost", server.port(), recorder.DisconnectCall());
    // Also ends on a disconnect, so a failed lookup or connect shows its text at once instead of
    // running into the time-out. The next line may index disconnects[0] for the same reason: its
    // message is built just when there is no connection, and then a disconnect ended this wait.
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.connected.size() == 1 || !recorder.disconnects.empty(); }));
    ASSERT_EQ(recorder.connected.size(), 1u) << recorder.disconnects[0].text;
    // The report carries the host as it was passed in, not the address it resolved to, so callers
    // can match it with the key they connected with.
    EXPECT_EQ(recorder.connected[0], "localhost:" + std::to_string(server.port()));
}

TEST_F(SocketClientTest, NotConnectedSendsNothingAndLogsNothing) {
    ScopedLogCapture log;
    client->SendMessage(1, "x");
    EXPECT_EQ(log->Records().size(), 0u);
}

TEST_F(SocketClientTest, CloseReportsEvenWhenAlreadyClosed) {
    ConnectAndAccept();
    client->Close(DisType::Initiative, "first");
    // Nothing is open any more, yet the call still produces a report with its own text. Code that
    // counts disconnects must expect one per Close call, not one per connection.
    client->Close(DisType::Initiative, "second");
    ASSERT_EQ(recorder.disconnects.size(), 2u);
    EXPECT_EQ(recorder.disconnects[0].text, "Initiative:first");
    EXPECT_EQ(recorder.disconnects[1].text, "Initiative:second");
    EXPECT_TRUE(peer.ClientClosed());
}

// Reconnecting a client whose connection is open closes the old one first; it delivers nothing more.
TEST_F(SocketClientTest, ReconnectClosesTheOldConnectionSilently) {
    ConnectAndAccept();
    RawPeer second;
    std::thread accept([&] { second.Accept(); });
    ConnectTo(second.port());
    accept.join();
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.connected.size() == 2; }));
    EXPECT_TRUE(peer.ClientClosed());

    // The client has closed this socket, so the write may fail or may still be accepted by the
    // system. Either is fine; what counts is that "stale" never reaches the recorder.
    try {
        peer.Write(Frame(1, "stale"));
    } catch (const std::exception&) {
    }
    second.Write(Frame(2, "fresh"));
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.received.size() == 1; }));
    // An absence cannot be waited for, so this gives a stale frame some time to turn up before the
    // check.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recorder.received, (std::vector<Received>{{2, "fresh"}}));
    // Replacing a connection is not reported as a disconnect, unlike an explicit Close.
    EXPECT_TRUE(recorder.disconnects.empty());
    EXPECT_EQ(client->port(), second.port());
}

TEST_F(SocketClientTest, StalledPeerHoldsOnlyThePartialFrame) {
    ConnectAndAccept();
    Bytes big = Frame(5, std::string(1000, 'z'));
    Bytes bytes = Frame(4, "whole");
    // The first 100 of the big frame's 1004 bytes. Once "whole" is delivered, its 9 bytes must
    // have left the buffer, which leaves exactly these 100.
    bytes.insert(bytes.end(), big.begin(), big.begin() + 100);
    peer.Write(bytes);
    ASSERT_TRUE(Eventually([&] { return recorder.ReceivedCount() == 1 && client->BufferedBytes() == 100; }));
    peer.Write(Bytes(big.begin() + 100, big.end()));
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.received.size() == 2; }));
    EXPECT_EQ(recorder.received[1].body, std::string(1000, 'z'));
}

// The reassembly's random-split check again, through a real socket and the read loop.
TEST_F(SocketClientTest, RandomChunksOverTheSocketKeepEveryFrame) {
    ConnectAndAccept();
    // A fixed seed gives the same frames and cuts on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<Received> sent;
    Bytes stream;
    for (int i = 0; i < 300; ++i) {
        // Six of the 300 bodies (i = 0, 50, ... 250) are large, 60000 to 65532 bytes, which stays
        // within the 65533 limit. The rest have 0 to 199 bytes, so empty bodies can occur too.
        std::size_t size = (i % 50 == 0) ? 60000 + rng() % 5533 : rng() % 200;
        std::string body(size, '\0');
        for (auto& c : body) c = static_cast<char>(rng());
        sent.push_back({static_cast<std::uint16_t>(rng()), body});
        Bytes f = Frame(sent.back().op, body);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    for (std::size_t pos = 0; pos < stream.size();) {
        // Pieces of 1 to 3000 bytes ignore frame borders: a cut can fall inside a header, one
        // piece can carry several small frames, and a large frame spans at least 21 pieces.
        std::size_t piece = std::min<std::size_t>(stream.size() - pos, 1 + rng() % 3000);
        peer.Write(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(pos),
                         stream.begin() + static_cast<std::ptrdiff_t>(pos + piece)));
        pos += piece;
    }
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.received.size() == sent.size(); }));
    // Compared as a bool, so a failure does not print megabytes of random bodies.
    EXPECT_TRUE(recorder.received == sent);
}

TEST_F(SocketClientTest, FloodArrivesCompleteAndInOrder) {
    demoserver::DemoServer server;
    server.Start();
    ConnectTo(server.port());
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.connected.size() == 1; }));
    constexpr std::uint32_t kCount = 50000;
    client->SendMessage(demoserver::kPushN, demoserver::PushRequest(kCount, 24));
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.received.size() == kCount; }, 60s));
    std::uint8_t expected[24];
    // A sample of 51 frames. Each body starts with its index, so a lost, repeated or swapped frame
    // before a sampled place shifts the index found there.
    for (std::uint32_t i = 0; i < kCount; i += 997) {
        demoserver::FillPushBody(i, expected, sizeof expected);
        ASSERT_EQ(recorder.received[i].body, std::string(reinterpret_cast<char*>(expected), sizeof expected)) << i;
    }
    EXPECT_EQ(client->BufferedBytes(), 0u);
}

TEST_F(SocketClientTest, DemoServerCloseNowAfterPushes) {
    demoserver::DemoServer server;
    server.Start();
    ConnectTo(server.port());
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.connected.size() == 1; }));
    client->SendMessage(demoserver::kPushN, demoserver::PushRequest(10));
    // Sent right behind the push request, without waiting for the pushes: the server works through
    // its requests in order, so the ten frames precede the close.
    client->SendMessage(demoserver::kCloseNow, "");
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.disconnects.size() == 1; }));
    EXPECT_EQ(recorder.received.size(), 10u);
    EXPECT_EQ(recorder.disconnects[0].text, "RecvError:bytesRead < 1");
}

// A peer that accepts and never reads: the frames fill both ends' buffers, then a write waits for
// room until the send time-out and fails. Part of that frame may be on the wire, so the
// connection ends too.
TEST_F(SocketClientTest, WriteWithNoRoomFailsAtTheSendTimeoutAndEndsTheConnection) {
    // Read before the test lowers it: the default is 100 s, far too long to wait for here.
    EXPECT_EQ(client->SendTimeout(), std::chrono::milliseconds(SocketClient::kSendTimeoutMs));
    EXPECT_EQ(SocketClient::kSendTimeoutMs, 100000);
    RawPeer silent(4096);
    ConnectToSilent(silent);
    client->SetSendTimeout(200ms);
    EXPECT_EQ(SendUntilFailure(), "Send failed: timed out");
    ASSERT_EQ(recorder.disconnects.size(), 1u); // reported before the write returned
    EXPECT_EQ(recorder.disconnects[0].type, DisType::Exception);
    EXPECT_EQ(recorder.disconnects[0].text, "Exception:Send failed: timed out");
    EXPECT_FALSE(client->IsConnected());
    EXPECT_NO_THROW(client->SendMessage(9, "after")); // closed: nothing sent, nothing raised
}

// The peer resets the connection while a write waits for room: the write fails with the
// socket's error, not with the time-out, and the break is reported once: by the write
// (Exception) or by the read loop, which sees the reset, or the end after it, whichever comes first.
TEST_F(SocketClientTest, ResetDuringAWaitingWriteFailsTheWrite) {
    RawPeer silent(4096);
    ConnectToSilent(silent);
    client->SetSendTimeout(30s); // only a bound: the reset ends the wait long before
    // The reset needs its own thread because this one will be stuck in the write. It comes after
    // the writer has stalled, so it hits a write that is waiting. If no stall were seen, there
    // would be no reset, the write would end at the time-out and the check against that text would
    // fail.
    std::thread resetter([&] {
        if (silent.WaitUntilWriterStalls()) silent.Reset();
    });
    std::string error = SendUntilFailure();
    resetter.join();
    // Just the prefix is compared, since the rest is the system's own error text and differs
    // between platforms.
    EXPECT_EQ(error.rfind("Send failed: ", 0), 0u) << error;
    EXPECT_NE(error, "Send failed: timed out");
    // The read loop may be the one that reports, on another thread, so the report can arrive after
    // the write has already failed.
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.disconnects.size() == 1; }));
    const auto& d = recorder.disconnects[0];
    EXPECT_TRUE(d.type == DisType::Exception || d.text == "RecvError:bytesRead < 1") << d.text;
    EXPECT_EQ(d.text.rfind(std::string(DisTypeName(d.type)) + ":", 0), 0u) << d.text;
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(recorder.Locked([&] { return recorder.disconnects.size(); }), 1u);
}

// A sink that calls its client back from inside every report: it asks whether the connection
// is up, answers a frame on the same connection and closes it on "bye". Reports reach the sink
// outside the client's locks, so none of this waits on the reporting thread itself.
class CallingBackSink : public Recorder {
public:
    void OnConnected(const std::string& ip, int port) override {
        // Noted before the base class records the report. The test wakes on the base's record and
        // may call Seen() right away, so the other order could lose the note.
        Note("connected " + std::string(client->IsConnected() ? "up" : "down"));
        Recorder::OnConnected(ip, port);
    }
    void OnReceivedMessage(std::uint16_t op, std::string bytes) override {
        Note(bytes + " " + (client->IsConnected() ? "up" : "down"));
        // The reply uses the next op, so a 5 is answered with a 6.
        if (bytes == "ask") client->SendMessage(op + 1, "answer");
        if (bytes == "bye") client->Close(DisType::Initiative, "closed by the sink");
        // Last, because the body is moved away here and the comparisons above still need it.
        Recorder::OnReceivedMessage(op, std::move(bytes));
    }
    std::vector<std::string> Seen() {
        // Notes are written on the reporting thread and read by the test, so both take this lock,
        // and the caller gets a copy.
        std::lock_guard lock(seenMutex_);
        return seen_;
    }

    // A plain pointer, since the sink must not own its client: a shared one would keep the client
    // alive after the test's reset, and the final expiry check could not pass.
    SocketClient* client = nullptr;

private:
    void Note(std::string what) {
        std::lock_guard lock(seenMutex_);
        seen_.push_back(std::move(what));
    }
    std::mutex seenMutex_;
    std::vector<std::string> seen_;
};

TEST(SocketClientCallbacks, SinkMayCallItsClientBackFromEveryReport) {
    CallingBackSink sink;
    RawPeer peer;
    auto client = SocketClient::Create(sink);
    // Must be set before SendConnect, because the first report already goes through this pointer.
    sink.client = client.get();
    std::thread accept([&] { peer.Accept(); });
    client->SendConnect("127.0.0.1", peer.port(), sink.DisconnectCall());
    accept.join();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.connected.size() == 1; }));

    peer.Write(Frame(5, "ask"));
    // 4 header bytes and the 6 of "answer". Reading them here also proves that the send made from
    // inside the report went out.
    EXPECT_EQ(peer.Read(4 + 6), Frame(6, "answer"));
    peer.Write(Frame(7, "bye"));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.disconnects.size() == 1; }));
    EXPECT_EQ(sink.Locked([&] { return sink.disconnects[0].text; }), "Initiative:closed by the sink");
    EXPECT_TRUE(peer.ClientClosed());
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(sink.Seen(), (std::vector<std::string>{"connected up", "ask up", "bye up"}));

    // The same release check as in the fixture's TearDown: the sink is a local of this test, so
    // the client has to be gone before it is destroyed.
    std::weak_ptr<SocketClient> gone = client;
    client.reset();
    EXPECT_TRUE(Eventually([&] { return gone.expired(); }));
}

// Pushed bodies as the demo server documents them: the index (u32 big-endian) when it fits,
// every other byte (index + position) & 0xff.
TEST(DemoServerPushBody, MatchesItsDocumentedBytes) {
    struct Case {
        std::uint32_t index;
        std::size_t size;
    };
    // In order: an empty body; one too short for the index, giving 07 08 09; one that is the index
    // alone, 01 02 03 04; one long enough for the byte pattern to wrap; and one whose index +
    // position passes 32 bits, where position 4 gives 02.
    for (Case c : {Case{0, 0}, Case{7, 3}, Case{0x01020304, 4}, Case{0x1ff, 1024}, Case{0xfffffffe, 65533}}) {
        SCOPED_TRACE(std::to_string(c.index) + "/" + std::to_string(c.size));
        // One extra byte as a guard behind the body. The fill value also makes a body byte that
        // was never written stand out in most places.
        std::vector<std::uint8_t> got(c.size + 1, 0xAB);
        demoserver::FillPushBody(c.index, got.data(), c.size);
        for (std::size_t i = 0; i < c.size; ++i) {
            std::uint8_t want = static_cast<std::uint8_t>((c.index + i) & 0xff);
            // Position 0 takes the top byte (shift 24) and position 3 the lowest (shift 0). Bodies
            // under 4 bytes keep the plain pattern from the start.
            if (c.size >= 4 && i < 4) want = static_cast<std::uint8_t>(c.index >> (8 * (3 - i)));
            ASSERT_EQ(got[i], want) << "byte " << i;
        }
        EXPECT_EQ(got[c.size], 0xAB); // nothing written past the body
    }
}

} // namespace
