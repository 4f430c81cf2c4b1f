#pragma once
// Scene objects: a name, tag, layer, active flag, one Transform and any number of
// components. GameObjects are created through Create/Instantiate/scene loading and owned by
// the engine; code keeps Ref<GameObject>.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class Transform;
class SceneData;

class GameObject final : public Object {
    ENGINE_OBJECT(GameObject, Object)

    ~GameObject() override;

    // A new object in the active scene (under `parent` when given, keeping local placement
    // at the origin of the parent). `transformType` may name a Transform subclass
    // (RectTransform for interface objects).
    static Ref<GameObject> Create(std::string name, Transform* parent = nullptr,
                                  const TypeInfo* transformType = nullptr);

    // First active object with this name, or at this "a/b/c" path: a leading "/" anchors
    // the first name at a root; without it, roots are tried first, then any object.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    const std::string& tag() const noexcept { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const noexcept { return tag_ == tag; }
    int layer() const noexcept { return layer_; }
    // Layers are 0..31; anything else is refused with an error.
    void SetLayer(int layer);

    bool activeSelf() const noexcept { return activeSelf_; }
    bool activeInHierarchy() const noexcept { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform* transform() const noexcept { return transform_; }
    Scene scene() const;
    // Held in template storage (a loaded template): no lifecycle calls.
    bool IsTemplate() const noexcept;

    // Adds a component; Awake/OnEnable run at once when the object is active. Adding a
    // Transform subclass replaces the Transform (keeping parent, children and placement).
    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        static_assert(std::is_same_v<typename T::ThisType, T>, "declare ENGINE_OBJECT(T, Base) in the class");
        return static_cast<T*>(AddComponent(T::StaticType()));
    }
    // Null (with an error) for unknown, abstract or non-component types.
    Component* AddComponent(const TypeInfo& type);
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        if constexpr (requires { T::StaticType(); }) {
            const TypeInfo& want = T::StaticType();
            for (const auto& c : components_)
                if (c->componentType().IsA(want)) return static_cast<T*>(c.get());
            return nullptr;
        } else {
            for (const auto& c : components_)
                if (T* t = dynamic_cast<T*>(c.get())) return t;
            return nullptr;
        }
    }
    Component* GetComponent(const TypeInfo& type) const;
    Component* GetComponent(std::string_view typeName) const;

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (T* t = Match<T>(c.get())) out.push_back(t);
        return out;
    }
    std::vector<Component*> GetComponents(const TypeInfo& type) const;
    std::vector<Component*> GetComponents(std::string_view typeName) const;

    // Depth first, this object first. Inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    Component* GetComponentInChildren(const TypeInfo& type, bool includeInactive = false) const;
    Component* GetComponentInChildren(std::string_view typeName, bool includeInactive = false) const;

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitTree(includeInactive, [&](const GameObject& go) {
            for (const auto& c : go.components_)
                if (T* t = Match<T>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    std::vector<Component*> GetComponentsInChildren(const TypeInfo& type, bool includeInactive = false) const;
    std::vector<Component*> GetComponentsInChildren(std::string_view typeName, bool includeInactive = false) const;

    // This object, then its parents; inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go; go = go->ParentObject())
            if (includeInactive || go->activeInHierarchy_)
                if (T* t = go->GetComponent<T>()) return t;
        return nullptr;
    }
    Component* GetComponentInParent(const TypeInfo& type, bool includeInactive = false) const;
    Component* GetComponentInParent(std::string_view typeName, bool includeInactive = false) const;
    // The by-name variants find nothing (null / empty) for unknown type names.

    std::size_t componentCount() const noexcept { return components_.size(); }
    Component* GetComponentAtIndex(std::size_t i) const { return i < components_.size() ? components_[i].get() : nullptr; }

private:
    friend class Lifecycle;
    friend class Transform;
    friend class SceneManager;
    friend class SceneData;
    friend class Component;
    GameObject() = default;

    template <class T>
    static T* Match(Component* c) {
        if constexpr (requires { T::StaticType(); }) {
            return c->componentType().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
        } else {
            return dynamic_cast<T*>(c);
        }
    }
    GameObject* ParentObject() const;
    // Calls `visit` on this object and its descendants depth first while it returns true.
    template <class F>
    bool VisitTree(bool includeInactive, F&& visit) const;

    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
    bool destroying_ = false;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    SceneData* scene_ = nullptr;       // for roots and children alike
    std::size_t storeIndex_ = 0;       // slot in the engine's object store
};

// Component's forwarding templates.
template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T>
std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

} // namespace engine

#include "engine/core/Transform.h"

template <class F>
bool engine::GameObject::VisitTree(bool includeInactive, F&& visit) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!visit(*this)) return false;
    for (int i = 0, n = transform_->childCount(); i < n; ++i)
        if (!transform_->GetChild(i)->gameObject()->VisitTree(includeInactive, visit)) return false;
    return true;
}
