#pragma once
#include "core/FrameworkModule.h"

// The actors folder: the crowd simulator and its binders.
FrameworkModule ActorsModule();
