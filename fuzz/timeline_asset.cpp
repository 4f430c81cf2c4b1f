// Fuzzes the timeline file loader: any text loads or fails with one line, and what loads is
// played through by a director in a few steps (every track and clip type the game registers).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/framework/FrameworkSetup.h"
#include "audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/StandardTracks.h"

namespace {
std::size_t objectsPerSource = 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    RegisterFrameworkTypes();
    engine::FrameDriver::SetTargetFrameRate(4);
    // The audio manager's channels and its pool of 3D sources live for the whole game; a
    // cutscene audio track sets them up on first use and the pool grows to the most sounds
    // played at once. The per-input object count below allows exactly that growth, measured here.
    AudioManager* audio = AudioManager::GetInstance();
    audio->Init();
    const std::size_t before = engine::Lifecycle::ObjectCount();
    const int sources = audio->sourcesCreated();
    audio->PlayAudio3D("Assets/Audio/Fuzz.wav", {}, false);
    if (audio->sourcesCreated() != sources + 1) std::abort();
    objectsPerSource = engine::Lifecycle::ObjectCount() - before;
    audio->Update();  // the silent source goes back to the pool
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto asset = engine::TimelineAsset::Parse(text, "Assets/Timeline/Fuzz.timeline", error);
    if (!asset) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const std::size_t before = engine::Lifecycle::ObjectCount();
    const int sources = AudioManager::GetInstance()->sourcesCreated();
    {
        engine::Ref<engine::GameObject> go = engine::GameObject::Create("Director");
        auto* d = go->AddComponent<engine::PlayableDirector>();
        d->playOnAwake = false;
        d->extrapolationMode = engine::DirectorWrapMode::Loop;
        d->SetTimeline(asset.get());
        // Bind every output to the director's own object, so mixers get something to drive.
        for (const engine::PlayableBinding& out : asset->outputs()) d->SetGenericBinding(out.sourceObject, go.get());
        d->Play();
        for (int i = 0; i < 6; ++i) engine::FrameDriver::RunFrame();
        d->SetTime(asset->duration() / 2);
        engine::FrameDriver::RunFrame();
        d->Pause();
        d->Resume();
        d->RebuildGraph();
        engine::FrameDriver::RunFrame();
        d->Stop();
        if (go) engine::Object::DestroyImmediate(go.get());
        engine::FrameDriver::RunFrame();  // end-of-frame destruction of whatever clips made
    }
    const auto pooled = static_cast<std::size_t>(AudioManager::GetInstance()->sourcesCreated() - sources) * objectsPerSource;
    if (engine::Lifecycle::ObjectCount() > before + pooled) std::abort();
    return 0;
}
