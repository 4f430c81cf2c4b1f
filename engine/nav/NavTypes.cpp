/*
 * Makes baked navigation data known to the asset system, as a checkable file kind and as a bundle
 * loader. Both go through NavMeshData::Check; repeated calls do nothing.
 */
#include <filesystem>
#include <memory>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetKinds.h"
#include "engine/assets/BundleFile.h"
#include "engine/core/TypeInfo.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"

namespace engine {

void RegisterNavTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    NavMeshData::StaticType();
    NavMeshSurface::StaticType();
    NavMeshAgent::StaticType();
    NavMeshObstacle::StaticType();
    AssetKind kind{"NavMeshData", {".navmesh"}, false, {}};
    // The content tool refuses what the loader would refuse, with the same reason.
    kind.check = [](const std::string& bytes, const std::string&, std::string& error) {
        // A null target asks for the verdict alone, without keeping the parsed data.
        error = NavMeshData::Check(bytes, nullptr);
        return error.empty();
    };
    AssetKinds::Register(std::move(kind));
    AssetBundle::RegisterLoader("NavMeshData", [](const AssetLoadContext& ctx, LoadedAsset& out, std::string& error) {
        auto data = std::make_unique<NavMeshData>();
        error = NavMeshData::Check(ctx.bytes, data.get());
        // A refused file adds nothing to out.objects.
        if (!error.empty()) return false;
        // The object is named after its file: levels/arena.navmesh becomes "arena".
        data->SetName(std::filesystem::path(ctx.entry.path).stem().string());
        out.objects.push_back(std::move(data));
        return true;
    });
}

}  // namespace engine
