#pragma once
#include "core/FrameworkModule.h"

// The audio folder: the engine's sound types, the AudioManager's start slot and binder, and
// the mixer's frame stage.
FrameworkModule AudioModule();
