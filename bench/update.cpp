// Install and update throughput against the reference tools, in one run:
//   Unzip/BaselineUnzipCli/<set>   `unzip -o -q` on each archive, one after the other
//   Unzip/TwoWorkers/<set>         Zip.UnZipFiles (two archives at once, reports via the main-thread queue)
//     set 0: the demo's packaged archives; set 1: a 32 MiB content folder cut into 8 MiB archives
//   Pack/BaselineZipCli            `zip -r -3 -q` of a content folder
//   Pack/ZipAssets                 Zip.ZipAssets of the same folder (deflate level 3)
//   Download/BaselineCurlParallel  `curl --parallel` fetching 200 files of 64 KiB from a loopback server
//   Download/HttpDownLoadManager   the same files through HttpDownLoadManager (five at a time)
#include <benchmark/benchmark.h>

#include "core/LuaConst.h"
#include "core/MainThreadActionQueue.h"
#include "engine/log/Debug.h"
#include "tests/peers/PeerServer.h"
#include "update/HttpDownLoadManager.h"
#include "update/UpdatePaths.h"
#include "update/Zip.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The directory is made on the first call and shared by every later one. The process id in its
// name keeps two runs at the same time from deleting each other's files.
fs::path Root() {
    static fs::path root = [] {
        fs::path p = fs::temp_directory_path() / ("pennacrest-bench-update-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p);
        // The handler builds the path again because std::atexit takes a plain function and so a
        // lambda without captures. It could not read root either: root finishes construction after
        // this registration, so it is destroyed before the handler runs.
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("pennacrest-bench-update-" + std::to_string(::getpid()))); });
        return p;
    }();
    return root;
}

// A content folder: text-like files that deflate about as game data does.
fs::path Content() {
    static fs::path dir = [] {
        fs::path d = Root() / "content";
        // The fixed seed gives the same text on every run, so the measured packs work on equal
        // input. 128 files of 256 KiB make 32 MiB, spread over eight folders of 16 files each.
        std::mt19937 rng(7);
        const char* words[] = {"skill", "bullet", "arena", "unit", "0.25", "true", "{\"id\":", "\"name\":", "}", "\n"};
        for (int i = 0; i < 128; ++i) {
            fs::path f = d / ("Data/Set" + std::to_string(i % 8)) / ("file" + std::to_string(i) + ".json");
            fs::create_directories(f.parent_path());
            // A file ends with the first word that reaches 262144 bytes. The longest word has 7
            // characters, so a file is at most 6 bytes over. The modulus must match the number of
            // words.
            std::string text;
            while (text.size() < 256 * 1024) text += words[rng() % 10];
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before anything packs it.
            std::ofstream(f, std::ios::binary) << text;
        }
        return d;
    }();
    return dir;
}

// The archive sets: the demo's own, and the content folder packed into 8 MiB archives.
fs::path ArchiveSet(int set) {
    // Set 0 returns before the static below is reached, so using it alone never generates or packs
    // the content folder.
    if (set == 0) return fs::path(PENNACREST_SOURCE_DIR) / "examples/arena/StreamingAssets";
    static fs::path dir = [] {
        fs::path d = Root() / "packed";
        // The cell size is a static that the ZipAssets benchmark also runs under. It is lowered
        // for this one pack and set to 31457280 straight after, so that benchmark does not inherit
        // the 8 MiB size.
        Zip::blockCellSize = 8 * 1024 * 1024;
        Zip::ZipAssets(Content().string() + "/", d.string() + "/", "Bench");
        Zip::blockCellSize = 31457280;
        return d;
    }();
    return dir;
}

// Lets a path with spaces pass through the shell as one word. The text must not hold a single
// quote itself, since that would end the quoting.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

