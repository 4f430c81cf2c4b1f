#pragma once
// engine/render's particle systems for scripts: ParticleSystem's methods, live views of its
// main, emission and shape modules, and the particle enumerations. Part of the
// "engine-render" binder (BindRender runs it).
#include <lua.hpp>

namespace script {

void BindParticles(lua_State* L);

}  // namespace script
