#pragma once
// Script face of the small widgets: ChineseConvertLetter, UIParticleEmitter.
struct lua_State;

void BindUIWidgets(lua_State* L);
