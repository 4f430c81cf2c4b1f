// The cost of one second of sound, 64 voices at 48 kHz, measured in the same run:
//   Audio/BaselineNaiveMix64  a plain loop adding 64 mono 16-bit buffers x gain into float
//                             stereo: the floor of any mixer
//   Audio/Loopback64          64 playing 3D sources, 60 frames of the engine's frame step with
//                             the mixer handing its voices to OpenAL Soft's loopback device and
//                             rendering each frame's samples
//   Audio/StateOnly64         the same 60 frames with no output (clocks, gain, voice limit)
// Each iteration is one second of audio, so its time is the CPU seconds per second of sound
// (the counter cpu_per_audio_s says it again); the target for Loopback64 is 0.05 or less.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/assets/MediaCodecs.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/FrameDriver.h"

using namespace engine;

namespace {

constexpr int kVoices = 64;
constexpr int kRate = AudioMixer::kSampleRate;

std::vector<float> Tone(int frames, double hz) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(0.3 * std::sin(2 * M_PI * hz * i / kRate));
    return v;
}

void PerAudioSecond(benchmark::State& state) {
    state.counters["cpu_per_audio_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Audio_BaselineNaiveMix64(benchmark::State& state) {
    std::vector<std::vector<std::int16_t>> buffers(kVoices);
    std::vector<float> gains(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        std::vector<float> tone = Tone(kRate, 220.0 + 10.0 * v);
        buffers[static_cast<std::size_t>(v)].resize(tone.size());
        for (std::size_t i = 0; i < tone.size(); ++i)
            buffers[static_cast<std::size_t>(v)][i] = static_cast<std::int16_t>(tone[i] * 32767.0f);
        gains[static_cast<std::size_t>(v)] = 0.5f + 0.005f * static_cast<float>(v);
    }
    std::vector<float> out(static_cast<std::size_t>(kRate) * 2);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v) {
            const std::int16_t* in = buffers[static_cast<std::size_t>(v)].data();
            const float gl = gains[static_cast<std::size_t>(v)] * (1.0f / 32768.0f), gr = gl * 0.8f;
            for (int i = 0; i < kRate; ++i) {
                out[static_cast<std::size_t>(2 * i)] += in[i] * gl;
                out[static_cast<std::size_t>(2 * i + 1)] += in[i] * gr;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    PerAudioSecond(state);
}
BENCHMARK(Audio_BaselineNaiveMix64)->Name("Audio/BaselineNaiveMix64")->Unit(benchmark::kMillisecond);

// 64 looping mono clips on 3D sources around a listener, the frame driver at 60 fps.
struct Scene64 {
    std::vector<std::unique_ptr<AudioClip>> clips;
    explicit Scene64(AudioOutput output) {
        FrameDriver::Reset();
        FrameDriver::SetTargetFrameRate(60);
        AudioMixer::Current().SetOutput(output);
        GameObject::Create("Ears")->AddComponent<AudioListener>();
        for (int v = 0; v < kVoices; ++v) {
            auto clip = std::make_unique<AudioClip>();
            clip->LoadWav(EncodeWav16(Tone(kRate / 2, 220.0 + 10.0 * v), 1, kRate));
            Ref<GameObject> go = GameObject::Create("Src");
            const float a = static_cast<float>(v) * 0.1f;
            go->transform()->SetPosition({10.0f * std::cos(a), 0.0f, 10.0f * std::sin(a)});
            auto* s = go->AddComponent<AudioSource>();
            s->SetClip(AssetRef{"", Ref<Object>(clip.get())});
            s->SetSpatialBlend(1.0f);
            s->SetRolloffMode(AudioRolloffMode::Linear);
            s->SetMaxDistance(50.0f);
            s->SetLoop(true);
            s->Play();
            clips.push_back(std::move(clip));
        }
    }
    ~Scene64() { FrameDriver::Reset(); }
};

void Audio_Loopback64(benchmark::State& state) {
    Scene64 scene(AudioOutput::Loopback);
    if (AudioMixer::Current().output() != AudioOutput::Loopback) {
        state.SkipWithError("the loopback output does not open");
        return;
    }
    for (auto _ : state) {
        for (int f = 0; f < 60; ++f) FrameDriver::RunFrame();
        benchmark::DoNotOptimize(AudioMixer::Current().lastBlock().data());
    }
    PerAudioSecond(state);
}
BENCHMARK(Audio_Loopback64)->Name("Audio/Loopback64")->Unit(benchmark::kMillisecond);

void Audio_StateOnly64(benchmark::State& state) {
    Scene64 scene(AudioOutput::None);
    for (auto _ : state) {
        for (int f = 0; f < 60; ++f) FrameDriver::RunFrame();
        benchmark::DoNotOptimize(AudioMixer::Current().playingVoiceCount());
    }
    PerAudioSecond(state);
}
BENCHMARK(Audio_StateOnly64)->Name("Audio/StateOnly64")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
