/*
 * Checks HTTP posts and picture uploads against a local test server, a loopback port expected to
 * refuse, and a throwaway TLS server. Answers travel by callback: the blocking post has run its
 * callback by the time it returns, while asynchronous posts and uploads need the main-thread queue
 * to be pumped first. A failed post still calls back, with a JSON error record, whereas a failed
 * upload leaves only a log entry. The fixture empties the shared queue, so work queued by an
 * earlier test does not run in the next.
 */
#include "update/HttpRequest.h"

#include "engine/log/Debug.h"
#include "tests/update/UpdateTestUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <regex>
#include <thread>

using namespace updatetest;
using engine::LogLevel;
using engine::ScopedLogCapture;

namespace {

class HttpRequestTest : public ::testing::Test {
protected:
    // A failed ASSERT_TRUE here makes GoogleTest skip the test body, so no test of this fixture
    // runs without its server.
    void SetUp() override {
        ASSERT_TRUE(Peer().ok());
        MainThreadActionQueue::Clear();
    }
};

// The wait ends on a separate flag rather than on got being non-empty, so an empty answer also
// counts as an answer.
std::string PostAndWait(const std::string& url, const std::string& params) {
    std::string got;
    bool done = false;
    HttpRequest::PostAsync(url, params, Callback<std::string>([&](const std::string& t) {
                               got = t;
                               done = true;
                           }));
    EXPECT_TRUE(PumpUntil([&] { return done; }));
    return got;
}

// Cuts the timing out of an error text, so "failed after 12 ms: x" and "failed after 0 ms: x" both
// become "failed: x".
std::string WithoutElapsed(const nlohmann::json& msg) {
    static const std::regex elapsed(R"( after \d+ ms)");
    return std::regex_replace(msg.get<std::string>(), elapsed, "");
}

} // namespace

TEST(HttpRequestRecord, ErrorRecordJsonKeepsMemberOrder) {
    // The comparison is by characters, so respCode must come before msg and the inner quotes must
    // be escaped; an equivalent object in another order would fail.
    EXPECT_EQ((HttpRequest::HttpException{-1, "boom \"x\""}.ToJson()), R"({"respCode":-1,"msg":"boom \"x\""})");
    EXPECT_TRUE(HttpRequest::VerifyMd5Hash("0c917a841b3d726417701b372cb7a8f1", "0C9A8074F8640985DA6ABE73BA57ACCD"));
    // The second digest has 31 characters instead of 32, so a matching prefix must not be enough.
    EXPECT_FALSE(HttpRequest::VerifyMd5Hash("0c917a841b3d726417701b372cb7a8f1", "0c917a841b3d726417701b372cb7a8f"));
}

TEST_F(HttpRequestTest, PostSendsTheParametersInTheQueryAndAnEmptyForm) {
    ScopedLogCapture log;
    std::string got;
    // got is compared right after this call without pumping, so Post has to deliver the answer
    // before it returns.
    HttpRequest::Post(Peer().Url("/form"), "uid=7&name=a%20b", Callback<std::string>([&](const std::string& t) { got = t; }));
    // body=0 means the form body is empty although its content type is set; the parameters arrive
    // in the query with %20 still encoded.
    EXPECT_EQ(got, "query=uid=7&name=a%20b;ctype=application/x-www-form-urlencoded;body=0");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Post:" + Peer().Url("/form") + "?uid=7&name=a%20b"));
    EXPECT_EQ(PostAndWait(Peer().Url("/form"), "k=v"), "query=k=v;ctype=application/x-www-form-urlencoded;body=0");
}

TEST_F(HttpRequestTest, FailuresBecomeTheErrorRecord) {
    // The first case is meant to fail while connecting, the second on an error status. status is
    // looked for in the log, msgPart in the msg member of the record.
    struct Case {
        std::string url;
        std::string status;
        std::string msgPart;
    } cases[] = {
        {"http://127.0.0.1:1/form", "ConnectFailure", "127.0.0.1"},
        {Peer().Url("/status/500"), "ProtocolError", "(500)"},
    };
    for (const auto& c : cases) {
        ScopedLogCapture log;
        std::string got;
        HttpRequest::Post(c.url, "a=1", Callback<std::string>([&](const std::string& t) { got = t; }));
        auto j = nlohmann::json::parse(got);
        EXPECT_EQ(j["respCode"], -1) << c.url;
        EXPECT_NE(j["msg"].get<std::string>().find(c.msgPart), std::string::npos) << got;
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.status)) << c.url;

        auto async = nlohmann::json::parse(PostAndWait(c.url, "a=1"));
        EXPECT_EQ(async["respCode"], -1);
        // curl's text carries the elapsed time ("after 0 ms"), so compare without it;
        // the 500's body is not passed on either way.
        EXPECT_EQ(WithoutElapsed(async["msg"]), WithoutElapsed(j["msg"]));
    }
}

