// Fuzzes the timeline file loader: any text loads or fails with one line, and what loads is
// played through by a director in a few steps (every track and clip type the game registers).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/framework/FrameworkSetup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/StandardTracks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    RegisterFrameworkTypes();
    engine::FrameDriver::SetTargetFrameRate(4);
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
    if (engine::Lifecycle::ObjectCount() > before) std::abort();
    return 0;
}
