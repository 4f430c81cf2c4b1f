// Fuzzes the nav-mesh file: anything that passes the checks is handed to Detour and queried.
// Built with the checksum check off (PENNACREST_FUZZ), so the fuzzer reaches the layers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"
#include "engine/time/FrameDriver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    engine::RegisterNavTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto nav = engine::NavMeshData::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.navmesh");
    if (!nav) return 0;
    {
        auto go = engine::GameObject::Create("Surface");
        go->AddComponent<engine::NavMeshSurface>()->SetNavMeshData(engine::AssetRef{"", engine::Ref<engine::Object>(nav.get())});
        engine::NavMeshHit hit;
        engine::NavMesh::SamplePosition(nav->boundsMin, &hit, 5.0f, engine::NavMesh::AllAreas);
        engine::NavMesh::Raycast(nav->boundsMin, nav->boundsMax, &hit, engine::NavMesh::AllAreas);
        engine::NavMeshPath path;
        engine::NavMesh::CalculatePath(nav->boundsMin, nav->boundsMax, engine::NavMesh::AllAreas, &path);
    }
    engine::FrameDriver::Reset();
    return 0;
}
