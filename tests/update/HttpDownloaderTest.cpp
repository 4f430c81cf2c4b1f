/*
 * Tests single downloads and the batch manager against a local HTTP peer whose URLs select its
 * behaviour: a body of a given size, an error status, a body cut short, or one sent slowly.
 * Reports can arrive from another thread, so tests collect them under a lock or in atomics and
 * wait with a time limit. Files land in a temporary data folder under a path built from the URL,
 * first beside a temporary name and then moved. Objects captured by reference in callbacks must
 * outlive the transfer.
 */
#include "update/HttpDownLoadManager.h"
#include "update/HttpDownloader.h"

#include "engine/log/Debug.h"
#include "tests/update/UpdateTestUtil.h"
#include "update/UpdatePaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>

using namespace updatetest;
using engine::LogLevel;
using engine::ScopedLogCapture;

namespace {

// Waits for a downloader's report (or for it to give up without one).
struct Report {
    // Guards paths, which the reporting thread fills while the test thread waits or reads.
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> paths;
    void Add(const std::string& p) {
        std::lock_guard lock(mutex);
        paths.push_back(p);
        cv.notify_all();
    }
    // The condition is checked under the lock before sleeping, so a report that arrived earlier is
    // not missed and a spurious wake-up is ignored. It accepts n or more, so a test that cares
    // about duplicates must compare the count itself. Returns false when the limit passes.
    bool WaitFor(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, limit, [&] { return paths.size() >= n; });
    }
};

// Polls every 2 ms for states that have no condition variable, such as a log line or a byte count.
// The condition is tested before the clock, so one that already holds succeeds whatever the limit.
bool WaitUntil(const std::function<bool()>& f, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!f()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so nothing runs without a
        // working peer.
        ASSERT_TRUE(Peer().ok());
        std::string root = dir.path().string();
        UpdatePaths::persistentDataPath = [root] { return root; };
    }
    void TearDown() override { UpdatePaths::persistentDataPath = nullptr; }
    TempDir dir;
};

} // namespace

TEST_F(DownloaderTest, CompleteFilesMoveIntoPlace) {
    // The sizes include 2048 and its neighbours, where a mistake at a buffer edge would show, and
    // one much longer body.
    for (std::int64_t size : {1, 2047, 2048, 2049, 300000}) {
        std::string url = Peer().Url("/size/" + std::to_string(size));
        auto d = HttpDownloader::Create(url, size);
        // The whole URL, scheme and host included, is appended to the data folder, so equal paths
        // on different hosts do not collide.
        EXPECT_EQ(d->realFilePath(), dir.path().string() + "/" + url);
        EXPECT_EQ(d->tempFilePath(), d->realFilePath() + ".bmp");
        Report report;
        d->Download([&](const std::string& p) { report.Add(p); });
        ASSERT_TRUE(report.WaitFor(1)) << size;
        // The callback receives the URL and not the path of the file on disk.
        EXPECT_EQ(report.paths[0], url);
        EXPECT_TRUE(d->isDone());
        EXPECT_FALSE(d->isDownloading());
        EXPECT_FLOAT_EQ(d->progress(), 1.0f);
        EXPECT_EQ(d->downloadLength(), size);
        EXPECT_EQ(ReadFile(d->realFilePath()), peers::Pattern(static_cast<std::size_t>(size)));
        EXPECT_FALSE(fs::exists(d->tempFilePath()));
    }
    // Every request asked for the whole file from its first byte.
    auto ranges = nlohmann::json::parse(Shell("curl -s " + Peer().Url("/ranges")));
    ASSERT_FALSE(ranges.empty());
    for (auto& r : ranges) EXPECT_EQ(r, "bytes=0-");
}

