/*
 * Stores a mesh as per-vertex lists plus triangle indices. The setters check sizes and index
 * ranges before they store anything, so a refused call leaves the mesh as it was. Parse reads JSON
 * into local lists and passes them through those same setters, while ToJson writes the keys that
 * Parse reads. StaticType offers the setters to scripts with refusals turned into exceptions, and
 * RegisterMeshKind connects Parse to the .mesh extension.
 */
#include "engine/render/Mesh.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundle.h"

namespace engine {

const RecordInfo& BoneWeight::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<BoneWeight>("BoneWeight")
                                     .Field("boneIndex0", &BoneWeight::boneIndex0)
                                     .Field("boneIndex1", &BoneWeight::boneIndex1)
                                     .Field("boneIndex2", &BoneWeight::boneIndex2)
                                     .Field("boneIndex3", &BoneWeight::boneIndex3)
                                     .Field("weight0", &BoneWeight::weight0)
                                     .Field("weight1", &BoneWeight::weight1)
                                     .Field("weight2", &BoneWeight::weight2)
                                     .Field("weight3", &BoneWeight::weight3);
    return r;
}

namespace {

// Scripts see errors of the described setters as refusals; the setter reports them.
template <class T>
auto Checked(bool (Mesh::*set)(std::vector<T>, std::string*)) {
    // The list is taken by value so that it can be moved on into the setter without a second copy.
    return [set](Mesh& m, std::vector<T> v) {
        std::string error;
        // A setter that returns false has stored nothing, so the mesh still holds its old data
        // when this throws.
        if (!(m.*set)(std::move(v), &error)) throw std::invalid_argument(error);
    };
}

} // namespace

const TypeInfo& Mesh::StaticType() {
    static const TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = TypeInfo::Build<Mesh, Object>("Mesh");
        b.Property("vertices", &Mesh::vertices, Checked<Vector3>(&Mesh::SetVertices))
            .Property("uv", &Mesh::uv, Checked<Vector2>(&Mesh::SetUV))
            .Property("colors", &Mesh::colors, Checked<Color>(&Mesh::SetColors))
            .Property("triangles", &Mesh::triangles, Checked<int>(&Mesh::SetTriangles))
            .Property("boneWeights", &Mesh::boneWeights, Checked<BoneWeight>(&Mesh::SetBoneWeights))
            .ReadOnlyProperty("vertexCount", &Mesh::vertexCount);
        return std::move(b).Done();
    }();
    return type;
}

// The Object base starts fresh instead of being copied; only the name is carried over. A new data
// member has to be added to this list by hand, or copies will lack it.
Mesh::Mesh(const Mesh& other)
    : Object(), vertices_(other.vertices_), uv_(other.uv_), colors_(other.colors_), triangles_(other.triangles_),
      boneWeights_(other.boneWeights_), bindposes_(other.bindposes_) {
    SetName(other.name());
}

std::vector<Color32> Mesh::colors32() const {
    std::vector<Color32> out;
    out.reserve(colors_.size());
    for (const Color& c : colors_) out.push_back(c);
    return out;
}

bool Mesh::PerVertex(std::size_t count, const char* what, std::string* error) const {
    // A per-vertex list is either absent or complete: with 4 vertices, 0 or 4 values pass and 3
    // are refused. Passing an empty list is how a caller removes the data.
    if (count == 0 || count == vertices_.size()) return true;
    if (error)
        *error = std::string("Mesh.") + what + ": " + std::to_string(count) + " values for " +
                 std::to_string(vertices_.size()) + " vertices";
    return false;
}

bool Mesh::SetVertices(std::vector<Vector3> v, std::string* error) {
    // The triangles already stored must stay valid. A mesh with the triangle 0, 1, 2 accepts 3
    // vertices but refuses 2, so to shrink a mesh, set the smaller triangle list first or call
    // Clear.
    for (int t : triangles_) {
        if (static_cast<std::size_t>(t) >= v.size()) {
            if (error)
                *error = "Mesh.vertices: " + std::to_string(v.size()) + " vertices, but a triangle uses vertex " +
                         std::to_string(t);
            return false;
        }
    }
    const std::size_t n = v.size();
    vertices_ = std::move(v);
    // Lists in use follow the new vertex count, cut or padded at the end, while empty ones stay
    // empty because that means absent. Going from 3 to 5 vertices adds two white colours.
    if (!uv_.empty()) uv_.resize(n);
    if (!colors_.empty()) colors_.resize(n, Color::white());
    if (!boneWeights_.empty()) boneWeights_.resize(n);
    return true;
}

bool Mesh::SetUV(std::vector<Vector2> v, std::string* error) {
    if (!PerVertex(v.size(), "uv", error)) return false;
    uv_ = std::move(v);
    return true;
}

