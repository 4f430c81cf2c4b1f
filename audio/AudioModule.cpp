#include "audio/AudioModule.h"

#include "audio/AudioBindings.h"
#include "audio/AudioManager.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

FrameworkModule AudioModule() {
    FrameworkModule m;
    m.name = "audio";
    m.registerTypes = [] { engine::RegisterAudioTypes(); };
    m.startSteps = {{GameManager::StartStep::Audio, [] { AudioManager::GetInstance()->Init(); }}};
    m.binders = {{"audio", &BindAudioManager}};
    // The mixer's stage from the start, so a sound started in the first frames advances in
    // the frame it starts in (a stage added while a frame runs waits for the next one).
    m.install = [] { engine::AudioMixer::Current().EnsureScheduled(); };
    return m;
}
