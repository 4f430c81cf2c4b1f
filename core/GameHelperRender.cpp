/*
 * Applies layers, sorting orders, mask ranges and material colours to the renderers and sprite
 * masks of an object tree, and converts world points to screen or interface points. The tree
 * operations hand a small function to a shared walk, which also deals with a null object. The
 * variants taking a property id turn it into a name and continue through the variant taking a
 * name. The shadow operations instead work on a single mesh renderer and replace its whole
 * material list.
 */
#include "core/GameHelperRender.h"

#include "core/GameHelper.h"
#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RectTransformUtility.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "script/Binding.h"

using engine::GameObject;
using engine::Renderer;
using engine::SpriteMask;

namespace {

// Calls f for each T on the object and its active descendants. The false argument leaves inactive
// ones out, so an object activated later has to be processed again.
template <class T, class F>
void EachInTree(GameObject* obj, F&& f) {
    if (!obj) return;
    for (T* c : obj->GetComponentsInChildren<T>(false)) f(*c);
}

// Visits the one material that material() returns for each renderer, so further entries of a
// renderer's list, such as an added shadow material, are not passed to f. Renderers without a
// material are skipped.
void EachOwnMaterial(GameObject* obj, auto&& f) {
    EachInTree<Renderer>(obj, [&](Renderer& r) {
        if (engine::Material* m = r.material()) f(*m);
    });
}

engine::MeshRenderer* FirstMeshRenderer(GameObject* go) {
    return go ? go->GetComponentInChildren<engine::MeshRenderer>(false) : nullptr;
}

} // namespace

void GameHelperRender::SetLayerSortingOrder(GameObject* obj, int layer, int sortingOrder) {
    EachInTree<Renderer>(obj, [&](Renderer& r) {
        // The layer goes to the object holding the renderer; objects in the tree without a
        // renderer keep theirs.
        r.gameObject()->SetLayer(layer);
        r.SetSortingOrder(sortingOrder);
    });
}

void GameHelperRender::SetRenderSortingOrder(GameObject* obj, int sortingOrder) {
    EachInTree<Renderer>(obj, [&](Renderer& r) { r.SetSortingOrder(sortingOrder); });
}

void GameHelperRender::SetRenderLayer(GameObject* obj, int layer) {
    if (!obj) return;
    // Set separately because the walk below reaches only objects with a renderer, and the root may
    // have none.
    obj->SetLayer(layer);
    EachInTree<Renderer>(obj, [&](Renderer& r) { r.gameObject()->SetLayer(layer); });
}

void GameHelperRender::SetSpriteMaskLayerSortingOrder(GameObject* obj, int frontLayer, int frontOrder, int backLayer,
                                                      int backOrder) {
    EachInTree<SpriteMask>(obj, [&](SpriteMask& m) {
        // Turned on together with the values so that the mask is limited to the range given here,
        // whatever it used before.
        m.isCustomRangeActive = true;
        m.frontSortingLayerID = frontLayer;
        m.frontSortingOrder = frontOrder;
        m.backSortingLayerID = backLayer;
        m.backSortingOrder = backOrder;
    });
}

// Changes only the orders; the front and back layer ids of each mask stay as they were.
void GameHelperRender::SetSpriteMaskSortingOrder(GameObject* obj, int frontOrder, int backOrder) {
    EachInTree<SpriteMask>(obj, [&](SpriteMask& m) {
        m.isCustomRangeActive = true;
        m.frontSortingOrder = frontOrder;
        m.backSortingOrder = backOrder;
    });
}

// Changes only the layer ids; the orders stay as they were, so this and SetSpriteMaskSortingOrder
// can be called in either order.
void GameHelperRender::SetSpriteMaskLayer(GameObject* obj, int frontLayer, int backLayer) {
    EachInTree<SpriteMask>(obj, [&](SpriteMask& m) {
        m.isCustomRangeActive = true;
        m.frontSortingLayerID = frontLayer;
        m.backSortingLayerID = backLayer;
    });
}

void GameHelperRender::SetRendersColor(GameObject* obj, const engine::Color& color, const std::string& property) {
    EachOwnMaterial(obj, [&](engine::Material& m) { m.SetColor(property, color); });
}

void GameHelperRender::SetRendersColorByID(GameObject* obj, const engine::Color& color, int id) {
    SetRendersColor(obj, color, engine::Shader::IDToName(id));
}

void GameHelperRender::SetRendersAlpha(GameObject* obj, float alpha, const std::string& property) {
    EachOwnMaterial(obj, [&](engine::Material& m) {
        // Read and written through the same property, so red, green and blue survive: (1, 0.5, 0,
        // 1) with alpha 0.3 becomes (1, 0.5, 0, 0.3).
        engine::Color c = m.GetColor(property);
        c.a = alpha;
        m.SetColor(property, c);
    });
}

void GameHelperRender::SetRendersAlphaByID(GameObject* obj, float alpha, int id) {
    SetRendersAlpha(obj, alpha, engine::Shader::IDToName(id));
}

