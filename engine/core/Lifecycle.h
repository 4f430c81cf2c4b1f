#pragma once
// The engine's object store and the lifecycle machinery behind GameObject, Component,
// Destroy and Instantiate: per-phase lists of running components, pending Starts, the
// end-of-frame destruction queue. The frame driver calls the Run* functions in frame order.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class SceneData;
class Transform;
class TypeInfo;

class Lifecycle {
public:
    // A new object outside any scene (no lifecycle until it is placed in a live scene).
    static GameObject* NewObject(std::string name, const TypeInfo* transformType);
    // Puts a detached tree at the end of a scene's roots (the active scene when null) and
    // starts its lifecycle if the scene is live.
    static void PlaceRoot(GameObject* root, SceneData* scene);
    // Links a detached tree as the last child of `parent`, in its scene.
    static void PlaceUnder(GameObject* go, Transform* parent);
    // worldPositionStays: the local placement was already computed against `parent`, so
    // layout measured against the parent (anchoredPosition) is not carried over.
    static void PlaceUnder(GameObject* go, Transform* parent, bool worldPositionStays);
    // Recomputes activeInHierarchy of the subtree and runs Awake/OnEnable/OnDisable.
    static void RefreshActivation(GameObject* go);
    // Brings one component's running state in line with its object and enabled flag.
    static void RefreshComponent(Component* c);

    static void RunPendingStarts();
    static void RunPhase(FramePhase phase);
    static void RunApplicationQuit();
    // OnApplicationPause(paused) on every running component.
    static void RunApplicationPause(bool paused);
    // Hands the Java side's waiting messages to their objects (found as GameObject::Find does),
    // in send order. A missing object or handler is one warning naming both; a handler that
    // throws is logged and the next message still runs.
    static void DeliverJavaMessages();
    // Destroys what Destroy() queued and what is due by now.
    static void RunEndOfFrame();

    static void QueueDestroy(Object* object, float delay);
    static void DestroyImmediate(Object* object);
    // Everything: scenes' objects, and templates too when asked.
    static void DestroyAll(bool includeTemplates);

    // Scaled time the frame driver last reported; delays of Destroy count on it.
    static void SetTime(double now);
    static double Now();
    // True while the frame driver runs a frame.
    static void SetInFrame(bool inFrame);
    static bool InFrame();

    static std::size_t ObjectCount();
    static std::size_t RunningCount(FramePhase phase);
    static std::size_t PendingDestroyCount();

    // Sets the scene of a whole subtree.
    static void SetSceneOfTree(GameObject* go, SceneData* scene);
    // Copy of a tree outside any scene; `map` (when given) receives original -> copy.
    static Ref<GameObject> CloneTree(GameObject* original, CloneContext* map = nullptr);

private:
    friend class GameObject;
    static void Register(Component* c);
    static void Unregister(Component* c);
    // Closes the holes of the phase's lists: every hole with minHoles 0, else only lists with
    // at least minHoles holes that are a quarter of the list.
    static void Compact(int phase, std::size_t minHoles);
    static void DestroyGameObjectNow(GameObject* go);
    static void DestroyComponentNow(Component* c);
    static void DeleteTree(GameObject* go);
    // Components of live objects that pass `keep`.
    static std::vector<Ref<Component>> LiveComponents(bool (*keep)(const Component&));

};

} // namespace engine
