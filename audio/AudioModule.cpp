#include "audio/AudioModule.h"

#include "audio/AudioBindings.h"
#include "audio/AudioManager.h"
#include "engine/audio/AudioSource.h"

FrameworkModule AudioModule() {
    FrameworkModule m;
    m.name = "audio";
    m.registerTypes = [] { engine::RegisterAudioTypes(); };
    m.startSteps = {{GameManager::StartStep::Audio, [] { AudioManager::GetInstance()->Init(); }}};
    m.binders = {{"audio", &BindAudioManager}};
    return m;
}
