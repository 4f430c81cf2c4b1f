#pragma once
#include "core/FrameworkModule.h"

// The effects folder: the baked vertex-animation players (types and binder); the baker behind
// `pennacrest-pack animmap` lives here too.
FrameworkModule EffectsModule();
