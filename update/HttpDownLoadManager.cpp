/*
 * Runs a batch of file downloads a few at a time and adds up the figures for display.
 * StartDownload drops the previous batch, queues a downloader per file and starts the first ones;
 * a completion report then moves its downloader to the completed list and starts the next in the
 * queue. When the completed count reaches the batch size, the completion callback runs. The mutex
 * is recursive because methods call one another while holding it. Reports lock the owner first and
 * the manager second, an order new code must keep.
 */
#include "update/HttpDownLoadManager.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {
constexpr float kPerKB = 1.0f / 1024.0f;

// Counts from its own first call, so the first result is close to zero.
double SecondsSinceStart() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

HttpDownLoadManager::HttpDownLoadManager()
    : realtimeSinceStartup(SecondsSinceStart), owner_(std::make_shared<Owner>()) {
    owner_->manager = this;
}

HttpDownLoadManager::~HttpDownLoadManager() {
    {
        // Taking this lock waits for a report that is already inside the manager; later reports
        // find the null pointer and do nothing.
        std::lock_guard lock(owner_->mutex);
        owner_->manager = nullptr;
    }
    Clear();
}

void HttpDownLoadManager::StartDownload(const PathList& pathList, std::function<void(bool)> pause,
                                        std::function<void()> completed) {
    std::lock_guard lock(mutex_);
    // Must come before the assignments below, as it resets the counters and both callbacks.
    Clear();
    needDownloadNum = static_cast<int>(pathList.size());
    pauseCallback = std::move(pause);
    completedCallback = std::move(completed);
    for (const auto& [url, size] : pathList) {
        needDownloadList.push_back(HttpDownloader::Create(url, size));
        needDownloadLength += size;
    }
    // Each call starts at most one download, so this fills the slots. With 3 files and 5 slots,
    // the last two calls find the queue empty and return.
    for (int i = 0; i < maxDownloadNum; ++i) StartStep();
    Pause(false);
}

void HttpDownLoadManager::StartStep() {
    std::lock_guard lock(mutex_);
    if (IsDoneLocked()) {
        isDownloading_ = false;
        // Once per batch: an empty batch reaches here on every one of the first start steps.
        auto completed = std::move(completedCallback);
        completedCallback = nullptr;
        // Runs with the mutex held, so other threads wait while this one may call back into the
        // manager. Being a local copy, the function survives a Clear or StartDownload made from
        // inside it.
        if (completed) completed();
        return;
    }
    // Not done, yet nothing is queued: the last files are still in transfer.
    if (needDownloadList.empty()) return;
    auto downloader = needDownloadList.front();
    needDownloadList.erase(needDownloadList.begin());
    downloadingList[downloader->filePath()] = downloader;
    std::uint64_t generation = generation_;
    // The lambda shares ownership of the owner block, not of the manager, so the block's lock
    // stays valid after the manager is gone.
    downloader->Download([owner = owner_, generation](const std::string& filePath) {
        std::lock_guard lock(owner->mutex);
        if (owner->manager) owner->manager->OnComplete(generation, filePath);
    });
}

void HttpDownLoadManager::OnComplete(std::uint64_t generation, const std::string& filePath) {
    std::lock_guard lock(mutex_);
    // Clear raises the number, so a report started under 4 is ignored once the batch is 5, even if
    // the same path is downloading again.
    if (generation != generation_) return;
    auto it = downloadingList.find(filePath);
    if (it == downloadingList.end()) return;
    completedList.push_back(it->second);
    downloadingList.erase(it);
    StartStep();
}

// Zero of zero counts as done, which covers an empty batch and a cleared manager. The caller holds
// the mutex.
bool HttpDownLoadManager::IsDoneLocked() const { return static_cast<int>(completedList.size()) >= needDownloadNum; }

bool HttpDownLoadManager::IsDone() {
    std::lock_guard lock(mutex_);
    return IsDoneLocked();
}

// The callback receives the downloading state, not the pause flag: Pause(true) reports false, and
// Pause(false) reports true unless the batch is done.
void HttpDownLoadManager::Pause(bool b) {
    std::function<void(bool)> report;
    bool state;
    {
        std::lock_guard lock(mutex_);
        // A batch that is already complete (an empty one) does not start downloading again.
        isDownloading_ = !b && !IsDoneLocked();
        for (auto& [path, d] : downloadingList) d->Pause(b);
        report = pauseCallback;
        state = isDownloading_;
    }
    if (report) report(state);
}

