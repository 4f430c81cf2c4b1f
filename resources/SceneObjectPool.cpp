/*
 * Creates, hands out and takes back reusable scene objects. A request pops the newest idle wrapper
 * that still has its object and instantiates the template when there is none; a release pushes the
 * wrapper back and usually reparents its object under the pool's root. ObjectPoolManager finds
 * pools by name and hangs their roots under one persistent object. Activation is left to the
 * caller on both paths.
 */
#include "resources/SceneObjectPool.h"

#include "engine/log/Debug.h"

using engine::Debug;
using engine::GameObject;
using engine::Ref;
using engine::Transform;

void SceneObjectPool::SetCapacity(int initSize, int /*maxSize*/) {
    poolSize = initSize;
    // Adds to what is already idle: a call with 3 and then one with 5 put eight instances on the
    // stack. Failed instances arrive as null and are dropped by AddObjectToPool.
    for (int i = 0; i < initSize; ++i) AddObjectToPool(NewObjectInstance());
}

void SceneObjectPool::AddObjectToPool(const PoolSceneObjectPtr& poolObject) {
    if (!poolObject || !poolObject->_go) return;
    availableObjStack.push_back(poolObject);
    if (autoSetParent) {
        // The true argument keeps the world position, so a released object does not jump when its
        // parent changes.
        if (Transform* root = poolRoot.get()) poolObject->_go->transform()->SetParent(root, true);
    }
}

PoolSceneObjectPtr SceneObjectPool::NewObjectInstance() {
    if (!poolObjectTemplate) return nullptr;
    Ref<GameObject> instance = engine::Object::Instantiate(poolObjectTemplate);
    if (!instance) return nullptr;
    auto wrapper = std::make_shared<PoolSceneObject>();
    wrapper->_go = instance;
    // Runs once for a new wrapper, after _go is set; reuse from the stack does not run it again.
    if (onCreateCall) onCreateCall(wrapper);
    return wrapper;
}

// Pops from the back, discarding dead wrappers until a live one turns up. With live A below
// destroyed B, B is dropped and A is returned.
PoolSceneObjectPtr SceneObjectPool::PopLive() {
    while (!availableObjStack.empty()) {
        PoolSceneObjectPtr top = std::move(availableObjStack.back());
        availableObjStack.pop_back();
        // An idle object destroyed behind the pool's back is never handed out.
        if (top && top->_go) return top;
    }
    return nullptr;
}

PoolSceneObjectPtr SceneObjectPool::NextAvailableObject() {
    if (PoolSceneObjectPtr popped = PopLive()) return popped;
    return NewObjectInstance();
}

PoolSceneObjectPtr SceneObjectPool::NextAvailableObject(const engine::Vector3& position) {
    if (PoolSceneObjectPtr popped = PopLive()) {
        popped->_go->transform()->SetPosition(position);
        return popped;
    }
    // A fresh instance is returned where instantiation put it; position applies to reused objects
    // alone.
    return NewObjectInstance();
}

void SceneObjectPool::Destroy() {
    if (Transform* root = poolRoot.get()) {
        // An object that was handed out but never reparented is still under this root and goes
        // with it.
        engine::Object::Destroy(root->gameObject());
        poolRoot.reset();
    }
    availableObjStack.clear();
}

// The manager

namespace {
// Held by pointer so that ResetInstance can drop the manager and the next GetInstance can build a
// new one.
std::unique_ptr<ObjectPoolManager>& HeldManager() {
    static std::unique_ptr<ObjectPoolManager> manager;
    return manager;
}
} // namespace

ObjectPoolManager* ObjectPoolManager::GetInstance() {
    auto& held = HeldManager();
    if (!held) held = std::make_unique<ObjectPoolManager>();
    return held.get();
}

void ObjectPoolManager::ResetInstance() { HeldManager().reset(); }

Transform* ObjectPoolManager::PoolRoot() {
    // Tests the held reference rather than a made-once flag, so a destroyed root is replaced on
    // the next request.
    if (!m_PoolRootObject) {
        Ref<GameObject> go = GameObject::Create("ObjectPool");
        Transform* t = go->transform();
        t->SetLocalPosition(engine::Vector3{0.0f, 0.0f, 0.0f});
        t->SetLocalScale(engine::Vector3{1.0f, 1.0f, 1.0f});
        // Marks the shared root to survive scene loads; the pool roots created beneath it survive
        // with it.
        engine::Object::DontDestroyOnLoad(go.get());
        m_PoolRootObject = t;
    }
    return m_PoolRootObject.get();
}

Transform* ObjectPoolManager::MakePoolRoot(const std::string& poolName) {
    Ref<GameObject> go = GameObject::Create(poolName, PoolRoot());
    return go->transform();
}

std::shared_ptr<SceneObjectPool> ObjectPoolManager::CreatePool(const std::string& poolName,
                                                               const Ref<GameObject>& poolObjectTemplate) {
    auto pool = std::make_shared<SceneObjectPool>();
    pool->poolObjectTemplate = poolObjectTemplate;
    pool->SetPoolRoot(MakePoolRoot(poolName));
    // Replaces the map entry only; scripts holding the previous pool keep it alive through their
    // shared pointer.
    m_SceneObjectPools[poolName] = pool;
    return pool;
}

void ObjectPoolManager::DestroyPool(const std::string& poolName) {
    auto it = m_SceneObjectPools.find(poolName);
    if (it == m_SceneObjectPools.end()) return;
    // Destroy runs before the entry is erased, so a script still holding this pool sees it empty
    // and without a root.
    it->second->Destroy();
    m_SceneObjectPools.erase(it);
}

std::shared_ptr<SceneObjectPool> ObjectPoolManager::GetPool(const std::string& poolName) {
    auto it = m_SceneObjectPools.find(poolName);
    return it == m_SceneObjectPools.end() ? nullptr : it->second;
}

PoolSceneObjectPtr ObjectPoolManager::Get(const std::string& poolName) {
    auto it = m_SceneObjectPools.find(poolName);
    if (it == m_SceneObjectPools.end()) {
        Debug::LogError("Invalid pool name specified: " + poolName);
        return nullptr;
    }
    PoolSceneObjectPtr result = it->second->NextAvailableObject();
    // Reached when the stack held no live object and the template could not be instantiated
    // either.
    if (!result) Debug::LogWarning("No object available in pool. Consider setting fixedSize to false.: " + poolName);
    return result;
}

void ObjectPoolManager::Release(const std::string& poolName, const PoolSceneObjectPtr& poolGO) {
    auto it = m_SceneObjectPools.find(poolName);
    if (it == m_SceneObjectPools.end()) {
        Debug::LogWarning("No pool available with name: " + poolName);
        return;
    }
    SceneObjectPool& pool = *it->second;
    // The shared root survives scene changes, but a script may still destroy it.
    if (!pool.poolRoot) pool.SetPoolRoot(MakePoolRoot(poolName));
    // The object is not checked for having come from this pool; the caller must pass the matching
    // name.
    pool.AddObjectToPool(poolGO);
}
