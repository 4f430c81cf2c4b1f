#pragma once
#include "core/FrameworkModule.h"

// The skills folder: skill data files, the skill runtime and its binders.
FrameworkModule SkillsModule();
