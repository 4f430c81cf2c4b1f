/*
 * Turns OBJ text and JSON area rules into NavMeshData made of tile-cache layers. ReadObj gives
 * triangles tagged with their group name, ReadAreaRules gives the patterns that map those names to
 * areas, and BakeNavMesh joins the two and runs Recast once per tile. The readers append to errors
 * and carry on, so one run can report several mistakes; the caller has to find errors empty before
 * baking. BakeNavMesh stops at its first failure and returns null. Tiles are visited row by row
 * and layers by index, which fixes their order in the result.
 */
#include "engine/nav/NavMeshBake.h"

#include <DetourCommon.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/nav/NavTileCache.h"

namespace engine {

namespace {

// The returned views point into the caller's text and live only as long as it does. '\r' counts as
// a blank, so files with Windows line ends read the same.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The copy gives strtof the terminating zero that a string_view lacks. The whole word must be used
// up, so "1.5x" fails, and isfinite turns away "inf", "nan" and overflow such as "1e99".
bool Number(std::string_view w, float& out) {
    std::string s(w);
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && !s.empty() && std::isfinite(out);
}

// Takes the position index from a corner such as "7/2/3" by cutting at the first slash, which
// gives 7. A number too big for long is clamped by strtol and then fails ReadObj's range test.
bool Index(std::string_view w, long& out) {
    std::string s(w.substr(0, w.find('/')));
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return end && *end == '\0' && !s.empty();
}

// Whole-text, case-sensitive match. A '*' tries each split of the text, the empty one included, so
// "Wall*" matches both "Wall" and "Wall_02", while plain "Wall" matches only itself.
bool Matches(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) return text.empty();
    if (pattern[0] == '*') {
        for (std::size_t i = 0; i <= text.size(); ++i)
            if (Matches(pattern.substr(1), text.substr(i))) return true;
        return false;
    }
    return !text.empty() && pattern[0] == text[0] && Matches(pattern.substr(1), text.substr(1));
}

}  // namespace

ObjMesh ReadObj(std::string_view text, const std::string& file, std::vector<std::string>& errors) {
    ObjMesh mesh;
    std::string group = "default";
    int lineNo = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        // A last line without '\n' sets at to size + 1, which ends the loop; a final '\n' yields
        // one more empty line, which is skipped.
        at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        auto where = [&] { return file + ":" + std::to_string(lineNo) + ": "; };
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = Words(line);
        if (w.empty()) continue;
        if (w[0] == "v") {
            float x, y, z;
            // The optional fourth coordinate is accepted without being read. A rejected vertex is
            // not stored, so later indices shift and later faces may report errors that follow
            // from this one.
            if (w.size() < 4 || w.size() > 5 || !Number(w[1], x) || !Number(w[2], y) || !Number(w[3], z)) {
                errors.push_back(where() + "a vertex needs three numbers");
                continue;
            }
            mesh.vertices.insert(mesh.vertices.end(), {x, y, z});
        } else if (w[0] == "f") {
            if (w.size() < 4) {
                errors.push_back(where() + "a face needs at least three vertices");
                continue;
            }
            long count = static_cast<long>(mesh.vertices.size() / 3);
            std::vector<int> idx;
            bool ok = true;
            for (std::size_t i = 1; i < w.size(); ++i) {
                long v = 0;
                if (!Index(w[i], v) || v == 0) { ok = false; break; }
                // Only vertices read so far count. With 8 of them, 1 becomes 0 and -1 becomes 7,
                // while 9 becomes 8 and -9 becomes -1, both out of range. Zero was refused above
                // because OBJ counts from 1.
                long real = v > 0 ? v - 1 : count + v;
                if (real < 0 || real >= count) { ok = false; break; }
                idx.push_back(static_cast<int>(real));
            }
            if (!ok) {
                errors.push_back(where() + "a face refers to a vertex that does not exist");
                continue;
            }
            // The fan runs only after all corners proved good, so a bad face adds nothing. "f 1 2
            // 3 4" gives (0, 1, 2) and (0, 2, 3); pushing the group once per triangle keeps
            // groups[i] in step with the triangle that starts at triangles[3 * i].
            for (std::size_t i = 1; i + 1 < idx.size(); ++i) {
                mesh.triangles.insert(mesh.triangles.end(), {idx[0], idx[i], idx[i + 1]});
                mesh.groups.push_back(group);
            }
        } else if (w[0] == "o" || w[0] == "g") {
            group = w.size() > 1 ? std::string(w[1]) : "default";
        } else if (w[0] == "vt" || w[0] == "vn" || w[0] == "s" || w[0] == "usemtl" || w[0] == "mtllib") {
            continue;
        } else {
            errors.push_back(where() + "unknown statement \"" + std::string(w[0]) + "\"");
        }
    }
    return mesh;
}

// The first match wins, in the order of the JSON file: with "Wall*" listed before "WallDoor", the
// group WallDoor gets the area of "Wall*".
int NavMeshAreaRules::AreaOf(const std::string& group) const {
    for (const auto& [pattern, area] : groups)
        if (Matches(pattern, group)) return area;
    return defaultArea;
}

