// The engine's asset types as scripts see them: bundles and their load operations, the
// manifest, materials and textures.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/CreatedAssets.h"
#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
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
    // Find writes straight into the caller's variable, so type may be set here even when the
    // checks below refuse it.
    type = engine::TypeRegistry::Find(name);
    // The null test must come first, as the other two use the pointer. A component's name is found
    // in the registry yet still refused, and so is a type that doesn't derive from Object; both
    // end in the same warning as a name that isn't registered.
    if (type && !type->IsComponent() && type->IsA(Object::StaticType())) return true;
    engine::Debug::LogWarning("[Lua] unknown asset type: " + std::string(name));
    // Clears a type that was found but refused, so a false result always comes with a null type.
    type = nullptr;
    return false;
}

// Shared by both forms of Texture2D.New, so they have the same size check, the same error and the
// same ownership. The pointer returned is not the caller's to delete.
engine::Texture2D* NewTexture(int w, int h, engine::TextureFormat f, bool mips) {
    auto t = engine::Texture2D::Create(w, h, f, mips);
    // Create signals a refused size with a null result, and this turns it into an error that names
    // the numbers: a refused 0 by 64 request reads "size 0x64 refused", followed by the allowed
    // range.
    if (!t)
        throw std::invalid_argument("Texture2D.New: size " + std::to_string(w) + "x" + std::to_string(h) +
                                    " refused (each side 1.." + std::to_string(engine::Texture2D::kMaxSize) + ")");
    // Ownership moves into CreatedAssets, which hands back the plain pointer for the script; t
    // must not be used after this.
    return engine::CreatedAssets::Keep(std::move(t));
}

}  // namespace