TEST_F(DownloaderTest, ZeroSizeCompletesWithoutARequest) {
    // Nobody listens there: a request would fail.
    auto d = HttpDownloader::Create("http://127.0.0.1:1/empty.txt", 0);
    Report report;
    d->Download([&](const std::string& p) { report.Add(p); });
    ASSERT_TRUE(report.WaitFor(1));
    EXPECT_TRUE(d->isDone());
    // The file must exist even though nothing was transferred, since an empty file is still part
    // of the content.
    EXPECT_TRUE(fs::exists(d->realFilePath()));
    EXPECT_EQ(fs::file_size(d->realFilePath()), 0u);
}

TEST_F(DownloaderTest, LongerBodyIsCompleteAndStaleTempBytesVanish) {
    std::string url = Peer().Url("/size/3000");
    // The expected size is a minimum: 3000 bytes against 1000 is complete, and the whole body is
    // kept.
    auto d = HttpDownloader::Create(url, 1000);
    // These bytes are longer than the new body, so if the temporary file were not truncated, a
    // tail of z would end up in the result.
    WriteFile(d->tempFilePath(), std::string(50000, 'z'));  // an earlier, longer attempt
    WriteFile(d->realFilePath(), "old version");
    Report report;
    d->Download([&](const std::string& p) { report.Add(p); });
    ASSERT_TRUE(report.WaitFor(1));
    EXPECT_EQ(ReadFile(d->realFilePath()), peers::Pattern(3000));
}

TEST_F(DownloaderTest, FailuresEndAsIncompleteOrHandled) {
    // A 404 is still reported to the caller, though nothing is installed and isDone stays false.
    // The other failures only log the bytes received against those expected, such as 1000/5000 for
    // a body cut short and 0/10 when no connection is made.
    struct Case {
        std::string url;
        std::int64_t size;
        bool reported;
        std::string error;
    } cases[] = {
        {Peer().Url("/status/404"), 10, true, Peer().Url("/status/404") + " not found!!!"},
        {Peer().Url("/status/500"), 10, false, "can not download full:" + Peer().Url("/status/500") + ","},
        {Peer().Url("/short/5000/1000"), 5000, false, "can not download full:" + Peer().Url("/short/5000/1000") + ",1000/5000"},
        {Peer().Url("/size/100"), 200, false, "can not download full:" + Peer().Url("/size/100") + ",100/200"},
        {"http://127.0.0.1:1/none", 10, false, "can not download full:http://127.0.0.1:1/none,0/10"},
    };
    for (const auto& c : cases) {
        ScopedLogCapture log;
        auto d = HttpDownloader::Create(c.url, c.size);
        Report report;
        d->Download([&](const std::string& p) { report.Add(p); });
        auto logged = [&] { return LoggedWithPrefix(*log, LogLevel::Error, c.error); };
        ASSERT_TRUE(WaitUntil(logged)) << c.url;
        if (c.reported) {
            EXPECT_TRUE(report.WaitFor(1)) << c.url;
        }
        // Leaves a moment for an unwanted report to arrive, since the error line may be logged
        // before it. The exact count is then read under the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard lock(report.mutex);
        EXPECT_EQ(report.paths.size(), c.reported ? 1u : 0u) << c.url;
        EXPECT_FALSE(d->isDone()) << c.url;
        EXPECT_FALSE(fs::exists(d->realFilePath())) << c.url;
    }
}

