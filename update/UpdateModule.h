#pragma once
#include "core/FrameworkModule.h"

// The update/ folder's types, binders, slots and wiring (see core/FrameworkModule.h).
FrameworkModule UpdateModule();
