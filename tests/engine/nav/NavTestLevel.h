#pragma once
// A small level baked for the navigation tests: a floor split by a Wall strip with a gap at
// its far end, and an island out of reach. All at y = 0.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBake.h"
#include "engine/nav/NavMeshData.h"

namespace navtest {

inline std::string Quad(const char* group, float x0, float z0, float x1, float z1, int& base) {
    std::string s = std::string("g ") + group + "\n";
    auto v = [&](float x, float z) { s += "v " + std::to_string(x) + " 0 " + std::to_string(z) + "\n"; };
    v(x0, z0);
    v(x0, z1);
    v(x1, z1);
    v(x1, z0);
    s += "f " + std::to_string(base + 1) + " " + std::to_string(base + 2) + " " + std::to_string(base + 3) + " " +
         std::to_string(base + 4) + "\n";
    base += 4;
    return s;
}

inline std::string LevelObj() {
    int b = 0;
    // One statement each: the vertex numbering runs on in this order.
    std::string s = Quad("FloorA", 0, 0, 9, 20, b);
    s += Quad("FloorB", 11, 0, 20, 20, b);
    s += Quad("Gap", 9, 14, 11, 20, b);
    s += Quad("Wall1", 9, 0, 11, 14, b);
    s += Quad("Island", 30, 0, 35, 5, b);
    s += Quad("Pit", 22, 0, 26, 4, b);
    return s;
}

inline const char* kAreas = R"({"groups": {"Wall*": "Wall", "Pit": "NotWalkable"}, "default": "Walkable",
  "costs": {"Jump": 2}})";

inline std::shared_ptr<engine::NavMeshData> Bake(std::vector<std::string>& errors) {
    engine::ObjMesh mesh = engine::ReadObj(LevelObj(), "level.obj", errors);
    engine::NavMeshAreaRules rules = engine::ReadAreaRules(kAreas, "areas.json", errors);
    return engine::BakeNavMesh(mesh, rules, errors);
}

// The level baked and made the active mesh by a new object "Surface"; the caller keeps the
// asset for as long as the surface runs.
inline std::shared_ptr<engine::NavMeshData> BakeAndPlace() {
    std::vector<std::string> errors;
    auto data = Bake(errors);
    if (!data) return nullptr;
    engine::GameObject::Create("Surface")->AddComponent<engine::NavMeshSurface>()->SetNavMeshData(
        engine::AssetRef{"", engine::Ref<engine::Object>(data.get())});
    return data;
}

}  // namespace navtest
