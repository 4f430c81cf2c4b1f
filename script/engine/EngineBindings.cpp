// The one list of engine binders, in the order a new state receives them.
#include "engine/core/TypeInfo.h"
#include "script/Bindings.h"
#include "script/engine/EngineBinders.h"

namespace script {

void BindEngine(lua_State* L) {
    engine::RegisterCoreTypes();
    BindCoreObjects(L);
    BindInput(L);
    BindTime(L);
    BindPlatform(L);
    BindDebug(L);
    BindTweens(L);
    BindUI(L);
    BindAssets(L);
    BindTimeline(L);
    BindAudio(L);
}

}  // namespace script

namespace script {

void BindEngineWorld(lua_State* L) {
    BindPhysics(L);
    BindNavigation(L);
}

}  // namespace script
