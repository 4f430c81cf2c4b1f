/*
 * Checks the download manager: requests are queued, fetched in the background and reported as text
 * through three callbacks for progress, message and completion. Requests made before Init or after
 * OnFinish stay queued until the next Init, whose callbacks then get the reports. Data goes to a
 * .part file and replaces the target only once its checks pass, so a failed download leaves the
 * old file as it was. The manager is one shared instance, so the fixture drains it between tests.
 */
#include "update/UpdateManager.h"

#include "engine/log/Debug.h"
#include "engine/platform/Hash.h"
#include "tests/update/UpdateTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace updatetest;
using engine::LogLevel;
using engine::ScopedLogCapture;

namespace {

// What the scripts would see, in arrival order, tagged by callback.
struct Seen {
    // Filled without a lock, which relies on reports arriving on the thread that made the Seen;
    // offMain records a breach of that.
    std::vector<std::pair<char, std::string>> reports;  // 'p'rogress, 'm'essage, 'c'omplete
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMain = false;
    // The callback keeps a pointer to this object, so a Seen must stay in place while reports can
    // still come.
    Callback<std::string> Make(char tag) {
        return Callback<std::string>([this, tag](const std::string& s) {
            // The |= makes the flag stick, so one report from another thread is enough to fail a
            // later check.
            offMain |= std::this_thread::get_id() != mainThread;
            reports.emplace_back(tag, s);
        });
    }
    std::size_t Count(char tag) const {
        std::size_t n = 0;
        for (auto& r : reports) n += r.first == tag;
        return n;
    }
};

class UpdateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Peer().ok());
        MainThreadActionQueue::Clear();
    }
    void TearDown() override {
        // Intake stops first, so that the number of running downloads can fall to zero.
        UpdateManager::GetInstance()->OnFinish();
        // Reports of this test's downloads must not reach the next test.
        PumpUntil([] { return UpdateManager::DownloadsInFlight() == 0; });
        // A request still queued would be started by the next test's Init. This one hands such
        // leftovers to empty callbacks, allows 20 ms for them to be picked up and stops the intake
        // again; the final Clear drops reports queued by then.
        UpdateManager::GetInstance()->Init({}, {}, {});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        UpdateManager::GetInstance()->OnFinish();
        MainThreadActionQueue::Clear();
    }
    TempDir dir;
};

} // namespace

TEST_F(UpdateManagerTest, RequestBeforeInitWaitsThenReportsProgressAndCompletion) {
    auto* um = UpdateManager::GetInstance();
    std::string local = (dir.path() / "hot/Lua/Demo/Update.lua").string();
    const std::string md5 = engine::Md5Hex(peers::Pattern(100000));
    // Called before Init on purpose. The missing file after 50 ms shows that the request was held,
    // and its folders do not exist yet, so the download has to create them.
    um->BeginDownload(Peer().Url("/size/100000"), local, "Lua/Demo/Update.lua", md5, 100000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    MainThreadActionQueue::Process();
    EXPECT_FALSE(fs::exists(local));

    Seen seen;
    um->Init(seen.Make('p'), seen.Make('m'), seen.Make('c'));
    // Waiting for a message as well as a completion ends the wait at once on a failure, which the
    // count of 'm' then exposes.
    ASSERT_TRUE(PumpUntil([&] { return seen.Count('c') + seen.Count('m') > 0; }));
    EXPECT_FALSE(seen.offMain);
    EXPECT_EQ(seen.Count('m'), 0u);
    // Completion has to be the last report, after the progress texts. Its fields are relative
    // path, MD5 and size.
    ASSERT_EQ(seen.reports.back(), (std::pair<char, std::string>{'c', "Lua/Demo/Update.lua|" + md5 + "|100000"}));
    EXPECT_EQ(ReadFile(local), peers::Pattern(100000));
    // Progress texts are "relativePath|received|total", received growing to the total.
    long long last = 0;
    for (auto& [tag, text] : seen.reports) {
        if (tag != 'p') continue;
        long long received = 0, total = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "Lua/Demo/Update.lua|%lld|%lld", &received, &total), 2) << text;
        EXPECT_GE(received, last);
        EXPECT_EQ(total, 100000);
        last = received;
    }
    // last starts at 0, so this also fails when no progress was reported at all.
    EXPECT_EQ(last, 100000);
}

