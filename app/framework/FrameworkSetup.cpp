#include "app/framework/FrameworkSetup.h"

#include "actors/ActorsModule.h"
#include "audio/AudioModule.h"
#include "core/CoreModule.h"
#include "effects/EffectsModule.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/Renderer.h"
#include "engine/timeline/StandardTracks.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsTypes.h"
#include "script/engine/EngineBinders.h"
#include "engine/ui/UITypes.h"
#include "map/MapModule.h"
#include "network/NetworkModule.h"
#include "script/engine/EngineBinders.h"
#include "resources/ResourcesModule.h"
#include "script/engine/anim/AnimationBindings.h"
#include "sdk/SdkModule.h"
#include "skills/SkillsModule.h"
#include "timeline/TimelineModule.h"
#include "ui/UIModule.h"
#include "update/UpdateModule.h"

namespace {

// The engine layer's own registrations, ahead of every framework folder. Its core Lua binder
// (script::BindEngine) is applied by script::Bindings before any registered one.
FrameworkModule EngineModule() {
    FrameworkModule m;
    m.name = "engine";
    m.registerTypes = [] {
        engine::RegisterCoreTypes();
        engine::RegisterUITypes();
        engine::RegisterTimelineTypes();
        engine::RegisterAnimationTypes();
        engine::RegisterRenderTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterNavTypes();
    };
    m.binders = {{"engine-anim", &script::BindAnimation}, {"engine-render", &script::BindRender},
                 {"engine-world", &script::BindEngineWorld}};
    return m;
}

} // namespace

std::vector<FrameworkModule> FrameworkModules() {
    // Build order: a folder comes after every folder it uses. The coming folders join here in
    // this order, each with one line: skills, timeline, ui, map.
    return {
        EngineModule(),
        CoreModule(),
        SdkModule(),
        ResourcesModule(),
        UpdateModule(),
        NetworkModule(),
        AudioModule(),
        EffectsModule(),
        ActorsModule(),
        SkillsModule(),
        TimelineModule(),
        UIModule(),
        MapModule(),
    };
}

void RegisterFrameworkTypes() {
    for (const FrameworkModule& m : FrameworkModules())
        if (m.registerTypes) m.registerTypes();
}

void SetupFramework() {
    static bool done = false;
    if (done) return;
    done = true;
    InstallFrameworkModules(FrameworkModules());
}
