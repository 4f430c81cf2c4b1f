/*
 * Turns baked layers into a live Detour nav mesh placed at an offset. Build works in a fixed
 * order: the cache and mesh are set up, all layers are added, each grid tile is built from them,
 * and the query starts on the finished mesh. A failing step fills in the reason and returns null,
 * and the destructor frees whatever was already allocated. The NavMeshData is kept by pointer and
 * must outlive the result.
 */
#include "engine/nav/NavTileCache.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {
// Smallest power of two not below v: 5 gives 8, while 0 and 1 give 1.
unsigned int NextPow2(unsigned int v) {
    unsigned int p = 1;
    while (p < v) p <<= 1;
    return p;
}
// Rounds down: 8 gives 3, 9 also gives 3, and 0 gives 0.
unsigned int Log2(unsigned int v) {
    unsigned int r = 0;
    while ((1u << (r + 1)) <= v) ++r;
    return r;
}
}  // namespace

// The cache holds pointers to alloc_, comp_ and process_, which as members are destroyed only
// after this body has run. The dtFree functions accept null, as after a Build that stopped early.
NavTileCache::~NavTileCache() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    dtFreeTileCache(cache_);
}

std::unique_ptr<NavTileCache> NavTileCache::Build(const NavMeshData& data, Vector3 offset, std::string& why) {
    std::unique_ptr<NavTileCache> t(new NavTileCache());
    t->data_ = &data;
    t->offset_ = offset;
    const NavMeshBakeSettings& s = data.settings;
    int maxLayersPerTile = 1;
    // Layer indices start at 0, so a highest index of 2 means room for 3 layers in each grid cell.
    for (const auto& l : data.layers) maxLayersPerTile = std::max<int>(maxLayersPerTile, static_cast<int>(l.index) + 1);

    dtTileCacheParams tp{};
    tp.orig[0] = data.boundsMin.x + offset.x;
    tp.orig[1] = data.boundsMin.y + offset.y;
    tp.orig[2] = data.boundsMin.z + offset.z;
    tp.cs = s.cellSize;
    tp.ch = s.cellHeight;
    tp.width = s.tileSize;
    tp.height = s.tileSize;
    tp.walkableHeight = s.agentHeight;
    tp.walkableRadius = s.agentRadius;
    tp.walkableClimb = s.maxClimb;
    tp.maxSimplificationError = 1.3f;
    tp.maxTiles = data.tilesX * data.tilesY * maxLayersPerTile;
    tp.maxObstacles = 256;
    t->cache_ = dtAllocTileCache();
    if (!t->cache_ || dtStatusFailed(t->cache_->init(&tp, &t->alloc_, &t->comp_, &t->process_))) {
        why = "the tile cache refused the settings";
        return nullptr;
    }
    dtNavMeshParams mp{};
    dtVcopy(mp.orig, tp.orig);
    mp.tileWidth = s.tileSize * s.cellSize;
    mp.tileHeight = s.tileSize * s.cellSize;
    // Tile and polygon numbers share 22 bits of a 32-bit polygon reference, and Detour needs the
    // rest for its salt. A 10 by 10 grid with one layer has 100 tiles, rounded up to 128: 7 bits
    // for tiles leave 15, or 32768 polygons per tile.
    unsigned int tiles = NextPow2(static_cast<unsigned int>(std::max(tp.maxTiles, 1)));
    unsigned int tileBits = std::min(Log2(tiles), 14u);
    mp.maxTiles = 1 << tileBits;
    mp.maxPolys = 1 << (22 - tileBits);
    t->mesh_ = dtAllocNavMesh();
    if (!t->mesh_ || dtStatusFailed(t->mesh_->init(&mp))) {
        why = "the nav mesh refused the tile grid";
        return nullptr;
    }
    // Shifted copies when the surface is not at the origin: the layers store world bounds.
    for (const auto& l : data.layers) {
        auto* bytes = static_cast<unsigned char*>(dtAlloc(l.bytes.size(), DT_ALLOC_PERM));
        std::memcpy(bytes, l.bytes.data(), l.bytes.size());
        auto* header = reinterpret_cast<dtTileCacheLayerHeader*>(bytes);
        // Only the bounds move, by the same offset as the cache origin; the tile's grid
        // coordinates stay, so buildNavMeshTilesAt still finds it.
        header->bmin[0] += offset.x, header->bmin[1] += offset.y, header->bmin[2] += offset.z;
        header->bmax[0] += offset.x, header->bmax[1] += offset.y, header->bmax[2] += offset.z;
        dtCompressedTileRef ref = 0;
        // With DT_COMPRESSEDTILE_FREE_DATA the cache owns the bytes once addTile succeeds; after a
        // refusal they are still ours to free.
        if (dtStatusFailed(t->cache_->addTile(bytes, static_cast<int>(l.bytes.size()), DT_COMPRESSEDTILE_FREE_DATA, &ref))) {
            dtFree(bytes);
            why = "the tile cache refused a layer";
            return nullptr;
        }
    }
    for (int y = 0; y < data.tilesY; ++y)
        for (int x = 0; x < data.tilesX; ++x)
            if (dtStatusFailed(t->cache_->buildNavMeshTilesAt(x, y, t->mesh_))) {
                why = "Detour could not build tile " + std::to_string(x) + "," + std::to_string(y);
                return nullptr;
            }
    t->query_ = dtAllocNavMeshQuery();
    if (!t->query_ || dtStatusFailed(t->query_->init(t->mesh_, 4096))) {
        why = "the nav-mesh query could not start";
        return nullptr;
    }
    return t;
}

// With nothing pending the first pass already reports up to date. The limit of 64 passes keeps the
// call bounded.
void NavTileCache::Update() {
    bool upToDate = false;
    // Each call rebuilds a bounded number of tiles; loop until the changes are all in.
    for (int i = 0; i < 64 && !upToDate; ++i) cache_->update(0.0f, mesh_, &upToDate);
}

}  // namespace engine
