// The timeline director as scripts see it. Its described members (playableAsset, time,
// duration, state, extrapolationMode, timeUpdateMode, playOnAwake, initialTime, bindings and
// references as tables) come from the description; the class adds the playback methods.
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/StandardTracks.h"
#include "script/Binding.h"
#include "script/engine/EngineBinders.h"

namespace script {

void BindTimeline(lua_State* L) {
    engine::RegisterTimelineTypes();
    using engine::PlayableDirector;
    Class<PlayableDirector>(L, "PlayableDirector")
        .Method("Play", &PlayableDirector::Play)
        .Method("Pause", &PlayableDirector::Pause)
        .Method("Resume", &PlayableDirector::Resume)
        .Method("Stop", &PlayableDirector::Stop)
        .Method("Evaluate", &PlayableDirector::Evaluate)
        .Method("RebuildGraph", &PlayableDirector::RebuildGraph);
    Class<engine::TimelineAsset>(L, "TimelineAsset")
        .Property("duration", &engine::TimelineAsset::duration);
    Enum(L, "PlayState", {{"Paused", 0}, {"Playing", 1}});
    Enum(L, "DirectorWrapMode", {{"Hold", 0}, {"Loop", 1}, {"None", 2}});
    Enum(L, "DirectorUpdateMode", {{"GameTime", 0}, {"UnscaledGameTime", 1}, {"Manual", 2}});
}

}  // namespace script
