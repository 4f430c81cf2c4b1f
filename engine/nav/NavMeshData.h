#pragma once
// Baked navigation data (".navmesh"): the bake settings, the world bounds, the tile grid, the
// area costs and one tile-cache layer per Recast heightfield layer. The file is
//   "PNAV", u32 version (1), u32 length + header JSON, then per layer
//   u32 x, u32 y, u32 index, u32 size + bytes, then the MD5 of everything before (16 bytes);
// little-endian. Parse checks all of it before Detour sees a byte.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class NavMeshArea : int { Walkable = 0, NotWalkable = 1, Jump = 2, Wall = 3 };
inline constexpr int kNavMeshAreaCount = 4;
// "Walkable", ... -> the area; -1 for an unknown name.
int NavMeshAreaFromName(std::string_view name);
const char* NavMeshAreaName(int area);

struct NavMeshBakeSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0.2f;
    float cellHeight = 0.2f;
    int tileSize = 48;  // cells per tile side
};

struct NavMeshLayer {
    std::uint32_t x = 0, y = 0, index = 0;
    std::string bytes;  // a dtTileCacheLayer as built (pass-through compression)
};

class NavMeshData : public Object {
    ENGINE_OBJECT(NavMeshData, Object)

    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::uint32_t kMaxTiles = 1u << 14;

    NavMeshBakeSettings settings;
    Vector3 boundsMin, boundsMax;
    int tilesX = 0, tilesY = 0;
    std::array<float, kNavMeshAreaCount> costs{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<NavMeshLayer> layers;

    // The whole file.
    std::string Serialize() const;
    // Null (with one error line naming `name`) when anything is wrong.
    static std::unique_ptr<NavMeshData> Parse(std::string_view bytes, const std::string& name);
    // The same check, giving the reason instead of logging it; empty when the bytes are good.
    static std::string Check(std::string_view bytes, NavMeshData* out);
};

}  // namespace engine