TEST_F(UpdateManagerTest, SecondInitTakesOverWithoutLosingRequests) {
    auto* um = UpdateManager::GetInstance();
    Seen first, second;
    um->Init(first.Make('p'), first.Make('m'), first.Make('c'));
    // The first intake ends before a request is made, so the six requests wait for the second Init
    // and first must stay empty.
    um->OnFinish();
    for (int i = 0; i < 6; ++i)
        um->BeginDownload(Peer().Url("/size/" + std::to_string(1000 + i)), (dir.path() / ("f" + std::to_string(i))).string(),
                          "f" + std::to_string(i), "m" + std::to_string(i), 1000 + i);
    um->Init(second.Make('p'), second.Make('m'), second.Make('c'));
    ASSERT_TRUE(PumpUntil([&] { return second.Count('c') == 6; }));
    EXPECT_TRUE(first.reports.empty());
    std::vector<std::string> done;
    for (auto& [tag, text] : second.reports)
        if (tag == 'c') done.push_back(text);
    // Downloads may end in any order. The names differ in one digit, so sorting the texts puts f0
    // to f5 at indexes 0 to 5.
    std::sort(done.begin(), done.end());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(done[static_cast<std::size_t>(i)],
                  "f" + std::to_string(i) + "|m" + std::to_string(i) + "|" + std::to_string(1000 + i));
        EXPECT_EQ(ReadFile(dir.path() / ("f" + std::to_string(i))), peers::Pattern(1000 + static_cast<std::size_t>(i)));
    }
}

TEST_F(UpdateManagerTest, NotFoundIsAFailedMessageAndKeepsTheOldFile) {
    auto* um = UpdateManager::GetInstance();
    Seen seen;
    um->Init(seen.Make('p'), seen.Make('m'), seen.Make('c'));
    std::string local = (dir.path() / "keep.txt").string();
    WriteFile(local, "the version before");
    um->BeginDownload(Peer().Url("/status/404"), local, "keep.txt", "x", 1);
    ASSERT_TRUE(PumpUntil([&] { return seen.Count('m') == 1; }));
    // A completion wrongly sent after the message would need a moment to arrive, so the queue is
    // processed once more before counting.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    MainThreadActionQueue::Process();
    EXPECT_EQ(seen.Count('c'), 0u);
    std::string message = seen.reports.back().second;
    EXPECT_EQ(message.rfind("FAILED|", 0), 0u);
    EXPECT_NE(message.find("404"), std::string::npos) << message;
    EXPECT_EQ(ReadFile(local), "the version before");
    EXPECT_FALSE(fs::exists(local + ".part"));
}

TEST_F(UpdateManagerTest, BadRequestsAreOnlyLoggedAndTheWorkerGoesOn) {
    auto* um = UpdateManager::GetInstance();
    Seen seen;
    ScopedLogCapture log;
    um->Init(seen.Make('p'), seen.Make('m'), seen.Make('c'));
    // With a plain file named blocker in the way, blocker/b cannot be created whatever rights the
    // user has.
    WriteFile(dir.path() / "blocker", "a file where a folder should be");
    um->BeginDownload("::not a url::", (dir.path() / "a").string(), "a", "x", 1);
    um->BeginDownload(Peer().Url("/size/10"), (dir.path() / "blocker/b").string(), "b", "x", 10);
    // BeginDownload takes the size as a number, so the malformed text 12abc has to be sent as a
    // raw event. Its arguments are URL, local path, relative path, MD5 and size.
    um->AddEvent(ThreadEvent{NotiConst::START_DOWNLOAD, {Peer().Url("/size/10"), (dir.path() / "c").string(), "c", "x", "12abc"}});
    um->AddEvent(ThreadEvent{"NoSuchEvent", {}});
    // The valid request comes last, so its completion shows that the four before it did not stop
    // the worker.
    um->BeginDownload(Peer().Url("/size/10"), (dir.path() / "ok").string(), "ok", "x", 10);
    ASSERT_TRUE(PumpUntil([&] { return seen.Count('c') == 1; }));
    EXPECT_EQ(seen.reports.back().second, "ok|x|10");
    // A request that cannot even start its transfer is logged and sends no FAILED message, unlike
    // a 404 answer.
    EXPECT_EQ(seen.Count('m'), 0u);
    EXPECT_TRUE(LoggedWithPrefix(*log, LogLevel::Error, "Invalid URI: ::not a url::"));
    EXPECT_TRUE(LoggedWithPrefix(*log, LogLevel::Error, "Cannot write " + (dir.path() / "blocker/b.part").string()));
    EXPECT_TRUE(LoggedWithPrefix(*log, LogLevel::Error, "Input string was not in a correct format: 12abc"));
}

