/*
 * Keeps a mesh set from outside and tells when it has gone stale. SetMesh stamps it with the
 * vertex version and rectangle the graphic has at that moment, and ShownMesh returns it only while
 * both still match.
 */
#include "engine/ui/CanvasRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Graphic.h"

namespace engine {

const TypeInfo& CanvasRenderer::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<CanvasRenderer, Component>("CanvasRenderer")
                                      .Property("cull", &CanvasRenderer::cull, &CanvasRenderer::SetCull);
    return type;
}

CanvasRenderer* CanvasRenderer::Of(const Graphic& graphic) {
    GameObject* go = graphic.gameObject();
    if (!go) return nullptr;
    if (auto* r = go->GetComponent<CanvasRenderer>()) return r;
    return go->AddComponent<CanvasRenderer>();
}

void CanvasRenderer::SetMesh(UIMesh mesh) {
    mesh_ = std::move(mesh);
    hasMesh_ = true;
    const GameObject* go = gameObject();
    const Graphic* g = go ? go->GetComponent<Graphic>() : nullptr;
    // Without a graphic on the object the stamp is version 0 and a default rectangle.
    graphicVersion_ = g ? g->verticesVersion() : 0;
    graphicRect_ = g ? g->GetPixelAdjustedRect() : Rect{};
}

void CanvasRenderer::Clear() {
    mesh_ = {};
    // The old stamp may stay, because ShownMesh looks at this flag first.
    hasMesh_ = false;
}

const UIMesh* CanvasRenderer::ShownMesh(const Graphic& graphic) const {
    if (!hasMesh_ || graphic.verticesVersion() != graphicVersion_) return nullptr;
    const Rect r = graphic.GetPixelAdjustedRect();
    // Compared exactly, so a shift of the rectangle's origin retires the mesh just as a new size
    // does.
    const bool resized = r.x != graphicRect_.x || r.y != graphicRect_.y || r.width != graphicRect_.width ||
                         r.height != graphicRect_.height;
    return resized ? nullptr : &mesh_;
}

}  // namespace engine