bool Mesh::SetColors(std::vector<Color> v, std::string* error) {
    if (!PerVertex(v.size(), "colors", error)) return false;
    colors_ = std::move(v);
    return true;
}

bool Mesh::SetColors32(const std::vector<Color32>& v, std::string* error) {
    if (!PerVertex(v.size(), "colors32", error)) return false;
    colors_.assign(v.begin(), v.end());
    return true;
}

bool Mesh::SetTriangles(std::vector<int> t, std::string* error) {
    if (t.size() % 3 != 0) {
        if (error) *error = "Mesh.triangles: " + std::to_string(t.size()) + " indices is not a multiple of 3";
        return false;
    }
    // All indices are checked before the move below, so a bad one late in the list cannot leave a
    // half-replaced mesh. The vertices must therefore be set before the triangles.
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] < 0 || static_cast<std::size_t>(t[i]) >= vertices_.size()) {
            if (error)
                *error = "Mesh.triangles: index " + std::to_string(t[i]) + " at " + std::to_string(i) +
                         " is out of range (" + std::to_string(vertices_.size()) + " vertices)";
            return false;
        }
    }
    triangles_ = std::move(t);
    return true;
}

bool Mesh::SetBoneWeights(std::vector<BoneWeight> w, std::string* error) {
    if (!PerVertex(w.size(), "boneWeights", error)) return false;
    // All four indices of an entry are checked, even those whose weight is 0.
    for (const BoneWeight& b : w) {
        if (b.boneIndex0 < 0 || b.boneIndex1 < 0 || b.boneIndex2 < 0 || b.boneIndex3 < 0) {
            if (error) *error = "Mesh.boneWeights: a bone index is negative";
            return false;
        }
    }
    boneWeights_ = std::move(w);
    return true;
}

// Empties all lists together, so no index or per-vertex value outlasts its vertices. The name
// stays.
void Mesh::Clear() {
    vertices_.clear();
    uv_.clear();
    colors_.clear();
    triangles_.clear();
    boneWeights_.clear();
    bindposes_.clear();
}

namespace {

using nlohmann::json;

// Reads `n` finite numbers; false when `a` is anything else.
bool Numbers(const json& a, std::size_t n, float* out) {
    // The length must match exactly: a vertex with 2 or 4 numbers is refused, not padded or cut.
    if (!a.is_array() || a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!a[i].is_number()) return false;
        out[i] = a[i].get<float>();
        // A number such as 1e300 is valid JSON but has no finite float value, and is caught here.
        // By then out may be partly written, so callers must ignore it on false.
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

} // namespace

std::unique_ptr<Mesh> Mesh::Parse(const std::string& text, const std::string& path, std::string& error) {
    // Returns null so that callers can write return fail(...). The list helper below uses it only
    // to set the message and reports failure with its own bool.
    auto fail = [&](const std::string& where, const std::string& why) -> std::unique_ptr<Mesh> {
        error = path + ": " + where + ": " + why;
        return nullptr;
    };
    // The false argument turns exceptions off; malformed text then comes back as a discarded
    // value, tested next.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("$", "malformed JSON");
    if (!j.is_object()) return fail("$", "expected an object");
    auto mesh = std::make_unique<Mesh>();
    if (j.contains("name")) {
        if (!j["name"].is_string()) return fail("$.name", "expected a string");
        mesh->SetName(j["name"].get<std::string>());
    }
    // Each list: an array of fixed-size number arrays.
    auto list = [&](const char* key, std::size_t n, auto&& put) -> bool {
        // A missing key is no error and leaves its list empty.
        if (!j.contains(key)) return true;
        const json& a = j[key];
        if (!a.is_array()) {
            fail(std::string("$.") + key, "expected an array");
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Sized for the longest row, the 16 numbers of a bind pose; n must not be larger.
            float v[16];
            if (!Numbers(a[i], n, v)) {
                fail(std::string("$.") + key + "[" + std::to_string(i) + "]",
                     "expected " + std::to_string(n) + " finite numbers");
                return false;
            }
            put(v);
        }
        return true;
    };
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<Matrix4x4> bindposes;
    if (!list("vertices", 3, [&](const float* v) { vertices.push_back({v[0], v[1], v[2]}); })) return nullptr;
    if (!list("uv", 2, [&](const float* v) { uv.push_back({v[0], v[1]}); })) return nullptr;
    if (!list("colors", 4, [&](const float* v) { colors.push_back({v[0], v[1], v[2], v[3]}); })) return nullptr;
    if (!list("bindposes", 16, [&](const float* v) {
            Matrix4x4 m;
            for (int k = 0; k < 16; ++k) m[k] = v[k];
            bindposes.push_back(m);
        }))
        return nullptr;
    std::vector<int> triangles;
    if (j.contains("triangles")) {
        const json& a = j["triangles"];
        if (!a.is_array()) return fail("$.triangles", "expected an array");
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Only the type is checked here. The range check waits for SetTriangles, which knows
            // the vertex count.
            if (!a[i].is_number_integer()) return fail("$.triangles[" + std::to_string(i) + "]", "expected an integer");
            triangles.push_back(a[i].get<int>());
        }
    }
    std::vector<BoneWeight> weights;
    if (j.contains("boneWeights")) {
        const json& a = j["boneWeights"];
        if (!a.is_array()) return fail("$.boneWeights", "expected an array");
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::string at = "$.boneWeights[" + std::to_string(i) + "]";
            if (!a[i].is_object()) return fail(at, "expected an object");
            // Keys missing from the object leave the struct's initial values in place.
            BoneWeight w;
            // These tables let the loop below address the four numbered fields by k.
            int* idx[4] = {&w.boneIndex0, &w.boneIndex1, &w.boneIndex2, &w.boneIndex3};
            float* wt[4] = {&w.weight0, &w.weight1, &w.weight2, &w.weight3};
            for (int k = 0; k < 4; ++k) {
                const std::string ik = "boneIndex" + std::to_string(k), wk = "weight" + std::to_string(k);
                if (a[i].contains(ik)) {
                    // Read as long long so that the range is tested before the value is narrowed
                    // to int. The shift binds tighter than the comparison, so the limit is
                    // 1048576, itself still accepted.
                    if (!a[i][ik].is_number_integer() || a[i][ik].get<long long>() < 0 ||
                        a[i][ik].get<long long>() > 1 << 20)
                        return fail(at + "." + ik, "expected a bone index");
                    *idx[k] = a[i][ik].get<int>();
                }
                if (a[i].contains(wk)) {
                    if (!a[i][wk].is_number() || !std::isfinite(a[i][wk].get<double>()))
                        return fail(at + "." + wk, "expected a finite number");
                    *wt[k] = a[i][wk].get<float>();
                }
            }
            weights.push_back(w);
        }
    }
    std::string why;
    // Vertices go first: the mesh has no triangles yet that could refuse them, and the setters
    // below compare their lists with this vertex count. On a failure the half-filled mesh is
    // destroyed with the unique_ptr.
    if (!mesh->SetVertices(std::move(vertices), &why)) return fail("$.vertices", why);
    if (!mesh->SetUV(std::move(uv), &why)) return fail("$.uv", why);
    if (!mesh->SetColors(std::move(colors), &why)) return fail("$.colors", why);
    if (!mesh->SetTriangles(std::move(triangles), &why)) return fail("$.triangles", why);
    if (!mesh->SetBoneWeights(std::move(weights), &why)) return fail("$.boneWeights", why);
    mesh->SetBindposes(std::move(bindposes));
    return mesh;
}

