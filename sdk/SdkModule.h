#pragma once
#include "core/FrameworkModule.h"

// The sdk/ folder's types, binders, slots and wiring (see core/FrameworkModule.h).
FrameworkModule SdkModule();
