#pragma once
// Baking level geometry into NavMeshData: a strict OBJ reader, the area rules of the bake,
// and the Recast pass that turns triangles into tile-cache layers. Same input, same bytes.
#include <string>
#include <string_view>
#include <vector>

#include "engine/nav/NavMeshData.h"

namespace engine {

struct ObjMesh {
    std::vector<float> vertices;            // x, y, z per vertex
    std::vector<int> triangles;             // three vertex indices per triangle
    std::vector<std::string> groups;        // the o/g name each triangle was read under
};

// v, f (1-based or negative indices, polygons fanned), o and g; vt, vn, s, usemtl and mtllib
// are ignored; anything else is an error "file:line: why". Errors are appended; the mesh is
// only good when none were.
ObjMesh ReadObj(std::string_view text, const std::string& file, std::vector<std::string>& errors);

// {"groups": {"Wall*": "Wall", "Pit": "NotWalkable"}, "default": "Walkable", "costs": {"Jump": 2},
//  "agentRadius": ..., "agentHeight", "maxClimb", "maxSlope", "cellSize", "cellHeight", "tileSize"}
struct NavMeshAreaRules {
    std::vector<std::pair<std::string, int>> groups;  // pattern ('*' matches any run), area
    int defaultArea = 0;
    std::array<float, kNavMeshAreaCount> costs{1.0f, 1.0f, 1.0f, 1.0f};
    NavMeshBakeSettings settings;
    int AreaOf(const std::string& group) const;
};
// Errors name the JSON path ("groups.Wall*: unknown area \"Stone\"").
NavMeshAreaRules ReadAreaRules(std::string_view json, const std::string& file, std::vector<std::string>& errors);

// Null with errors appended when nothing is walkable or Recast fails.
std::shared_ptr<NavMeshData> BakeNavMesh(const ObjMesh& mesh, const NavMeshAreaRules& rules,
                                         std::vector<std::string>& errors);

}  // namespace engine
