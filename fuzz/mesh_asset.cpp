// Fuzzes the ".mesh" loader: any text loads or fails with one line naming the file; what
// loads holds only triangles inside its vertices and per-vertex lists of the vertex count,
// and survives a write and a second read unchanged in shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log/Debug.h"
#include "engine/render/Mesh.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto mesh = engine::Mesh::Parse(text, "Assets/Fuzz.mesh", error);
    if (!mesh) {
        if (error.rfind("Assets/Fuzz.mesh: ", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const auto n = static_cast<std::size_t>(mesh->vertexCount());
    if (mesh->triangles().size() % 3 != 0) std::abort();
    for (int t : mesh->triangles())
        if (t < 0 || static_cast<std::size_t>(t) >= n) std::abort();
    if (!mesh->uv().empty() && mesh->uv().size() != n) std::abort();
    if (!mesh->colors().empty() && mesh->colors().size() != n) std::abort();
    if (!mesh->boneWeights().empty() && mesh->boneWeights().size() != n) std::abort();
    auto again = engine::Mesh::Parse(mesh->ToJson(), "again", error);
    if (!again || again->vertexCount() != mesh->vertexCount() || again->triangles() != mesh->triangles()) std::abort();
    return 0;
}
