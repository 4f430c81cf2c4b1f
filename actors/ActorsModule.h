#pragma once
#include "core/FrameworkModule.h"

// The actors folder: the crowd simulator and its binders.
FrameworkModule ActorsModule();

// CameraController and the scenery types, so scene files and scripts find them by name.
void RegisterActorTypes();
