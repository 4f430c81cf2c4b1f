#include "update/HttpDownloader.h"

#include "engine/jobs/Jobs.h"
#include "engine/log/Debug.h"
#include "engine/platform/SafePath.h"
#include "engine/web/CurlMulti.h"
#include "update/UpdatePaths.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using engine::Debug;

namespace {

std::string PercentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string CanonicalUrl(const std::string& url) {
    CURLU* u = curl_url();
    std::string out = url;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* text = nullptr;
        if (curl_url_get(u, CURLUPART_URL, &text, 0) == CURLUE_OK && text) out = text;
        curl_free(text);
    }
    curl_url_cleanup(u);
    return out;
}

// Transfer handles of finished downloads, kept for the next ones: a handle keeps its open
// connections, so a batch from one server does not connect (and make the server start a
// connection) once per file. A handle is used by one worker at a time and passed on whole.
class IdleHandles {
public:
    CURL* Take() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                CURL* easy = idle_.back();
                idle_.pop_back();
                curl_easy_reset(easy);  // options go, live connections stay
                return easy;
            }
        }
        return curl_easy_init();
    }
    void Give(CURL* easy) {
        {
            std::lock_guard lock(mutex_);
            if (idle_.size() < kKept) {
                idle_.push_back(easy);
                return;
            }
        }
        curl_easy_cleanup(easy);
    }

private:
    // A batch runs five at a time; a few more cover a second batch starting.
    static constexpr std::size_t kKept = 8;
    std::mutex mutex_;
    std::vector<CURL*> idle_;
};

IdleHandles& Handles() {
    // Process-long, like the transfers that use it; never torn down under a running worker.
    static IdleHandles* handles = new IdleHandles();
    return *handles;
}

} // namespace

bool HttpDownloader::IsSafeRelativePath(const std::string& path) {
    // A URL, not a plain name: only the ".." segment rule applies (the scheme's "http:" and
    // "//" are harmless under the folder), and it applies to the decoded forms too. Decoding
    // twice catches "%252e%252e" as well as "%2e%2e".
    using engine::HasDotDotSegment;
    return !HasDotDotSegment(path) && !HasDotDotSegment(PercentDecode(path)) &&
           !HasDotDotSegment(PercentDecode(PercentDecode(path)));
}

std::shared_ptr<HttpDownloader> HttpDownloader::Create(const std::string& path, std::int64_t size) {
    return std::shared_ptr<HttpDownloader>(new HttpDownloader(path, size));
}

HttpDownloader::HttpDownloader(const std::string& path, std::int64_t size)
    : filePath_(path), needDownloadLength_(size), totalLength_(size) {
    engine::CurlGlobalInit();
    realFilePath_ = UpdatePaths::PersistentDataPath() + "/" + path;
    tempFilePath_ = realFilePath_ + Temporarysuffix;
    remoteFilePath_ = CanonicalUrl(path);
    refused_ = !IsSafeRelativePath(path);
}

void HttpDownloader::Download(Action c) {
    if (isRunning_.load()) return;
    if (refused_) {
        Debug::LogError("Refused download outside the persistent data folder:" + filePath_);
        return;
    }
    Debug::Log("start download:" + filePath_);
    callback_ = std::move(c);
    isDone_.store(false);
    isDownloading_.store(true);
    isRunning_.store(true);
    isPause_.store(false);
    // One thread per download, as the transfer blocks in libcurl for its whole length.
    static engine::Jobs::Account& downloads = engine::Jobs::GetAccount("HttpDownloader", engine::Jobs::Patience::Yield());
    // A jobs shutdown (process exit) closes the transfer instead of waiting for its end.
    engine::Jobs::Spawn("download", downloads, [self = shared_from_this()] { self->Work(); },
                        [self = shared_from_this()] { self->Close(); });
}

