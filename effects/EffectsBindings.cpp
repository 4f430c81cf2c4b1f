/*
 * Exposes the animation players, the grid, the line and the sprite emitter to scripts. BindEffects
 * registers them one after another on the given Lua state, and each chain lists what scripts may
 * reach on that type. It holds no state of its own, so it has to run once for each Lua state that
 * needs these types.
 */
#include "effects/EffectsBindings.h"

#include "effects/AnimController.h"
#include "effects/GridMeshRenderer.h"
#include "effects/MoveSpriteEmitter.h"
#include "effects/SmallEffects.h"
#include "script/Binding.h"
#include "script/RecordValues.h"

void BindEffects(lua_State* L) {
    // Bound before AnimMapController, which names it as its base.
    script::Class<AnimController>(L, "AnimController").Method("PlayAnimation", &AnimController::PlayAnimation);
    // "prop" goes through a getter because PlayAnimation replaces the shared pointer at each
    // switch; reading it on access gives scripts the current block.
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
    // Scripts own the rewards that fly, so they drive the emitter; its counts let them see the
    // flights land.
    using E = MoveSpriteEmitter;
    // World2UI takes either a transform or a position, so each form is wrapped in a lambda that
    // fixes the parameter type; the bare member address would be ambiguous. The three counters are
    // read-only to scripts, and groupCount gives just the size of spriteGroup, not the container.
    script::Class<E>(L, "MoveSpriteEmitter")
        .StaticMethod("GetInstance", &E::GetInstance)
        .StaticProperty("instance", &E::instance)
        .Method("Release", &E::Release)
        .Method("EmitterW2UIInWorld", &E::EmitterW2UIInWorld)
        .Method("EmitterW2UIInUI", &E::EmitterW2UIInUI)
        .Method("EmitterUI2UI", &E::EmitterUI2UI)
        .Method("World2UI", [](E& e, engine::Transform* t) { return e.World2UI(t); })
        .Method("World2UI", [](E& e, const engine::Vector3& p) { return e.World2UI(p); })
        .Method("UI2World", &E::UI2World)
        .ReadOnlyField("waitForRelease", &E::waitForRelease)
        .ReadOnlyField("launchedCount", &E::launchedCount)
        .ReadOnlyField("landedCount", &E::landedCount)
        .Property("groupCount", [](const E& e) { return static_cast<int>(e.spriteGroup.size()); });
}
