/*
 * Describes the start-up and script host folder to the installer: one type registration and six
 * Lua binders, registered in the order written. It fills no start or quit slot and sets no install
 * hook, so the installer's second pass does nothing for it.
 */
#include "core/CoreModule.h"

#include "core/CoreBindings.h"
#include "core/GameHelperAnimation.h"
#include "core/GameHelperParticles.h"
#include "core/GameHelperRender.h"
#include "core/GameHelperUtilityBindings.h"
#include "core/GameHelperWorld.h"

FrameworkModule CoreModule() {
    FrameworkModule m;
    m.name = "core";
    m.registerTypes = [] { RegisterCoreTypes(); };
    m.binders = {{"core", &BindCore}, {"gamehelper-utility", &BindGameHelperUtility},
                  {"gamehelper-animation", &BindGameHelperAnimation}, {"gamehelper-render", &BindGameHelperRender},
                  {"gamehelper-world", &BindGameHelperWorld}, {"gamehelper-particles", &BindGameHelperParticles}};
    return m;
}
