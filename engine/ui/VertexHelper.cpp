/*
 * Collects vertices and triangle indices for a mesh. The adding methods append to what is already
 * there, shifting incoming indices by the vertex count at entry. GetUIVertexStream flattens the
 * mesh into a plain triangle list, and after Clear, AddUIVertexTriangleStream can take such a list
 * back.
 */
#include "engine/ui/VertexHelper.h"

namespace engine {

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    verts_.push_back(v);
}

bool VertexHelper::AddTriangle(int a, int b, int c) {
    const int n = currentVertCount();
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return false;
    indices_.insert(indices_.end(), {a, b, c});
    return true;
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
    const int start = currentVertCount();
    for (const UIVertex& v : quad) verts_.push_back(v);
    // The corners at start and start + 2 are shared by both triangles, so four vertices yield six
    // indices.
    indices_.insert(indices_.end(), {start, start + 1, start + 2, start + 2, start + 3, start});
}

void VertexHelper::AddUIVertexStream(const std::vector<UIVertex>& verts, const std::vector<int>& indices) {
    // Taken before the insert, because the passed indices count from the first new vertex: with 10
    // vertices present, index 2 becomes 12.
    const int start = currentVertCount();
    const int n = static_cast<int>(verts.size());
    verts_.insert(verts_.end(), verts.begin(), verts.end());
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        const int a = indices[k], b = indices[k + 1], c = indices[k + 2];
        // Checked against the passed vertices only, before shifting. A bad triangle is dropped
        // alone; its vertices stay, so later indices keep their meaning.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        indices_.insert(indices_.end(), {start + a, start + b, start + c});
    }
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& verts) {
    const int start = currentVertCount();
    // Leftover vertices that fill no triangle are not added: 7 vertices give 6.
    const std::size_t whole = verts.size() - verts.size() % 3;
    verts_.insert(verts_.end(), verts.begin(), verts.begin() + static_cast<std::ptrdiff_t>(whole));
    for (int k = 0; k < static_cast<int>(whole); ++k) indices_.push_back(start + k);
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    // Shared vertices are copied once per use, so a quad of 4 vertices becomes a stream of 6.
    for (int i : indices_) stream.push_back(verts_[static_cast<std::size_t>(i)]);
}

bool VertexHelper::PopulateUIVertex(UIVertex& v, int i) const {
    if (i < 0 || i >= currentVertCount()) return false;
    v = verts_[static_cast<std::size_t>(i)];
    return true;
}

bool VertexHelper::SetUIVertex(const UIVertex& v, int i) {
    if (i < 0 || i >= currentVertCount()) return false;
    verts_[static_cast<std::size_t>(i)] = v;
    return true;
}

}  // namespace engine