TEST_F(DownloaderTest, UrlsLeavingTheDataFolderAreRefused) {
    // The parent steps come as plain dots, as percent escapes in both letter cases, and escaped
    // twice: %252e becomes %2e after one decoding and a dot only after the second.
    for (std::string path : {"/a/../../../escape.txt", "/a/%2e%2e/%2E%2E/%2e%2e/escape.txt", "/%252e%252e/x"}) {
        ScopedLogCapture log;
        std::string url = Peer().Url(path);
        auto d = HttpDownloader::Create(url, 10);
        Report report;
        d->Download([&](const std::string& p) { report.Add(p); });
        // Checked without waiting, so the refusal has to happen inside Download itself, before any
        // transfer starts.
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Refused download outside the persistent data folder:" + url));
        EXPECT_FALSE(d->isDownloading());
    }
    // Dots inside a name are not a parent step, so "b..c" and "..d" must stay allowed.
    EXPECT_TRUE(HttpDownloader::IsSafeRelativePath("http://h/a/b..c/..d"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escape.txt"));
}

TEST_F(DownloaderTest, PauseHoldsTheNextChunkUntilResume) {
    std::string url = Peer().Url("/slow/40960/5");
    auto d = HttpDownloader::Create(url, 40960);
    Report report;
    d->Download([&](const std::string& p) { report.Add(p); });
    // Waiting for the first bytes makes sure that the pause falls within the body and not before
    // the request.
    ASSERT_TRUE(WaitUntil([&] { return d->downloadLength() > 0; }));
    d->Pause(true);
    // A chunk already being read may still be counted after Pause, so the length is sampled only
    // once that has settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::int64_t held = d->downloadLength();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(d->downloadLength(), held);
    // Without this check a transfer that had already finished would also show an unchanging
    // length, and the test would prove nothing.
    EXPECT_LT(held, 40960);
    d->Pause(false);
    ASSERT_TRUE(report.WaitFor(1));
    EXPECT_EQ(ReadFile(d->realFilePath()), peers::Pattern(40960));
}

TEST_F(DownloaderTest, CloseStopsAfterTheCurrentChunk) {
    ScopedLogCapture log;
    std::string url = Peer().Url("/slow/40960/10");
    auto d = HttpDownloader::Create(url, 40960);
    Report report;
    d->Download([&](const std::string& p) { report.Add(p); });
    ASSERT_TRUE(WaitUntil([&] { return d->downloadLength() > 0; }));
    d->Close();
    // Closing early ends like any incomplete transfer, with the error line and no installed file.
    ASSERT_TRUE(WaitUntil([&] { return LoggedWithPrefix(*log, LogLevel::Error, "can not download full:" + url + ","); }));
    EXPECT_FALSE(d->isDone());
    EXPECT_FALSE(fs::exists(d->realFilePath()));
    // Each object downloads once.
    d->Download([&](const std::string& p) { report.Add(p); });
    EXPECT_FALSE(report.WaitFor(1, std::chrono::milliseconds(100)));
}

TEST_F(DownloaderTest, AStalledTransferEndsIncompleteButAPauseDoesNot) {
    ScopedLogCapture log;
    // The time-out is shared by every downloader, so its old value is kept and put back below.
    const long before = HttpDownloader::stallTimeoutMs.load();
    HttpDownloader::stallTimeoutMs = 300;
    // Paused for longer than the time-out, on a body that keeps coming: completes.
    std::string steady = Peer().Url("/slow/40960/5");
    auto paused = HttpDownloader::Create(steady, 40960);
    Report pausedReport;
    paused->Download([&](const std::string& p) { pausedReport.Add(p); });
    ASSERT_TRUE(WaitUntil([&] { return paused->downloadLength() > 0; }));
    paused->Pause(true);
    // 600 ms is twice the time-out, so the transfer can only survive if paused time does not count
    // as a stall.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    paused->Pause(false);
    // A body whose next piece comes only after 3 s: given up.
    std::string stalled = Peer().Url("/slow/4096/3000");
    auto d = HttpDownloader::Create(stalled, 4096);
    Report report;
    d->Download([&](const std::string& p) { report.Add(p); });
    const bool gaveUp = WaitUntil([&] {
        return LoggedWithPrefix(*log, LogLevel::Error, "can not download full:" + stalled + ",");
    }, std::chrono::seconds(10));
    const bool completed = pausedReport.WaitFor(1);
    // Both outcomes are stored first and asserted afterwards, because a failing ASSERT would leave
    // the test at once and skip this restore.
    HttpDownloader::stallTimeoutMs = before;
    ASSERT_TRUE(gaveUp);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Download failed:" + stalled + ": nothing received for 300 ms"));
    EXPECT_FALSE(d->isDone());
    EXPECT_FALSE(report.WaitFor(1, std::chrono::milliseconds(50)));
    ASSERT_TRUE(completed);
    EXPECT_EQ(ReadFile(paused->realFilePath()), peers::Pattern(40960));
}

TEST_F(DownloaderTest, GetLengthAsksTheServer) {
    ScopedLogCapture log;
    EXPECT_EQ(HttpDownloader::GetLength(Peer().Url("/size/12345")), 12345);
    // Failure gives 0, the same as an empty file would, so only the log tells the two apart.
    EXPECT_EQ(HttpDownloader::GetLength(Peer().Url("/status/404")), 0);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "GetPlayerEventMsg Exception HTTP 404:" + Peer().Url("/status/404")));
    EXPECT_EQ(HttpDownloader::GetLength("http://127.0.0.1:1/x"), 0);
}

