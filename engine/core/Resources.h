#pragma once
// Built-in resources: files under a root folder, loaded by path without extension
// ("Update/SplashUI" -> <root>/Update/SplashUI.json or .prefab) and cached. Scene-object
// files load as templates (object trees outside any scene that Instantiate copies). Other
// asset kinds plug in through RegisterLoader.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Object;
class TypeInfo;

class Resources {
public:
    // What a loader hands back: the object, and ownership of it unless the engine already
    // owns it (templates live in the engine's object store).
    struct Loaded {
        Ref<Object> object;
        std::unique_ptr<Object> owned;
    };
    using Loader = std::function<Loaded(const std::string& filePath)>;
    // Resolves an asset path found in a file ("Assets/...") to an object; `typeName` is the
    // asset type the member expects, or empty.
    using AssetResolver = std::function<Ref<Object>(const std::string& path, const std::string& typeName)>;

    static void SetRoot(std::string folder);
    static const std::string& root();

    // A template; null when there is no such file or it does not load (that is logged).
    static Ref<GameObject> Load(std::string_view path);
    // The first file found for `path` whose object is a `type` (any type when null).
    static Ref<Object> Load(std::string_view path, const TypeInfo* type);
    template <class T>
    static Ref<T> Load(std::string_view path) { return RefCast<T>(Load(path, &T::StaticType())); }

    // Files with this extension (".txt") load through `loader`; later registrations of the
    // same extension replace earlier ones. ".json" and ".prefab" are templates.
    static void RegisterLoader(std::string extension, Loader loader);

    static void SetAssetResolver(AssetResolver resolver);
    // Resolved object, or empty when no resolver is installed or it does not know the path.
    static Ref<Object> ResolveAsset(const std::string& path, const std::string& typeName);

    // Forgets cached resources and destroys the templates among them.
    static void UnloadAll();
};

} // namespace engine