std::string Mesh::ToJson() const {
    json j = json::object();
    // Name, vertices and triangles are written even when empty. The other lists are left out when
    // empty, which Parse reads back as empty lists.
    j["name"] = name();
    j["vertices"] = json::array();
    for (const Vector3& v : vertices_) j["vertices"].push_back({v.x, v.y, v.z});
    if (!uv_.empty()) {
        j["uv"] = json::array();
        for (const Vector2& v : uv_) j["uv"].push_back({v.x, v.y});
    }
    if (!colors_.empty()) {
        j["colors"] = json::array();
        for (const Color& c : colors_) j["colors"].push_back({c.r, c.g, c.b, c.a});
    }
    j["triangles"] = triangles_;
    if (!boneWeights_.empty()) {
        j["boneWeights"] = json::array();
        // Each inner pair starts with a string, so the JSON library builds an object with named
        // keys from it, the form Parse expects, and not an array as for the plain number lists
        // above.
        for (const BoneWeight& w : boneWeights_)
            j["boneWeights"].push_back({{"boneIndex0", w.boneIndex0}, {"boneIndex1", w.boneIndex1},
                                        {"boneIndex2", w.boneIndex2}, {"boneIndex3", w.boneIndex3},
                                        {"weight0", w.weight0}, {"weight1", w.weight1},
                                        {"weight2", w.weight2}, {"weight3", w.weight3}});
    }
    if (!bindposes_.empty()) {
        j["bindposes"] = json::array();
        for (const Matrix4x4& m : bindposes_) {
            json row = json::array();
            // Uses the same m[k] order as Parse, so a matrix comes back element for element.
            for (int k = 0; k < 16; ++k) row.push_back(m[k]);
            j["bindposes"].push_back(row);
        }
    }
    // Gives compact text without line breaks. The library throws here if the name is not valid
    // UTF-8.
    return j.dump();
}

void RegisterMeshKind() {
    // Lets several start-up paths call this function; only the first call registers the kind.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterParsedAssetKind<Mesh>("Mesh", ".mesh", &Mesh::Parse);
}

} // namespace engine
