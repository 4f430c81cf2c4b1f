#include "resources/ResourceNode.h"

#include <algorithm>

#include "core/LuaClient.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceHelper.h"

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

const engine::TypeInfo& ResourceNode::StaticType() {
    static const engine::TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = engine::TypeInfo::Build<ResourceNode, engine::Component>("ResourceNode");
        return std::move(b).Done();
    }();
    return type;
}

ResourceNode::~ResourceNode() {
    // An object destroyed before it ever woke gets no OnDestroy: still give its references back.
    if (!released_) Release(false);
}

void ResourceNode::OnDestroy() { Release(true); }

void ResourceNode::Release(bool runCallbacks) {
    released_ = true;
    auto refs = std::move(refAssets);
    refAssets.clear();
    for (const auto& [name, count] : refs) ResourceCache::RemoveBundelRef(name, count);
    if (onDestroyCall) {
        // No script callback once the scripts are gone.
        if (runCallbacks && LuaClient::GetInstance() && LuaClient::GetMainState()) onDestroyCall.Invoke();
        onDestroyCall.Clear();
    }
}

void ResourceNode::AddAssetRef(const std::string& assetName) { refAssets[Lower(assetName)] += 1; }

void ResourceNode::RemoveAssetRef(const std::string& resourcePath) {
    auto name = ResourceHelper::GetInstance()->ResPathToABName(resourcePath);
    if (!name) return;
    auto it = refAssets.find(*name);
    if (it == refAssets.end()) return;
    refAssets.erase(it);
    ResourceCache::RemoveBundelRef(*name, 1);
}

engine::Object* ResourceNode::LoadObject(const std::string& resourcePath) {
    return ResourceHelper::GetInstance()->Load(resourcePath, nullptr, nullptr);
}

engine::GameObject* ResourceNode::LoadSceneObject(const std::string& resourcePath) {
    return ResourceHelper::GetInstance()->LoadSceneObject(resourcePath, this);
}

engine::Sprite* ResourceNode::LoadSprite(const std::string& resourcePath) {
    return ResourceHelper::GetInstance()->Load<engine::Sprite>(resourcePath, this);
}

engine::Sprite* ResourceNode::LoadSubSprite(const std::string& resourcePath, const std::string& spriteName) {
    return ResourceHelper::GetInstance()->LoadSubAsset<engine::Sprite>(resourcePath, spriteName, this);
}

void ResourceNode::RecordArrival(const engine::Ref<ResourceNode>& node, engine::AssetBundle* bundle) {
    if (!bundle) return;
    if (ResourceNode* n = node.get(); n && !n->released_) n->AddAssetRef(bundle->name());
    else ResourceCache::RemoveBundelRef(bundle->name(), 1);
}

// The one path of the node's asynchronous loads. `take` turns the loaded asset into what the
// caller gets (null refuses it: a scene object load that found no template). The bundle reference
// the load holds is recorded on the node before the caller hears of the asset, so a callback that
// gives the load back (RemoveAssetRef) or raises finds it recorded; a refused asset's reference,
// and that of a node gone meanwhile, goes back to the cache.
template <class T, class Take>
void ResourceNode::LoadAsyncOnNode(const std::string& resourcePath, const engine::TypeInfo* type,
                                   const Callback<T*>& callback, Take take) {
    engine::Ref<ResourceNode> self(this);
    Callback<engine::Object*, engine::AssetBundle*> arrived(
        [self, callback, take](engine::Object* asset, engine::AssetBundle* bundle) {
            engine::Ref<engine::AssetBundle> keep(bundle);
            T* result = take(asset);
            if (!result) {
                if (keep) ResourceCache::RemoveBundelRef(keep->name(), 1);
                return;
            }
            RecordArrival(self, keep.get());
            if (callback) callback.Invoke(result);
        });
    if (type)
        ResourceHelper::GetInstance()->LoadAsync(resourcePath, type, arrived);
    else
        ResourceHelper::GetInstance()->LoadObjectAsync(resourcePath, arrived);
}

void ResourceNode::LoadObjectAsync(const std::string& assetName, const Callback<engine::Object*>& callback) {
    LoadAsyncOnNode(assetName, nullptr, callback, [](engine::Object* asset) { return asset; });
}

void ResourceNode::LoadSpriteAsync(const std::string& resourcePath, const Callback<engine::Sprite*>& callback) {
    LoadAsyncOnNode(resourcePath, &engine::Sprite::StaticType(), callback,
                    [](engine::Object* asset) { return static_cast<engine::Sprite*>(asset); });
}

void ResourceNode::LoadTextureAsync(const std::string& resourcePath, const Callback<engine::Texture2D*>& callback) {
    LoadAsyncOnNode(resourcePath, &engine::Texture2D::StaticType(), callback,
                    [](engine::Object* asset) { return static_cast<engine::Texture2D*>(asset); });
}

void ResourceNode::LoadSceneObjectAsync(const std::string& resourcePath, const Callback<engine::GameObject*>& callback) {
    LoadAsyncOnNode(resourcePath, nullptr, callback, [](engine::Object* asset) -> engine::GameObject* {
        auto* templ = dynamic_cast<engine::GameObject*>(asset);
        if (!templ) return nullptr;
        return engine::Object::Instantiate(engine::Ref<engine::GameObject>(templ)).get();
    });
}
