#pragma once
// Mesh data: vertices with their per-vertex attributes, triangles, skin weights and bind
// poses. Setters check what they are given: an attribute list must be empty or as long as the
// vertex list, and triangles must come in threes and name existing vertices; a refused value
// leaves the mesh as it was (the error says why). ".mesh" files are JSON of the same keys.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// Up to four bones a vertex, with their weights.
struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
    static const RecordInfo& StaticRecord();
    friend bool operator==(const BoneWeight&, const BoneWeight&) = default;
};

class Mesh : public Object {
    ENGINE_OBJECT(Mesh, Object)

    Mesh() = default;
    // A copy of every attribute (MeshFilter.mesh's own instance); the name as the original's.
    explicit Mesh(const Mesh& other);

    int vertexCount() const noexcept { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& vertices() const noexcept { return vertices_; }
    const std::vector<Vector2>& uv() const noexcept { return uv_; }
    const std::vector<Color>& colors() const noexcept { return colors_; }
    // The colours as bytes (the same storage as colors, rounded on the way in and out).
    std::vector<Color32> colors32() const;
    const std::vector<int>& triangles() const noexcept { return triangles_; }
    const std::vector<BoneWeight>& boneWeights() const noexcept { return boneWeights_; }
    const std::vector<Matrix4x4>& bindposes() const noexcept { return bindposes_; }

    // Changing the vertex count resizes the other per-vertex lists (new entries default);
    // refused when a triangle would name a vertex past the new end.
    bool SetVertices(std::vector<Vector3> v, std::string* error = nullptr);
    bool SetUV(std::vector<Vector2> v, std::string* error = nullptr);
    bool SetColors(std::vector<Color> v, std::string* error = nullptr);
    bool SetColors32(const std::vector<Color32>& v, std::string* error = nullptr);
    bool SetTriangles(std::vector<int> t, std::string* error = nullptr);
    bool SetBoneWeights(std::vector<BoneWeight> w, std::string* error = nullptr);
    // Any count: bones are matched by index with a skinned renderer's bones.
    void SetBindposes(std::vector<Matrix4x4> m) { bindposes_ = std::move(m); }
    // Everything back to empty (the name stays).
    void Clear();

    // {"name", "vertices": [[x,y,z]...], "uv": [[u,v]...], "colors": [[r,g,b,a]...],
    //  "triangles": [i...], "boneWeights": [{"boneIndex0",... "weight0",...}...],
    //  "bindposes": [[16 numbers, column-major]...]}; every key but vertices optional.
    // Null with `error` naming the file and the JSON path of what is wrong.
    static std::unique_ptr<Mesh> Parse(const std::string& text, const std::string& path, std::string& error);
    std::string ToJson() const;

private:
    bool PerVertex(std::size_t count, const char* what, std::string* error) const;

    std::vector<Vector3> vertices_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<int> triangles_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<Matrix4x4> bindposes_;
};

// The ".mesh" asset kind and its bundle loader. Idempotent.
void RegisterMeshKind();

} // namespace engine
