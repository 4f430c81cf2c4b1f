#pragma once
#include "core/FrameworkModule.h"

// The timeline folder: cutscene binding and control, the game's own tracks and clips.
FrameworkModule TimelineModule();

// The folder's engine types (scene files and timelines find them by name afterwards).
void RegisterTimelineFrameworkTypes();
