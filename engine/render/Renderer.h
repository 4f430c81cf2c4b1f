#pragma once
// Renderers keep the state a real renderer would draw from: materials, sorting, shadows and
// per-renderer overrides. Materials: `sharedMaterials` are the assets as referenced; the first
// read of `material(s)`, or setting `material(s)`, gives the renderer its own copies (named
// "<name> (Instance)"), which die with it, so objects sharing the asset are unaffected.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"

namespace engine {

class Transform;
class Sprite;

#define ENGINE_SHADOW_CASTING_MODE_VALUES(x) x(Off, = 0) x(On, = 1) x(TwoSided, = 2) x(ShadowsOnly, = 3)
ENGINE_ENUM(ShadowCastingMode, ENGINE_SHADOW_CASTING_MODE_VALUES);

class Renderer : public Component {
    ENGINE_OBJECT(Renderer, Component)

    bool enabled() const noexcept { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }

    Material* sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }
    void SetSharedMaterial(Material* m);
    std::vector<Ref<Material>> sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<Ref<Material>> list);
    // The renderer's own copy of the first material (made on first use); null without one.
    Material* material();
    // Makes the first slot the renderer's own copy of `m`.
    void SetMaterial(Material* m);
    // Every slot as the renderer's own copy (made on first use).
    std::vector<Ref<Material>> materials();
    // Each slot becomes the renderer's own copy of the given material.
    void SetMaterials(const std::vector<Ref<Material>>& list);
    // Whether slot `i` holds one of the renderer's own copies.
    bool IsInstance(int slot) const;

    int sortingLayerID() const noexcept { return sortingLayerID_; }
    void SetSortingLayerID(int id) { sortingLayerID_ = id; }
    std::string sortingLayerName() const;
    // An unknown name warns and leaves the layer as it was.
    void SetSortingLayerName(const std::string& name);
    int sortingOrder() const noexcept { return sortingOrder_; }
    void SetSortingOrder(int v) { sortingOrder_ = v; }
    ShadowCastingMode shadowCastingMode() const noexcept { return shadowCastingMode_; }
    void SetShadowCastingMode(ShadowCastingMode m) { shadowCastingMode_ = m; }
    bool receiveShadows() const noexcept { return receiveShadows_; }
    void SetReceiveShadows(bool v) { receiveShadows_ = v; }

    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    void SetPropertyBlock(const MaterialPropertyBlock* block) {
        if (block) block_ = *block;
        else block_.Clear();
    }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }

    // Enabled and its object active in the hierarchy.
    bool isVisible() const;

protected:
    Renderer() = default;

private:
    Material* OwnCopy(std::size_t slot, Material* of);

    bool enabled_ = true;
    std::vector<Ref<Material>> materials_;
    std::vector<std::unique_ptr<Material>> owned_;
    int sortingLayerID_ = 0;
    int sortingOrder_ = 0;
    ShadowCastingMode shadowCastingMode_ = ShadowCastingMode::On;
    bool receiveShadows_ = true;
    MaterialPropertyBlock block_;
};

class MeshFilter : public Component {
    ENGINE_OBJECT(MeshFilter, Component)

    Mesh* sharedMesh() const { return sharedMesh_.get(); }
    void SetSharedMesh(Mesh* m);
    // The filter's own copy of the shared mesh (made on first use; an empty one without a
    // mesh), dying with the filter.
    Mesh* mesh();
    void SetMesh(Mesh* m) { SetSharedMesh(m); }

private:
    Ref<Mesh> sharedMesh_;
    std::unique_ptr<Mesh> own_;
};

class MeshRenderer : public Renderer {
    ENGINE_OBJECT(MeshRenderer, Renderer)
};

class SkinnedMeshRenderer : public Renderer {
    ENGINE_OBJECT(SkinnedMeshRenderer, Renderer)

    Ref<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;

    // Linear-blend skinning of the current pose into `out`: each vertex is
    // sum_i w_i * (bone_i.localToWorld * bindpose_i * v), then taken into this renderer's
    // space by its position and rotation only (its scale is not undone). Missing bones or
    // bind poses leave a vertex's influence out; a vertex without weights stays where the
    // mesh has it. Triangles, uv and colours are copied. False (out unchanged) without a mesh.
    bool BakeMesh(Mesh* out) const;
};

class SpriteRenderer : public Renderer {
    ENGINE_OBJECT(SpriteRenderer, Renderer)

    AssetRef sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
};

class SpriteMask : public Renderer {
    ENGINE_OBJECT(SpriteMask, Renderer)

    AssetRef sprite;
    bool isCustomRangeActive = false;
    int frontSortingLayerID = 0;
    int frontSortingOrder = 0;
    int backSortingLayerID = 0;
    int backSortingOrder = 0;
};

// Points in world space (useWorldSpace) or the object's space.
class LineRenderer : public Renderer {
    ENGINE_OBJECT(LineRenderer, Renderer)

    int positionCount() const noexcept { return static_cast<int>(positions_.size()); }
    // Growing keeps the points and adds zeros; shrinking drops from the end; negative is 0.
    void SetPositionCount(int n);
    // False with an error line (nothing changes) for an index outside 0..positionCount-1.
    bool SetPosition(int index, const Vector3& p);
    Vector3 GetPosition(int index) const;
    const std::vector<Vector3>& positions() const noexcept { return positions_; }
    void SetPositions(std::vector<Vector3> p) { positions_ = std::move(p); }
    // The points in world space, whichever space they are kept in.
    std::vector<Vector3> WorldPositions() const;

    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool loop = false;

private:
    std::vector<Vector3> positions_;
};

#define ENGINE_PARTICLE_RENDER_MODE_VALUES(x) \
    x(Billboard, = 0) x(Stretch, = 1) x(HorizontalBillboard, = 2) x(VerticalBillboard, = 3) x(Mesh, = 4) x(None, = 5)
ENGINE_ENUM(ParticleSystemRenderMode, ENGINE_PARTICLE_RENDER_MODE_VALUES);

class ParticleSystemRenderer : public Renderer {
    ENGINE_OBJECT(ParticleSystemRenderer, Renderer)

    ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
    Ref<Mesh> mesh;
    float lengthScale = 2.0f;
    float maxParticleSize = 0.5f;
};

// The render types (and the ".mesh", ".rawtex" and ".shader" asset kinds). Idempotent.
void RegisterRenderTypes();

} // namespace engine
