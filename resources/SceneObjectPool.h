#pragma once
// Named pools of scene-object instances for the scripts: each pool is made from one template
// and hands out PoolSceneObject wrappers, the most recently released first.
#include "core/Callback.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace script::detail {
class RegistryRef;
}

// Any script value, kept for the scripts (nil when empty).
struct ScriptValue {
    std::shared_ptr<script::detail::RegistryRef> ref;
};

class PoolSceneObject {
public:
    // The pooled instance.
    engine::Ref<engine::GameObject> _go;
    // Carried with the wrapper for the scripts.
    ScriptValue userData;
};

using PoolSceneObjectPtr = std::shared_ptr<PoolSceneObject>;

class SceneObjectPool {
public:
    // Last capacity set with SetCapacity.
    int poolSize = 0;
    // Where idle objects are parented.
    engine::Ref<engine::Transform> poolRoot;
    // What each new instance is made from.
    engine::Ref<engine::GameObject> poolObjectTemplate;
    // Idle wrappers, last released first out.
    std::vector<PoolSceneObjectPtr> availableObjStack;
    // Run when a wrapper is created; the pools never set them themselves.
    Callback<PoolSceneObjectPtr> onCreateCall;
    Callback<PoolSceneObjectPtr> onDestroyCall;
    // Parent released objects under poolRoot (keeping their world position).
    bool autoSetParent = true;

    // poolSize = initSize, then initSize new instances go into the pool. maxSize is not used.
    void SetCapacity(int initSize, int maxSize);
    // A wrapper whose object is gone is dropped; otherwise it goes on the stack. The object is
    // neither hidden nor moved: the caller deactivates or places it.
    void AddObjectToPool(const PoolSceneObjectPtr& poolObject);
    // A new instance of the template in a new wrapper, or null when nothing can be made.
    PoolSceneObjectPtr NewObjectInstance();
    // The last idle wrapper whose object still exists (dead ones are dropped), else a new one.
    PoolSceneObjectPtr NextAvailableObject();
    // The same; an idle object taken from the stack is moved to `position`.
    PoolSceneObjectPtr NextAvailableObject(const engine::Vector3& position);
    // Destroys the root's scene object with everything under it, then empties the stack.
    void Destroy();
    void SetPoolRoot(engine::Transform* root) { poolRoot = root; }

private:
    PoolSceneObjectPtr PopLive();
};

class ObjectPoolManager {
public:
    static ObjectPoolManager* GetInstance();
    // Drops the manager (its pools' objects stay in the scene). For hosts and tests.
    static void ResetInstance();

    // A new, empty pool under `poolName`, replacing (without destroying) any pool of that name.
    // Each pool parents its idle objects under a root of its own, a child named after the
    // pool of the shared root, so that destroying one pool leaves the others' objects alone.
    std::shared_ptr<SceneObjectPool> CreatePool(const std::string& poolName,
                                                const engine::Ref<engine::GameObject>& poolObjectTemplate);
    // Destroys the pool's root with its idle objects and forgets the pool; an unknown name
    // does nothing. Other pools and the shared root stay.
    void DestroyPool(const std::string& poolName);
    std::shared_ptr<SceneObjectPool> GetPool(const std::string& poolName);
    // The pool's next object; null with a warning when it has none, with an error for an
    // unknown pool.
    PoolSceneObjectPtr Get(const std::string& poolName);
    void Release(const std::string& poolName, const PoolSceneObjectPtr& poolGO);

    // The shared parent "ObjectPool" of every pool's root, made on first need; it survives
    // scene changes.
    engine::Transform* PoolRoot();

private:
    // A root for one pool under the shared root (remade when the scene lost it).
    engine::Transform* MakePoolRoot(const std::string& poolName);

    engine::Ref<engine::Transform> m_PoolRootObject;
    // Shared so that a replaced or destroyed pool stays valid for scripts that still hold it.
    std::map<std::string, std::shared_ptr<SceneObjectPool>> m_SceneObjectPools;
};