// Declares the load operations first, then the bundles that start them, then the manifest,
// shaders, materials and textures. Objects made from script, by Material.New and Texture2D.New,
// all go through CreatedAssets::Keep, so a new constructor added here should do the same or its
// object will have no owner.
void BindAssets(lua_State* L) {
    engine::RegisterAssetTypes();
    using engine::AssetBundleCreateRequest;
    using engine::AssetBundleRequest;
    using engine::AssetLoadOperation;
    using Str = const std::string&;
    // Both request classes below name this one as their base, so progress and completion are bound
    // once here. Of its three members, priority is bound as a plain field and the other two
    // through getters.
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

    // LoadAsset, LoadAssetAsync and LoadAllAssets each come in two forms. Without a type name the
    // engine's default applies; with one, AssetTypeByName must accept the name before the bundle
    // is asked at all.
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
            // The condition is evaluated in full before either branch, so type is already filled
            // in when LoadAsset reads it. A refused name gives null without touching the bundle.
            return AssetTypeByName(typeName, type) ? b.LoadAsset(name, type) : nullptr;
        })
        .Method("LoadAssetAsync", [](AssetBundle& b, Str name) { return b.LoadAssetAsync(name); })
        .Method("LoadAssetAsync",
                [](AssetBundle& b, Str name, std::string_view typeName) -> std::shared_ptr<AssetBundleRequest> {
                    const engine::TypeInfo* type = nullptr;
                    // A refused name yields no request object at all, not one that finishes empty,
                    // so a script has to check the result before it reads isDone. The lambda
                    // spells out its return type because nullptr and the shared pointer would
                    // otherwise deduce differently.
                    if (!AssetTypeByName(typeName, type)) return nullptr;
                    return b.LoadAssetAsync(name, type);
                })
        .Method("LoadAllAssets", [](AssetBundle& b) { return b.LoadAllAssets(); })
        .Method("LoadAllAssets", [](AssetBundle& b, std::string_view typeName) -> std::vector<Object*> {
            const engine::TypeInfo* type = nullptr;
            // Here a refused name gives an empty list rather than null, so the result is a list in
            // both cases.
            return AssetTypeByName(typeName, type) ? b.LoadAllAssets(type) : std::vector<Object*>{};
        })
        .Method("Unload", &AssetBundle::Unload);

    using engine::AssetBundleManifest;
    Class<AssetBundleManifest>(L, "AssetBundleManifest")
        .Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles)
        .Method("GetDirectDependencies", &AssetBundleManifest::GetDirectDependencies)
        .Method("GetAllDependencies", &AssetBundleManifest::GetAllDependencies);

    using engine::Material;
    // Property ids (Shader.PropertyToID) first: a string parameter also takes a number.
    using engine::Shader;
    // The order of each pair decides which form a number reaches: with the name form first,
    // SetGlobalFloat(7, 1.0) could be taken as setting a property called "7".
    Class<Shader>(L, "Shader")
        .StaticMethod("Find", [](Str name) { return Shader::Find(name); })
        .StaticMethod("PropertyToID", [](Str name) { return Shader::PropertyToID(name); })
        .StaticMethod("SetGlobalFloat", [](int id, float v) { Shader::SetGlobalFloat(id, v); })
        .StaticMethod("SetGlobalFloat", [](Str name, float v) { Shader::SetGlobalFloat(name, v); })
        .StaticMethod("GetGlobalFloat", [](int id) { return Shader::GetGlobalFloat(id); })
        .StaticMethod("GetGlobalFloat", [](Str name) { return Shader::GetGlobalFloat(name); });
    // The material's own methods work by property name, so each id form first turns the id back
    // into its name with IDToName and then calls the same method as the name form. A new accessor
    // needs both forms, with the id one registered earlier in the chain, for the reason given
    // above Shader.
    Class<Material>(L, "Material")
        .StaticMethod("New", [](Shader* shader) -> Material* {
            // The shader is dereferenced for its name on the next line, so null has to stop here.
            // The message mentions both kinds of argument, and the other overload uses the same
            // text, because a missing argument doesn't tell which one the script meant.
            if (!shader) throw std::invalid_argument("Material.New: needs a shader or a material");
            // Only the shader's name is passed on; the material gets no pointer to this Shader
            // object from here.
            return engine::CreatedAssets::Keep(std::make_unique<Material>(shader->name()));
        })
        .StaticMethod("New", [](Material* source) -> Material* {
            if (!source) throw std::invalid_argument("Material.New: needs a shader or a material");
            // Copy-constructs a separate material from the source, and CreatedAssets owns the copy
            // just as it owns one made from a shader.
            return engine::CreatedAssets::Keep(std::make_unique<Material>(*source));
        })
        .Method("HasProperty", [](const Material& m, int id) { return m.HasProperty(engine::Shader::IDToName(id)); })
        .Method("GetFloat", [](const Material& m, int id) { return m.GetFloat(engine::Shader::IDToName(id)); })
        .Method("SetFloat", [](Material& m, int id, float v) { m.SetFloat(engine::Shader::IDToName(id), v); })
        .Method("GetInt", [](const Material& m, int id) { return m.GetInt(engine::Shader::IDToName(id)); })
        .Method("SetInt", [](Material& m, int id, int v) { m.SetInt(engine::Shader::IDToName(id), v); })
        .Method("GetColor", [](const Material& m, int id) { return m.GetColor(engine::Shader::IDToName(id)); })
        .Method("SetColor", [](Material& m, int id, engine::Color v) { m.SetColor(engine::Shader::IDToName(id), v); })
        .Method("GetVector", [](const Material& m, int id) { return m.GetVector(engine::Shader::IDToName(id)); })
        .Method("SetVector", [](Material& m, int id, engine::Vector4 v) { m.SetVector(engine::Shader::IDToName(id), v); })
        .Method("GetTexture", [](const Material& m, int id) { return m.GetTexture(engine::Shader::IDToName(id)); })
        .Method("SetTexture", [](Material& m, int id, Object* t) { m.SetTexture(engine::Shader::IDToName(id), t); })
        .Method("SetColorArray", [](Material& m, int id, std::vector<engine::Color> c) { m.SetColorArray(engine::Shader::IDToName(id), c); })
        .Method("GetColorArray", [](const Material& m, int id) { return m.GetColorArray(engine::Shader::IDToName(id)); })
        .Method("SetVectorArray", [](Material& m, int id, std::vector<engine::Vector4> v) { m.SetVectorArray(engine::Shader::IDToName(id), std::move(v)); })
        .Method("GetVectorArray", [](const Material& m, int id) { return m.GetVectorArray(engine::Shader::IDToName(id)); })
        .Method("SetColorArray", [](Material& m, Str name, std::vector<engine::Color> c) { m.SetColorArray(name, c); })
        .Method("GetColorArray", [](const Material& m, Str name) { return m.GetColorArray(name); })
        .Method("SetVectorArray", [](Material& m, Str name, std::vector<engine::Vector4> v) { m.SetVectorArray(name, std::move(v)); })
        .Method("GetVectorArray", [](const Material& m, Str name) { return m.GetVectorArray(name); })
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
            // The names are copied into a fresh list, so a script can set properties while walking
            // it without disturbing the container that properties() exposes.
            std::vector<std::string> names;
            names.reserve(m.properties().size());
            for (const auto& [name, value] : m.properties()) names.push_back(name);
            return names;
        });
    using engine::Texture2D;
    using engine::TextureFormat;
    Enum<TextureFormat>(L, "TextureFormat");
    // The short form of New fixes the format to RGBA32 with no mip levels; the long form takes
    // both from the script, which can name a format through the enumeration declared just above.
    Class<Texture2D>(L, "Texture2D")
        .StaticMethod("New", [](int w, int h) { return NewTexture(w, h, TextureFormat::RGBA32, false); })
        .StaticMethod("New", [](int w, int h, TextureFormat f, bool mips) { return NewTexture(w, h, f, mips); })
        .Method("EncodeToPNG", &Texture2D::EncodeToPNG)
        .Method("GetPixel", &Texture2D::GetPixel)
        .Method("SetPixel", &Texture2D::SetPixel)
        .Method("Apply", &Texture2D::Apply)
        .Method("GetRawTextureData", &Texture2D::GetRawTextureData);
}

}  // namespace script
