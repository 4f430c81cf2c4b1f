// The engine's asset types as scripts see them: bundles and their load operations, the
// manifest, materials and textures.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Material.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "script/Binding.h"
#include "script/engine/EngineBinders.h"

namespace script {
namespace {

using engine::AssetBundle;
using engine::Object;

// An asset type named by scripts ("Texture2D", "Sprite"). An unknown name is a warning and
// the load that asked for it gives nothing, rather than an asset of any type.
bool AssetTypeByName(std::string_view name, const engine::TypeInfo*& type) {
    type = engine::TypeRegistry::Find(name);
    if (type && !type->IsComponent() && type->IsA(Object::StaticType())) return true;
    engine::Debug::LogWarning("[Lua] unknown asset type: " + std::string(name));
    type = nullptr;
    return false;
}

}  // namespace

void BindAssets(lua_State* L) {
    engine::RegisterAssetTypes();
    using engine::AssetBundleCreateRequest;
    using engine::AssetBundleRequest;
    using engine::AssetLoadOperation;
    using Str = const std::string&;
    Class<AssetLoadOperation>(L, "AssetLoadOperation")
        .Property("isDone", &AssetLoadOperation::isDone)
        .Property("progress", &AssetLoadOperation::progress)
        .Field("priority", &AssetLoadOperation::priority);
    Class<AssetBundleCreateRequest>(L, "AssetBundleCreateRequest")
        .Base<AssetLoadOperation>()
        .Property("assetBundle", &AssetBundleCreateRequest::assetBundle);
    Class<AssetBundleRequest>(L, "AssetBundleRequest")
        .Base<AssetLoadOperation>()
        .Property("asset", &AssetBundleRequest::asset)
        .Property("allAssets", &AssetBundleRequest::allAssets);

    Class<AssetBundle>(L, "AssetBundle")
        .StaticMethod("LoadFromFile", [](Str path) { return AssetBundle::LoadFromFile(path); })
        .StaticMethod("LoadFromFileAsync", [](Str path) { return AssetBundle::LoadFromFileAsync(path); })
        .StaticMethod("GetAllLoadedAssetBundles", &AssetBundle::GetAllLoadedAssetBundles)
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Method("GetAllScenePaths", &AssetBundle::GetAllScenePaths)
        .Method("Contains", &AssetBundle::Contains)
        .Property("dependencies", &AssetBundle::dependencies)
        .Method("LoadAsset", [](AssetBundle& b, Str name) { return b.LoadAsset(name); })
        .Method("LoadAsset", [](AssetBundle& b, Str name, std::string_view typeName) -> Object* {
            const engine::TypeInfo* type = nullptr;
            return AssetTypeByName(typeName, type) ? b.LoadAsset(name, type) : nullptr;
        })
        .Method("LoadAssetAsync", [](AssetBundle& b, Str name) { return b.LoadAssetAsync(name); })
        .Method("LoadAssetAsync",
                [](AssetBundle& b, Str name, std::string_view typeName) -> std::shared_ptr<AssetBundleRequest> {
                    const engine::TypeInfo* type = nullptr;
                    if (!AssetTypeByName(typeName, type)) return nullptr;
                    return b.LoadAssetAsync(name, type);
                })
        .Method("LoadAllAssets", [](AssetBundle& b) { return b.LoadAllAssets(); })
        .Method("LoadAllAssets", [](AssetBundle& b, std::string_view typeName) -> std::vector<Object*> {
            const engine::TypeInfo* type = nullptr;
            return AssetTypeByName(typeName, type) ? b.LoadAllAssets(type) : std::vector<Object*>{};
        })
        .Method("Unload", &AssetBundle::Unload);

    using engine::AssetBundleManifest;
    Class<AssetBundleManifest>(L, "AssetBundleManifest")
        .Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles)
        .Method("GetDirectDependencies", &AssetBundleManifest::GetDirectDependencies)
        .Method("GetAllDependencies", &AssetBundleManifest::GetAllDependencies);

    using engine::Material;
    Class<Material>(L, "Material")
        .Method("HasProperty", &Material::HasProperty)
        .Method("GetFloat", &Material::GetFloat)
        .Method("SetFloat", &Material::SetFloat)
        .Method("GetInt", &Material::GetInt)
        .Method("SetInt", &Material::SetInt)
        .Method("GetColor", &Material::GetColor)
        .Method("SetColor", &Material::SetColor)
        .Method("GetVector", &Material::GetVector)
        .Method("SetVector", &Material::SetVector)
        .Method("GetTexture", &Material::GetTexture)
        .Method("SetTexture", [](Material& m, Str name, Object* texture) { m.SetTexture(name, texture); })
        // Property names in the material's own order (sorted by name), for inspection.
        .Method("GetPropertyNames", [](const Material& m) {
            std::vector<std::string> names;
            names.reserve(m.properties().size());
            for (const auto& [name, value] : m.properties()) names.push_back(name);
            return names;
        });
    Class<engine::Texture2D>(L, "Texture2D")
        .Method("EncodeToPNG", &engine::Texture2D::EncodeToPNG)
        .Method("GetPixel", &engine::Texture2D::GetPixel);
}

}  // namespace script