NavMeshAreaRules ReadAreaRules(std::string_view json, const std::string& file, std::vector<std::string>& errors) {
    NavMeshAreaRules rules;
    // ordered_json keeps the keys in file order, which AreaOf depends on; the last argument makes
    // bad JSON come back as discarded instead of throwing.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        errors.push_back(file + ": not a JSON object");
        return rules;
    }
    // An unknown name is reported and replaced by area 0, so reading goes on with a valid area
    // number.
    auto area = [&](const nlohmann::ordered_json& v, const std::string& path) {
        int a = v.is_string() ? NavMeshAreaFromName(v.get<std::string>()) : -1;
        if (a < 0) errors.push_back(file + ": " + path + ": unknown area " + v.dump());
        return std::max(a, 0);
    };
    for (auto& [key, v] : j.items()) {
        if (key == "groups") {
            if (!v.is_object()) { errors.push_back(file + ": groups: must be an object"); continue; }
            for (auto& [pattern, a] : v.items()) rules.groups.emplace_back(pattern, area(a, "groups." + pattern));
        } else if (key == "default") {
            rules.defaultArea = area(v, "default");
        } else if (key == "costs") {
            if (!v.is_object()) { errors.push_back(file + ": costs: must be an object"); continue; }
            for (auto& [name, c] : v.items()) {
                int a = NavMeshAreaFromName(name);
                if (a < 0) errors.push_back(file + ": costs." + name + ": unknown area");
                else if (!c.is_number() || !(c.get<float>() >= 1.0f)) errors.push_back(file + ": costs." + name + ": must be a number >= 1");
                else rules.costs[a] = c.get<float>();
            }
        } else {
            // Six settings share one check through this pointer; null sends the key on to the
            // tileSize and unknown-key cases. A rejected value leaves the default in place.
            float* f = key == "agentRadius" ? &rules.settings.agentRadius
                       : key == "agentHeight" ? &rules.settings.agentHeight
                       : key == "maxClimb"    ? &rules.settings.maxClimb
                       : key == "maxSlope"    ? &rules.settings.maxSlope
                       : key == "cellSize"    ? &rules.settings.cellSize
                       : key == "cellHeight"  ? &rules.settings.cellHeight
                                              : nullptr;
            if (f) {
                if (!v.is_number() || !(v.get<float>() > 0) || !std::isfinite(v.get<float>()))
                    errors.push_back(file + ": " + key + ": must be a positive number");
                else *f = v.get<float>();
            } else if (key == "tileSize") {
                // The upper limit matters because BakeNavMesh stores layer sizes in single bytes.
                if (!v.is_number_integer() || v.get<int>() < 8 || v.get<int>() > 255)
                    errors.push_back(file + ": tileSize: must be a whole number from 8 to 255");
                else rules.settings.tileSize = v.get<int>();
            } else {
                errors.push_back(file + ": " + key + ": unknown key");
            }
        }
    }
    return rules;
}

