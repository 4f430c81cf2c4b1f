#pragma once
#include "core/FrameworkModule.h"

// The core/ folder's types, binders, slots and wiring (see core/FrameworkModule.h).
FrameworkModule CoreModule();
