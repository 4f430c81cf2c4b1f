#include "app/framework/FrameworkSetup.h"

#include "core/CoreBindings.h"
#include "core/GameManager.h"
#include "script/Bindings.h"

void SetupFramework() {
    static bool done = false;
    if (done) return;
    done = true;

    // Engine component types of the framework, so scene files can name them.
    RegisterCoreTypes();

    // GameManager.Start runs these slots in its fixed order; each subsystem fills its own:
    //   StartStep::SDK, Paths, Audio, Network, Controllers, Skills, RVO
    // and the quit sequence's QuitStep::UpdateFinish, NetworkDestroy.
    // GameManager::SetStartStep(GameManager::StartStep::..., [] { ... });

    // Lua binders, applied in this order after the engine's own.
    script::Bindings::Register("core", &BindCore);
}