void BaselineUnzipCli(benchmark::State& state) {
    fs::path set = ArchiveSet(static_cast<int>(state.range(0)));
    // The list is read and parsed ahead of the loop, so only the extraction is timed.
    auto list = ZipFileList::FromJson([&] {
        std::ifstream in(set / "zip.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    fs::path out = Root() / "unzip-cli";
    for (auto _ : state) {
        for (const auto& name : list->zipFiles) {
            // With -o the second and later iterations overwrite the files of the first instead of
            // stopping to ask. The time includes starting a shell and a process for each archive.
            int rc = std::system(("unzip -o -q " + Quote((set / name).string()) + " -d " + Quote(out.string())).c_str());
            if (rc != 0) state.SkipWithError("unzip failed");
        }
    }
}

void TwoWorkers(benchmark::State& state) {
    fs::path set = ArchiveSet(static_cast<int>(state.range(0)));
    auto list = ZipFileList::FromJson([&] {
        std::ifstream in(set / "zip.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    fs::path persistent = Root() / "persistent";
    // Both functions capture their paths by value because they stay installed after this benchmark
    // returns.
    UpdatePaths::persistentDataPath = [persistent] { return persistent.string(); };
    UpdatePaths::streamingURL = [set](const std::string& p) { return "file://" + set.string() + "/" + p; };
    LuaConst::osDir = "Android";
    engine::Debug::SetMinLevel(engine::LogLevel::Warning);
    auto shared = std::make_shared<ZipFileList>(*list);
    for (auto _ : state) {
        // The reset runs before each install and inside the loop, so its cost counts in the
        // result.
        Zip::ResetUnzipState();
        bool done = false;
        Zip::UnZipFiles(shared, {}, Callback<std::string>([&](const std::string&) { done = true; }));
        // This thread has to pump the queue itself, or the completion report would never arrive. A
        // plain bool is enough only because the callback runs here, inside Process. The sleep adds
        // at least 50 microseconds to each empty pass.
        while (!done) {
            MainThreadActionQueue::Process();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    engine::Debug::SetMinLevel(engine::LogLevel::Info);
}

void BaselineZipCli(benchmark::State& state) {
    fs::path out = Root() / "cli.zip";
    for (auto _ : state) {
        // zip updates an archive that already exists, so without the removal later iterations
        // would measure an update instead of a full pack.
        fs::remove(out);
        // Changing into the folder first makes the entry names relative to it, and && keeps zip
        // from running elsewhere if that fails.
        int rc = std::system(("cd " + Quote(Content().string()) + " && zip -r -3 -q " + Quote(out.string()) + " .").c_str());
        if (rc != 0) state.SkipWithError("zip failed");
    }
}

void ZipAssets(benchmark::State& state) {
    fs::path out = Root() / "ours";
    engine::Debug::SetMinLevel(engine::LogLevel::Warning);
    for (auto _ : state) Zip::ZipAssets(Content().string() + "/", out.string() + "/", "Bench");
    engine::Debug::SetMinLevel(engine::LogLevel::Info);
}

// One iteration of either download benchmark moves 200 x 64 KiB, which is 12.5 MiB.
constexpr int kFiles = 200;
constexpr int kFileSize = 64 * 1024;

// Both download benchmarks share this server object. It is constructed on the first call, so a run
// filtered to other benchmarks does not construct it.
peers::HttpPeer& Peer() {
    // Destroyed at exit, which stops the server process with the benchmark.
    static peers::HttpPeer peer;
    return peer;
}

void BaselineCurlParallel(benchmark::State& state) {
    // An error set before the loop makes the loop run zero times, so no return is needed here.
    if (!Peer().ok()) state.SkipWithError("no loopback server");
    fs::path out = Root() / "curl";
    fs::create_directories(out);
    // The limit of 5 matches the manager's five at a time. curl pairs each -o with a URL in order,
    // so f0 receives /size/65536/f0, f1 the next, and so on.
    std::string command = "cd " + Quote(out.string()) + " && curl -s --parallel --parallel-max 5";
    for (int i = 0; i < kFiles; ++i)
        command += " -o f" + std::to_string(i) + " " + Peer().Url("/size/" + std::to_string(kFileSize) + "/f" + std::to_string(i));
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    }
}

void HttpDownLoadManagerBatch(benchmark::State& state) {
    if (!Peer().ok()) state.SkipWithError("no loopback server");
    fs::path persistent = Root() / "downloads";
    UpdatePaths::persistentDataPath = [persistent] { return persistent.string(); };
    HttpDownLoadManager::PathList files;
    // Each entry pairs a URL with 65536, the same size the URL asks the server for.
    for (int i = 0; i < kFiles; ++i)
        files.emplace_back(Peer().Url("/size/" + std::to_string(kFileSize) + "/f" + std::to_string(i)), kFileSize);
    engine::Debug::SetMinLevel(engine::LogLevel::Warning);
    HttpDownLoadManager manager;
    for (auto _ : state) {
        // The flag is atomic because this loop pumps no queue and the callback may set it from
        // another thread. The callback holds a reference to it, so the wait below also keeps the
        // flag alive until it has been set.
        std::atomic<bool> done{false};
        manager.StartDownload(files, nullptr, [&] { done = true; });
        while (!done) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    engine::Debug::SetMinLevel(engine::LogLevel::Info);
}

} // namespace

// Real time is used in all of these because the work happens largely in child processes or other
// threads, which this thread's CPU time would miss. The two Arg values become the set number in
// the name.
BENCHMARK(BaselineUnzipCli)->Name("Unzip/BaselineUnzipCli")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TwoWorkers)->Name("Unzip/TwoWorkers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BaselineZipCli)->Name("Pack/BaselineZipCli")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZipAssets)->Name("Pack/ZipAssets")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BaselineCurlParallel)->Name("Download/BaselineCurlParallel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HttpDownLoadManagerBatch)->Name("Download/HttpDownLoadManager")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
