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

void ResourceNode::LoadObjectAsync(const std::string& assetName, const Callback<engine::Object*>& callback) {
    engine::Ref<ResourceNode> self(this);
    ResourceHelper::GetInstance()->LoadObjectAsync(
        assetName, Callback<engine::Object*, engine::AssetBundle*>([self, callback](engine::Object* asset, engine::AssetBundle* bundle) {
            engine::Ref<engine::AssetBundle> keep(bundle);
            if (callback) callback.Invoke(asset);
            RecordArrival(self, keep.get());
        }));
}

void ResourceNode::LoadSpriteAsync(const std::string& resourcePath, const Callback<engine::Sprite*>& callback) {
    engine::Ref<ResourceNode> self(this);
    ResourceHelper::GetInstance()->LoadAsync(
        resourcePath, &engine::Sprite::StaticType(),
        Callback<engine::Object*, engine::AssetBundle*>([self, callback](engine::Object* asset, engine::AssetBundle* bundle) {
            engine::Ref<engine::AssetBundle> keep(bundle);
            if (callback) callback.Invoke(static_cast<engine::Sprite*>(asset));
            RecordArrival(self, keep.get());
        }));
}

void ResourceNode::LoadTextureAsync(const std::string& resourcePath, const Callback<engine::Texture2D*>& callback) {
    engine::Ref<ResourceNode> self(this);
    ResourceHelper::GetInstance()->LoadAsync(
        resourcePath, &engine::Texture2D::StaticType(),
        Callback<engine::Object*, engine::AssetBundle*>([self, callback](engine::Object* asset, engine::AssetBundle* bundle) {
            engine::Ref<engine::AssetBundle> keep(bundle);
            if (callback) callback.Invoke(static_cast<engine::Texture2D*>(asset));
            RecordArrival(self, keep.get());
        }));
}

void ResourceNode::LoadSceneObjectAsync(const std::string& resourcePath, const Callback<engine::GameObject*>& callback) {
    engine::Ref<ResourceNode> self(this);
    ResourceHelper::GetInstance()->LoadObjectAsync(
        resourcePath, Callback<engine::Object*, engine::AssetBundle*>([self, callback](engine::Object* asset, engine::AssetBundle* bundle) {
            auto* templ = dynamic_cast<engine::GameObject*>(asset);
            if (!templ) return;
            engine::Ref<engine::AssetBundle> keep(bundle);
            engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(engine::Ref<engine::GameObject>(templ));
            RecordArrival(self, keep.get());
            if (callback) callback.Invoke(instance.get());
        }));
}
