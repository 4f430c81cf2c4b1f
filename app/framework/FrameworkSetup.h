#pragma once
// Wires every subsystem into the framework: fills GameManager's start and quit slots and
// registers each subsystem's Lua binder. The pennacrest program and the tests call it once
// before the first scene loads; calling it again does nothing.
void SetupFramework();
