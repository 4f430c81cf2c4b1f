#include "timeline/TimelineBindings.h"

void BindTimelineFramework(lua_State* L) { (void)L; }