// ---------------------------------------------------------------- the batch

TEST(DownLoadManagerFigures, SizeStrings) {
    // Input is in KB. The unit is chosen before rounding, so 1023.6 is still below 1024 and prints
    // as 1024KB, while 1024 itself becomes 1.0MB. Megabytes keep one decimal: 10291.2 / 1024 =
    // 10.05 shows as 10.1MB.
    struct Case {
        float kb;
        const char* text;
    } cases[] = {{0.0f, "0KB"},       {512.4f, "512KB"},  {1023.4f, "1023KB"}, {1023.6f, "1024KB"},
                 {1024.0f, "1.0MB"},  {1536.0f, "1.5MB"}, {10291.2f, "10.1MB"}};
    for (const auto& c : cases) EXPECT_EQ(HttpDownLoadManager::SizeText(c.kb), c.text) << c.kb;
    EXPECT_EQ(HttpDownLoadManager::SizeText(2048.0f, "KB/S", "MB/S"), "2.0MB/S");
}

TEST_F(DownloaderTest, AnEmptyBatchCompletesOnceAndIsNotDownloading) {
    HttpDownLoadManager manager;
    int completed = 0;
    std::vector<bool> pauses;
    manager.StartDownload(HttpDownLoadManager::PathList{}, [&](bool b) { pauses.push_back(b); }, [&] { ++completed; });
    // Completion runs inside StartDownload when there is nothing to fetch, so no waiting is needed
    // and a plain int will do.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(pauses, std::vector<bool>{false});
    EXPECT_TRUE(manager.IsDone());
    EXPECT_FALSE(manager.isDownloading());
    EXPECT_EQ(manager.GetDownloadedFilesNumStr(), "0/0");
}

