#pragma once
#include "core/FrameworkModule.h"

// The resources/ folder's types, binders, slots and wiring (see core/FrameworkModule.h).
FrameworkModule ResourcesModule();
