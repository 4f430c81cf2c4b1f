/*
 * Exercises WebRequest through its life cycle: Get builds a request or returns null,
 * SendWebRequest starts it, and the results are read once isDone reports true. The URL tests
 * transfer nothing, while the file and HTTP tests wait through WaitDone, so a stalled request
 * fails its test instead of hanging the run. Two flags separate the failures: a 404 or 500 status
 * sets the HTTP error, while a missing file, a cut body, a refused connection or a timeout sets
 * the network error. The HTTP tests share one peer and first assert that it is running.
 */
#include "engine/web/WebRequest.h"

#include "tests/peers/PeerServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using engine::WebRequest;

namespace {

// Polls as a frame loop would; gives up after `limit`.
bool WaitDone(const WebRequest& r, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    // A steady clock keeps the deadline right even if the system time is changed during the wait.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!r.isDone()) {
        // isDone is tested before the deadline, so a request that finishes during the last sleep
        // still counts as done.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

using testsupport::TempDir;

peers::HttpPeer& Peer() { return peers::SharedHttpPeer(); }

} // namespace

TEST(WebRequestUrl, FilePathFromUrl) {
    // An empty path means the URL is refused: another host, a relative path or another scheme. A
    // broken escape such as %zz is kept as it stands, and a doubled slash in a plain path
    // collapses to one.
    struct Case {
        const char* url;
        const char* path;
    } cases[] = {
        {"file:///data/app/zip.json", "/data/app/zip.json"},
        {"file://localhost/data/x", "/data/x"},
        {"file:///a/b%20c.txt", "/a/b c.txt"},
        {"/plain/abs//path", "/plain/abs/path"},
        {"file:///bad%zzescape", "/bad%zzescape"},
        {"file://otherhost/x", ""},
        {"relative/path", ""},
        {"ftp://x/y", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WebRequest::FilePathFromUrl(c.url), c.path) << c.url;
}

TEST(WebRequestUrl, UnsupportedUrlGivesNoRequest) {
    EXPECT_EQ(WebRequest::Get(""), nullptr);
    EXPECT_EQ(WebRequest::Get("gopher://x/"), nullptr);
    // The scheme is matched without regard to case. This request is dropped unsent, so the host
    // need not exist.
    EXPECT_NE(WebRequest::Get("HTTPS://example.invalid/"), nullptr);
}

TEST(WebRequestFile, ReadsWholeFileOnAWorker) {
    TempDir dir;
    std::string content = peers::Pattern(300000);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the request reads it.
    std::ofstream(dir.path() / "blob.bin", std::ios::binary) << content;
    auto r = WebRequest::Get("file://" + (dir.path() / "blob.bin").string());
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->isDone());
    r->SendWebRequest();
    ASSERT_TRUE(WaitDone(*r));
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_EQ(r->error(), "");
    // A successful file read reports 200, so callers can test files and HTTP the same way.
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->downloadedBytes(), content.size());
    EXPECT_EQ(r->text(), content);
    EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);
}

TEST(WebRequestFile, MissingFileIsANetworkErrorWithNoBytes) {
    TempDir dir;
    auto r = WebRequest::Get("file://" + (dir.path() / "none.zip").string());
    ASSERT_NE(r, nullptr);
    r->SendWebRequest();
    ASSERT_TRUE(WaitDone(*r));
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_NE(r->error().find("none.zip"), std::string::npos);
    EXPECT_EQ(r->downloadedBytes(), 0u);
    EXPECT_TRUE(r->data().empty());
}

TEST(WebRequestHttp, GetsBodiesOfManySizes) {
    ASSERT_TRUE(Peer().ok());
    std::vector<std::shared_ptr<WebRequest>> requests;
    const std::size_t sizes[] = {0, 1, 2047, 2048, 65536, 1000003};
    // Every request is sent before the first wait, so transfers may overlap; the vector holds them
    // until their bodies are compared by index.
    for (std::size_t n : sizes) {
        requests.push_back(WebRequest::Get(Peer().Url("/size/" + std::to_string(n))));
        requests.back()->SendWebRequest();
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
        ASSERT_TRUE(WaitDone(*requests[i]));
        EXPECT_EQ(requests[i]->responseCode(), 200);
        EXPECT_EQ(requests[i]->error(), "");
        EXPECT_EQ(requests[i]->text(), peers::Pattern(sizes[i])) << sizes[i];
    }
}

TEST(WebRequestHttp, ErrorStatusesAreHttpErrors) {
    ASSERT_TRUE(Peer().ok());
    for (int code : {404, 500}) {
        auto r = WebRequest::Get(Peer().Url("/status/" + std::to_string(code)));
        r->SendWebRequest();
        ASSERT_TRUE(WaitDone(*r));
        EXPECT_EQ(r->responseCode(), code);
        EXPECT_TRUE(r->isHttpError());
        EXPECT_FALSE(r->isNetworkError());
        EXPECT_NE(r->error().find(std::to_string(code)), std::string::npos);
    }
}

TEST(WebRequestHttp, ShortBodyAndRefusedConnectionAreNetworkErrors) {
    ASSERT_TRUE(Peer().ok());
    auto shortBody = WebRequest::Get(Peer().Url("/short/5000/1000"));
    shortBody->SendWebRequest();
    // Port 1 is privileged and unused on loopback: the connection is refused.
    auto refused = WebRequest::Get("http://127.0.0.1:1/");
    refused->SendWebRequest();
    ASSERT_TRUE(WaitDone(*shortBody));
    ASSERT_TRUE(WaitDone(*refused));
    EXPECT_TRUE(shortBody->isNetworkError());
    EXPECT_TRUE(refused->isNetworkError());
    EXPECT_FALSE(refused->error().empty());
}

TEST(WebRequestHttp, TimeOutEndsASlowRequest) {
    ASSERT_TRUE(Peer().ok());
    auto r = WebRequest::Get(Peer().Url("/sleep/3000"));
    r->SetTimeout(1);
    r->SendWebRequest();
    ASSERT_TRUE(WaitDone(*r));
    EXPECT_TRUE(r->isNetworkError());
    // The flag alone would not tell a timeout from a refused connection, so the text is checked
    // too.
    EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
}

TEST(WebRequestHttp, DroppedRequestDoesNotDisturbTheTransfer) {
    ASSERT_TRUE(Peer().ok());
    {
        // The block drops the test's reference right after sending, perhaps in mid-transfer; the
        // next request must still get its own 10 bytes.
        auto r = WebRequest::Get(Peer().Url("/slow/4096/20"));
        r->SendWebRequest();
    }
    auto after = WebRequest::Get(Peer().Url("/size/10"));
    after->SendWebRequest();
    ASSERT_TRUE(WaitDone(*after));
    EXPECT_EQ(after->text(), peers::Pattern(10));
}
