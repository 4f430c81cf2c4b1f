/*
 * Packs the module's name, type registration and Lua binder into one description; the two
 * functions are stored as pointers, so building it runs neither of them.
 */
#include "timeline/TimelineModule.h"

#include "timeline/CutsceneTracks.h"
#include "timeline/TimelineBindings.h"
#include "timeline/TimelineController.h"
#include "timeline/TimelineStore.h"

void RegisterTimelineFrameworkTypes() {
    RegisterCutsceneTrackTypes();
    TimelineStore::StaticType();
    TimelineController::StaticType();
    TimelineCamera::StaticType();
}

FrameworkModule TimelineModule() {
    FrameworkModule m;
    m.name = "timeline";
    m.registerTypes = &RegisterTimelineFrameworkTypes;
    m.binders = {{"timeline", &BindTimelineFramework}};
    return m;
}
