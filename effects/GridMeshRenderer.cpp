#include "effects/GridMeshRenderer.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/physics/Collider.h"

using engine::Vector3;

namespace {

// The shortest decimal that reads back as the same float ("3", "2.5").
std::string Shortest(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Four vertices a cell and 32-bit indices: more cells than this cannot be indexed.
constexpr std::int64_t kMaxCells = INT_MAX / 4;

// A count of cells along one side: a whole number, at least 0, small enough to index.
bool WholeCount(float v) { return v >= 0.0f && v <= static_cast<float>(kMaxCells) && std::trunc(v) == v; }

}  // namespace

GridMeshRenderer* GridMeshRenderer::Create(engine::GameObject* go, const Vector3& size, const Vector3& spacing,
                                           std::vector<engine::Vector2Int> property) {
    if (!go) return nullptr;
    auto* grid = go->GetComponent<GridMeshRenderer>();
    if (!grid) grid = go->AddComponent<GridMeshRenderer>();
    if (!grid) return nullptr;
    grid->Init(size, spacing, std::move(property));
    return grid;
}

bool GridMeshRenderer::Init(const Vector3& size, const Vector3& cellSpacing, std::vector<engine::Vector2Int> property) {
    // Whole, non-negative side counts only: a fractional or negative size whose product happens
    // to match the entries would give a grid of another shape than asked.
    const bool fits = WholeCount(size.x) && WholeCount(size.z) &&
                      static_cast<std::int64_t>(size.x) * static_cast<std::int64_t>(size.z) ==
                          static_cast<std::int64_t>(property.size());
    if (!fits) {
        engine::Debug::LogError("city size wrong!!" + Shortest(size.x) + "*" + Shortest(size.z) + "!=" +
                                std::to_string(property.size()));
        return false;
    }
    spacing = cellSpacing;
    countX = static_cast<int>(size.x);
    countZ = static_cast<int>(size.z);
    gridProperty = std::move(property);
    transform()->SetLocalPosition({-size.x * spacing.x / 2.0f, 0.005f, -size.z * spacing.z / 2.0f});
    CreateMesh();
    return true;
}

void GridMeshRenderer::DefaultInit() {
    // Authored counts may be anything: a negative or oversized one is refused by Init's check
    // (with the size as authored) instead of sizing the list from it.
    const std::int64_t cells = static_cast<std::int64_t>(countX) * countZ;
    std::vector<engine::Vector2Int> zeros;
    if (countX >= 0 && countZ >= 0 && cells <= kMaxCells) zeros.resize(static_cast<std::size_t>(cells));
    Init({static_cast<float>(countX), 0.0f, static_cast<float>(countZ)}, spacing, std::move(zeros));
}

void GridMeshRenderer::SetProperty(int index, int propX, int propY) {
    if (index < 0 || static_cast<std::size_t>(index) >= gridProperty.size()) return;
    gridProperty[static_cast<std::size_t>(index)] = {propX, propY};
}

void GridMeshRenderer::CreateMesh() {
    if (!filter || !mesh) {
        filter = engine::Ref<engine::MeshFilter>(GetComponent<engine::MeshFilter>());
        if (!filter) {
            // A grid built on a bare object is meant to be seen: give it what draws a mesh.
            filter = engine::Ref<engine::MeshFilter>(gameObject()->AddComponent<engine::MeshFilter>());
            if (!GetComponent<engine::MeshRenderer>()) gameObject()->AddComponent<engine::MeshRenderer>();
        }
        // The filter's own instance (a new mesh when it had none), so a shared asset is untouched.
        mesh = engine::Ref<engine::Mesh>(filter->mesh());
        mesh->SetName("grid");
    }
    if (genCollider) {
        auto* box = GetComponent<engine::BoxCollider>();
        if (!box) box = gameObject()->AddComponent<engine::BoxCollider>();
        const Vector3 size{spacing.x * static_cast<float>(countX), 0.0f, spacing.z * static_cast<float>(countZ)};
        box->SetSize(size);
        box->SetCenter(size * 0.5f);
    }
    const std::size_t cells = gridProperty.size();
    std::vector<Vector3> vertices;
    std::vector<engine::Vector2> uv;
    std::vector<engine::Color32> colors;
    std::vector<int> triangles;
    vertices.reserve(cells * 4);
    uv.reserve(cells * 4);
    colors.reserve(cells * 4);
    triangles.reserve(cells * 6);
    for (std::size_t i = 0; i < cells; ++i) {
        const int c = static_cast<int>(i % static_cast<std::size_t>(countX));
        const int r = static_cast<int>(i / static_cast<std::size_t>(countX));
        const Vector3 base{spacing.x * static_cast<float>(c), spacing.y, spacing.z * static_cast<float>(r)};
        vertices.insert(vertices.end(), {base, base + Vector3{spacing.x, 0, 0}, base + Vector3{0, 0, spacing.z},
                                         base + Vector3{spacing.x, 0, spacing.z}});
        uv.insert(uv.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        const auto alpha = static_cast<std::uint8_t>(gridProperty[i].y == kHiddenCell ? 0 : 255);
        colors.insert(colors.end(), 4, engine::Color32{255, 255, 255, alpha});
        const int v = static_cast<int>(4 * i);
        triangles.insert(triangles.end(), {v + 2, v + 1, v, v + 2, v + 3, v + 1});
    }
    mesh->Clear();
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    mesh->SetColors32(colors);
    mesh->SetUV(std::move(uv));
}

void GridMeshRenderer::OnClone(const engine::Component& original, const engine::CloneContext&) {
    const auto& from = static_cast<const GridMeshRenderer&>(original);
    gridProperty = from.gridProperty;
    // The original's filter and mesh stay its own; the copy's filter gets a mesh of its own.
    filter = {};
    mesh = {};
    if (from.mesh) CreateMesh();
}

const engine::TypeInfo& GridMeshRenderer::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<GridMeshRenderer, engine::Behaviour>("GridMeshRenderer")
                                              .Field("countX", &GridMeshRenderer::countX)
                                              .Field("countZ", &GridMeshRenderer::countZ)
                                              .Field("spacing", &GridMeshRenderer::spacing)
                                              .Field("genCollider", &GridMeshRenderer::genCollider);
    return type;
}
