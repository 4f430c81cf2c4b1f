// A frame of timeline playback and the load of a timeline file, each against a plain baseline
// measured in the same run.
//   Timeline/BaselinePlainLoop  100 tracks x 10 clip intervals: find the active one, one virtual
//                               call on it (the least any player does)
//   Timeline/Evaluate100        one frame of a director with 100 tracks x 10 trivial clips
//   Timeline/BaselineJsonParse/load  nlohmann's parse of the file's text
//   Timeline/Load100/load       TimelineAsset::Parse of the same text (parse, types, checks)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/StandardTracks.h"

using namespace engine;

namespace {

constexpr int kTracks = 100;
constexpr int kClips = 10;
constexpr double kFrame = 1.0 / 60.0;

// Both playback benchmarks add to this one total, which they pass to DoNotOptimize so the per-clip
// work can't be dropped as unused.
long long gSink = 0;

class CountBehaviour : public PlayableBehaviour {
public:
    // Same arithmetic as Plain::Process: local time in whole milliseconds, so 0.5 s adds 500. What
    // differs between the two benchmarks is then the cost of reaching the clip.
    void ProcessFrame(Playable& p, const FrameData&, Object*) override { gSink += static_cast<long long>(p.GetTime() * 1000); }
};

class BenchClip : public PlayableAsset {
    ENGINE_OBJECT(BenchClip, PlayableAsset)
    Playable* CreatePlayable(PlayableGraph& graph, GameObject*) override { return graph.Create<CountBehaviour>(); }
};

class BenchTrack : public TrackAsset {
    ENGINE_OBJECT(BenchTrack, TrackAsset)
    bool AcceptsClip(const TypeInfo& t) const override { return t.IsA(BenchClip::StaticType()); }
    // With no mixer supplied, the track adds no blending work of its own to the measured frame.
    Playable* CreateTrackMixer(PlayableGraph&, Object*, const std::vector<TimelineClip*>&) override { return nullptr; }
};

}  // namespace

const TypeInfo& BenchClip::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<BenchClip, PlayableAsset>("BenchClip");
    return t;
}
const TypeInfo& BenchTrack::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<BenchTrack, TrackAsset>("BenchTrack");
    return t;
}

namespace {

// Builds 100 tracks of 10 one-second clips laid end to end: clip c covers c to c + 1, so each
// track is filled from 0 to 10 s without gaps or overlaps. Commas go before every entry but the
// first, as JSON allows no trailing one.
std::string TimelineText() {
    std::string text = R"({"format": "pennacrest-timeline", "version": 1, "tracks": [)";
    for (int t = 0; t < kTracks; ++t) {
        if (t) text += ",";
        text += R"({"type": "BenchTrack", "name": "Track)" + std::to_string(t) + R"(", "clips": [)";
        for (int c = 0; c < kClips; ++c) {
            if (c) text += ",";
            text += R"({"start": )" + std::to_string(c) + R"(, "duration": 1, "asset": {"type": "BenchClip"}})";
        }
        text += "]}";
    }
    return text + "]}";
}

void Setup() {
    Debug::SetMinLevel(LogLevel::Error);
    RegisterCoreTypes();
    RegisterTimelineTypes();
    // The results are dropped; the calls are here so both types are built before Parse meets their
    // names in the text.
    BenchClip::StaticType();
    BenchTrack::StaticType();
}

struct Interval {
    double start, end;
};
struct Plain {
    virtual ~Plain() = default;
    virtual void Process(double local) { gSink += static_cast<long long>(local * 1000); }
};

void Timeline_BaselinePlainLoop(benchmark::State& state) {
    std::vector<std::vector<Interval>> tracks(kTracks);
    std::vector<std::unique_ptr<Plain>> clips;
    for (auto& t : tracks)
        for (int c = 0; c < kClips; ++c) {
            t.push_back({double(c), double(c + 1)});
            // Clips of all tracks share one flat list in push order, so clip c of track t sits at
            // t * kClips + c; track 2, clip 3 is entry 23.
            clips.push_back(std::make_unique<Plain>());
        }
    double time = 0.0;
    for (auto _ : state) {
        time += kFrame;
        // Past 10 s no interval would match and the loop would measure searching alone, so time
        // restarts after about 600 frames.
        if (time >= kClips) time = 0.0;
        for (std::size_t t = 0; t < tracks.size(); ++t)
            for (std::size_t c = 0; c < tracks[t].size(); ++c)
                if (tracks[t][c].start <= time && time < tracks[t][c].end) clips[t * kClips + c]->Process(time - tracks[t][c].start);
        benchmark::DoNotOptimize(gSink);
    }
    state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(Timeline_BaselinePlainLoop)->Name("Timeline/BaselinePlainLoop");

void Timeline_Evaluate100(benchmark::State& state) {
    Setup();
    std::string error;
    std::unique_ptr<TimelineAsset> asset = TimelineAsset::Parse(TimelineText(), "Bench.timeline", error);
    if (!asset) {
        state.SkipWithError(error.c_str());
        return;
    }
    Ref<GameObject> go = GameObject::Create("Director");
    auto* d = go->AddComponent<PlayableDirector>();
    d->playOnAwake = false;
    // Looping keeps clips active however many iterations run, like the baseline's reset to 0.
    d->extrapolationMode = DirectorWrapMode::Loop;
    // The director gets a raw pointer while this function keeps ownership, so the asset has to
    // outlive the director's use of it.
    d->SetTimeline(asset.get());
    d->Play();
    // Done before the timed loop, so the first evaluation isn't counted.
    d->Tick(0, 0);  // the first evaluation shows the start
    for (auto _ : state) {
        d->Tick(kFrame, kFrame);
        benchmark::DoNotOptimize(gSink);
    }
    state.SetItemsProcessed(state.iterations() * kTracks);
    // Runs while the asset is still alive; the asset is freed only on return.
    Object::DestroyImmediate(go.get());
}
BENCHMARK(Timeline_Evaluate100)->Name("Timeline/Evaluate100");

void Timeline_BaselineJsonParse(benchmark::State& state) {
    const std::string text = TimelineText();
    for (auto _ : state) {
        auto j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(Timeline_BaselineJsonParse)->Name("Timeline/BaselineJsonParse/load");

void Timeline_Load100(benchmark::State& state) {
    Setup();
    const std::string text = TimelineText();
    for (auto _ : state) {
        std::string error;
        auto asset = TimelineAsset::Parse(text, "Bench.timeline", error);
        if (!asset) {
            state.SkipWithError(error.c_str());
            // SkipWithError only marks the run as failed; the return is what leaves the function.
            return;
        }
        benchmark::DoNotOptimize(asset);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(Timeline_Load100)->Name("Timeline/Load100/load");

}  // namespace

BENCHMARK_MAIN();
