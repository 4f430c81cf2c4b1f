#include "timeline/TimelineModule.h"

#include "timeline/CutsceneTracks.h"
#include "timeline/TimelineBindings.h"

void RegisterTimelineFrameworkTypes() { RegisterCutsceneTrackTypes(); }

FrameworkModule TimelineModule() {
    FrameworkModule m;
    m.name = "timeline";
    m.registerTypes = &RegisterTimelineFrameworkTypes;
    m.binders = {{"timeline", &BindTimelineFramework}};
    return m;
}
