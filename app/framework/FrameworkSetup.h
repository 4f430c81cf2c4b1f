#pragma once
// Wires every framework folder into the running framework: the descriptors of
// FrameworkModules() are installed in their order (types, start and quit slots, wiring, Lua
// binders). The pennacrest program and the tests call it once before the first scene loads;
// calling it again does nothing.
#include "core/FrameworkModule.h"

#include <vector>

void SetupFramework();

// The engine's own descriptor first, then one per framework folder in build order.
std::vector<FrameworkModule> FrameworkModules();

// Only the type registrations of every module (tools that read content but run no game).
void RegisterFrameworkTypes();