std::shared_ptr<NavMeshData> BakeNavMesh(const ObjMesh& mesh, const NavMeshAreaRules& rules,
                                         std::vector<std::string>& errors) {
    const NavMeshBakeSettings& s = rules.settings;
    const int nverts = static_cast<int>(mesh.vertices.size() / 3);
    const int ntris = static_cast<int>(mesh.triangles.size() / 3);
    // Recast's areas: 0 is "not walkable", so an area a is stored as a + 1.
    std::vector<unsigned char> areas(ntris, RC_NULL_AREA);
    // The upward part of each unit normal is compared with the cosine of the slope limit: at 45
    // degrees minUp is about 0.707, a floor scores 1 and a wall 0. A floor wound the other way
    // scores -1 and is refused.
    const float minUp = std::cos(s.maxSlope / 180.0f * 3.14159265f);
    bool anyWalkable = false;
    for (int i = 0; i < ntris; ++i) {
        int a = rules.AreaOf(mesh.groups[i]);
        // Skipped triangles keep RC_NULL_AREA but are still rasterized below, so they go on taking
        // up space in the heightfield.
        if (a == static_cast<int>(NavMeshArea::NotWalkable)) continue;
        const float* v0 = &mesh.vertices[mesh.triangles[i * 3] * 3];
        const float* v1 = &mesh.vertices[mesh.triangles[i * 3 + 1] * 3];
        const float* v2 = &mesh.vertices[mesh.triangles[i * 3 + 2] * 3];
        float e0[3], e1[3], n[3];
        rcVsub(e0, v1, v0);
        rcVsub(e1, v2, v0);
        rcVcross(n, e0, e1);
        float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len <= 0 || n[1] / len < minUp) continue;
        areas[i] = static_cast<unsigned char>(a + 1);
        anyWalkable = true;
    }
    // Also catches a mesh without triangles, before bounds are taken from its vertices.
    if (!anyWalkable) {
        errors.push_back("nothing walkable in the level");
        return nullptr;
    }
    float bmin[3], bmax[3];
    rcCalcBounds(mesh.vertices.data(), nverts, bmin, bmax);
    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &gw, &gh);
    const int ts = s.tileSize;
    // Rounds up: 100 cells at 48 per tile make 3 tiles, the last one partly empty. The tile y axis
    // runs along world z.
    const int tw = (gw + ts - 1) / ts, th = (gh + ts - 1) / ts;
    if (static_cast<long>(tw) * th > static_cast<long>(NavMeshData::kMaxTiles)) {
        errors.push_back("the level needs too many tiles; raise cellSize or tileSize");
        return nullptr;
    }
    auto data = std::make_shared<NavMeshData>();
    data->settings = s;
    data->boundsMin = {bmin[0], bmin[1], bmin[2]};
    data->boundsMax = {bmax[0], bmax[1], bmax[2]};
    data->tilesX = tw;
    data->tilesY = th;
    data->costs = rules.costs;

    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Rounding goes against the agent: height 1.9 over cells of 0.25 needs 8 cells, a climb of 0.4
    // allows 1, and radius 0.5 over cells of 0.3 takes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = ts;
    // Extra cells around the tile let filtering and erosion see the neighbouring geometry, so a
    // tile's edge is not mistaken for a drop or a wall. Radius 2 gives a border of 5 and, with
    // 48-cell tiles, a grid of 58.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = ts + cfg.borderSize * 2;
    cfg.height = ts + cfg.borderSize * 2;

    NavPassThroughCompressor comp;
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            rcConfig tc = cfg;
            // With 0.3 cells, 48 per tile and border 5, tile 1 spans bmin + 12.9 to bmin + 30.3,
            // overlapping tile 0 by two borders.
            tc.bmin[0] = bmin[0] + tx * ts * cfg.cs - cfg.borderSize * cfg.cs;
            tc.bmin[1] = bmin[1];
            tc.bmin[2] = bmin[2] + ty * ts * cfg.cs - cfg.borderSize * cfg.cs;
            tc.bmax[0] = bmin[0] + (tx + 1) * ts * cfg.cs + cfg.borderSize * cfg.cs;
            tc.bmax[1] = bmax[1];
            tc.bmax[2] = bmin[2] + (ty + 1) * ts * cfg.cs + cfg.borderSize * cfg.cs;

            std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)> solid(rcAllocHeightfield(), rcFreeHeightField);
            if (!rcCreateHeightfield(&ctx, *solid, tc.width, tc.height, tc.bmin, tc.bmax, tc.cs, tc.ch) ||
                !rcRasterizeTriangles(&ctx, mesh.vertices.data(), nverts, mesh.triangles.data(), areas.data(), ntris,
                                      *solid, tc.walkableClimb)) {
                errors.push_back("Recast could not rasterize tile " + std::to_string(tx) + "," + std::to_string(ty));
                return nullptr;
            }
            // Runs before the other two filters since it can mark spans walkable again that they
            // reject.
            rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *solid);
            std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> chf(rcAllocCompactHeightfield(),
                                                                                       rcFreeCompactHeightfield);
            // Erosion pulls the walkable area back by the agent's radius, so the agent can be
            // treated as a point afterwards.
            if (!rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *solid, *chf) ||
                !rcErodeWalkableArea(&ctx, tc.walkableRadius, *chf)) {
                errors.push_back("Recast could not build tile " + std::to_string(tx) + "," + std::to_string(ty));
                return nullptr;
            }
            std::unique_ptr<rcHeightfieldLayerSet, void (*)(rcHeightfieldLayerSet*)> lset(
                rcAllocHeightfieldLayerSet(), rcFreeHeightfieldLayerSet);
            if (!rcBuildHeightfieldLayers(&ctx, *chf, tc.borderSize, tc.walkableHeight, *lset)) {
                errors.push_back("Recast could not build the layers of tile " + std::to_string(tx) + "," +
                                 std::to_string(ty));
                return nullptr;
            }
            // One tile may hold several layers, such as a floor and the bridge above it, told
            // apart by tlayer.
            for (int i = 0; i < lset->nlayers; ++i) {
                const rcHeightfieldLayer& layer = lset->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                header.ty = ty;
                header.tlayer = i;
                dtVcopy(header.bmin, layer.bmin);
                dtVcopy(header.bmax, layer.bmax);
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* bytes = nullptr;
                int size = 0;
                if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons,
                                                         &bytes, &size))) {
                    errors.push_back("Detour could not store a layer");
                    return nullptr;
                }
                // The string copies the block, so Detour's buffer can be freed right after.
                data->layers.push_back({static_cast<std::uint32_t>(tx), static_cast<std::uint32_t>(ty),
                                        static_cast<std::uint32_t>(i),
                                        std::string(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(size))});
                dtFree(bytes);
            }
        }
    }
    if (data->layers.empty()) {
        errors.push_back("nothing walkable in the level (the agent fits nowhere)");
        return nullptr;
    }
    return data;
}

}  // namespace engine
