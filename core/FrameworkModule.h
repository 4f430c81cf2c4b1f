#pragma once
// What one framework folder brings to the running framework, in one place: its engine types,
// its Lua binders, the start and quit slots it fills and the rest of its wiring (frame stages,
// jobs, probes, hooks into lower folders). Each folder returns its own descriptor from
// X/XModule.cpp; app/framework/FrameworkSetup.cpp lists them once, in build order, and hands
// the list to InstallFrameworkModules. Nothing registers itself from a static initialiser, so
// a static link cannot drop a module and the order is the one written in that list.
#include "core/GameManager.h"
#include "script/Bindings.h"

#include <functional>
#include <vector>

struct FrameworkModule {
    struct Binder {
        const char* name;
        script::Bindings::Binder bind;
    };
    struct StartSlot {
        GameManager::StartStep step;
        GameManager::Step run;
    };
    struct QuitSlot {
        GameManager::QuitStep step;
        GameManager::Step run;
    };

    // The folder's name ("resources"); error messages name the module by it.
    const char* name = "";
    // Engine type registrations (scene files and scripts find the types by name afterwards).
    std::function<void()> registerTypes;
    // Lua binders, applied in this order after those of the modules listed before.
    std::vector<Binder> binders;
    // GameManager::Start and the quit sequence run the slots in their own fixed order; a
    // module fills the ones it owns. Two modules filling one slot is a wiring error.
    std::vector<StartSlot> startSteps;
    std::vector<QuitSlot> quitSteps;
    // Everything else the folder wires up: frame stages, jobs, background-work probes, the
    // hooks that lower folders expose (GameManager::SetDecompressFunction, ...).
    std::function<void()> install;
};

// Installs the modules in list order, in three passes so that every type exists before any
// wiring runs and every slot is filled before a binder is registered:
//   1. each module's registerTypes;
//   2. each module's start and quit slots, then its install hook;
//   3. each module's binders, registered with script::Bindings in order.
// Throws std::logic_error naming both modules when a second module fills a slot already taken.
void InstallFrameworkModules(const std::vector<FrameworkModule>& modules);