bool HttpDownloader::WriteChunk(const char* data, std::size_t n) {
    if (!isRunning_.load()) return false;
    while (isPause_.load()) {
        if (!isRunning_.load()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (std::fwrite(data, 1, n, temp_) != n || std::fflush(temp_) != 0) {
        Debug::LogError("Write file failed:" + tempFilePath_ + ": " + std::strerror(errno));
        fileError_ = true;
        return false;
    }
    downloadLength_.fetch_add(static_cast<std::int64_t>(n));
    received_ += static_cast<std::int64_t>(n);
    lastActivity_ = std::chrono::steady_clock::now();
    if (totalLength_ > 0) progress_.store(static_cast<float>(received_) / static_cast<float>(totalLength_));
    return true;
}

std::size_t HttpDownloader::OnBody(char* d, std::size_t s, std::size_t c, void* u) {
    auto* ctx = static_cast<std::pair<HttpDownloader*, CURL*>*>(u);
    HttpDownloader* self = ctx->first;
    if (self->received_ == 0 && !self->httpError_ && !self->notFound_) {
        // The status is known before the first byte of the body.
        long code = 0;
        curl_easy_getinfo(ctx->second, CURLINFO_RESPONSE_CODE, &code);
        if (code == 404)
            self->notFound_ = true;
        else if (code >= 400)
            self->httpError_ = true;
    }
    if (self->notFound_) return 0;
    std::size_t n = s * c;
    const auto chunk = static_cast<std::size_t>(maxDownloadSize);
    for (std::size_t at = 0; at < n; at += chunk) {
        if (!self->WriteChunk(d + at, std::min(chunk, n - at))) {
            self->stopped_ = true;
            return 0;
        }
    }
    return n;
}

int HttpDownloader::OnProgress(void* context) {
    // Called often while bytes arrive and about once a second while none do; never while
    // the worker waits in a paused chunk, and the chunk after a pause renews the clock.
    auto* self = static_cast<std::pair<HttpDownloader*, CURL*>*>(context)->first;
    // Closed while nothing arrives: end now, as a close during the body does.
    if (!self->isRunning_.load()) {
        self->stopped_ = true;
        return 1;
    }
    if (std::chrono::steady_clock::now() - self->lastActivity_ <= std::chrono::milliseconds(self->stallMs_)) return 0;
    self->stalled_ = true;
    return 1;
}

void HttpDownloader::Work() {
    auto fail = [this](const std::string& why) {
        if (!why.empty()) Debug::LogError(why);
        Debug::LogError("can not download full:" + filePath_ + "," + std::to_string(received_) + "/" +
                        std::to_string(totalLength_));
    };
    std::error_code ec;
    fs::path real(realFilePath_);
    if (real.has_parent_path() && !fs::exists(real.parent_path(), ec)) fs::create_directories(real.parent_path(), ec);
    if (fs::exists(real, ec)) fs::remove(real, ec);
    temp_ = std::fopen(tempFilePath_.c_str(), "w+b");
    if (!temp_) {
        fail("Write file failed:" + tempFilePath_ + ": " + std::strerror(errno));
        return;
    }
    if (totalLength_ >= 1) {
        CURL* easy = Handles().Take();
        engine::CurlCommonOptions(easy);
        char errorBuffer[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(easy, CURLOPT_URL, remoteFilePath_.c_str());
        curl_easy_setopt(easy, CURLOPT_RANGE, "0-");
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(maxDownloadSize));
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpDownloader::OnBody);
        std::pair<HttpDownloader*, CURL*> ctx{this, easy};
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &ctx);
        stallMs_ = std::max(1L, stallTimeoutMs.load());
        lastActivity_ = std::chrono::steady_clock::now();
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION,
                         +[](void* c, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return OnProgress(c); });
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &ctx);
        CURLcode rc = curl_easy_perform(easy);
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        // A transfer cut short (stopped, stalled, failed) may leave its connection mid-body;
        // only a clean one is kept for reuse.
        if (rc == CURLE_OK)
            Handles().Give(easy);
        else
            curl_easy_cleanup(easy);
        if (code == 404)
            notFound_ = true;
        else if (code >= 400)
            httpError_ = true;
        if (notFound_) {
            Debug::LogError(filePath_ + " not found!!!");
            std::fclose(temp_);
            temp_ = nullptr;
            isDownloading_.store(false);
            if (callback_) callback_(filePath_);
            return;
        }
        std::fclose(temp_);
        temp_ = nullptr;
        if (stalled_) {
            fail("Download failed:" + filePath_ + ": nothing received for " + std::to_string(stallMs_) + " ms");
            return;
        }
        if (rc != CURLE_OK && !stopped_) {
            // No (complete) answer at all: the attempt ends as incomplete.
            fail("Download failed:" + filePath_ + ": " + (errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc)));
            return;
        }
        if (httpError_ || stopped_ || fileError_) {
            // An error answer's body is never moved into place.
            fail(httpError_ ? "Download failed:" + filePath_ + ": HTTP " + std::to_string(code) : "");
            return;
        }
    } else {
        std::fclose(temp_);
        temp_ = nullptr;
    }
    if (received_ < totalLength_) {
        fail("");
        return;
    }
    isDone_.store(true);
    isDownloading_.store(false);
    Debug::Log("complete download:" + filePath_);
    progress_.store(1.0f);
    fs::rename(tempFilePath_, realFilePath_, ec);
    if (!fs::exists(realFilePath_, ec)) Debug::LogError("Write file failed:" + realFilePath_);
    if (callback_) callback_(filePath_);
}

std::int64_t HttpDownloader::GetLength(const std::string& url) {
    engine::CurlGlobalInit();
    CURL* easy = curl_easy_init();
    engine::CurlCommonOptions(easy);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 60L);
    CURLcode rc = curl_easy_perform(easy);
    long code = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    curl_easy_cleanup(easy);
    std::string error;
    if (rc != CURLE_OK) error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    else if (code >= 400) error = "HTTP " + std::to_string(code);
    if (!error.empty()) {
        Debug::LogError("GetPlayerEventMsg Exception " + error + ":" + url);
        return 0;
    }
    return static_cast<std::int64_t>(length);
}
