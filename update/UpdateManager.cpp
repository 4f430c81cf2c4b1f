/*
 * Downloads files one event at a time and reports progress, completion and failure to script
 * callbacks. BeginDownload queues a start event; the channel thread takes it, opens a part file
 * and hands the transfer to engine::CurlMulti. The completion checks the file, moves it into place
 * and queues the result in events_back, which the channel thread turns into a notification.
 * Progress skips that queue and goes straight to Sync. Both paths end in OnSyncEvent, which passes
 * the text to the main thread. Init has to run before anything is dispatched.
 */
#include "update/UpdateManager.h"

#include "core/MainThreadActionQueue.h"
#include "engine/log/Debug.h"
#include "engine/platform/Hash.h"
#include "engine/web/CurlMulti.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;
using engine::Debug;

namespace {

// One file in flight. Lives until its transfer ends (the completion holds it), even though
// the worker forgets it as soon as the transfer has started.
struct Download {
    std::string url, localPath, partPath, relativePath, md5, size;
    int expectedSize = 0;
    std::FILE* file = nullptr;
    std::int64_t received = 0;
    bool writeFailed = false;
    // Starts at a value no byte count can have, so the first bytes to arrive always count as news.
    curl_off_t lastReported = -1;
    // Driver thread only: when bytes last arrived, and whether the transfer was given up.
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
    long stallMs = 0;
    bool stalled = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::function<void(const NotiData&)> progress;
    CURL* easy = nullptr;
};

// A short write returns 0, which differs from the chunk's length and makes libcurl end the
// transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* d = static_cast<Download*>(user);
    std::size_t n = size * count;
    if (std::fwrite(data, 1, n, d->file) != n) {
        d->writeFailed = true;
        return 0;
    }
    d->received += static_cast<std::int64_t>(n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
    auto* d = static_cast<Download*>(user);
    // libcurl calls this about once a second even while nothing arrives.
    const auto clock = std::chrono::steady_clock::now();
    // Only growth of the byte count resets the stall clock: 4096 followed by 4096 is silence. A
    // count of 0 is silence too, so waiting for the first byte is limited as well.
    if (now == d->lastReported || now == 0) {
        if (clock - d->lastActivity > std::chrono::milliseconds(d->stallMs)) {
            d->stalled = true;
            // A nonzero return aborts the transfer; the flag lets the completion tell a stall from
            // other aborts.
            return 1;
        }
        return 0;
    }
    d->lastActivity = clock;
    d->lastReported = now;
    // Stays -1 when the server announces no length. The scripts then get, for example,
    // "a/b.lua|4096|-1".
    curl_off_t total = -1;
    curl_easy_getinfo(d->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    if (d->progress)
        d->progress(NotiData(NotiConst::UPDATE_PROGRESS,
                             d->relativePath + "|" + std::to_string(now) + "|" + std::to_string(total)));
    return 0;
}

// Accepts exactly 32 hexadecimal digits in either case, so an empty string or a 40-digit digest
// counts as no MD5 at all.
bool IsHexDigest(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Whether the bytes in the part file are the ones the caller asked for. Downloaded files
// include scripts, so nothing that fails this is installed. Empty when the file may go in
// place; otherwise the reason, which the scripts get after "FAILED|".
std::string CheckDownloaded(const Download& d) {
    // An expected size of 0 or less means the size is unknown and skips this test.
    if (d.expectedSize > 0 && d.received != d.expectedSize)
        return d.relativePath + " failed its size check: expected " + std::to_string(d.expectedSize) + " bytes, got " +
               std::to_string(d.received);
    // Without a usable digest the size test above is the only one; the completion logs a warning
    // when it installs such a file.
    if (!IsHexDigest(d.md5)) return {};
    // Read back in pieces: the file may be large, and its bytes are in the page cache.
    std::string actual = engine::Md5HexOfFile(d.partPath);
    if (actual.empty()) return d.relativePath + " failed its MD5 check: cannot read " + d.partPath;
    // The caller's digest may be in upper case, so a lowercase copy is compared while the message
    // quotes the original.
    std::string expected = d.md5;
    std::transform(expected.begin(), expected.end(), expected.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (actual != expected)
        return d.relativePath + " failed its MD5 check: expected " + d.md5 + ", got " + actual;
    return {};
}

} // namespace

UpdateManager* UpdateManager::GetInstance() {
    static UpdateManager instance;
    return &instance;
}

// The channel thread uses this object, so it is stopped before the members go away.
UpdateManager::~UpdateManager() { OnFinish(); }

std::size_t UpdateManager::DownloadsInFlight() { return inFlight_.load(); }

engine::Jobs::Account& UpdateManager::Work() {
    static engine::Jobs::Account& account =
        engine::Jobs::GetAccount("UpdateManager", engine::Jobs::Patience::Yield());
    return account;
}

// The Busy token travels with the event and is released only when the dispatched copy goes out of
// scope, so the account covers waiting and handling alike. The token is made before locking, to
// hold the lock just for the push.
void UpdateManager::Queue(std::mutex& lock, std::deque<Queued>& queue, ThreadEvent ev) {
    Queued q{std::move(ev), engine::Jobs::Busy(Work())};
    std::lock_guard guard(lock);
    queue.push_back(std::move(q));
}

std::size_t UpdateManager::WorkPending() {
    // With no channel thread nothing would drain the queues, so leftover events do not count as
    // pending work.
    if (!thread.running()) return 0;
    std::size_t n = inFlight_.load();
    {
        std::lock_guard lock(m_lockObject);
        n += events.size();
    }
    std::lock_guard lock(mback_lockObject);
    return n + events_back.size();
}

// Call this on the main thread, where queued actions read the three callbacks without a lock. The
// old channel is stopped before the callbacks change and the new one starts. m_SyncEvent needs its
// lock because Sync reads it from other threads.
void UpdateManager::Init(Callback<std::string> progressCallback, Callback<std::string> messageCallback,
                         Callback<std::string> singleCompleteCallback) {
    {
        std::lock_guard lock(syncLock_);
        m_SyncEvent = [this](const NotiData& data) { OnSyncEvent(data); };
    }
    OnFinish();
    onProgressCallback = std::move(progressCallback);
    onMessageCallback = std::move(messageCallback);
    onSingleCompleteCallback = std::move(singleCompleteCallback);
    thread = engine::Jobs::StartThread("update-channel", [this](std::stop_token stop) { OnUpdate(stop); });
}

void UpdateManager::OnFinish() { thread.Stop(); }

void UpdateManager::BeginDownload(const std::string& url, const std::string& localPath, const std::string& relativePath,
                                  const std::string& md5, int size) {
    // Event parameters are strings in a fixed order that OnDownloadFile relies on; the size is
    // turned into text here and parsed again there.
    AddEvent(ThreadEvent{NotiConst::START_DOWNLOAD, {url, localPath, relativePath, md5, std::to_string(size)}});
}

void UpdateManager::AddEvent(ThreadEvent ev) { Queue(m_lockObject, events, std::move(ev)); }

void UpdateManager::OnUpdate(const std::stop_token& stop) {
    // Each round handles at most one event from each queue and then sleeps, so ten queued starts
    // need ten rounds. Events left over at a stop stay queued for the thread of a later Init.
    while (!stop.stop_requested()) {
        {
            std::lock_guard lock(m_lockObject);
            if (!events.empty()) {
                Queued q = std::move(events.front());
                events.pop_front();
                // Runs with m_lockObject held, so a handler must not call AddEvent: std::mutex is
                // not recursive. The same goes for events_back below.
                Dispatch(q.ev);
            }
        }
        {
            std::lock_guard lock(mback_lockObject);
            if (!events_back.empty()) {
                Queued q = std::move(events_back.front());
                events_back.pop_front();
                Dispatch(q.ev);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Routes an event by its key and ignores unknown ones. An exception is logged and the loop goes
// on, so a start refused by OnDownloadFile shows up in the log and not in a script callback.
void UpdateManager::Dispatch(const ThreadEvent& ev) {
    try {
        if (ev.Key == NotiConst::UPDATE_MESSAGE)
            OnMessageNotify(ev.evParams);
        else if (ev.Key == NotiConst::COMPLETE_DOWNLOAD)
            OnDownloadNotify(ev.evParams);
        else if (ev.Key == NotiConst::START_DOWNLOAD)
            OnDownloadFile(ev.evParams);
    } catch (const std::exception& e) {
        Debug::LogError(e.what());
    }
}

// Called from the channel thread and from the transfer's progress callback. The handler is copied
// under the lock and called after its release, so it never runs with syncLock_ held.
void UpdateManager::Sync(const NotiData& data) {
    std::function<void(const NotiData&)> sync;
    {
        std::lock_guard lock(syncLock_);
        sync = m_SyncEvent;
    }
    if (sync) sync(data);
}

void UpdateManager::OnDownloadFile(const std::vector<std::string>& evParams) {
    if (evParams.size() < 5) throw std::runtime_error("StartDownload needs 5 arguments");
    auto d = std::make_shared<Download>();
    d->url = evParams[0];
    d->localPath = evParams[1];
    d->relativePath = evParams[2];
    d->md5 = evParams[3];
    std::size_t used = 0;
    int size = std::stoi(evParams[4], &used, 10);
    // std::stoi stops at the first character it cannot use: "12x" gives 12 with 2 of 3 characters
    // used and is refused. Text with no number or one out of range makes std::stoi itself throw.
    if (used != evParams[4].size()) throw std::runtime_error("Input string was not in a correct format: " + evParams[4]);
    d->size = std::to_string(size);
    d->expectedSize = size;

    // Checked before any folder or file is created, so a bad URL leaves nothing on disk.
    CURLU* parsed = curl_url();
    CURLUcode bad = curl_url_set(parsed, CURLUPART_URL, d->url.c_str(), 0);
    curl_url_cleanup(parsed);
    if (bad != CURLUE_OK) throw std::runtime_error("Invalid URI: " + d->url + ": " + curl_url_strerror(bad));

    fs::path local(d->localPath);
    std::error_code ec;
    // If the existence test itself fails it yields false, and create_directories then reports the
    // real error.
    if (local.has_parent_path() && !fs::exists(local.parent_path(), ec)) {
        fs::create_directories(local.parent_path(), ec);
        if (ec) throw std::runtime_error("Cannot create " + local.parent_path().string() + ": " + ec.message());
    }
    // The body goes to a part file first, so a failed transfer never destroys the file that
    // was there before.
    d->partPath = d->localPath + ".part";
    d->file = std::fopen(d->partPath.c_str(), "wb");
    if (!d->file) throw std::runtime_error("Cannot write " + d->partPath + ": " + std::strerror(errno));

    engine::CurlGlobalInit();
    CURL* easy = curl_easy_init();
    d->easy = easy;
    d->stallMs = std::max(1L, stallTimeoutMs.load());
    // Restarts the stall clock, so time spent creating folders is not held against the transfer.
    d->lastActivity = std::chrono::steady_clock::now();
    d->progress = [this](const NotiData& data) { Sync(data); };
    engine::CurlCommonOptions(easy);
    curl_easy_setopt(easy, CURLOPT_URL, d->url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    // libcurl gets a raw pointer; it stays valid because the completion lambda below owns a
    // reference to the Download.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, d.get());
    // Progress calls are off by default, and both the stall check and the scripts' progress depend
    // on them.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, d.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, d->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    // Turns a status of 400 or above into a failed transfer, so an error page is not taken for the
    // file.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // Counted only after the checks above that throw, so a refused start leaves the count
    // unchanged.
    inFlight_.fetch_add(1);
    // The transfer counts as work in flight until its result is queued for the channel.
    auto busy = std::make_shared<engine::Jobs::Busy>(Work());
    engine::CurlMulti::Instance().Add(easy, [d, busy](CURL* e, CURLcode result) {
        // A failed close can mean the last bytes never reached the disk.
        const bool closeFailed = std::fclose(d->file) != 0;
        d->file = nullptr;
        // The stall comes first because libcurl would report it merely as an abort by callback.
        // Later steps run only while this string is empty, so the first failure is the one
        // reported.
        std::string error;
        if (d->stalled)
            error = "Download stalled: nothing received for " + std::to_string(d->stallMs) + " ms";
        else if (result != CURLE_OK)
            error = d->errorBuffer[0] ? d->errorBuffer : curl_easy_strerror(result);
        else if (d->writeFailed || closeFailed)
            error = "Cannot write " + d->partPath;
        if (error.empty()) {
            // Reads the part file back, which needs the close above to have flushed it.
            error = CheckDownloaded(*d);
            if (!error.empty()) Debug::LogError(error);
        }
        std::error_code ec;
        if (error.empty()) {
            // The part file lies beside its target, so this is a rename within one folder that
            // replaces any older file there.
            fs::rename(d->partPath, d->localPath, ec);
            if (ec) error = "Cannot write " + d->localPath + ": " + ec.message();
        }
        if (error.empty() && !IsHexDigest(d->md5))
            Debug::LogWarning("Installed " + d->relativePath + " without an MD5 check: \"" + d->md5 +
                              "\" is not a 32-digit hexadecimal digest");
        if (!error.empty()) fs::remove(d->partPath, ec);
        curl_easy_cleanup(e);
        ThreadEvent ev = error.empty()
                             ? ThreadEvent{NotiConst::COMPLETE_DOWNLOAD, {d->relativePath, d->md5, d->size}}
                             : ThreadEvent{NotiConst::UPDATE_MESSAGE, {"FAILED", error}};
        // The result is queued before inFlight_ drops. WorkPending reads inFlight_ first and
        // events_back last, so it sees a finished transfer in one of them until the channel takes
        // the event out.
        Queue(mback_lockObject, events_back, std::move(ev));
        inFlight_.fetch_sub(1);
        // Ended only after the queued event holds a Busy of its own, so the account does not fall
        // idle between transfer and notification.
        busy->End();
    });
}

// Produces the scripts' "FAILED|reason" text; an event with fewer than two parameters is ignored.
void UpdateManager::OnMessageNotify(const std::vector<std::string>& evParams) {
    if (evParams.size() < 2) return;
    Sync(NotiData(NotiConst::UPDATE_MESSAGE, evParams[0] + "|" + evParams[1]));
}

void UpdateManager::OnDownloadNotify(const std::vector<std::string>& evParams) {
    if (evParams.size() < 3) return;
    // The last part is the size the caller asked for, not the bytes received: a request with size
    // 0 reports 0 whatever arrived.
    Sync(NotiData(NotiConst::COMPLETE_DOWNLOAD, evParams[0] + "|" + evParams[1] + "|" + evParams[2]));
}

void UpdateManager::OnSyncEvent(const NotiData& data) {
    // A pointer to the member, rather than a copy of the callback, is what lets the action look
    // the field up later.
    Callback<std::string> UpdateManager::*chosen = nullptr;
    if (data.evName == NotiConst::UPDATE_MESSAGE)
        chosen = &UpdateManager::onMessageCallback;
    else if (data.evName == NotiConst::UPDATE_PROGRESS)
        chosen = &UpdateManager::onProgressCallback;
    else if (data.evName == NotiConst::COMPLETE_DOWNLOAD)
        chosen = &UpdateManager::onSingleCompleteCallback;
    else
        return;
    // The callback is read when the action runs, on the main thread, as it is set then.
    MainThreadActionQueue::Add([this, chosen, param = data.evParam] {
        // Invoking a local copy lets the callback replace the field while it runs.
        Callback<std::string> cb = this->*chosen;
        if (cb) cb.Invoke(param);
    });
}