TEST_F(DownloaderTest, BatchCompletesOnceWithFiguresAndAtMostFiveRunning) {
    HttpDownLoadManager manager;
    HttpDownLoadManager::PathList files;
    std::int64_t total = 0;
    for (int i = 0; i < 12; ++i) {
        // The sizes are 1 to 12 KB, 78 KB together, sent slowly enough that the first files are
        // still running when the start is inspected.
        std::int64_t size = 1024 * (i + 1);
        files.emplace_back(Peer().Url("/slow/" + std::to_string(size) + "/3?f=" + std::to_string(i)), size);
        total += size;
    }
    files.emplace_back(Peer().Url("/status/404"), 10);  // handled: the batch still completes
    total += 10;
    std::atomic<int> completed{0};
    std::vector<bool> pauses;
    ScopedLogCapture log;
    std::size_t startedAtOnce = 0;
    manager.StartDownload(files, [&](bool b) {
        pauses.push_back(b);
        // Counts the start messages logged by the time this callback runs. It is expected once,
        // during StartDownload, so the sum shows how many of the 13 files began immediately.
        for (auto& t : log->Texts(LogLevel::Info)) startedAtOnce += t.rfind("start download:", 0) == 0;
    }, [&] { completed++; });
    EXPECT_EQ(pauses, std::vector<bool>{true});
    EXPECT_TRUE(manager.isDownloading());
    EXPECT_EQ(startedAtOnce, 5u);
    EXPECT_FLOAT_EQ(manager.GetNeedDownloadLength(), static_cast<float>(total) / 1024.0f);
    ASSERT_TRUE(WaitUntil([&] { return completed.load() > 0; }));
    // Gives a second completion time to appear before the count is compared with exactly 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(completed.load(), 1);
    EXPECT_TRUE(manager.IsDone());
    EXPECT_FALSE(manager.isDownloading());
    // The 404 counts as a finished file here, although its bytes are left out of the downloaded
    // length below.
    EXPECT_EQ(manager.GetDownloadedFilesNumStr(), "13/13");
    // The 404's error body was not counted as data.
    EXPECT_FLOAT_EQ(manager.GetDownloadedLength(), static_cast<float>(total - 10) / 1024.0f);
    // The two sides differ by the 10 bytes of the missing file, about 0.01 KB, so both round to
    // 78KB.
    EXPECT_EQ(manager.GetDownloadLeftStr(), HttpDownLoadManager::SizeText(static_cast<float>(total - 10) / 1024.0f) +
                                                "/" + HttpDownLoadManager::SizeText(static_cast<float>(total) / 1024.0f));
}

TEST_F(DownloaderTest, SpeedIsSampledAtMostOncePerSecond) {
    HttpDownLoadManager manager;
    double now = 10.0;
    // Replaces the clock with a variable, so the sampling interval is tested without real waiting.
    manager.realtimeSinceStartup = [&] { return now; };
    std::atomic<int> completed{0};
    manager.StartDownload(HttpDownLoadManager::PathList{{Peer().Url("/size/204800"), 204800}}, nullptr,
                          [&] { completed++; });
    ASSERT_TRUE(WaitUntil([&] { return completed.load() == 1; }));
    // The sample is the KB gained since the previous one: 204800 / 1024 = 200. It is not divided
    // by the clock reading, which would give 20 here. At 11.0 a full second has passed, so a new
    // sample is taken and finds no gain.
    EXPECT_FLOAT_EQ(manager.GetDownloadSpeed(), 200.0f);  // first sample at t=10
    now = 10.5;
    EXPECT_FLOAT_EQ(manager.GetDownloadSpeed(), 200.0f);  // same interval, same value
    now = 11.0;
    EXPECT_FLOAT_EQ(manager.GetDownloadSpeed(), 0.0f);  // nothing new since the last sample
    EXPECT_EQ(manager.GetDownloadSpeedStr(), "0KB/S");
}

TEST_F(DownloaderTest, PauseAndClearOfABatch) {
    HttpDownLoadManager manager;
    std::atomic<int> completed{0};
    std::vector<bool> pauses;
    manager.StartDownload(HttpDownLoadManager::PathList{{Peer().Url("/slow/40960/10"), 40960}},
                          [&](bool b) { pauses.push_back(b); }, [&] { completed++; });
    ASSERT_TRUE(WaitUntil([&] { return manager.GetDownloadedLength() > 0.0f; }));
    manager.Pause(true);
    // A paused batch does not count as downloading, although its file is unfinished.
    EXPECT_FALSE(manager.isDownloading());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    float held = manager.GetDownloadedLength();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FLOAT_EQ(manager.GetDownloadedLength(), held);
    manager.Pause(false);
    // The flag tells whether the batch is running, not whether it is paused: true on start, false
    // on Pause(true) and true again on resume.
    EXPECT_EQ(pauses, (std::vector<bool>{true, false, true}));
    // Clearing in mid-transfer empties the file figures at once, and the completion callback must
    // stay silent afterwards.
    manager.Clear();
    EXPECT_EQ(manager.GetDownloadedFilesNumStr(), "0/0");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(completed.load(), 0);
}
