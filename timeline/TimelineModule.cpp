#include "timeline/TimelineModule.h"

#include "timeline/TimelineBindings.h"

void RegisterTimelineFrameworkTypes() {}

FrameworkModule TimelineModule() {
    FrameworkModule m;
    m.name = "timeline";
    m.registerTypes = &RegisterTimelineFrameworkTypes;
    m.binders = {{"timeline", &BindTimelineFramework}};
    return m;
}