TEST_F(UpdateManagerTest, ManyConcurrentDownloadsAndReportsInQueueOrder) {
    auto* um = UpdateManager::GetInstance();
    Seen seen;
    um->Init(seen.Make('p'), seen.Make('m'), seen.Make('c'));
    const int n = 30;
    // The i in the query makes the addresses differ, while the equal sizes let one expected value
    // serve all 30 files.
    for (int i = 0; i < n; ++i)
        um->BeginDownload(Peer().Url("/slow/8192/2?i=" + std::to_string(i)), (dir.path() / "many" / std::to_string(i)).string(),
                          std::to_string(i), "m", 8192);
    ASSERT_TRUE(PumpUntil([&] { return seen.Count('c') == n; }));
    // Per file: progress never goes backwards and stops at the file's size before completion.
    std::map<std::string, long long> received;
    std::set<std::string> completed;
    for (auto& [tag, text] : seen.reports) {
        std::string file = text.substr(0, text.find('|'));
        if (tag == 'c') {
            completed.insert(file);
            // A file with no earlier progress reads as 0 from the map, so completing without
            // having reported 8192 fails here.
            EXPECT_EQ(received[file], 8192) << file;
        } else if (tag == 'p') {
            // For 7|4096|8192 the text after the first bar is 4096|8192, and stoll stops at the
            // next bar, giving 4096.
            long long r = std::stoll(text.substr(text.find('|') + 1));
            EXPECT_GE(r, received[file]);
            received[file] = r;
        }
    }
    // The wait counted completions, but the set counts distinct files, so one file completing
    // twice cannot stand in for another.
    EXPECT_EQ(completed.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(ReadFile(dir.path() / "many" / std::to_string(i)), peers::Pattern(8192));
}

TEST_F(UpdateManagerTest, OnFinishStopsTakingRequests) {
    auto* um = UpdateManager::GetInstance();
    Seen seen;
    um->Init(seen.Make('p'), seen.Make('m'), seen.Make('c'));
    um->OnFinish();
    um->BeginDownload(Peer().Url("/size/10"), (dir.path() / "later").string(), "later", "x", 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    MainThreadActionQueue::Process();
    EXPECT_TRUE(seen.reports.empty());
    EXPECT_FALSE(fs::exists(dir.path() / "later"));
    // The held request starts on this Init, so OnFinish postpones new requests instead of dropping
    // them.
    um->Init(seen.Make('p'), seen.Make('m'), seen.Make('c'));
    ASSERT_TRUE(PumpUntil([&] { return seen.Count('c') == 1; }));
}

namespace {

std::string Upper(std::string s) {
    // The cast to unsigned char is required because toupper is undefined for negative values other
    // than EOF.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TEST_F(UpdateManagerTest, DownloadsAreCheckedBeforeTheyGoInPlace) {
    const std::size_t n = 70000;
    const std::string body = peers::Pattern(n);
    const std::string real = engine::Md5Hex(body);
    const std::string wrong = engine::Md5Hex("another file");
    const int size = static_cast<int>(n);
    // The body has 70000 bytes. Size 0 turns the size check off, while 70001 and 69999 must both
    // fail it. An empty MD5, or one whose first character is g and so no hex digit, cannot be
    // compared, and the file goes in with a warning. The long case shows that the size check still
    // applies without a digest.
    struct Case {
        const char* name;
        std::string md5;
        int size;
        bool installed;
        std::string failure;  // the text after "FAILED|" when not installed
        bool unchecked;       // a warning says the file went in without a digest check
    } cases[] = {
        {"match", real, size, true, "", false},
        {"upper", Upper(real), size, true, "", false},
        {"nosize", real, 0, true, "", false},
        {"empty", "", size, true, "", true},
        {"notdigest", "g" + real.substr(1), size, true, "", true},
        {"mismatch", wrong, size, false, "mismatch failed its MD5 check: expected " + wrong + ", got " + real, false},
        {"short", real, size + 1, false,
         "short failed its size check: expected " + std::to_string(n + 1) + " bytes, got " + std::to_string(n), false},
        {"long", "", size - 1, false,
         "long failed its size check: expected " + std::to_string(n - 1) + " bytes, got " + std::to_string(n), false},
    };
    auto* um = UpdateManager::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        ScopedLogCapture log;
        // Init replaces the callbacks, so the reports of this round reach its own Seen.
        um->Init(seen.Make('p'), seen.Make('m'), seen.Make('c'));
        const std::string local = (dir.path() / "Lua" / (std::string(c.name) + ".lua")).string();
        // An older file in place lets the test tell a replaced target from an untouched one.
        WriteFile(local, "return 'the version before'");
        um->BeginDownload(Peer().Url("/size/" + std::to_string(n)), local, c.name, c.md5, c.size);
        ASSERT_TRUE(PumpUntil([&] { return seen.Count('c') + seen.Count('m') > 0; }));
        EXPECT_FALSE(fs::exists(local + ".part"));
        if (c.installed) {
            EXPECT_EQ(seen.Count('m'), 0u);
            // The completion repeats the request, not measured values: nosize ends in |0 and upper
            // keeps its capital digest.
            EXPECT_EQ(seen.reports.back().second, std::string(c.name) + "|" + c.md5 + "|" + std::to_string(c.size));
            EXPECT_EQ(ReadFile(local), body);
        } else {
            EXPECT_EQ(seen.Count('c'), 0u);
            EXPECT_EQ(seen.reports.back().second, "FAILED|" + c.failure);
            EXPECT_EQ(ReadFile(local), "return 'the version before'");
            EXPECT_TRUE(log->Contains(LogLevel::Error, c.failure));
        }
        // Comparing with c.unchecked also catches a needless warning, as in the long case, which
        // has no digest but is rejected before it could be installed.
        EXPECT_EQ(LoggedWithPrefix(*log, LogLevel::Warning, "Installed " + std::string(c.name) + " without an MD5 check"),
                  c.unchecked);
    }
}

TEST_F(UpdateManagerTest, AStalledDownloadFailsAndKeepsTheOldFile) {
    auto* um = UpdateManager::GetInstance();
    const long before = UpdateManager::stallTimeoutMs.load();
    // The limit is shared by the whole process and has to be lowered before the download starts.
    UpdateManager::stallTimeoutMs = 300;
    Seen seen;
    um->Init(seen.Make('p'), seen.Make('m'), seen.Make('c'));
    const std::string local = (dir.path() / "stalled.lua").string();
    WriteFile(local, "return 'the version before'");
    // The first piece comes at once, the next only after 3 s.
    um->BeginDownload(Peer().Url("/slow/4096/3000"), local, "stalled.lua", "", 4096);
    // The result is kept rather than asserted at once: a failing ASSERT_TRUE leaves the test, and
    // the 300 ms limit would then stay set for later tests.
    const bool reported = PumpUntil([&] { return seen.Count('c') + seen.Count('m') > 0; }, std::chrono::seconds(10));
    UpdateManager::stallTimeoutMs = before;
    ASSERT_TRUE(reported);
    EXPECT_EQ(seen.Count('c'), 0u);
    const std::string message = seen.reports.back().second;
    // The pause of 3000 ms is ten times the limit, so the second piece cannot arrive in time, and
    // the text names the limit in force.
    EXPECT_EQ(message, "FAILED|Download stalled: nothing received for 300 ms");
    EXPECT_EQ(ReadFile(local), "return 'the version before'");
    EXPECT_FALSE(fs::exists(local + ".part"));
}
