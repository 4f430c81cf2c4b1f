/*
 * Opens asset bundles, keeps them in one process-wide list and builds engine objects from their
 * entries when they are asked for. Loading from a file, memory or a worker ends in Adopt, which
 * gives each entry a slot; a lookup by name or path then finds a slot, EnsureLoaded reads and
 * builds it once, and Pick chooses among its objects by type. The list and the slots have no lock,
 * so the asynchronous calls leave only file reading and image decoding to the worker and change
 * them only in the completion step.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AsyncAssetQueue.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleFile.h"
#include "engine/assets/Material.h"
#include "engine/assets/MediaCodecs.h"
#include "engine/assets/Shader.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

namespace engine {

namespace {

// Never destroyed: bundles may outlive the engine's other statics at exit.
std::vector<std::unique_ptr<AssetBundle>>& LoadedBundles() {
    static auto* bundles = new std::vector<std::unique_ptr<AssetBundle>>();
    return *bundles;
}
// Assets kept alive by Unload(false).
std::vector<std::unique_ptr<Object>>& DetachedAssets() {
    static auto* assets = new std::vector<std::unique_ptr<Object>>();
    return *assets;
}
std::map<std::string, AssetLoader>& CustomLoaders() {
    static auto* loaders = new std::map<std::string, AssetLoader>();
    return *loaders;
}
// Atomic because LoadFromFileAsync counts on a worker. Attempts are counted, failed ones too;
// bundles from memory are not.
std::atomic<std::size_t> g_fileReads{0};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
std::string FileName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
// Drops the folders and the last extension: "ui/stone.mat" gives "stone", "a.b.png" gives "a.b". A
// leading dot is not taken as an extension, so ".cfg" stays whole.
std::string Stem(const std::string& path) {
    std::string file = FileName(path);
    auto dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

bool ReadFloats(const nlohmann::json& j, std::size_t n, float* out) {
    if (!j.is_array() || j.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// Builds the texture and then its sprites, in that order: the first object is the entry's main
// asset. Without meta bytes there is one sprite over the whole texture, otherwise one for each
// record. A bad record fails the whole entry, and EnsureLoaded then drops what was added to out.
bool LoadTexture(const AssetLoadContext& ctx, LoadedAsset& out, std::string& error) {
    auto texture = std::make_unique<Texture2D>();
    if (ctx.image)
        texture->Adopt(DecodedImage(*ctx.image));
    else if (!texture->LoadImage(ctx.bytes, &error))
        return false;
    texture->SetName(Stem(ctx.entry.path));
    Texture2D* tex = texture.get();
    out.objects.push_back(std::move(texture));
    if (ctx.metaBytes.empty()) {
        // Every texture can serve as one sprite of its whole area.
        auto sprite = Sprite::Create(tex, Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())},
                                     Vector2{0.5f, 0.5f});
        sprite->SetName(tex->name());
        out.objects.push_back(std::move(sprite));
        return true;
    }
    nlohmann::json sheet = nlohmann::json::parse(ctx.metaBytes, nullptr, false);
    if (sheet.is_discarded() || !sheet.is_object() || !sheet.contains("sprites") || !sheet["sprites"].is_array()) {
        error = "malformed sprite rectangles";
        return false;
    }
    for (const auto& s : sheet["sprites"]) {
        float r[4], p[2] = {0.5f, 0.5f};
        // The condition also does the reading: ReadFloats fills r and, if there is a pivot, p.
        // Without one p keeps the centre, 0.5, 0.5.
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("rect") ||
            !ReadFloats(s["rect"], 4, r) || (s.contains("pivot") && !ReadFloats(s["pivot"], 2, p))) {
            error = "malformed sprite record";
            return false;
        }
        float ppu = s.contains("pixelsPerUnit") && s["pixelsPerUnit"].is_number() ? s["pixelsPerUnit"].get<float>() : 100.0f;
        auto sprite = Sprite::Create(tex, Rect{r[0], r[1], r[2], r[3]}, Vector2{p[0], p[1]}, ppu);
        sprite->SetName(s["name"].get<std::string>());
        // The mesh is optional, and both arrays are needed for it; with just one of them the
        // sprite keeps the shape Create gave it.
        if (s.contains("vertices") && s.contains("triangles") && s["vertices"].is_array() && s["triangles"].is_array()) {
            std::vector<Vector2> vertices;
            std::vector<std::uint16_t> triangles;
            for (const auto& v : s["vertices"]) {
                float xy[2];
                if (!ReadFloats(v, 2, xy)) {
                    error = "malformed sprite vertex";
                    return false;
                }
                vertices.push_back({xy[0], xy[1]});
            }
            for (const auto& t : s["triangles"]) {
                // The vertices are complete by now, so each index can be checked against them:
                // with 4 vertices, 0 to 3 pass. Negative numbers and fractions fail the unsigned
                // test.
                if (!t.is_number_unsigned() || t.get<std::size_t>() >= vertices.size()) {
                    error = "sprite triangle index out of range";
                    return false;
                }
                triangles.push_back(t.get<std::uint16_t>());
            }
            if (triangles.size() % 3 != 0) {
                error = "sprite triangles must come in threes";
                return false;
            }
            sprite->SetMesh(std::move(vertices), std::move(triangles));
        }
        out.objects.push_back(std::move(sprite));
    }
    return true;
}

// Chooses by the entry's type string. Custom loaders are asked last, so one registered under a
// built-in type name is never reached. On false, error says why and the caller discards what is in
// out.
bool LoadBuiltIn(const AssetLoadContext& ctx, LoadedAsset& out, std::string& error) {
    const std::string& type = ctx.entry.type;
    if (type == "TextAsset") {
        auto text = std::make_unique<TextAsset>(ctx.bytes);
        text->SetName(Stem(ctx.entry.path));
        out.objects.push_back(std::move(text));
        return true;
    }
    if (type == "Texture2D") return LoadTexture(ctx, out, error);
    if (type == "Material") {
        auto material = std::make_unique<Material>();
        if (!material->LoadJson(ctx.bytes, &error)) return false;
        material->SetName(Stem(ctx.entry.path));
        for (const auto& [name, value] : material->properties()) {
            if (!std::holds_alternative<AssetRef>(value)) continue;
            AssetRef ref = std::get<AssetRef>(value);
            if (ref.path.empty()) continue;
            // This may load another entry, in this or another bundle. A texture that is not found
            // gives only a warning: the material still loads, with the path kept and the object
            // empty.
            ref.object = AssetBundle::FindAsset(ref.path, "Texture2D");
            if (!ref.object) Debug::LogWarning(ctx.label + ": texture " + ref.path + " of " + name + " is not loaded");
            material->SetTextureRef(name, std::move(ref));
        }
        out.objects.push_back(std::move(material));
        return true;
    }
    if (type == "AudioClip") {
        auto clip = std::make_unique<AudioClip>();
        if (!clip->LoadWav(ctx.bytes, &error)) return false;
        clip->SetName(Stem(ctx.entry.path));
        out.objects.push_back(std::move(clip));
        return true;
    }
    if (type == "GameObject") {
        // The template belongs to the engine and not to out.objects, so unloading has to destroy
        // it explicitly; see DestroyAssets.
        out.engineOwned = SceneObjectFile::ParseTemplate(ctx.bytes, ctx.label, &error);
        return static_cast<bool>(out.engineOwned);
    }
    if (type == "AssetBundleManifest") {
        auto manifest = std::make_unique<AssetBundleManifest>();
        if (!manifest->LoadJson(ctx.bytes, &error)) return false;
        manifest->SetName("AssetBundleManifest");
        out.objects.push_back(std::move(manifest));
        return true;
    }
    if (type == "SceneAsset") {
        error = "a scene loads through SceneManager, not as an asset";
        return false;
    }
    auto it = CustomLoaders().find(type);
    if (it == CustomLoaders().end()) {
        error = "no loader for asset type " + type;
        return false;
    }
    return it->second(ctx, out, error);
}


} // namespace

// One entry of the bundle and what was built from it. loaded owns the objects (a game object
// template excepted), objects refers to them in the order Pick searches. tried with ok false means
// that the load failed or is still running.
struct AssetBundle::Slot {
    BundleAssetEntry entry;
    bool tried = false;
    bool ok = false;
    LoadedAsset loaded;
    std::vector<Ref<Object>> objects;  // main first
};

// ---- operations ----

void AssetLoadOperation::OnCompleted(std::function<void()> callback) {
    if (!callback) return;
    if (done_) callback();
    else completed_.push_back(std::move(callback));
}

void AssetLoadOperation::Finish() {
    // Set before the callbacks run, so one that calls OnCompleted again is served at once. The
    // list is moved to a local first, so the loop does not walk a vector that could change.
    done_ = true;
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& c : callbacks) c();
}

AssetBundle* AssetBundleCreateRequest::assetBundle() const { return bundle_.get(); }

std::vector<Object*> AssetBundleRequest::allAssets() const {
    std::vector<Object*> out;
    for (const auto& r : all_)
        if (r) out.push_back(r.get());
    return out;
}

// ---- AssetBundle ----

const TypeInfo& AssetBundle::StaticType() {
    static const TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = TypeInfo::Build<AssetBundle, Object>("AssetBundle");
        b.ReadOnlyProperty("isStreamedSceneAssetBundle", &AssetBundle::isStreamedSceneAssetBundle);
        return std::move(b).Done();
    }();
    return type;
}

AssetBundle::AssetBundle() = default;
AssetBundle::~AssetBundle() = default;

std::string AssetStem(const std::string& path) { return Stem(path); }

// The StaticType calls are made for their effect: each builds its type description on first use,
// and FindAsset looks types up by name. Adopt calls this for each bundle it takes, so the steps
// here must bear repeating.
void RegisterAssetTypes() {
    TextAsset::StaticType();
    Texture2D::StaticType();
    Sprite::StaticType();
    Material::StaticType();
    Shader::StaticType();
    AudioClip::StaticType();
    AssetBundleManifest::StaticType();
    AssetBundle::StaticType();
    Resources::SetAssetResolver([](const std::string& path, const std::string& typeName) {
        return AssetBundle::FindAsset(path, typeName);
    });
    RegisterShaderKind();
    RegisterRawTextureKind();
}

std::size_t AssetBundle::fileReadCount() { return g_fileReads.load(); }

void AssetBundle::RegisterLoader(const std::string& typeName, AssetLoader loader) {
    CustomLoaders()[typeName] = std::move(loader);
}

// Gives a pointer that the list of loaded bundles owns; it is valid until Unload. Null, with the
// reason logged, if the file cannot be opened or a bundle of that name is already loaded.
AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
    ++g_fileReads;
    std::string error;
    auto file = BundleFile::OpenFile(path, &error);
    if (!file) {
        Debug::LogError("Unable to load asset bundle \"" + path + "\": " + error);
        return nullptr;
    }
    return Adopt(std::move(file), path);
}

AssetBundle* AssetBundle::LoadFromMemory(std::string bytes, const std::string& label) {
    std::string error;
    auto file = BundleFile::Open(std::move(bytes), label, &error);
    if (!file) {
        Debug::LogError("Unable to load asset bundle \"" + label + "\": " + error);
        return nullptr;
    }
    return Adopt(std::move(file), label);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    request->path_ = path;
    struct Result {
        std::unique_ptr<BundleFile> file;
        std::string error;
    };
    auto result = std::make_shared<Result>();
    AsyncAssetQueue::Submit(
        [result, path] {
            ++g_fileReads;
            result->file = BundleFile::OpenFile(path, &result->error);
        },
        [result, request, path] {
            if (!result->file) Debug::LogError("Unable to load asset bundle \"" + path + "\": " + result->error);
            else request->bundle_ = Ref<AssetBundle>(Adopt(std::move(result->file), path));
            // Reached on failure too, so waiting callbacks run and find assetBundle() null.
            request->Finish();
        });
    return request;
}

// Takes ownership of the open file and makes a bundle of it. Names, not paths, must be unique: a
// copy of the same file under another path is refused while the first is loaded.
AssetBundle* AssetBundle::Adopt(std::unique_ptr<BundleFile> file, const std::string& path) {
    const std::string& name = file->header().name;
    if (GetLoaded(name)) {
        Debug::LogError("The asset bundle \"" + path + "\" can't be loaded because another asset bundle named \"" + name +
                        "\" is already loaded.");
        return nullptr;
    }
    std::unique_ptr<AssetBundle> bundle(new AssetBundle());
    bundle->SetName(name);
    bundle->filePath_ = path;
    bool hasScenes = false;
    for (const auto& e : file->header().assets) {
        auto slot = std::make_unique<Slot>();
        slot->entry = e;
        hasScenes = hasScenes || e.type == "SceneAsset";
        bundle->slots_.push_back(std::move(slot));
    }
    bundle->file_ = std::move(file);
    AssetBundle* raw = bundle.get();
    LoadedBundles().push_back(std::move(bundle));
    RegisterAssetTypes();
    if (hasScenes) {
        // The scene manager forgets its sources when it is reset; add ours again if so.
        std::string first;
        for (const auto& s : raw->slots_)
            if (s->entry.type == "SceneAsset") {
                first = Stem(s->entry.path);
                break;
            }
        // The bundle is in the list by now, so a SceneSource already registered finds this first
        // scene and is not added twice.
        if (!SceneManager::HasScene(first)) SceneManager::AddSceneSource(&AssetBundle::SceneSource);
    }
    return raw;
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<AssetBundle*> out;
    for (const auto& b : LoadedBundles()) out.push_back(b.get());
    return out;
}

AssetBundle* AssetBundle::GetLoaded(const std::string& bundleName) {
    for (const auto& b : LoadedBundles())
        if (b->name() == bundleName) return b.get();
    return nullptr;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    while (!LoadedBundles().empty()) LoadedBundles().back()->Unload(unloadAllObjects);
}

const std::vector<std::string>& AssetBundle::dependencies() const { return file_->header().dependencies; }

// Makes three passes, from exact to loose: full asset name, file name, file name without
// extension. "Stone.mat" is lowered and finds "art/stone.mat" in the second pass. A match in an
// earlier pass wins over one in an earlier slot. Entry names are compared as they are, so they
// must be stored in lower case.
AssetBundle::Slot* AssetBundle::FindSlot(const std::string& name) {
    const std::string key = Lower(name);
    for (auto& s : slots_)
        if (s->entry.name == key) return s.get();
    for (auto& s : slots_)
        if (Lower(FileName(s->entry.path)) == key) return s.get();
    for (auto& s : slots_)
        if (Lower(Stem(s->entry.path)) == key) return s.get();
    return nullptr;
}

bool AssetBundle::Contains(const std::string& assetName) const {
    // The cast is possible because FindSlot only searches. Nothing is loaded, and a scene counts
    // as contained although LoadAsset gives null for it.
    return const_cast<AssetBundle*>(this)->FindSlot(assetName) != nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    for (const auto& s : slots_)
        if (s->entry.type != "SceneAsset") out.push_back(s->entry.name);
    return out;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> out;
    for (const auto& s : slots_)
        if (s->entry.type == "SceneAsset") out.push_back(s->entry.path);
    return out;
}

bool AssetBundle::isStreamedSceneAssetBundle() const { return !GetAllScenePaths().empty(); }

// What reading an entry yields before any engine object is made. Absent bytes are the sign of
// failure, with the reason in error; Read resets them when a later step fails, so one test of
// bytes covers all the steps.
struct AssetBundle::Prepared {
    std::optional<std::string> bytes;
    std::string meta;
    std::string error;
    std::optional<DecodedImage> image;

    // The entry's bytes, its import settings and, with `decode` (a worker reading ahead), a
    // texture's pixels.
    static void Read(const BundleFile& file, const BundleAssetEntry& entry, Prepared& out, bool decode) {
        out.bytes = file.ReadEntry(entry.entry, &out.error);
        if (out.bytes && !entry.meta.empty()) {
            auto m = file.ReadEntry(entry.meta, &out.error);
            if (!m) out.bytes.reset();
            else out.meta = std::move(*m);
        }
        if (decode && out.bytes && entry.type == "Texture2D") {
            out.image = Texture2D::DecodeRows(*out.bytes, &out.error);
            if (!out.image) out.bytes.reset();
        }
    }
};

// Builds the slot's objects at most once until it is reset; later calls get the remembered result,
// so a failure is logged once. prepared holds data a worker has read; with null the entry is read
// here.
bool AssetBundle::EnsureLoaded(Slot& slot, Prepared* prepared) {
    if (slot.tried) return slot.ok;
    // Set before loading: if the load comes back to this entry, as a material's texture lookup
    // may, it gets false instead of recursing without end.
    slot.tried = true;
    Prepared here;
    if (!prepared) {
        Prepared::Read(*file_, slot.entry, here, false);  // the loader decodes on this thread
        prepared = &here;
    }
    std::string& error = prepared->error;
    const std::string label = filePath_ + ":" + slot.entry.path;
    if (prepared->bytes) {
        AssetLoadContext ctx{*this, slot.entry, *prepared->bytes, prepared->meta, label,
                             prepared->image ? &*prepared->image : nullptr};
        slot.ok = LoadBuiltIn(ctx, slot.loaded, error);
    }
    if (!slot.ok) {
        slot.loaded = {};
        Debug::LogError("Unable to load asset \"" + slot.entry.path + "\" from asset bundle \"" + filePath_ + "\": " + error);
        return false;
    }
    // The order here decides what Pick returns without a type: the template, or else the first
    // object the loader made.
    if (slot.loaded.engineOwned) slot.objects.push_back(Ref<Object>(slot.loaded.engineOwned));
    for (const auto& o : slot.loaded.objects) slot.objects.push_back(Ref<Object>(o.get()));
    return true;
}

Object* AssetBundle::Pick(Slot& slot, const TypeInfo* type) {
    for (const auto& r : slot.objects) {
        Object* o = r.get();
        if (o && (!type || o->IsA(*type))) return o;
    }
    return nullptr;
}

Object* AssetBundle::LoadAsset(const std::string& name, const TypeInfo* type) {
    Slot* slot = FindSlot(name);
    if (!slot) return nullptr;
    const std::string key = Lower(name);
    if (type && slot->entry.name != key) {
        // A short name may fit several assets ("stone" for stone.mat and stone.png): with a
        // type, the first of them that has an asset of that type, not just the first of them.
        // (Full asset names are unique, so only short names need the search.)
        const bool byFileName = Lower(FileName(slot->entry.path)) == key;
        for (auto& s : slots_) {
            const std::string shortName = byFileName ? FileName(s->entry.path) : Stem(s->entry.path);
            if (Lower(shortName) != key || s->entry.type == "SceneAsset" || !EnsureLoaded(*s)) continue;
            if (Object* o = Pick(*s, type)) return o;
        }
        return nullptr;
    }
    if (slot->entry.type == "SceneAsset" || !EnsureLoaded(*slot)) return nullptr;
    return Pick(*slot, type);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& name, const TypeInfo* type) {
    auto request = std::make_shared<AssetBundleRequest>();
    Ref<AssetBundle> self(this);
    // Looks the asset up when it runs, not now. If the bundle is gone by then, the request still
    // finishes, with no asset.
    auto finish = [self, request, name, type] {
        if (AssetBundle* bundle = self.get()) {
            request->asset_ = Ref<Object>(bundle->LoadAsset(name, type));
            if (request->asset_) request->all_.push_back(request->asset_);
        }
        request->Finish();
    };
    // A texture not loaded yet is read and decoded on a worker; the main thread only makes
    // the objects. The slot the name finds is the first one LoadAsset loads for that name
    // (with or without a type), so reading it ahead loads nothing the plain path would not;
    // LoadAsset then picks the asset as it always does.
    Slot* slot = FindSlot(name);
    if (slot && !slot->tried && slot->entry.type == "Texture2D") {
        auto prepared = std::make_shared<Prepared>();
        // The worker gets the file by shared ownership and a copy of the entry, because Unload may
        // delete the bundle and its slots before it runs.
        AsyncAssetQueue::Submit(
            [file = file_, entry = slot->entry, prepared] { Prepared::Read(*file, entry, *prepared, true); },
            [self, prepared, name, finish] {
                // A synchronous load may have come first; then there is nothing to adopt.
                if (AssetBundle* bundle = self.get())
                    if (Slot* s = bundle->FindSlot(name); s && !s->tried) bundle->EnsureLoaded(*s, prepared.get());
                // Runs after EnsureLoaded, so LoadAsset takes the objects from the slot instead of
                // reading the entry again.
                finish();
            });
        return request;
    }
    AsyncAssetQueue::Post(std::move(finish));
    return request;
}

// Gives the objects of all entries, so a sheet adds its texture and each of its sprites. Entries
// that fail are logged and left out.
std::vector<Object*> AssetBundle::LoadAllAssets(const TypeInfo* type) {
    std::vector<Object*> out;
    for (auto& s : slots_) {
        if (s->entry.type == "SceneAsset" || !EnsureLoaded(*s)) continue;
        for (const auto& r : s->objects)
            if (Object* o = r.get(); o && (!type || o->IsA(*type))) out.push_back(o);
    }
    return out;
}

// With destroy, the objects die with the slots; without it they move to DetachedAssets and a
// template is simply let go, still alive in the engine. Both ways the slots end as if never
// loaded.
void AssetBundle::DestroyAssets(bool destroy) {
    for (auto& s : slots_) {
        if (destroy) {
            if (GameObject* go = s->loaded.engineOwned.get()) Object::DestroyImmediate(go);
            s->loaded.objects.clear();
        } else {
            for (auto& o : s->loaded.objects) DetachedAssets().push_back(std::move(o));
        }
        s->loaded = {};
        s->objects.clear();
        s->tried = false;
        s->ok = false;
    }
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    DestroyAssets(unloadAllLoadedObjects);
    auto& bundles = LoadedBundles();
    auto it = std::find_if(bundles.begin(), bundles.end(), [this](const auto& b) { return b.get() == this; });
    if (it == bundles.end()) return;
    // The bundle leaves the list first and is deleted only when self goes out of scope; erasing
    // the owning element directly would delete it in the middle of this function.
    std::unique_ptr<AssetBundle> self = std::move(*it);
    bundles.erase(it);
    // `self` deletes this bundle here; nothing may touch members afterwards.
}

// Searches the loaded bundles in loading order by full asset name; "#" names an object inside the
// entry. "Art/UI.png#Icon" looks for the entry "art/ui.png" and an object called "Icon": the part
// after the mark keeps its case. The first entry with the name decides, so a failed load or a
// missing object ends the search.
Ref<Object> AssetBundle::FindAsset(const std::string& path, const std::string& typeName) {
    auto hash = path.find('#');
    const std::string key = Lower(path.substr(0, hash));
    const std::string sub = hash == std::string::npos ? std::string() : path.substr(hash + 1);
    const TypeInfo* type = typeName.empty() ? nullptr : TypeRegistry::Find(typeName);
    for (const auto& b : LoadedBundles()) {
        for (auto& s : b->slots_) {
            if (s->entry.name != key || s->entry.type == "SceneAsset") continue;
            if (!b->EnsureLoaded(*s)) return {};
            if (sub.empty()) return Ref<Object>(b->Pick(*s, type));
            for (const auto& r : s->objects)
                if (Object* o = r.get(); o && o->name() == sub && (!type || o->IsA(*type))) return r;
            return {};
        }
    }
    return {};
}

// Hands a scene's text to the scene manager. The name may be the file name without extension or
// the whole path, and case counts here. The text is read from the bundle on each call, with no
// slot state kept; text and path are set only on success.
bool AssetBundle::SceneSource(const std::string& name, std::string& text, std::string& path) {
    for (const auto& b : LoadedBundles()) {
        for (const auto& s : b->slots_) {
            if (s->entry.type != "SceneAsset" || (Stem(s->entry.path) != name && s->entry.path != name)) continue;
            std::string error;
            auto bytes = b->file_->ReadEntry(s->entry.entry, &error);
            if (!bytes) {
                Debug::LogError("Unable to read scene \"" + s->entry.path + "\" from asset bundle \"" + b->filePath_ + "\": " + error);
                return false;
            }
            text = std::move(*bytes);
            path = b->filePath_ + ":" + s->entry.path;
            return true;
        }
    }
    return false;
}

} // namespace engine
