#pragma once
#include "core/FrameworkModule.h"

// The network/ folder's types, binders, slots and wiring (see core/FrameworkModule.h).
FrameworkModule NetworkModule();
