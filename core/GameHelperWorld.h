#pragma once
// GameHelper's physics and navigation operations. Scripts reach them on the one GameHelper
// table (GameHelper.GetHitPos, GameHelper.RacastNavMesh, ...); out parameters come back as extra
// results (`local blocked, at = GameHelper.Raycast(a, b)`).
#include <optional>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

struct lua_State;

class GameHelperWorld {
public:
    // Walkable only: the mask of GameHelper's Raycast and SamplePosition.
    static constexpr int kWalkableMask = 1;

    // The hit point of the 2D physics ray from sPos along dir (default mask, any distance), as
    // (x, y, 0); nothing when no collider is hit.
    static std::optional<engine::Vector3> GetHitPos(engine::Vector2 sPos, engine::Vector2 dir);
    // Nav-mesh ray over all areas: the blocking point when blocked, otherwise srcPoint.
    static engine::Vector3 RacastNavMesh(engine::Vector3 srcPoint, engine::Vector3 destPoint);
    // Nav-mesh ray over the walkable area: whether it was blocked; *result = the blocking point,
    // or target when the way is clear.
    static bool Raycast(engine::Vector3 source, engine::Vector3 target, engine::Vector3* result);
    // Nearest walkable point within distance: true with it, or false with *result = source.
    static bool SamplePosition(engine::Vector3 source, float distance, engine::Vector3* result);
    // The corners of the path over all areas; nothing when there are none (an end off the mesh).
    static std::optional<std::vector<engine::Vector3>> CalculatePath(engine::Vector3 sourcePoint,
                                                                     engine::Vector3 targetPoint);
};

// Adds the operations above to the GameHelper table.
void BindGameHelperWorld(lua_State* L);
