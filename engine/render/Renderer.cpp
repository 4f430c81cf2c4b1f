/*
 * Renderers here keep two lists: the material slots that are drawn from, and the private copies
 * that some slots point at. A slot counts as private when its material's address is found among
 * the owned copies, so the getters copy once and then hand back the same object. The mesh filter
 * does the same with one mesh. Skinning reads bones and bind poses to write a posed mesh, and the
 * line renderer keeps its points in one of two spaces. The static type functions describe the
 * classes to the reflection system, and the function at the end runs them all.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Shader.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SortingLayer.h"

namespace engine {

// The description is built once, on the first call, and later calls return the same reference. The
// getters for "material" and "materials" cast const away because reading them may create private
// copies. A tool that only lists property values can therefore change the renderer's slots;
// "sharedMaterial" and "sharedMaterials" read without that effect.
const TypeInfo& Renderer::StaticType() {
    static const TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = TypeInfo::Build<Renderer, Component>("Renderer");
        b.Property("enabled", &Renderer::enabled, &Renderer::SetEnabled)
            .Property("sharedMaterials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials)
            .Property("sharedMaterial", [](const Renderer& r) { return Ref<Material>(r.sharedMaterial()); },
                      [](Renderer& r, Ref<Material> m) { r.SetSharedMaterial(m.get()); })
            .NotSerialized()
            .Property("material", [](const Renderer& r) { return Ref<Material>(const_cast<Renderer&>(r).material()); },
                      [](Renderer& r, Ref<Material> m) { r.SetMaterial(m.get()); })
            .NotSerialized()
            .Property("materials", [](const Renderer& r) { return const_cast<Renderer&>(r).materials(); },
                      [](Renderer& r, std::vector<Ref<Material>> m) { r.SetMaterials(m); })
            .NotSerialized()
            .Property("sortingLayerID", &Renderer::sortingLayerID, &Renderer::SetSortingLayerID)
            .Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::SetSortingLayerName)
            .NotSerialized()
            .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder)
            .Property("shadowCastingMode", &Renderer::shadowCastingMode, &Renderer::SetShadowCastingMode)
            .Property("receiveShadows", &Renderer::receiveShadows, &Renderer::SetReceiveShadows)
            .ReadOnlyProperty("isVisible", &Renderer::isVisible)
            .Abstract();
        return std::move(b).Done();
    }();
    return type;
}

// Touches slot 0 only, creating it if there are no slots; the other slots keep their materials. A
// private copy that leaves the slot stays in owned_, so pointers handed out by material() still
// work after this call.
void Renderer::SetSharedMaterial(Material* m) {
    if (materials_.empty()) materials_.resize(1);
    materials_[0] = Ref<Material>(m);
}

// Replaces the slots and their count, but not owned_. If the new list refers to one of the private
// copies, IsInstance still recognises it and no second copy is made for it later.
void Renderer::SetSharedMaterials(std::vector<Ref<Material>> list) { materials_ = std::move(list); }

// Compares addresses, not names, so an asset that happens to be called "X (Instance)" is still
// treated as shared. The range and null tests come first because the slot number is used as an
// index right after them.
bool Renderer::IsInstance(int slot) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= materials_.size() || !materials_[slot]) return false;
    const Material* m = materials_[slot].get();
    return std::any_of(owned_.begin(), owned_.end(), [&](const auto& o) { return o.get() == m; });
}

// The one place where private copies are made. The slot must already exist, so callers resize
// materials_ first. A null source empties the slot and adds nothing to owned_.
Material* Renderer::OwnCopy(std::size_t slot, Material* of) {
    if (!of) {
        materials_[slot] = {};
        return nullptr;
    }
    // The source may be the material now in the slot, so it is copied before the slot is changed.
    auto copy = std::make_unique<Material>(*of);
    // Copies of copies keep one suffix.
    std::string name = of->name();
    // "Rock" becomes "Rock (Instance)", and a copy of "Rock (Instance)" keeps that name.
    if (!name.ends_with(" (Instance)")) name += " (Instance)";
    copy->SetName(std::move(name));
    Material* raw = copy.get();
    // The raw pointer is taken before the move, which empties `copy`. owned_ holds pointers, so
    // when the vector grows the materials themselves stay put and the slots remain valid.
    owned_.push_back(std::move(copy));
    materials_[slot] = Ref<Material>(raw);
    return raw;
}

// The first call on a shared material swaps slot 0 to a copy; the next call finds it through
// IsInstance and returns the same pointer, so earlier edits are kept.
Material* Renderer::material() {
    if (materials_.empty() || !materials_[0]) return nullptr;
    if (IsInstance(0)) return materials_[0].get();
    return OwnCopy(0, materials_[0].get());
}

// Unlike material(), this copies even when `m` is already one of the renderer's own. Later edits
// to `m` do not reach the renderer; edit what material() returns instead.
void Renderer::SetMaterial(Material* m) {
    if (materials_.empty()) materials_.resize(1);
    OwnCopy(0, m);
}

// Null slots stay null and already private ones are left alone, so repeated calls return the same
// materials. The returned vector is a separate list: changing its entries does not change the
// slots.
std::vector<Ref<Material>> Renderer::materials() {
    for (std::size_t i = 0; i < materials_.size(); ++i)
        if (materials_[i] && !IsInstance(static_cast<int>(i))) OwnCopy(i, materials_[i].get());
    return materials_;
}

// The slots are sized first because OwnCopy writes by index. Null entries in the list give empty
// slots, so positions still match the list.
void Renderer::SetMaterials(const std::vector<Ref<Material>>& list) {
    materials_.assign(list.size(), {});
    for (std::size_t i = 0; i < list.size(); ++i) OwnCopy(i, list[i].get());
    // Own copies no longer in a slot go now rather than with the renderer.
    std::erase_if(owned_, [&](const std::unique_ptr<Material>& o) {
        // This pruning must come last, since the list may name the old private copies, as in
        // SetMaterials(materials()), and they have to live until they are copied. With two such
        // slots owned_ grows from 2 to 4 entries and falls back to 2 here.
        return std::none_of(materials_.begin(), materials_.end(), [&](const Ref<Material>& m) { return m.get() == o.get(); });
    });
}

std::string Renderer::sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID_); }

// Searches the list itself rather than calling NameToID, whose answer of 0 for an unknown name
// could not be told apart from "Default".
void Renderer::SetSortingLayerName(const std::string& name) {
    for (const SortingLayer::Layer& l : SortingLayer::layers()) {
        if (l.name == name) {
            sortingLayerID_ = l.id;
            return;
        }
    }
    Debug::LogWarning("Renderer: unknown sorting layer \"" + name + "\"");
}

// Looks only at switches on the renderer and its object; no camera or view test takes part. A
// renderer without an object is not visible.
bool Renderer::isVisible() const { return enabled_ && gameObject() && gameObject()->activeInHierarchy(); }

const TypeInfo& MeshFilter::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<MeshFilter, Component>("MeshFilter")
                                      .Property("sharedMesh", [](const MeshFilter& f) { return Ref<Mesh>(f.sharedMesh()); },
                                                [](MeshFilter& f, Ref<Mesh> m) { f.SetSharedMesh(m.get()); })
                                      .Property("mesh", [](const MeshFilter& f) { return Ref<Mesh>(const_cast<MeshFilter&>(f).mesh()); },
                                                [](MeshFilter& f, Ref<Mesh> m) { f.SetMesh(m.get()); })
                                      .NotSerialized();
    return type;
}

// The reference is moved to the new mesh before the private one is destroyed, so it is not left
// pointing at a dead mesh. Passing the private mesh back in keeps it alive.
void MeshFilter::SetSharedMesh(Mesh* m) {
    sharedMesh_ = Ref<Mesh>(m);
    if (own_ && m != own_.get()) own_.reset();
}

// SetSharedMesh and this method keep own_ either empty or equal to the shared mesh, so a second
// call returns the same copy. After it, sharedMesh() returns the copy too. A mesh named "Cube" is
// copied as "Cube Instance".
Mesh* MeshFilter::mesh() {
    if (own_ && sharedMesh_.get() == own_.get()) return own_.get();
    auto copy = sharedMesh_ ? std::make_unique<Mesh>(*sharedMesh_) : std::make_unique<Mesh>();
    if (sharedMesh_) copy->SetName(sharedMesh_->name() + " Instance");
    own_ = std::move(copy);
    sharedMesh_ = Ref<Mesh>(own_.get());
    return own_.get();
}

const TypeInfo& MeshRenderer::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<MeshRenderer, Renderer>("MeshRenderer");
    return type;
}

const TypeInfo& SkinnedMeshRenderer::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer")
                                      .Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
                                      .Field("bones", &SkinnedMeshRenderer::bones)
                                      .Field("rootBone", &SkinnedMeshRenderer::rootBone);
    return type;
}

// Works in three steps: one matrix for each bone, a weighted sum for each vertex, then the write
// to `out`. The source is not written before all that is needed from it has been read.
bool SkinnedMeshRenderer::BakeMesh(Mesh* out) const {
    const Mesh* src = sharedMesh.get();
    if (!out || !src) return false;
    const Transform* self = transform();
    // The renderer's space without its scale.
    const Matrix4x4 toLocal = self ? Matrix4x4::TRS(self->position(), self->rotation(), Vector3::one()).inverse()
                                   : Matrix4x4::identity();
    const auto& weights = src->boneWeights();
    const auto& poses = src->bindposes();
    // Bones that cannot be used keep a zero matrix and are marked false in `ok`. They must be
    // skipped by that mark, because a zero matrix would pull vertices towards the origin.
    std::vector<Matrix4x4> skin(bones.size(), Matrix4x4::zero());
    std::vector<bool> ok(bones.size(), false);
    for (std::size_t b = 0; b < bones.size(); ++b) {
        if (!bones[b] || b >= poses.size()) continue;
        // Read from right to left: the bind pose takes a mesh vertex into the bone's space, the
        // bone takes it to the world, and toLocal brings it into the renderer's unscaled space.
        skin[b] = toLocal * bones[b]->localToWorldMatrix() * poses[b];
        ok[b] = true;
    }
    // Starts as a copy of the source, so a vertex that no usable bone moves already has its final
    // value.
    std::vector<Vector3> baked = src->vertices();
    if (!weights.empty()) {
        for (std::size_t v = 0; v < baked.size(); ++v) {
            // Weights are looked up by vertex number, so a mesh that has any needs an entry for
            // each vertex.
            const BoneWeight& w = weights[v];
            const int idx[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
            const float wt[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
            Vector3 sum{};
            bool any = false;
            for (int k = 0; k < 4; ++k) {
                // Tests the index range before reading `ok`. Weights that are left out are not
                // shared among the others: if a bone with weight 0.75 puts the vertex at (4, 0, 0)
                // and the bone with 0.25 is missing, the result is (3, 0, 0).
                if (wt[k] == 0.0f || idx[k] < 0 || static_cast<std::size_t>(idx[k]) >= skin.size() || !ok[idx[k]]) continue;
                const Vector3 p = skin[idx[k]].MultiplyPoint3x4(src->vertices()[v]);
                sum = sum + p * wt[k];
                any = true;
            }
            // Without this test a vertex whose influences were all skipped would collapse to the
            // zero sum.
            if (any) baked[v] = sum;
        }
    }
    // Copied first: `out` may be the shared mesh itself.
    std::vector<Vector2> uv = src->uv();
    std::vector<Color> colors = src->colors();
    std::vector<int> tris = src->triangles();
    out->Clear();
    out->SetVertices(std::move(baked));
    out->SetUV(std::move(uv));
    out->SetColors(std::move(colors));
    out->SetTriangles(std::move(tris));
    return true;
}

const TypeInfo& SpriteRenderer::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<SpriteRenderer, Renderer>("SpriteRenderer")
                                      .Field("sprite", &SpriteRenderer::sprite)
                                      .AssetType("Sprite")
                                      .Field("color", &SpriteRenderer::color)
                                      .Field("flipX", &SpriteRenderer::flipX)
                                      .Field("flipY", &SpriteRenderer::flipY);
    return type;
}

const TypeInfo& SpriteMask::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<SpriteMask, Renderer>("SpriteMask")
                                      .Field("sprite", &SpriteMask::sprite)
                                      .AssetType("Sprite")
                                      .Field("isCustomRangeActive", &SpriteMask::isCustomRangeActive)
                                      .Field("frontSortingLayerID", &SpriteMask::frontSortingLayerID)
                                      .Field("frontSortingOrder", &SpriteMask::frontSortingOrder)
                                      .Field("backSortingLayerID", &SpriteMask::backSortingLayerID)
                                      .Field("backSortingOrder", &SpriteMask::backSortingOrder);
    return type;
}

// positionCount is only the size of the points list, so it is left out of saved data and follows
// from "positions".
const TypeInfo& LineRenderer::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<LineRenderer, Renderer>("LineRenderer")
                                      .Property("positionCount", &LineRenderer::positionCount, &LineRenderer::SetPositionCount)
                                      .NotSerialized()
                                      .Property("positions", &LineRenderer::positions, &LineRenderer::SetPositions)
                                      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
                                      .Field("startWidth", &LineRenderer::startWidth)
                                      .Field("endWidth", &LineRenderer::endWidth)
                                      .Field("startColor", &LineRenderer::startColor)
                                      .Field("endColor", &LineRenderer::endColor)
                                      .Field("loop", &LineRenderer::loop);
    return type;
}

// The clamp comes before the cast, since a negative number turned into size_t would ask for a huge
// list.
void LineRenderer::SetPositionCount(int n) { positions_.resize(static_cast<std::size_t>(std::max(n, 0))); }

bool LineRenderer::SetPosition(int index, const Vector3& p) {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError("LineRenderer.SetPosition: index " + std::to_string(index) + " out of bounds (positionCount " +
                        std::to_string(positionCount()) + ")");
        return false;
    }
    positions_[static_cast<std::size_t>(index)] = p;
    return true;
}

// An index out of range gives the zero vector with no log line, unlike SetPosition.
Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<std::size_t>(index)];
}

// Without a transform there is nothing to convert by, so the points are returned as stored.
std::vector<Vector3> LineRenderer::WorldPositions() const {
    if (useWorldSpace || !transform()) return positions_;
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    for (const Vector3& p : positions_) out.push_back(transform()->TransformPoint(p));
    return out;
}

const TypeInfo& ParticleSystemRenderer::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<ParticleSystemRenderer, Renderer>("ParticleSystemRenderer")
                                      .Field("renderMode", &ParticleSystemRenderer::renderMode)
                                      .Field("mesh", &ParticleSystemRenderer::mesh)
                                      .Field("lengthScale", &ParticleSystemRenderer::lengthScale)
                                      .Field("maxParticleSize", &ParticleSystemRenderer::maxParticleSize);
    return type;
}

// The results are thrown away; the calls matter because the first one builds the type's
// description. A new renderer type has to be added here to be described at startup.
void RegisterRenderTypes() {
    static bool done = false;
    if (done) return;
    // Set before the work begins, so a nested call returns at once.
    done = true;
    RegisterAssetTypes();
    Mesh::StaticType();
    Renderer::StaticType();
    MeshFilter::StaticType();
    MeshRenderer::StaticType();
    SkinnedMeshRenderer::StaticType();
    SpriteRenderer::StaticType();
    SpriteMask::StaticType();
    LineRenderer::StaticType();
    ParticleSystemRenderer::StaticType();
    RegisterMeshKind();
    RegisterCameraTypes();
    RegisterParticleTypes();
}

} // namespace engine
