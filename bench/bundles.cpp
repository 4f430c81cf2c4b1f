// Bundles with real decode work against their baseline, in one run:
//   TextureBundles: 200 bundles of one 64 KiB PNG texture each, built by the bundle builder in
//     a temporary folder. Baseline: open each bundle and load its texture synchronously, one
//     by one. Async: every bundle opened with LoadFromFileAsync and its texture loaded with
//     LoadAssetAsync, the reads and decodes on the jobs service's workers, while the main
//     thread runs real-time frames. Counters: main_ms_per_frame (mean CPU time of the main
//     thread per frame while they load, the requests' own cost in the first frame),
//     main_ms_worst_frame and frames.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/MediaCodecs.h"
#include "engine/assets/Texture2D.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBundles = 200;
constexpr int kSide = 128;  // 128 x 128 RGBA of noise: about 64 KiB of PNG that does not shrink

// "t000" .. "t199".
std::string Name(int i) { return "t" + std::to_string(1000 + i).substr(1); }

struct Textures {
    fs::path root;
    Textures() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("pennacrest-bench-bundles-" + std::to_string(rd()));
        const fs::path c = root / "content";
        fs::create_directories(c / "Assets/Tex");
        std::mt19937 random(7);
        std::string bundles = R"({"bundles": {)";
        for (int i = 0; i < kBundles; ++i) {
            std::vector<std::uint8_t> px(static_cast<std::size_t>(kSide) * kSide * 4);
            for (auto& b : px) b = static_cast<std::uint8_t>(random());
            std::ofstream(c / "Assets/Tex" / (Name(i) + ".png"), std::ios::binary) << engine::EncodePng(kSide, kSide, px);
            bundles += std::string(i ? ", " : "") + "\"tex/" + Name(i) + "\": [\"Assets/Tex/" + Name(i) + ".png\"]";
        }
        std::ofstream(c / "bundles.json", std::ios::binary) << bundles + "}}";
        engine::RegisterAssetTypes();
        auto report = engine::BuildAssetBundles(c.string(), (root / "out").string());
        if (!report.ok) std::abort();
        engine::Debug::SetMinLevel(engine::LogLevel::Warning);
        engine::FrameDriver::Reset();
        // Real-time frames, paced at 1 ms so completions are handed over often.
        engine::FrameDriver::SetTimeMode(engine::TimeMode::Realtime);
        engine::FrameDriver::SetTargetFrameRate(1000);
    }
    ~Textures() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string Path(int i) const { return (root / "out/tex" / Name(i)).string(); }
};

Textures& TheTextures() {
    static Textures t;
    return t;
}

void TextureBundles_Baseline_SyncOneByOne(benchmark::State& state) {
    const Textures& t = TheTextures();
    for (auto _ : state) {
        for (int i = 0; i < kBundles; ++i) {
            engine::AssetBundle* b = engine::AssetBundle::LoadFromFile(t.Path(i));
            if (!b || !b->LoadAsset<engine::Texture2D>(Name(i) + ".png")) std::abort();
        }
        state.PauseTiming();
        engine::AssetBundle::UnloadAllAssetBundles(true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBundles);
}
BENCHMARK(TextureBundles_Baseline_SyncOneByOne)
    ->Name("TextureBundles/Baseline_SyncOneByOne")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// CPU time of the calling thread: the main thread's own work, without the frame pacing's sleep.
double ThreadSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

void TextureBundles_AsyncOnJobsWorkers(benchmark::State& state) {
    const Textures& t = TheTextures();
    double mainSeconds = 0, worstFrame = 0;
    long long frames = 0;
    for (auto _ : state) {
        int loaded = 0;
        std::vector<std::shared_ptr<engine::AssetBundleCreateRequest>> opening;
        std::vector<std::shared_ptr<engine::AssetBundleRequest>> decoding;
        // The requests go out inside the first frame's time, as a script would send them.
        double start = ThreadSeconds();
        for (int i = 0; i < kBundles; ++i) {
            auto request = engine::AssetBundle::LoadFromFileAsync(t.Path(i));
            // Raw pointers: the lists keep the requests alive, and a request holding itself would leak.
            request->OnCompleted([&decoding, &loaded, r = request.get(), i] {
                engine::AssetBundle* b = r->assetBundle();
                if (!b) std::abort();
                auto load = b->LoadAssetAsync(Name(i) + ".png", &engine::Texture2D::StaticType());
                load->OnCompleted([&loaded, l = load.get()] {
                    if (!l->asset()) std::abort();
                    ++loaded;
                });
                decoding.push_back(std::move(load));
            });
            opening.push_back(std::move(request));
        }
        while (loaded < kBundles) {
            engine::FrameDriver::RunFrame();
            const double frame = ThreadSeconds() - start;
            mainSeconds += frame;
            worstFrame = std::max(worstFrame, frame);
            ++frames;
            start = ThreadSeconds();
        }
        state.PauseTiming();
        engine::AssetBundle::UnloadAllAssetBundles(true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBundles);
    state.counters["main_ms_per_frame"] = frames ? 1000.0 * mainSeconds / static_cast<double>(frames) : 0.0;
    state.counters["main_ms_worst_frame"] = 1000.0 * worstFrame;
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(TextureBundles_AsyncOnJobsWorkers)
    ->Name("TextureBundles/AsyncOnJobsWorkers")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
