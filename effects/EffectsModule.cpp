/*
 * Builds the record that carries the effects type registration and Lua binder, running neither
 * itself.
 */
#include "effects/EffectsModule.h"

#include "effects/AnimController.h"
#include "effects/EffectsBindings.h"

FrameworkModule EffectsModule() {
    FrameworkModule m;
    m.name = "effects";
    m.registerTypes = [] { RegisterEffectsTypes(); };
    m.binders = {{"effects", &BindEffects}};
    return m;
}
