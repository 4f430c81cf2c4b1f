#include "effects/EffectsBindings.h"

#include "effects/AnimController.h"
#include "script/Binding.h"
#include "script/RecordValues.h"

void BindEffects(lua_State* L) {
    script::Class<AnimController>(L, "AnimController").Method("PlayAnimation", &AnimController::PlayAnimation);
    script::Class<AnimMapController>(L, "AnimMapController")
        .Base<AnimController>()
        .Method("PlayAnimation", &AnimMapController::PlayAnimation)
        .Method("InitRenderer", &AnimMapController::InitRenderer)
        .Method("LoadAnimDataList", &AnimMapController::LoadAnimDataList)
        .Field("meshRenderer", &AnimMapController::meshRenderer)
        .Field("animDataList", &AnimMapController::animDataList)
        .StaticProperty("prop", [] { return AnimMapController::prop; });
}
