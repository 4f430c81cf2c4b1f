/*
 * Plays animations by handing frame ranges to a renderer's material instead of running an
 * animator. AnimMapController looks a clip up by name in animDataList, writes its range and start
 * time into a property block and returns the clip length, which BaseController uses as a
 * countdown. Awake fetches the renderer that OnEnable needs to show "idle".
 */
#include "actors/AnimController.h"

#include "actors/CameraController.h"
#include "actors/Scenery.h"

#include "engine/core/GameObject.h"
#include "engine/math/Vector4.h"
#include "engine/time/Time.h"

const engine::TypeInfo& AnimController::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<AnimController, engine::Behaviour>("AnimController").Done();
    return type;
}

// The base class plays nothing and reports length 0, so a caller's countdown ends at once.
float AnimController::PlayAnimation(const std::string&) { return 0.0f; }

const engine::RecordInfo& AnimMapController::AnimData::StaticRecord() {
    static const engine::RecordInfo& r = engine::RecordInfo::Build<AnimData>("AnimMapController.AnimData")
                                             .Field("name", &AnimData::name)
                                             .Field("startFrame", &AnimData::startFrame)
                                             .Field("frameCount", &AnimData::frameCount)
                                             .Field("animLen", &AnimData::animLen);
    return r;
}

const engine::TypeInfo& AnimMapController::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<AnimMapController, AnimController>("AnimMapController")
                                              .Field("animDataList", &AnimMapController::animDataList)
                                              .Field("meshRenderer", &AnimMapController::meshRenderer)
                                              .NotSerialized();
    return type;
}

void RegisterActorTypes() {
    AnimController::StaticType();
    AnimMapController::StaticType();
    RegisterCameraTypes();
    RegisterSceneryTypes();
}

void AnimMapController::InitRenderer() { meshRenderer = engine::Ref<engine::MeshRenderer>(GetComponent<engine::MeshRenderer>()); }

void AnimMapController::Awake() { InitRenderer(); }

void AnimMapController::OnEnable() { PlayAnimation("idle"); }

// The first entry with a matching name wins. An unknown name returns 0 and leaves the current clip
// running.
float AnimMapController::PlayAnimation(const std::string& animName) {
    for (const AnimData& d : animDataList) {
        if (d.name != animName) continue;
        prop = std::make_shared<engine::MaterialPropertyBlock>();
        if (engine::MeshRenderer* r = meshRenderer.get()) {
            // Reading the current block first keeps properties that others have set on this
            // renderer.
            r->GetPropertyBlock(*prop);
            // A clip starting at frame 30 with 20 frames, played 12.5 seconds after level load,
            // gives (12.5, 30, 20, 0).
            prop->SetVector("_AnimInfo", engine::Vector4{engine::Time::timeSinceLevelLoad(), static_cast<float>(d.startFrame),
                                                         static_cast<float>(d.frameCount), 0.0f});
            r->SetPropertyBlock(prop.get());
        }
        return d.animLen;
    }
    return 0.0f;
}
