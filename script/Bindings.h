#pragma once
// The list of binders that put the framework's classes into a script state, so that
// script/ needs to know none of them. The host registers each subsystem's binder once at
// start-up (no static initialisers) and applies them to every new state.
#include <lua.hpp>

#include <cstddef>

namespace script {

class Bindings {
public:
    using Binder = void (*)(lua_State*);
    // Adds a binder; registering the same name again replaces its function in place.
    static void Register(const char* name, Binder bind);
    // BindEngine first, then every registered binder in registration order.
    static void ApplyAll(lua_State* L);
    static std::size_t Count();
    // Forgets every registered binder (tests).
    static void Clear();
};

// The engine types scripts use: GameObject, Transform, Component, Behaviour, Time,
// Application, Screen, Input, Debug, Object (Destroy, Instantiate, DestroyImmediate).
void BindEngine(lua_State* L);

}  // namespace script
