/*
 * Exercises process-wide platform settings: application paths, frame rate, quit state and
 * reachability, screen size, and a device id kept in a file. Values are set through static calls
 * and read back, so the fixture resets the three classes around each test. The id tests tie two of
 * those classes together: SystemInfo stores its id in the folder that Application names as the
 * persistent data path, so that path is set before the id is asked for. The last tests repeat this
 * from several threads and from several forked processes, where the callers must end up with one
 * id.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SystemInfo.h"
#include "tests/support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    // The settings are static and outlive a test object. Resetting before a test shields it from
    // earlier changes, and resetting afterwards keeps its own values from reaching other tests in
    // the same process.
    static void ResetAll() {
        Application::Reset();
        Screen::Reset();
        SystemInfo::Reset();
    }
};

// Returns the first line only, without its newline, so an id compares equal whether or not the
// file ends in one. A file that cannot be opened gives an empty string, which then fails the
// comparison with an id.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
}

// The length test is needed as well as the character test: find_first_not_of also returns npos for
// an empty string. Upper-case hex digits are rejected.
bool IsHexId(const std::string& s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

TEST_F(PlatformTest, PlatformKinds) {
    struct Case { RuntimePlatform platform; bool editor, mobile; const char* name; };
    const Case cases[] = {
        {RuntimePlatform::Android, false, true, "Android"},
        {RuntimePlatform::IPhonePlayer, false, true, "IPhonePlayer"},
        {RuntimePlatform::WindowsPlayer, false, false, "WindowsPlayer"},
        {RuntimePlatform::LinuxPlayer, false, false, "LinuxPlayer"},
        {RuntimePlatform::OSXPlayer, false, false, "OSXPlayer"},
        {RuntimePlatform::WindowsEditor, true, false, "WindowsEditor"},
        {RuntimePlatform::LinuxEditor, true, false, "LinuxEditor"},
        {RuntimePlatform::OSXEditor, true, false, "OSXEditor"},
    };
    // Checked before the loop, because this is the value after a reset and the first SetPlatform
    // call replaces it.
    EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
    for (const Case& c : cases) {
        Application::SetPlatform(c.platform);
        EXPECT_EQ(Application::isEditor(), c.editor) << c.name;
        EXPECT_EQ(Application::isMobilePlatform(), c.mobile) << c.name;
        EXPECT_EQ(RuntimePlatformName(c.platform), c.name);
        EXPECT_EQ(ParseRuntimePlatform(c.name), c.platform);
    }
    // Parsing accepts more than the exact names of the table: a lower-case spelling and the alias
    // "iOS", which is not what RuntimePlatformName returns for IPhonePlayer.
    EXPECT_EQ(ParseRuntimePlatform("android"), RuntimePlatform::Android);
    EXPECT_EQ(ParseRuntimePlatform("iOS"), RuntimePlatform::IPhonePlayer);
    EXPECT_FALSE(ParseRuntimePlatform("Symbian").has_value());
    // Pins the numeric values, so reordering the enum fails here even though the name checks above
    // would still pass.
    EXPECT_EQ(static_cast<int>(RuntimePlatform::Android), 11);
    EXPECT_EQ(static_cast<int>(RuntimePlatform::IPhonePlayer), 8);
}

TEST_F(PlatformTest, PathsDefaultsAndSetters) {
    EXPECT_FALSE(Application::persistentDataPath().empty());
    EXPECT_EQ(Application::dataPath(), fs::current_path().string());
    // Until it is set itself, the streaming path is derived from the data path at the time of
    // reading. That is why changing only the data path below also changes this one.
    EXPECT_EQ(Application::streamingAssetsPath(), Application::dataPath() + "/StreamingAssets");
    Application::SetDataPath("/games/arena");
    EXPECT_EQ(Application::streamingAssetsPath(), "/games/arena/StreamingAssets");
    Application::SetStreamingAssetsPath("/games/arena/packaged");
    Application::SetPersistentDataPath("/save/arena");
    Application::SetTemporaryCachePath("/tmp/arena-cache");
    // An explicit path replaces the derived one, although the data path is still "/games/arena".
    EXPECT_EQ(Application::streamingAssetsPath(), "/games/arena/packaged");
    EXPECT_EQ(Application::persistentDataPath(), "/save/arena");
    EXPECT_EQ(Application::temporaryCachePath(), "/tmp/arena-cache");
}

TEST_F(PlatformTest, FrameRateBackgroundVersion) {
    EXPECT_EQ(Application::targetFrameRate(), -1);
    Application::SetTargetFrameRate(60);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    // Zero is not kept as a rate: it reads back as -1, the same value as the default.
    Application::SetTargetFrameRate(0);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_FALSE(Application::runInBackground());
    Application::SetRunInBackground(true);
    EXPECT_TRUE(Application::runInBackground());
    Application::SetVersion("2.3.1");
    EXPECT_EQ(Application::version(), "2.3.1");
}

TEST_F(PlatformTest, ReachabilityFollowsHostUnlessSet) {
    // Read before any override, so this is what the host itself reports. It is also the value that
    // clearing the override must bring back at the end.
    NetworkReachability host = Application::internetReachability();
    // A UDP "connect" only looks up a route: if one exists, a non-loopback interface is up.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(53);
    // The address belongs to a block reserved for documentation. Connecting a datagram socket
    // sends nothing, so the test needs no reply from the network.
    inet_pton(AF_INET, "192.0.2.1", &addr.sin_addr);
    bool routed = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    // Checked in one direction only: without a route the test makes no claim about what the host
    // reports.
    if (routed) {
        EXPECT_EQ(host, NetworkReachability::ReachableViaLocalAreaNetwork);
    }

    Application::SetInternetReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(static_cast<int>(Application::internetReachability()), 1);
    Application::ClearInternetReachability();
    EXPECT_EQ(Application::internetReachability(), host);
}

TEST_F(PlatformTest, QuitSetsAFlagTheDriverReads) {
    EXPECT_FALSE(Application::IsQuitRequested());
    Application::Quit(3);
    Application::Quit(5);  // the first request decides
    EXPECT_TRUE(Application::IsQuitRequested());
    EXPECT_EQ(Application::QuitExitCode(), 3);
    // Clears the exit code along with the flag, so the 3 of the earlier request does not survive
    // into the next run.
    Application::ResetQuit();
    EXPECT_FALSE(Application::IsQuitRequested());
    EXPECT_EQ(Application::QuitExitCode(), 0);
}

TEST_F(PlatformTest, ScreenResolutionAndSleep) {
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    Screen::SetResolution(1920, 1080, false, 30);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_FALSE(Screen::fullScreen());
    EXPECT_EQ(Screen::refreshRate(), 30);
    // The capture has to exist before the call that warns. It is created after the valid resize,
    // so it covers only the rejected one.
    ScopedLogCapture log;
    // One zero dimension rejects the whole call: the width stays 1920 instead of becoming 0, and
    // the warning quotes both requested numbers.
    Screen::SetResolution(0, 500, true);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Screen.SetResolution: invalid size 0x500"));
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_EQ(Screen::sleepTimeout(), -1);
    Screen::SetDpi(320);
    EXPECT_EQ(Screen::dpi(), 320.0f);
}

TEST_F(PlatformTest, DeviceIdIsStablePerDataFolder) {
    TempDir a, b;
    Application::SetPersistentDataPath((a.path() / "save").string());  // not there yet: created
    std::string id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(IsHexId(id)) << id;
    EXPECT_EQ(ReadFile(a.path() / "save" / "device_id"), id);
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
    // Drops what is held in memory, so the next read can only match if the id was really stored.
    // The reset also covers SystemInfo alone, leaving the data path in place.
    SystemInfo::Reset();  // a new run: read back from the file
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);

    // The id belongs to the folder, not to the process: after a path change, the id already in
    // memory must not be returned for the new folder.
    Application::SetPersistentDataPath(b.path().string());
    std::string other = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(IsHexId(other));
    EXPECT_NE(other, id);
    // Going back finds the first folder's stored id again, although the other folder's id was the
    // last one returned.
    Application::SetPersistentDataPath((a.path() / "save").string());
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
    // No stray temporary files are left behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(a.path() / "save")) (void)e, ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(PlatformTest, DamagedIdFileIsReplaced) {
    TempDir dir;
    {
        // The enclosing braces close the stream, so the text is on disk before the id is
        // requested.
        std::ofstream out(dir.path() / "device_id");
        out << "not-an-id\n";
    }
    Application::SetPersistentDataPath(dir.path().string());
    std::string id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(IsHexId(id));
    EXPECT_EQ(ReadFile(dir.path() / "device_id"), id);
}

TEST_F(PlatformTest, UnwritableFolderStillGivesAnId) {
    TempDir dir;
    { std::ofstream(dir.path() / "file") << "x"; }
    // A directory cannot be created below a regular file, whatever rights the user has. Permission
    // bits would not give the same failure when the tests run as root.
    std::string folder = (dir.path() / "file" / "sub").string();  // below a regular file
    Application::SetPersistentDataPath(folder);
    ScopedLogCapture log;
    std::string id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(IsHexId(id));
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);  // same for the rest of the run
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "SystemInfo.deviceUniqueIdentifier: cannot store the id under " +
                                                     folder + "; it will change on the next run"));
}

TEST_F(PlatformTest, HostSetValuesWin) {
    // Returned exactly as given: a host value does not have to be 32 hex digits like a generated
    // id.
    SystemInfo::SetDeviceUniqueIdentifier("fixed-id");
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "fixed-id");
    SystemInfo::SetDeviceModel("Pixel 7");
    EXPECT_EQ(SystemInfo::deviceModel(), "Pixel 7");
    EXPECT_TRUE(SystemInfo::is64Bit());
    // Looks at the detected text, so it has to come before SetOperatingSystem replaces it.
    EXPECT_NE(SystemInfo::operatingSystem().find("64bit"), std::string::npos);
    SystemInfo::SetOperatingSystem("Android OS 13 / API-33");
    EXPECT_EQ(SystemInfo::operatingSystem(), "Android OS 13 / API-33");
    EXPECT_GE(SystemInfo::processorCount(), 1);
    EXPECT_GT(SystemInfo::systemMemorySize(), 0);
}

TEST_F(PlatformTest, WorkersReadSettingsWhileTheHostChangesThem) {
    TempDir dir;
    Application::SetPersistentDataPath(dir.path().string());
    std::vector<std::thread> workers;
    // Sized before the threads start, so the vector never reallocates under them. Each worker
    // writes only its own element, and the main thread reads them after the joins, so no lock is
    // needed.
    std::vector<std::string> ids(4);
    std::atomic<bool> stop{false};
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&, i] {
            // Asked for before the loop, so that the workers' first requests can overlap. The host
            // changes the cache path and the screen meanwhile, but not the folder of the id.
            ids[static_cast<std::size_t>(i)] = SystemInfo::deviceUniqueIdentifier();
            while (!stop.load()) {
                // The host only ever stores non-empty paths, so an empty result would mean that a
                // reader saw a half-changed value.
                EXPECT_FALSE(Application::temporaryCachePath().empty());
                (void)Application::internetReachability();
                (void)Screen::width();
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        Application::SetTemporaryCachePath("/tmp/cache" + std::to_string(i));
        Screen::SetResolution(100 + i, 100, true);
    }
    // The flag must be set before joining, since the workers loop until they see it.
    stop = true;
    for (auto& t : workers) t.join();
    // Concurrent first calls agree on one id.
    for (const std::string& id : ids) EXPECT_EQ(id, ids[0]);
    EXPECT_EQ(ReadFile(dir.path() / "device_id"), ids[0]);
}

TEST_F(PlatformTest, ConcurrentFirstRunsInSeparateProcessesAgreeOnOneId) {
    TempDir dir;
    // Set before forking, so the children inherit the same folder. No id is requested in the
    // parent, which would otherwise hand them a cached one.
    Application::SetPersistentDataPath(dir.path().string());
    constexpr int kProcesses = 6;
    int fds[kProcesses][2];
    pid_t pids[kProcesses];
    for (int i = 0; i < kProcesses; ++i) {
        ASSERT_EQ(pipe(fds[i]), 0);
        pids[i] = fork();
        ASSERT_GE(pids[i], 0);
        if (pids[i] == 0) {
            // A fresh process: nothing cached, the file may or may not be there yet.
            std::string id = SystemInfo::deviceUniqueIdentifier();
            ssize_t n = write(fds[i][1], id.data(), id.size());
            // Leaves without running the destructors and exit handlers copied from the parent. A
            // normal exit could clean up the shared folder while the others still use it, and
            // would carry on with the test run in the child.
            _exit(n == static_cast<ssize_t>(id.size()) ? 0 : 1);
        }
        // The parent drops its write end so that a child which dies without writing gives end of
        // file below, not a read that waits forever. Later children do not inherit it either.
        close(fds[i][1]);
    }
    std::vector<std::string> ids;
    // Collecting starts only after all the forks, so the children run side by side and can race
    // for the file.
    for (int i = 0; i < kProcesses; ++i) {
        char buf[64] = {};
        // One read is enough: a 32-character id fits the buffer and arrives in one piece through a
        // pipe. An error or end of file becomes an empty string, which fails the comparison below.
        ssize_t n = read(fds[i][0], buf, sizeof buf);
        close(fds[i][0]);
        int status = 0;
        waitpid(pids[i], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ids.emplace_back(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    std::string stored = ReadFile(dir.path() / "device_id");
    EXPECT_TRUE(IsHexId(stored));
    for (const std::string& id : ids) EXPECT_EQ(id, stored);
}
