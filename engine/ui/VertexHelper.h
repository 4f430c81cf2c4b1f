#pragma once
// Builds a canvas graphic's mesh: vertices with their streams and a triangle index list.
#include <vector>

#include "engine/ui/UIVertex.h"

namespace engine {

// A graphic's finished mesh as the painter and renderers read it.
struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<int> indices;  // three per triangle
};

class VertexHelper {
public:
    VertexHelper() = default;
    explicit VertexHelper(const UIMesh& mesh) : verts_(mesh.vertices), indices_(mesh.indices) {}

    void Clear() {
        verts_.clear();
        indices_.clear();
    }
    int currentVertCount() const noexcept { return static_cast<int>(verts_.size()); }
    int currentIndexCount() const noexcept { return static_cast<int>(indices_.size()); }

    void AddVert(const UIVertex& v) { verts_.push_back(v); }
    void AddVert(Vector3 position, Color32 color, Vector2 uv0);
    // Indices outside the vertices added so far are refused (false), so a mesh never points
    // past its vertices.
    bool AddTriangle(int a, int b, int c);
    // Four corners in order (two triangles 0-1-2 and 2-3-0).
    void AddUIVertexQuad(const UIVertex (&quad)[4]);
    // Vertices and their triangle indices (relative to the vertices passed).
    void AddUIVertexStream(const std::vector<UIVertex>& verts, const std::vector<int>& indices);
    // Every three vertices one triangle.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& verts);
    // The mesh as a triangle list, three vertices a triangle (what mesh effects rewrite).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    // Reads or replaces vertex i; false when i is out of range.
    bool PopulateUIVertex(UIVertex& v, int i) const;
    bool SetUIVertex(const UIVertex& v, int i);

    void FillMesh(UIMesh& mesh) const {
        mesh.vertices = verts_;
        mesh.indices = indices_;
    }

    const std::vector<UIVertex>& vertices() const noexcept { return verts_; }
    const std::vector<int>& indices() const noexcept { return indices_; }

private:
    std::vector<UIVertex> verts_;
    std::vector<int> indices_;
};

}  // namespace engine
