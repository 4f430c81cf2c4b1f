#pragma once
#include "core/FrameworkModule.h"

// The ui folder: table views, buttons and event listeners, and their script face.
FrameworkModule UIModule();
void RegisterUIExpandTypes();
