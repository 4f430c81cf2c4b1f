#pragma once
// A GET of one URL, sent once and polled (usually once per frame) until done, as component
// engines offer it. file:// URLs (and plain absolute paths: the packaged content folder)
// are read on a worker thread; http(s) goes through the shared libcurl multi handle.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class WebRequest {
public:
    // Null when the URL is empty or of a scheme we cannot read.
    static std::shared_ptr<WebRequest> Get(const std::string& url);

    // Starts the transfer; a second call does nothing.
    void SendWebRequest();

    const std::string& url() const { return url_; }
    // Whole-request time-out in seconds; 0 (the default) means none. Before sending.
    void SetTimeout(int seconds) { timeoutSeconds_ = seconds; }

    bool isDone() const;
    // The transfer itself failed (no connection, unreadable file, time-out).
    bool isNetworkError() const;
    // The server answered with a status of 400 or more.
    bool isHttpError() const;
    // Empty on success; the reason otherwise (network or HTTP error).
    std::string error() const;
    // HTTP status; 200 for a file that was read, 0 before an answer.
    long responseCode() const;
    // Bytes received so far (safe to read at any time).
    std::uint64_t downloadedBytes() const;
    // Fraction received when the size is known, else 0 until done (then 1).
    float downloadProgress() const;

    // The body, complete once isDone(); empty before.
    const std::vector<std::uint8_t>& data() const;
    std::string text() const;
    // Hands the body over without copying (after isDone()).
    std::vector<std::uint8_t> TakeData();

    // Turns "file:///a/b%20c" (or "/a/b c") into "/a/b c"; empty when not a local file URL.
    static std::string FilePathFromUrl(std::string_view url);

    struct State;

private:
    explicit WebRequest(std::string url, bool isFile, std::string filePath);

    std::string url_;
    bool isFile_;
    std::string filePath_;
    int timeoutSeconds_ = 0;
    bool sent_ = false;
    std::shared_ptr<State> state_;
};

} // namespace engine
