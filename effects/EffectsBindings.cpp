#include "effects/EffectsBindings.h"

#include "effects/AnimController.h"
#include "effects/GridMeshRenderer.h"
#include "effects/SmallEffects.h"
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
    // The grid's described fields (countX, countZ, spacing, genCollider) come with its type;
    // LineController's source and target likewise.
    script::Class<GridMeshRenderer>(L, "GridMeshRenderer")
        .StaticMethod("Create", &GridMeshRenderer::Create)
        .Method("DefaultInit", &GridMeshRenderer::DefaultInit)
        .Method("SetProperty", &GridMeshRenderer::SetProperty)
        .Method("CreateMesh", &GridMeshRenderer::CreateMesh);
    script::Class<LineController>(L, "LineController");
}
