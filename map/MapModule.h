#pragma once
#include "core/FrameworkModule.h"

// The map folder: map configurations, level data and their files.
FrameworkModule MapModule();