void GameHelperRender::SetShaderGlobalFloat(const std::string& name, float value) {
    engine::Shader::SetGlobalFloat(name, value);
}

void GameHelperRender::SetShaderGlobalFloatByID(int id, float value) { engine::Shader::SetGlobalFloat(id, value); }

void GameHelperRender::AddShadowMaterial(GameObject* go, engine::Material* shadowMat) {
    engine::MeshRenderer* r = FirstMeshRenderer(go);
    if (!r) return;
    // The shared material is read while the new list is being built, before the old list is
    // replaced. The whole list is replaced, so a repeated call again leaves two entries, not
    // three.
    r->SetMaterials({engine::Ref<engine::Material>(r->sharedMaterial()), engine::Ref<engine::Material>(shadowMat)});
    // Values are copied between the entries read back from the renderer, not through the shadowMat
    // argument. Indexes 0 and 1 rely on the two-entry list set just above, and either entry may be
    // null.
    const std::vector<engine::Ref<engine::Material>> mats = r->sharedMaterials();
    engine::Material* from = mats[0].get();
    engine::Material* to = mats[1].get();
    if (!from || !to) return;
    // The baked animation values, so the shadow moves with the body.
    if (const engine::AssetRef* tex = from->GetTextureRef("_AnimMap")) to->SetTextureRef("_AnimMap", *tex);
    // The texture is copied only when the first material has one; these two numbers are copied in
    // either case.
    to->SetInt("_AllFrameCount", from->GetInt("_AllFrameCount"));
    to->SetFloat("_PerFrameTime", from->GetFloat("_PerFrameTime"));
}

void GameHelperRender::RemoveExMaterial(GameObject* go) {
    engine::MeshRenderer* r = FirstMeshRenderer(go);
    if (!r) return;
    // Drops every entry except the shared material, which takes back what AddShadowMaterial added.
    r->SetMaterials({engine::Ref<engine::Material>(r->sharedMaterial())});
}

engine::Vector3 GameHelperRender::WorldToScreenPoint(engine::Camera* camera, const engine::Vector3& pos) {
    return camera ? camera->WorldToScreenPoint(pos) : engine::Vector3{};
}

engine::Vector2 GameHelperRender::TranslatePointFromWorldToUI(engine::Camera* cameraOfUI, engine::Camera* cameraOfWorld,
                                                              engine::Transform* parent, const engine::Vector3& worldPoint) {
    // The cast gives null both for a null parent and for a transform that is not a RectTransform,
    // so one check covers both. cameraOfUI is not checked because null is a valid value for it.
    auto* rect = dynamic_cast<engine::RectTransform*>(parent);
    if (!cameraOfWorld || !rect) return {};
    const engine::Vector3 screen = cameraOfWorld->WorldToScreenPoint(worldPoint);
    engine::Vector2 local;
    // The call's success result is not used; when the point misses, the initial value of local is
    // what gets returned.
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {screen.x, screen.y}, cameraOfUI, local);
    return local;
}

void BindGameHelperRender(lua_State* L) {
    using G = GameHelperRender;
    using engine::Color;
    // AddRoleMaterial is a second script name for AddShadowMaterial, so a change to that method
    // affects scripts using either name.
    script::Class<GameHelper>(L, "GameHelper")
        .StaticMethod("SetLayerSortingOrder", &G::SetLayerSortingOrder)
        .StaticMethod("SetRenderSortingOrder", &G::SetRenderSortingOrder)
        .StaticMethod("SetRenderLayer", &G::SetRenderLayer)
        .StaticMethod("SetSpriteMaskLayerSortingOrder", &G::SetSpriteMaskLayerSortingOrder)
        .StaticMethod("SetSpriteMaskSortingOrder", &G::SetSpriteMaskSortingOrder)
        .StaticMethod("SetSpriteMaskLayer", &G::SetSpriteMaskLayer)
        .StaticMethod("SetRendersColor", &G::SetRendersColor)
        .StaticMethod("SetRendersColorByID", &G::SetRendersColorByID)
        .StaticMethod("SetRendersAlpha", &G::SetRendersAlpha)
        .StaticMethod("SetRendersAlphaByID", &G::SetRendersAlphaByID)
        .StaticMethod("SetShaderGlobalFloat", &G::SetShaderGlobalFloat)
        .StaticMethod("SetShaderGlobalFloatByID", &G::SetShaderGlobalFloatByID)
        .StaticMethod("AddShadowMaterial", &G::AddShadowMaterial)
        .StaticMethod("AddRoleMaterial", &G::AddShadowMaterial)
        .StaticMethod("RemoveExMaterial", &G::RemoveExMaterial)
        .StaticMethod("WorldToScreenPoint", &G::WorldToScreenPoint)
        .StaticMethod("TranslatePointFromWorldToUI", &G::TranslatePointFromWorldToUI);
}