TEST_F(HttpRequestTest, PostGivesUpAfterItsTimeOut) {
    ScopedLogCapture log;
    auto start = std::chrono::steady_clock::now();
    // The server holds its answer for 8 s and the bound below is 7 s, so the client has to give up
    // by itself first.
    std::string got = PostAndWait(Peer().Url("/sleep/8000"), "");
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(nlohmann::json::parse(got)["respCode"], -1);
    EXPECT_LT(took, std::chrono::seconds(7));
}

TEST_F(HttpRequestTest, UploadBodyIsTheSignedFormByteForByte) {
    // The explicit length is needed because the data holds two zero bytes: 8 signature bytes, 2
    // zeros and 4 letters make 14. Built from the bare literal, the string would stop after 8.
    std::string png("\x89PNG\r\n\x1a\n\0\0rest", 14);
    auto body = HttpRequest::BuildUploadBody("avatar/", "u42", "AK1", "POLICY==", "SIG=", "CB64", png);
    // Delimiter lines put -- before the boundary 484747489484, and the last one has -- behind it
    // too. The key joins folder, name and .png, so avatar/ and u42 give avatar/u42.png.
    std::string expected =
        "--484747489484\r\nContent-Disposition: form-data; name=\"Content-success_action_status\"\r\n\r\n200"
        "\r\n--484747489484\r\nContent-Disposition: form-data; name=\"OSSAccessKeyId\"\r\n\r\nAK1"
        "\r\n--484747489484\r\nContent-Disposition: form-data; name=\"policy\"\r\n\r\nPOLICY=="
        "\r\n--484747489484\r\nContent-Disposition: form-data; name=\"signature\"\r\n\r\nSIG="
        "\r\n--484747489484\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\navatar/u42.png"
        "\r\n--484747489484\r\nContent-Disposition: form-data; name=\"callback\"\r\n\r\nCB64"
        "\r\n--484747489484\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Test\"\r\n"
        "Content-Type: image/png\r\n\r\n" +
        png + "\r\n--484747489484--\r\n";
    EXPECT_EQ(std::string(body.begin(), body.end()), expected);

    // The receiver gets exactly these bytes with the multipart content type.
    std::string answered;
    // The callback receives the caller's own parameter, not the server's reply.
    HttpRequest::PostPicture(Peer().Url("/upload"), body, [&](const std::string& p) { answered = p; }, "param-7");
    ASSERT_TRUE(PumpUntil([&] { return !answered.empty(); }));
    EXPECT_EQ(answered, "param-7");
    EXPECT_EQ(Shell("curl -s " + Peer().Url("/last-upload")), expected);
    auto headers = nlohmann::json::parse(Shell("curl -s " + Peer().Url("/last-upload-headers")));
    EXPECT_EQ(headers["Content-Type"], "multipart/form-data; boundary=484747489484");
}

TEST_F(HttpRequestTest, UploadFailuresAreOnlyLogged) {
    ScopedLogCapture log;
    bool called = false;
    // This upload fails while connecting and the next one on its response, which is why two
    // different log prefixes are expected.
    HttpRequest::PostPicture("http://127.0.0.1:1/upload", {1, 2, 3}, [&](const std::string&) { called = true; }, "p");
    HttpRequest::PostPicture(Peer().Url("/status/500"), {1, 2, 3}, [&](const std::string&) { called = true; }, "p");
    // No callback should fire, so the wait counts error entries instead; another error logged
    // meanwhile would upset the exact count of 2.
    ASSERT_TRUE(PumpUntil([&] { return log->Count(LogLevel::Error) == 2; }));
    EXPECT_TRUE(LoggedWithPrefix(*log, LogLevel::Error, "[HttpClient GetRequestStreamCallback] Exception: "));
    EXPECT_TRUE(LoggedWithPrefix(*log, LogLevel::Error, "[HttpClient RespCallback] Exception: err="));
    // These extra rounds give a wrongly queued callback the chance to run before called is
    // checked.
    for (int i = 0; i < 5; ++i) MainThreadActionQueue::Process();
    EXPECT_FALSE(called);
}

