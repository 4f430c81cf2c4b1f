// Fuzzes the level-geometry reader: any text reads or gives errors, never a face that points
// outside the vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/nav/NavMeshBake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> errors;
    engine::ObjMesh m = engine::ReadObj(std::string(reinterpret_cast<const char*>(data), size), "fuzz.obj", errors);
    const int n = static_cast<int>(m.vertices.size() / 3);
    if (m.triangles.size() % 3 != 0 || m.groups.size() * 3 != m.triangles.size()) std::abort();
    for (int i : m.triangles)
        if (i < 0 || i >= n) std::abort();
    return 0;
}
