#pragma once
// One libcurl multi handle driven by one dedicated thread of the jobs service ("curl-multi"),
// shared by every asynchronous HTTP transfer of the process (web requests, update downloads,
// asynchronous posts).
#include <curl/curl.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/jobs/Jobs.h"

namespace engine {

// Calls curl_global_init exactly once for the process; every user of libcurl calls it first.
void CurlGlobalInit();

// Applies the settings every transfer of ours shares: no proxy (also not from the
// environment), no signals (threads), standard TLS validation (libcurl's default, never
// turned off), redirects followed.
void CurlCommonOptions(CURL* easy);

class CurlMulti {
public:
    // Called on the driver thread once the transfer has ended and left the multi handle.
    // The callee owns the easy handle from then on (usually it cleans it up).
    using Done = std::function<void(CURL* easy, CURLcode result)>;

    static CurlMulti& Instance();

    // Any thread. The transfer starts on the driver thread's next pass.
    void Add(CURL* easy, Done done);
    // Number of transfers added and not yet reported.
    std::size_t Pending() const;

    ~CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

private:
    CurlMulti();
    void Run(const std::stop_token& stop);
    // Starts the driver thread unless it runs (it starts again after a jobs shutdown).
    void EnsureThread();

    struct Item {
        CURL* easy;
        Done done;
    };
    CURLM* multi_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<Item> incoming_;
    std::vector<Item> running_;  // driver thread only
    std::size_t pending_ = 0;    // guarded by mutex_
    std::mutex threadMutex_;
    Jobs::Thread thread_;        // guarded by threadMutex_
};

} // namespace engine
