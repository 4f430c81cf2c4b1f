#pragma once
// A loaded bundle file: its name, dependency names and assets, loaded by name and type on
// first use. Semantics of the usual engines: a bundle of a given name is loaded at most once
// (a second load yields null), Unload(true) destroys every asset loaded from it so objects
// that referenced them see null, Unload(false) leaves loaded assets alive. Scenes inside a
// loaded bundle are loadable by name through SceneManager.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/assets/AssetKinds.h"
#include "engine/assets/BundleFile.h"
#include "engine/core/Object.h"

namespace engine {

class AssetBundle;
class BundleFile;
struct BundleAssetEntry;
struct DecodedImage;
class GameObject;

// Completion of an asynchronous bundle or asset load (main thread, a later frame).
class AssetLoadOperation {
public:
    virtual ~AssetLoadOperation() = default;
    bool isDone() const noexcept { return done_; }
    float progress() const noexcept { return done_ ? 1.0f : 0.0f; }
    int priority = 0;
    // Runs once when done (at once when added after that).
    void OnCompleted(std::function<void()> callback);

protected:
    void Finish();

private:
    bool done_ = false;
    std::vector<std::function<void()>> completed_;
};

class AssetBundleCreateRequest : public AssetLoadOperation {
public:
    // Null until done, and null when the file did not load or its bundle was already loaded.
    AssetBundle* assetBundle() const;
    const std::string& path() const noexcept { return path_; }

private:
    friend class AssetBundle;
    std::string path_;
    Ref<AssetBundle> bundle_;
};

class AssetBundleRequest : public AssetLoadOperation {
public:
    Object* asset() const { return asset_.get(); }
    std::vector<Object*> allAssets() const;

private:
    friend class AssetBundle;
    Ref<Object> asset_;
    std::vector<Ref<Object>> all_;
};

// What a loader of one asset type produces: the main object first in `objects`, sub-assets
// after it. Objects the engine owns itself (templates) come as `engineOwned`.
struct LoadedAsset {
    std::vector<std::unique_ptr<Object>> objects;
    Ref<GameObject> engineOwned;
};
struct AssetLoadContext {
    const AssetBundle& bundle;
    const BundleAssetEntry& entry;
    const std::string& bytes;
    const std::string& metaBytes;  // empty when the asset has no import settings
    std::string label;             // "<bundle file>:<resource path>" for messages
    const DecodedImage* image = nullptr;  // a texture's pixels, decoded ahead on a worker
};
using AssetLoader = std::function<bool(const AssetLoadContext&, LoadedAsset& out, std::string& error)>;

class AssetBundle final : public Object {
    ENGINE_OBJECT(AssetBundle, Object)

    ~AssetBundle() override;

    // Null (after an error naming the file) when the file is missing, damaged or not a
    // bundle, or a bundle of the same name is already loaded.
    static AssetBundle* LoadFromFile(const std::string& path);
    static AssetBundle* LoadFromMemory(std::string bytes, const std::string& label);
    // Reads on a worker thread; the request completes on the main thread in a later frame.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);

    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    static AssetBundle* GetLoaded(const std::string& bundleName);
    static void UnloadAllAssetBundles(bool unloadAllObjects);
    // Bundle files read so far (synchronous and asynchronous), for diagnostics and tests.
    static std::size_t fileReadCount();

    // Asset types beyond the built-in ones (nav-mesh data, curves...) register here.
    static void RegisterLoader(const std::string& typeName, AssetLoader loader);

    const std::string& filePath() const noexcept { return filePath_; }
    const std::vector<std::string>& dependencies() const;
    bool Contains(const std::string& assetName) const;
    std::vector<std::string> GetAllAssetNames() const;
    // Resource paths of the scenes it holds.
    std::vector<std::string> GetAllScenePaths() const;
    bool isStreamedSceneAssetBundle() const;

    // By asset name (the lower-case resource path), by file name or by file name without
    // extension, ignoring case. With a type, the main asset or the first sub-asset of that
    // type. Null when there is none or it does not load (that is logged).
    Object* LoadAsset(const std::string& name, const TypeInfo* type = nullptr);
    template <class T>
    T* LoadAsset(const std::string& name) { return static_cast<T*>(LoadAsset(name, &T::StaticType())); }
    // Completes in a later frame; the asset is null if the bundle was unloaded meanwhile.
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& name, const TypeInfo* type = nullptr);
    // Every asset and sub-asset of the type (all when null), in asset order.
    std::vector<Object*> LoadAllAssets(const TypeInfo* type = nullptr);
    template <class T>
    std::vector<T*> LoadAllAssets() {
        std::vector<T*> out;
        for (Object* o : LoadAllAssets(&T::StaticType())) out.push_back(static_cast<T*>(o));
        return out;
    }

    // Removes the bundle (this object is deleted). With true, every asset loaded from it is
    // destroyed too.
    void Unload(bool unloadAllLoadedObjects);

    // "Assets/..." (or "Assets/...#subAssetName") among the loaded bundles, loading the asset
    // on first use; typeName narrows to an asset type. Empty when no loaded bundle has it.
    static Ref<Object> FindAsset(const std::string& path, const std::string& typeName);

private:
    AssetBundle();
    struct Slot;
    static AssetBundle* Adopt(std::unique_ptr<BundleFile> file, const std::string& path);
    Slot* FindSlot(const std::string& name);
    // What a worker read and decoded ahead of an asynchronous load.
    struct Prepared;
    bool EnsureLoaded(Slot& slot, Prepared* prepared = nullptr);
    Object* Pick(Slot& slot, const TypeInfo* type);
    void DestroyAssets(bool destroy);
    static bool SceneSource(const std::string& name, std::string& text, std::string& path);

    std::shared_ptr<BundleFile> file_;  // shared with workers reading ahead
    std::string filePath_;
    std::vector<std::unique_ptr<Slot>> slots_;
};

// An asset kind read by one parse function (bytes, path, error) -> object or null: the content
// tool refuses what the parser refuses, with the same message, and bundles load through it.
// Loaded objects are named after the file unless the parser named them; `loaded` (optional)
// sees each object once it is made.
template <class T>
void RegisterParsedAssetKind(std::string typeName, std::string extension,
                             std::unique_ptr<T> (*parse)(const std::string&, const std::string&, std::string&),
                             void (*loaded)(T&) = nullptr);

// Installs the asset layer's hooks (the resolver of "Assets/..." references in scene-object
// files and the source of scenes inside loaded bundles). Idempotent; bundle loads call it.
void RegisterAssetTypes();

// The file name without folders and extension ("Assets/Fx/ring.mesh" -> "ring").
std::string AssetStem(const std::string& path);

template <class T>
void RegisterParsedAssetKind(std::string typeName, std::string extension,
                             std::unique_ptr<T> (*parse)(const std::string&, const std::string&, std::string&),
                             void (*loaded)(T&)) {
    AssetKind kind{typeName, {std::move(extension)}, false, {}};
    kind.check = [parse](const std::string& bytes, const std::string& path, std::string& error) {
        return parse(bytes, path, error) != nullptr;
    };
    AssetKinds::Register(std::move(kind));
    AssetBundle::RegisterLoader(typeName, [parse, loaded](const AssetLoadContext& ctx, LoadedAsset& out, std::string& error) {
        std::unique_ptr<T> object = parse(ctx.bytes, ctx.entry.path, error);
        if (!object) return false;
        if (object->name().empty()) object->SetName(AssetStem(ctx.entry.path));
        if (loaded) loaded(*object);
        out.objects.push_back(std::move(object));
        return true;
    });
}

} // namespace engine
