#pragma once
// The component on an instantiated scene object that holds the object's asset-bundle
// references and gives them back when the object is destroyed; its loads record on it.
#include <map>
#include <string>

#include "core/Callback.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class ResourceNode : public engine::Component {
    ENGINE_OBJECT(ResourceNode, engine::Component)

    ResourceNode() = default;
    ~ResourceNode() override;

    // bundle name in lower case -> references this object holds on it
    std::map<std::string, int> refAssets;
    Callback<> onDestroyCall;

    void AddAssetRef(const std::string& assetName);
    void RemoveAssetRef(const std::string& resourcePath);
    void AddDestroyCall(const Callback<> call) { onDestroyCall.Add(call); }

    // Not recorded on the node: the caller owns the reference.
    engine::Object* LoadObject(const std::string& resourcePath);
    engine::GameObject* LoadSceneObject(const std::string& resourcePath);
    engine::Sprite* LoadSprite(const std::string& resourcePath);
    engine::Sprite* LoadSubSprite(const std::string& resourcePath, const std::string& spriteName);
    void LoadObjectAsync(const std::string& assetName, const Callback<engine::Object*>& callback);
    void LoadSpriteAsync(const std::string& resourcePath, const Callback<engine::Sprite*>& callback);
    void LoadTextureAsync(const std::string& resourcePath, const Callback<engine::Texture2D*>& callback);
    void LoadSceneObjectAsync(const std::string& resourcePath, const Callback<engine::GameObject*>& callback);

    void OnDestroy() override;

private:
    // Gives back every reference; with scripts, runs and clears onDestroyCall.
    void Release(bool runCallbacks);
    // An asynchronous load arrived: record it, or give it back when this node is gone.
    static void RecordArrival(const engine::Ref<ResourceNode>& node, engine::AssetBundle* bundle);
    // The four asynchronous loads above in one (ResourceNode.cpp).
    template <class T, class Take>
    void LoadAsyncOnNode(const std::string& resourcePath, const engine::TypeInfo* type, const Callback<T*>& callback,
                         Take take);
    bool released_ = false;
};
