#pragma once
#include "core/FrameworkModule.h"

// The effects folder: the baked vertex-animation players, the ground grid, the small scene
// components and the flying sprites (types and binder); the baker behind
// `pennacrest-pack animmap` lives here too.
FrameworkModule EffectsModule();
