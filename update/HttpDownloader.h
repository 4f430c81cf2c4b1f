#pragma once
// One file fetched over HTTP on a thread of its own (started and joined by the jobs service), into a temporary file that
// is moved into place only when the expected number of bytes has arrived.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class HttpDownloader : public std::enable_shared_from_this<HttpDownloader> {
public:
    using Action = std::function<void(const std::string&)>;

    // `path` is the file's absolute URL; `size` its expected length in bytes.
    static std::shared_ptr<HttpDownloader> Create(const std::string& path, std::int64_t size);

    // Starts the worker; returns at once. Does nothing when this object already ran.
    void Download(Action c);
    // The worker stops after its current chunk.
    void Close() { isRunning_.store(false); }
    void Pause(bool b) { isPause_.store(b); }

    // The length the server announces for `url` (HEAD), or 0 on error.
    static std::int64_t GetLength(const std::string& url);

    // Whether `path` (a URL used as a relative path) stays under the persistent data folder:
    // no ".." segment, plain or percent-encoded.
    static bool IsSafeRelativePath(const std::string& path);

    const std::string& filePath() const { return filePath_; }
    const std::string& realFilePath() const { return realFilePath_; }
    const std::string& tempFilePath() const { return tempFilePath_; }
    const std::string& remoteFilePath() const { return remoteFilePath_; }
    float progress() const { return progress_.load(); }
    bool isDone() const { return isDone_.load(); }
    bool isDownloading() const { return isDownloading_.load(); }
    std::int64_t downloadLength() const { return downloadLength_.load(); }
    std::int64_t needDownloadLength() const { return needDownloadLength_; }
    std::int64_t totalLength() const { return totalLength_; }
    bool isRunning() const { return isRunning_.load(); }

    // A transfer that receives nothing for this long (time spent paused does not count) ends
    // as incomplete instead of holding its worker for ever.
    static inline std::atomic<long> stallTimeoutMs{30000};

    static inline const std::string Temporarysuffix = ".bmp";
    static inline int maxDownloadSize = 2048;

private:
    HttpDownloader(const std::string& path, std::int64_t size);
    void Work();
    // Appends one chunk (waiting while paused); false when the worker must stop reading.
    bool WriteChunk(const char* data, std::size_t n);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* context);
    // Nonzero ends the transfer: nothing has arrived for the stall time-out.
    static int OnProgress(void* context);

    std::string filePath_;
    std::string realFilePath_;
    std::string tempFilePath_;
    std::string remoteFilePath_;
    bool refused_ = false;
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> isDone_{false};
    std::atomic<bool> isDownloading_{false};
    std::atomic<std::int64_t> downloadLength_{0};
    std::int64_t needDownloadLength_;
    std::int64_t totalLength_;
    std::atomic<bool> isRunning_{false};
    std::atomic<bool> isPause_{false};
    Action callback_;

    // Worker thread only.
    std::FILE* temp_ = nullptr;
    std::int64_t received_ = 0;
    bool stopped_ = false;
    bool httpError_ = false;
    bool notFound_ = false;
    bool fileError_ = false;
    bool stalled_ = false;
    long stallMs_ = 0;
    std::chrono::steady_clock::time_point lastActivity_;
};
