/*
 * Gives each engine object its identity and implements the public lifetime operations. The
 * constructor takes a slot in ObjectRegistry and the destructor frees it, raising the slot's
 * generation so that old handles no longer match. Destroy and DestroyImmediate pass game objects
 * and components to Lifecycle and leave other objects to their own hook. The Instantiate overloads
 * clone a tree outside any scene, set its placement, and then put it under a parent or into the
 * active scene, which is when its callbacks may start.
 */
#include "engine/core/Object.h"

#include "engine/jobs/MainThread.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneData.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

namespace engine {

// Reuses the most recently freed slot, or appends one when the free list is empty, which
// UINT32_MAX marks.
ObjectHandle ObjectRegistry::Acquire(Object* object) {
    std::uint32_t index;
    if (freeHead_ != UINT32_MAX) {
        index = freeHead_;
        freeHead_ = (*slots_)[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(slots_->size());
        slots_->push_back(Slot{});
    }
    Slot& s = (*slots_)[index];
    s.object = object;
    ++live_;
    // The handle carries the slot's current generation: one for slot 5, generation 1 stops
    // matching once that object is released and the slot moves to generation 2.
    return ObjectHandle{index, s.generation};
}

void ObjectRegistry::Release(ObjectHandle h) noexcept {
    if (h.index >= slots_->size()) return;
    Slot& s = (*slots_)[h.index];
    // A handle whose generation has passed is ignored, so releasing twice cannot free the slot's
    // next user.
    if (s.generation != h.generation) return;
    s.object = nullptr;
    // Generation 0 is reserved for empty handles.
    if (++s.generation == 0) s.generation = 1;
    // The freed slot becomes the head of the list and points to the former head.
    s.nextFree = freeHead_;
    freeHead_ = h.index;
    --live_;
}

namespace {
int nextInstanceId = 1;
}

Object::Object() : instanceId_(nextInstanceId++), handle_(ObjectRegistry::Acquire(this)) {}

// Runs after the destructors of derived classes, so the handle still matches its slot while they
// execute.
Object::~Object() { ObjectRegistry::Release(handle_); }

const TypeInfo& Object::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Object, Object>("Object")
                                      .Property("name", &Object::name, &Object::SetName)
                                      .NotSerialized();
    return type;
}

const TypeInfo& Object::GetTypeInfo() const { return StaticType(); }

bool Object::IsA(const TypeInfo& type) const { return GetTypeInfo().IsA(type); }

// Game objects and components are queued, while other objects get their hook at once and the delay
// has no effect on them.
void Object::Destroy(Object* object, float delay) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!object) return;
    if (dynamic_cast<GameObject*>(object) || dynamic_cast<Component*>(object)) {
        Lifecycle::QueueDestroy(object, delay);
        return;
    }
    object->OnDestroyRequested();
}

void Object::DestroyImmediate(Object* object) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!object) return;
    if (dynamic_cast<GameObject*>(object) || dynamic_cast<Component*>(object)) {
        Lifecycle::DestroyImmediate(object);
        return;
    }
    object->OnDestroyRequested();
}

namespace {
// Clones `source` and places the copy. `map`, when given, is filled with the pairs of original and
// copy.
Ref<GameObject> InstantiateUnder(GameObject* source, Transform* parent, bool instantiateInWorldSpace,
                                 CloneContext* map) {
    Ref<GameObject> copy = Lifecycle::CloneTree(source, map);
    GameObject* go = copy.get();
    if (!go) return nullptr;
    Transform* t = go->transform();
    if (parent && instantiateInWorldSpace && !parent->gameObject()->IsTemplate()) {
        // The original's world placement, scale included, then re-parented keeping it; the
        // placement is settled before Awake runs.
        Transform* st = source->transform();
        // The copy has no parent yet, so its local values are its world values, and SetParent can
        // then keep them.
        t->SetLocalPositionAndRotation(st->position(), st->rotation());
        t->SetLocalScale(st->lossyScale());
        t->SetParent(parent, true);
    } else if (parent) {
        if (instantiateInWorldSpace)
            t->SetLocalPositionAndRotation(parent->InverseTransformPoint(source->transform()->position()),
                                           Quaternion::Inverse(parent->rotation()) * source->transform()->rotation());
        Lifecycle::PlaceUnder(go, parent, instantiateInWorldSpace);
    } else {
        Lifecycle::PlaceRoot(go, nullptr);
    }
    return copy;
}
} // namespace

Ref<GameObject> Object::Instantiate(const Ref<GameObject>& original, Transform* parent, bool instantiateInWorldSpace) {
    ENGINE_ASSERT_MAIN_THREAD();
    GameObject* source = original.get();
    if (!source) {
        Debug::LogError("The Object you want to instantiate is null.");
        return nullptr;
    }
    return InstantiateUnder(source, parent, instantiateInWorldSpace, nullptr);
}

Ref<GameObject> Object::Instantiate(const Ref<GameObject>& original, const Vector3& position, const Quaternion& rotation,
                                    Transform* parent) {
    ENGINE_ASSERT_MAIN_THREAD();
    GameObject* source = original.get();
    if (!source) {
        Debug::LogError("The Object you want to instantiate is null.");
        return nullptr;
    }
    Ref<GameObject> copy = Lifecycle::CloneTree(source);
    GameObject* go = copy.get();
    if (!go) return nullptr;
    Transform* t = go->transform();
    if (parent) {
        // Position and rotation are given in world space even with a parent. For an unrotated,
        // unscaled parent at (10, 0, 0), the position (12, 0, 0) becomes (2, 0, 0).
        t->SetLocalPositionAndRotation(parent->InverseTransformPoint(position),
                                       Quaternion::Inverse(parent->rotation()) * rotation);
        Lifecycle::PlaceUnder(go, parent, true);
    } else {
        // Set before PlaceRoot, because Awake may run in there and should see the final placement.
        t->SetLocalPositionAndRotation(position, rotation);
        Lifecycle::PlaceRoot(go, nullptr);
    }
    return copy;
}

Ref<Component> Object::Instantiate(const Ref<Component>& original, Transform* parent) {
    ENGINE_ASSERT_MAIN_THREAD();
    Component* source = original.get();
    if (!source) {
        Debug::LogError("The Object you want to instantiate is null.");
        return nullptr;
    }
    // Records which copy belongs to which original, the means of finding the component's
    // counterpart in the new tree.
    CloneContext map;
    Ref<GameObject> copy = InstantiateUnder(source->gameObject(), parent, false, &map);
    if (!copy) return nullptr;
    Object* mapped = map.Map(source);
    // Getting the source itself back means it has no counterpart, so an empty Ref is returned and
    // not the original.
    return mapped == source ? Ref<Component>() : Ref<Component>(static_cast<Component*>(mapped));
}

void Object::DontDestroyOnLoad(Object* object) {
    if (!object) return;
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
    if (!go) return;
    // A child is refused with a warning and its root is not moved in its place.
    if (go->transform()->parent()) {
        Debug::LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    SceneManager::MoveToDontDestroyOnLoad(go);
}

} // namespace engine
