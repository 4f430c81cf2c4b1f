#pragma once
// The Detour side of a baked nav mesh: a tile cache holding the layers, the nav mesh built
// from them, and the query object. Obstacles carve the layers; Update rebuilds what they touch.
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstring>
#include <memory>

#include "engine/math/Vector3.h"
#include "engine/nav/NavMeshData.h"

namespace engine {

// The layers are stored as built: Detour ships no compressor.
struct NavPassThroughCompressor : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE;
        std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE;
        std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Layers store area + 1 (0 is Recast's "nothing"); polygons get the area back and the flag
// 1 << area, so a filter's include flags are exactly an area mask.
struct NavAreaFlags : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            int a = polyAreas[i] > 0 ? polyAreas[i] - 1 : 0;
            if (a >= kNavMeshAreaCount) a = 0;
            polyAreas[i] = static_cast<unsigned char>(a);
            polyFlags[i] = static_cast<unsigned short>(1u << a);
        }
    }
};

class NavTileCache {
public:
    // Null (with the reason in `why`) when Detour refuses the data.
    static std::unique_ptr<NavTileCache> Build(const NavMeshData& data, Vector3 offset, std::string& why);
    ~NavTileCache();

    dtNavMesh* mesh() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }
    dtTileCache* cache() const { return cache_; }
    const NavMeshData& data() const { return *data_; }
    // World placement of the baked data (the surface's position).
    Vector3 offset() const { return offset_; }
    // Applies obstacle changes.
    void Update();

private:
    NavTileCache() = default;
    const NavMeshData* data_ = nullptr;
    Vector3 offset_;
    dtTileCacheAlloc alloc_;
    NavPassThroughCompressor comp_;
    NavAreaFlags process_;
    dtTileCache* cache_ = nullptr;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
};

}  // namespace engine