void HttpDownLoadManager::Clear() {
    std::lock_guard lock(mutex_);
    ++generation_;
    isDownloading_ = false;
    for (auto& [path, d] : downloadingList)
        if (d->isRunning()) d->Close();
    needDownloadList.clear();
    downloadingList.clear();
    completedList.clear();
    completedCallback = nullptr;
    needDownloadNum = 0;
    lastSpeedTime = 0.0f;
    downloadedLength_New = 0.0f;
    downloadedLength_Old = 0.0f;
    needDownloadLength = 0;
    pauseCallback = nullptr;
}

// Includes the partial bytes of running downloads, so the figure grows between completions. Bytes
// are summed as integers and turned into KB once, at the end.
float HttpDownLoadManager::DownloadedLengthLocked() const {
    std::int64_t sum = 0;
    for (const auto& d : completedList) sum += d->downloadLength();
    for (const auto& [path, d] : downloadingList) sum += d->downloadLength();
    return static_cast<float>(sum) * kPerKB;
}

float HttpDownLoadManager::GetDownloadedLength() {
    std::lock_guard lock(mutex_);
    return DownloadedLengthLocked();
}

float HttpDownLoadManager::GetNeedDownloadLength() {
    std::lock_guard lock(mutex_);
    return static_cast<float>(needDownloadLength) * kPerKB;
}

float HttpDownLoadManager::GetProgress() { return GetDownloadedLength() / GetNeedDownloadLength(); }

// Samples the total at most once a second and returns the growth between the last two samples, in
// KB. Samples of 300 and 450 give 150, and calls within the next second repeat it, which keeps the
// display steady.
float HttpDownLoadManager::GetDownloadSpeed() {
    std::lock_guard lock(mutex_);
    float now = static_cast<float>(realtimeSinceStartup());
    if (now >= lastSpeedTime + 1.0f) {
        lastSpeedTime = now;
        downloadedLength_Old = downloadedLength_New;
        downloadedLength_New = DownloadedLengthLocked();
    }
    return downloadedLength_New - downloadedLength_Old;
}

std::string HttpDownLoadManager::SizeText(float kb, const char* kbUnit, const char* mbUnit) {
    char text[64];
    // Rounding half away from zero, as the display formats "0" and "0.0" do.
    if (kb < 1024.0f) {
        // Rounded beforehand because printf may round halves to even: 512.5 becomes "513KB", not
        // "512KB". Likewise 1280 KB is 1.25 MB and shows as "1.3MB".
        std::snprintf(text, sizeof text, "%.0f%s", std::round(static_cast<double>(kb)), kbUnit);
    } else {
        double mb = static_cast<double>(kb * kPerKB);
        std::snprintf(text, sizeof text, "%.1f%s", std::round(mb * 10.0) / 10.0, mbUnit);
    }
    return text;
}

std::string HttpDownLoadManager::GetDownloadedLengthStr() { return SizeText(GetDownloadedLength()); }

std::string HttpDownLoadManager::GetNeedDownloadLengthStr() { return SizeText(GetNeedDownloadLength()); }

// Shows the amount received over the total, such as "512KB/2.0MB", not the remainder.
std::string HttpDownLoadManager::GetDownloadLeftStr() { return GetDownloadedLengthStr() + "/" + GetNeedDownloadLengthStr(); }

std::string HttpDownLoadManager::GetDownloadSpeedStr() { return SizeText(GetDownloadSpeed(), "KB/S", "MB/S"); }

std::string HttpDownLoadManager::GetDownloadedFilesNumStr() {
    std::lock_guard lock(mutex_);
    return std::to_string(completedList.size()) + "/" + std::to_string(needDownloadNum);
}

bool HttpDownLoadManager::isDownloading() {
    std::lock_guard lock(mutex_);
    return isDownloading_;
}

// Sets only the flag; running transfers are neither paused nor resumed, and no callback is run.
void HttpDownLoadManager::SetIsDownloading(bool value) {
    std::lock_guard lock(mutex_);
    isDownloading_ = value;
}
