/*
 * Runs many HTTP transfers on one thread. Add queues a handle under mutex_ and wakes the driver;
 * Run moves it into the multi handle, drives it, and passes the result to its callback. Other
 * threads touch the multi handle only through curl_multi_wakeup, the call libcurl allows from any
 * thread. Two mutexes split the work: one for the queue and count, the other for starting and
 * stopping the thread.
 */
#include "engine/web/CurlMulti.h"

#include "engine/log/Debug.h"

#include <algorithm>

namespace engine {

void CurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void CurlCommonOptions(CURL* easy) {
    // Keeps libcurl from using signals for time-outs, which does not work in a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Redirects stay on the web: a server must not send us to file:// or other schemes.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
}

CurlMulti& CurlMulti::Instance() {
    static CurlMulti instance;
    return instance;
}

CurlMulti::CurlMulti() {
    CurlGlobalInit();
    multi_ = curl_multi_init();
    EnsureThread();
}

CurlMulti::~CurlMulti() {
    {
        std::lock_guard lock(threadMutex_);
        // The thread goes first because Run uses multi_ right up to its end.
        thread_.Stop();
    }
    curl_multi_cleanup(multi_);
}

void CurlMulti::EnsureThread() {
    std::lock_guard lock(threadMutex_);
    if (thread_.running()) return;
    thread_ = Jobs::StartThread("curl-multi", [this](std::stop_token stop) { Run(stop); });
}

void CurlMulti::Add(CURL* easy, Done done) {
    EnsureThread();
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back({easy, std::move(done)});
        ++pending_;
    }
    // Without the wake-up an idle driver could sleep up to a second before seeing the new item.
    curl_multi_wakeup(multi_);
}

std::size_t CurlMulti::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

void CurlMulti::Run(const std::stop_token& stop) {
    // Ends a poll in progress when a stop is requested, so shutdown does not wait for its
    // time-out.
    std::stop_callback wake(stop, [this] { curl_multi_wakeup(multi_); });
    while (!stop.stop_requested()) {
        std::vector<Item> fresh;
        {
            std::lock_guard lock(mutex_);
            // Takes the whole queue in one swap, so the lock is not held during libcurl calls or
            // callbacks, and a callback may call Add.
            fresh.swap(incoming_);
        }
        for (Item& item : fresh) {
            CURLMcode rc = curl_multi_add_handle(multi_, item.easy);
            if (rc != CURLM_OK) {
                Debug::LogError(std::string("curl_multi_add_handle: ") + curl_multi_strerror(rc));
                if (item.done) item.done(item.easy, CURLE_FAILED_INIT);
                std::lock_guard lock(mutex_);
                --pending_;
                continue;
            }
            running_.push_back(std::move(item));
        }
        int still = 0;
        curl_multi_perform(multi_, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            // Copied out first, because removing the handle invalidates msg.
            CURLcode result = msg->data.result;
            curl_multi_remove_handle(multi_, easy);
            auto it = std::find_if(running_.begin(), running_.end(),
                                   [easy](const Item& i) { return i.easy == easy; });
            if (it == running_.end()) continue;
            // The item leaves running_ before the callback, which may free the easy handle; the
            // list then holds no dangling pointer.
            Done done = std::move(it->done);
            running_.erase(it);
            try {
                if (done) done(easy, result);
            } catch (const std::exception& e) {
                Debug::LogException(e);
            }
            std::lock_guard lock(mutex_);
            // Counted down after the callback returns, so Pending() still includes a transfer
            // whose callback is running.
            --pending_;
        }
        // Sleeps until there is socket activity or a wake-up, at most 50 ms with transfers running
        // and 1000 ms when idle.
        curl_multi_poll(multi_, nullptr, 0, running_.empty() ? 1000 : 50, nullptr);
    }
    // Shutting down with transfers in flight (process exit): their owners are gone or going,
    // so nothing is reported; the handles leave the multi handle and are freed.
    for (Item& item : running_) {
        curl_multi_remove_handle(multi_, item.easy);
        curl_easy_cleanup(item.easy);
    }
    std::lock_guard lock(mutex_);
    // Drops both started and queued transfers from the count; the min keeps the unsigned value
    // from wrapping below zero.
    pending_ -= std::min(pending_, running_.size() + incoming_.size());
    running_.clear();
    for (Item& item : incoming_) curl_easy_cleanup(item.easy);
    incoming_.clear();
}

} // namespace engine
