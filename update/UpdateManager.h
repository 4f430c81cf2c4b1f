#pragma once
// The transfer channel of the hot update. Callers queue requests; a dedicated thread of the
// jobs service ("update-channel") takes them one at a time and starts an asynchronous download for each (libcurl multi handle);
// every report reaches the scripts on the main thread through MainThreadActionQueue.
#include "core/Callback.h"
#include "engine/jobs/Jobs.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct NotiConst {
    static inline const std::string START_DOWNLOAD = "StartDownload";
    static inline const std::string UPDATE_MESSAGE = "UpdateMessage";
    static inline const std::string COMPLETE_DOWNLOAD = "CompleteDownload";
    static inline const std::string UPDATE_PROGRESS = "UpdateProgress";
};

struct ThreadEvent {
    std::string Key;
    std::vector<std::string> evParams;
};

struct NotiData {
    NotiData(std::string name, std::string param) : evName(std::move(name)), evParam(std::move(param)) {}
    std::string evName;
    std::string evParam;
};

class UpdateManager {
public:
    static UpdateManager* GetInstance();

    // Stops a worker started earlier, keeps the callbacks and starts a new worker.
    void Init(Callback<std::string> progressCallback, Callback<std::string> messageCallback,
              Callback<std::string> singleCompleteCallback);
    // Queues one download; returns at once. `md5` and `size` are echoed in the completion.
    // Downloaded files include scripts, so they are checked before they go in place: the
    // length when `size` > 0, the MD5 when `md5` is a 32-digit hexadecimal digest (either
    // case). A file that fails stays out (the old one is kept) and the scripts get
    // "FAILED|<relativePath> failed its ... check: expected ..., got ...".
    void BeginDownload(const std::string& url, const std::string& localPath, const std::string& relativePath,
                       const std::string& md5, int size);
    // Stops the worker (after the event it is handling) and forgets it.
    void OnFinish();

    void AddEvent(ThreadEvent ev);
    void OnSyncEvent(const NotiData& data);

    Callback<std::string> onProgressCallback;
    Callback<std::string> onMessageCallback;
    Callback<std::string> onSingleCompleteCallback;

    // A download that receives nothing for this long fails ("FAILED|Download stalled: ...")
    // instead of keeping the scripts waiting for a report that never comes.
    static inline std::atomic<long> stallTimeoutMs{30000};

    // Downloads started and not yet ended (for hosts that wait before quitting, and tests).
    static std::size_t DownloadsInFlight();
    // Requests and results still queued plus downloads in flight, while a worker runs.
    std::size_t WorkPending();

    ~UpdateManager();

private:
    UpdateManager() = default;
    void OnUpdate(const std::stop_token& stop);
    void Dispatch(const ThreadEvent& ev);
    void OnDownloadFile(const std::vector<std::string>& evParams);
    void OnMessageNotify(const std::vector<std::string>& evParams);
    void OnDownloadNotify(const std::vector<std::string>& evParams);
    void Sync(const NotiData& data);

    engine::Jobs::Thread thread;
    // A queued event counts as work in flight ("UpdateManager") until it has been handled.
    struct Queued {
        ThreadEvent ev;
        engine::Jobs::Busy busy;
    };
    static engine::Jobs::Account& Work();
    static void Queue(std::mutex& lock, std::deque<Queued>& queue, ThreadEvent ev);
    // Set by Init on the main thread, called from the worker and the transfer thread.
    std::mutex syncLock_;
    std::function<void(const NotiData&)> m_SyncEvent;

    static inline std::mutex m_lockObject;
    static inline std::mutex mback_lockObject;
    static inline std::deque<Queued> events;
    static inline std::deque<Queued> events_back;
    static inline std::atomic<std::size_t> inFlight_{0};
};
