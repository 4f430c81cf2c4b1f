/*
 * Pushes a few authored settings onto engine objects, either every frame or once at creation. The
 * components fetch their renderer or transform in Start or Awake and do nothing when it is
 * missing. Their StaticType functions describe the authored fields, and RegisterEffectComponents
 * calls these so that the descriptions exist before anything asks for them.
 */
#include "effects/SmallEffects.h"

#include "effects/GridMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"

void LineController::Start() {
    lineRenderer = engine::Ref<engine::LineRenderer>(GetComponent<engine::LineRenderer>());
    if (!lineRenderer) return;
    // Both points must exist before UpdateLine writes indices 0 and 1.
    lineRenderer->SetPositionCount(2);
    UpdateLine();
}

void LineController::Update() { UpdateLine(); }

void LineController::UpdateLine() {
    // While one of the three is unset, both points stay where they were last put.
    if (!source || !target || !lineRenderer) return;
    lineRenderer->SetPosition(0, source->position());
    lineRenderer->SetPosition(1, target->position());
}

void AutoRotate::Awake() { trans = engine::Ref<engine::Transform>(transform()); }

void AutoRotate::Update() {
    // No frame time enters here: the default 10 makes 600 degrees a second at 60 frames and 300 at
    // 30.
    if (trans) trans->Rotate(engine::Vector3::forward(), speed, engine::Space::Self);
}

void MeshRendererOrder::Awake() {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer) return;
    // Read only here, so a later change to layerName or order does not reach the renderer.
    renderer->SetSortingLayerName(layerName);
    renderer->SetSortingOrder(order);
}

const engine::TypeInfo& LineController::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<LineController, engine::Behaviour>("LineController")
                                              .Field("source", &LineController::source)
                                              .Field("target", &LineController::target);
    return type;
}

const engine::TypeInfo& AutoRotate::StaticType() {
    static const engine::TypeInfo& type =
        engine::TypeInfo::Build<AutoRotate, engine::Behaviour>("AutoRotate").Field("speed", &AutoRotate::speed);
    return type;
}

const engine::TypeInfo& MeshRendererOrder::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<MeshRendererOrder, engine::Behaviour>("MeshRendererOrder")
                                              .Field("layerName", &MeshRendererOrder::layerName)
                                              .Field("order", &MeshRendererOrder::order);
    return type;
}

void RegisterEffectComponents() {
    GridMeshRenderer::StaticType();
    LineController::StaticType();
    AutoRotate::StaticType();
    MeshRendererOrder::StaticType();
}