TEST_F(HttpRequestTest, UploadCallbacksAreReleasedOnTheMainThread) {
    // A script's callback is a Lua function: dropping it off the main thread would touch the
    // Lua state from a transfer thread. This stand-in notes where it is dropped.
    struct Probe {
        // Taken when the probe is made, so probes have to be created on the thread that pumps.
        // offMain has no default and must be set before the probe is dropped.
        std::thread::id main = std::this_thread::get_id();
        std::atomic<int>* offMain;
        ~Probe() {
            if (std::this_thread::get_id() != main) offMain->fetch_add(1);
        }
    };
    std::atomic<int> offMain{0};
    const std::string urls[] = {"http://127.0.0.1:1/upload", Peer().Url("/status/500"), Peer().Url("/upload")};
    // Weak pointers show when a closure is gone without keeping its probe alive.
    std::vector<std::weak_ptr<Probe>> probes;
    int answers = 0;
    for (const std::string& url : urls) {
        auto probe = std::make_shared<Probe>();
        probe->offMain = &offMain;
        probes.push_back(probe);
        // The closure holds a copy of probe, and the loop's own copy ends with the iteration on
        // this thread. From then on the upload decides when and where the probe dies.
        HttpRequest::PostPicture(url, {1, 2, 3}, [probe, &answers](const std::string&) { ++answers; }, "p");
    }
    ASSERT_TRUE(PumpUntil([&] {
        return std::all_of(probes.begin(), probes.end(), [](const auto& p) { return p.expired(); });
    }));
    EXPECT_EQ(offMain.load(), 0);
    // Three closures must be released but only the /upload address answers, so a failure frees the
    // callback without calling it.
    EXPECT_EQ(answers, 1);
}

TEST(HttpRequestTls, CertificatesAreValidated) {
    // A self-signed certificate on loopback: the request must fail as a connection error.
    TempDir dir;
    std::string key = (dir.path() / "key.pem").string(), cert = (dir.path() / "cert.pem").string();
    int status = 0;
    Shell("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " + Quote(key) + " -out " +
              Quote(cert) + " 2>/dev/null",
          &status);
    // Without a certificate the server below cannot start, so a failing openssl stops the test
    // here.
    ASSERT_EQ(status, 0);
    // Port 0 lets the system pick a free port, which the script prints and flushes once its socket
    // is listening. handle_request takes a single connection, so the script ends after the post
    // and pclose can return.
    std::string py = "import ssl,sys,http.server\n"
                     "s=http.server.HTTPServer(('127.0.0.1',0),http.server.BaseHTTPRequestHandler)\n"
                     "c=ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER);c.load_cert_chain(sys.argv[1],sys.argv[2])\n"
                     "s.socket=c.wrap_socket(s.socket,server_side=True)\n"
                     "print(s.server_address[1],flush=True)\n"
                     "s.handle_request()\n";
    WriteFile(dir.path() / "tls.py", py);
    FILE* server = ::popen(("python3 " + Quote((dir.path() / "tls.py").string()) + " " + Quote(cert) + " " + Quote(key)).c_str(), "r");
    ASSERT_NE(server, nullptr);
    int port = 0;
    // This read blocks until the port is printed, so the request is not sent before the server
    // listens.
    ASSERT_EQ(std::fscanf(server, "%d", &port), 1);
    ScopedLogCapture log;
    std::string got;
    HttpRequest::Post("https://127.0.0.1:" + std::to_string(port) + "/form", "a=1",
                      Callback<std::string>([&](const std::string& t) { got = t; }));
    ::pclose(server);
    EXPECT_EQ(nlohmann::json::parse(got)["respCode"], -1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "TrustFailure") || log->Contains(LogLevel::Error, "SecureChannelFailure"));
}
