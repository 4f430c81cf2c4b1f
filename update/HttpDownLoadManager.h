#pragma once
// A batch of HttpDownloaders, at most `maxDownloadNum` at a time, with the figures a
// download screen shows. Completion reports arrive on the downloaders' threads; every
// collection is guarded by one lock.
#include "update/HttpDownloader.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class HttpDownLoadManager {
public:
    using PathList = std::vector<std::pair<std::string, std::int64_t>>;

    HttpDownLoadManager();
    ~HttpDownLoadManager();

    // `pathList` maps each file's URL to its expected size in bytes, in the order given.
    void StartDownload(const PathList& pathList, std::function<void(bool)> pauseCallback,
                       std::function<void()> completedCallback);
    void StartDownload(const std::map<std::string, std::int64_t>& pathList, std::function<void(bool)> pauseCallback,
                       std::function<void()> completedCallback) {
        StartDownload(PathList(pathList.begin(), pathList.end()), std::move(pauseCallback), std::move(completedCallback));
    }
    void Pause(bool b);
    void Clear();

    bool IsDone();
    float GetProgress();
    float GetDownloadedLength();
    float GetNeedDownloadLength();
    float GetDownloadSpeed();
    std::string GetDownloadedLengthStr();
    std::string GetNeedDownloadLengthStr();
    std::string GetDownloadLeftStr();
    std::string GetDownloadSpeedStr();
    std::string GetDownloadedFilesNumStr();

    // "512KB", "1.0MB": the size rule of the figures, for a value in KB.
    static std::string SizeText(float kb, const char* kbUnit = "KB", const char* mbUnit = "MB");

    bool isDownloading();
    void SetIsDownloading(bool value);

    int maxDownloadNum = 5;
    // Seconds since start-up; replaceable so that the speed sampling can be tested.
    std::function<double()> realtimeSinceStartup;

private:
    void StartStep();
    void OnComplete(std::uint64_t generation, const std::string& filePath);
    bool IsDoneLocked() const;
    float DownloadedLengthLocked() const;

    std::recursive_mutex mutex_;
    bool isDownloading_ = false;
    std::vector<std::shared_ptr<HttpDownloader>> needDownloadList;
    std::map<std::string, std::shared_ptr<HttpDownloader>> downloadingList;
    std::vector<std::shared_ptr<HttpDownloader>> completedList;
    int needDownloadNum = 0;
    float lastSpeedTime = 0.0f;
    float downloadedLength_New = 0.0f;
    float downloadedLength_Old = 0.0f;
    std::int64_t needDownloadLength = 0;
    std::function<void(bool)> pauseCallback;
    std::function<void()> completedCallback;
    // Reports of a batch that Clear() dropped must not touch the next batch.
    std::uint64_t generation_ = 0;
    // Lets a report that arrives while (or after) the manager is destroyed find it gone.
    struct Owner {
        std::mutex mutex;
        HttpDownLoadManager* manager = nullptr;
    };
    std::shared_ptr<Owner> owner_;
};
