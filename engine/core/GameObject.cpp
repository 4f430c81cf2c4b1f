/*
 * Implements scene objects: creating them, changing their components and finding them again by
 * type, name, path or tag. An object owns its components in one list whose first slot holds the
 * Transform, and the tree itself is the parent and child links between Transforms. Changes here
 * only store state and then hand over to Lifecycle, which reacts to the new state, so links and
 * flags must be set before that call. Type lookups scan the component list and walk up through
 * parents or down through VisitTree. Name and tag lookups start from the roots of the live scenes
 * and skip inactive branches.
 */
#include "engine/core/GameObject.h"

#include "engine/jobs/MainThread.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/SceneData.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"

namespace engine {

const TypeInfo& GameObject::StaticType() {
    // Built on the first call and kept for the life of the program, so later calls return the same
    // description.
    static const TypeInfo& type =
        TypeInfo::Build<GameObject, Object>("GameObject")
            .Property("tag", &GameObject::tag, &GameObject::SetTag)
            .Property("layer", &GameObject::layer, &GameObject::SetLayer)
            .Property("activeSelf", &GameObject::activeSelf, &GameObject::SetActive)
            .ReadOnlyProperty("activeInHierarchy", &GameObject::activeInHierarchy)
            .ReadOnlyProperty("transform", [](const GameObject& go) { return Ref<Transform>(go.transform()); });
    return type;
}

// Pops from the back, so components go in reverse order of adding and slot 0, the Transform, is
// still alive while the others are destroyed. With an empty list the loop and the clear do
// nothing.
GameObject::~GameObject() {
    // Components go before the Transform that the others may point at.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

Ref<GameObject> GameObject::Create(std::string name, Transform* parent, const TypeInfo* transformType) {
    ENGINE_ASSERT_MAIN_THREAD();
    GameObject* go = Lifecycle::NewObject(std::move(name), transformType);
    if (parent) {
        Lifecycle::PlaceUnder(go, parent);
    } else {
        Lifecycle::PlaceRoot(go, nullptr);
    }
    return Ref<GameObject>(go);
}

// A refused value leaves the old layer in place; 0 and 31 are both accepted.
void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Setting the same value again returns before Lifecycle is involved, so a repeated call
    // triggers no refresh.
    if (activeSelf_ == active) return;
    // The flag must change before the refresh, which is given only the object and no old or new
    // value.
    activeSelf_ = active;
    Lifecycle::RefreshActivation(this);
}

Scene GameObject::scene() const {
    // An object without a scene and one in template storage both give a default Scene, so the
    // handle of template storage is not passed out.
    if (!scene_ || scene_->kind == SceneData::Kind::Templates) return Scene{};
    return Scene{scene_->handle};
}

bool GameObject::IsTemplate() const noexcept { return scene_ && scene_->kind == SceneData::Kind::Templates; }

GameObject* GameObject::ParentObject() const {
    Transform* p = transform_->parent();
    return p ? p->gameObject() : nullptr;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!type.IsComponent() || !type.factory()) {
        Debug::LogError("Cannot add component of type \"" + type.name() + "\" to \"" + name() +
                        "\": it is not a component type that can be created.");
        return nullptr;
    }
    // An object already being destroyed takes no new components; this returns null without
    // logging.
    if (destroying_) return nullptr;
    std::unique_ptr<Object> made = type.Create();
    auto* c = dynamic_cast<Component*>(made.get());
    if (!c) return nullptr;
    // Ownership moves only after the cast succeeded. If it fails, `made` still owns the object and
    // deletes it on return.
    made.release();
    std::unique_ptr<Component> component(c);

    if (type.IsTransform()) {
        // A Transform class takes the place of the current Transform.
        auto* next = static_cast<Transform*>(c);
        Transform* previous = transform_;
        next->gameObject_ = this;
        next->typeCache_ = &next->GetTypeInfo();
        if (previous) {
            // Marked before the refresh so that Lifecycle sees the old Transform as going away,
            // while its parent and children are still linked.
            previous->destroying_ = true;
            Lifecycle::RefreshComponent(previous);
            next->localPosition_ = previous->localPosition_;
            next->localRotation_ = previous->localRotation_;
            next->eulerHint_ = previous->eulerHint_;
            next->hasEulerHint_ = previous->hasEulerHint_;
            next->localScale_ = previous->localScale_;
            next->parent_ = previous->parent_;
            next->children_ = std::move(previous->children_);
            // Guarantees that the old Transform lists no children when it is deleted below; they
            // belong to the new one now.
            previous->children_.clear();
            // Children still point at the old Transform, which is about to be deleted, so each is
            // redirected and marked dirty.
            for (Transform* child : next->children_) {
                child->parent_ = next;
                child->MarkDirty();
            }
            // Swapping the pointer in the parent's list, not removing and appending, keeps the
            // sibling index: with children A, old, B the new Transform stays at index 1.
            if (next->parent_)
                for (Transform*& sibling : next->parent_->children_)
                    if (sibling == previous) sibling = next;
            previous->parent_ = nullptr;
            next->MarkDirty();
        }
        transform_ = next;
        // Runs while both Transforms exist; the assignment below deletes the old one, so this
        // cannot move after it. Raw pointers to the old Transform must not be used once this
        // function returns.
        if (previous) next->OnReplacedTransform(*previous);
        components_.front() = std::move(component);  // deletes the previous Transform
        Lifecycle::RefreshComponent(next);
        return next;
    }

    // Owner, type cache and list entry are in place before the refresh, because Awake may run
    // inside it and may call gameObject() or GetComponent. `c` stays valid after the move, since
    // only ownership changes hands.
    c->gameObject_ = this;
    c->typeCache_ = &c->GetTypeInfo();
    components_.push_back(std::move(component));
    Lifecycle::RefreshComponent(c);
    return c;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) {
        Debug::LogError("Cannot add component \"" + std::string(typeName) + "\" to \"" + name() +
                        "\": no such type.");
        return nullptr;
    }
    return AddComponent(*type);
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    ENGINE_ASSERT_MAIN_THREAD();
    // The first match in list order wins, so with several components of one type the one added
    // earliest is returned.
    for (const auto& c : components_)
        if (c->componentType().IsA(type)) return c.get();
    return nullptr;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    return type ? GetComponent(*type) : nullptr;
}

std::vector<Component*> GameObject::GetComponents(const TypeInfo& type) const {
    ENGINE_ASSERT_MAIN_THREAD();
    std::vector<Component*> out;
    for (const auto& c : components_)
        if (c->componentType().IsA(type)) out.push_back(c.get());
    return out;
}

Component* GameObject::GetComponentInChildren(const TypeInfo& type, bool includeInactive) const {
    ENGINE_ASSERT_MAIN_THREAD();
    Component* found = nullptr;
    VisitTree(includeInactive, [&](const GameObject& go) {
        found = go.GetComponent(type);
        // Returning false ends the walk, so `found` keeps the first hit and is not overwritten by
        // later objects.
        return found == nullptr;
    });
    return found;
}

std::vector<Component*> GameObject::GetComponentsInChildren(const TypeInfo& type, bool includeInactive) const {
    ENGINE_ASSERT_MAIN_THREAD();
    std::vector<Component*> out;
    VisitTree(includeInactive, [&](const GameObject& go) {
        for (const auto& c : go.components_)
            if (c->componentType().IsA(type)) out.push_back(c.get());
        return true;
    });
    return out;
}

Component* GameObject::GetComponentInParent(const TypeInfo& type, bool includeInactive) const {
    ENGINE_ASSERT_MAIN_THREAD();
    // An inactive object is passed over but does not end the climb, so an active ancestor above it
    // can still supply the component.
    for (const GameObject* go = this; go; go = go->ParentObject())
        if (includeInactive || go->activeInHierarchy_)
            if (Component* c = go->GetComponent(type)) return c;
    return nullptr;
}

std::vector<Component*> GameObject::GetComponents(std::string_view typeName) const {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    return type ? GetComponents(*type) : std::vector<Component*>{};
}

Component* GameObject::GetComponentInChildren(std::string_view typeName, bool includeInactive) const {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    return type ? GetComponentInChildren(*type, includeInactive) : nullptr;
}

std::vector<Component*> GameObject::GetComponentsInChildren(std::string_view typeName, bool includeInactive) const {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    return type ? GetComponentsInChildren(*type, includeInactive) : std::vector<Component*>{};
}

Component* GameObject::GetComponentInParent(std::string_view typeName, bool includeInactive) const {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    return type ? GetComponentInParent(*type, includeInactive) : nullptr;
}

namespace {

// Live scenes in search order: loaded scenes, then the DontDestroyOnLoad scene.
std::vector<SceneData*> SearchScenes() {
    // Scenes without data are left out, so callers can use the entries without a null check.
    std::vector<SceneData*> out;
    for (int i = 0, n = SceneManager::sceneCount(); i < n; ++i)
        if (SceneData* d = SceneManager::Data(SceneManager::GetSceneAt(i))) out.push_back(d);
    if (SceneData* d = SceneManager::Data(SceneManager::GetDontDestroyOnLoadScene())) out.push_back(d);
    return out;
}

GameObject* FindByName(GameObject* go, std::string_view name) {
    // An object that is inactive in the hierarchy has no active descendants, so the whole branch
    // can be dropped here.
    if (!go->activeInHierarchy()) return nullptr;
    if (go->name() == name) return go;
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (GameObject* found = FindByName(t->GetChild(i)->gameObject(), name)) return found;
    return nullptr;
}

// Follows `rest` ("b/c") below `go`, active objects only.
GameObject* FollowPath(GameObject* go, std::string_view rest) {
    Transform* t = go->transform()->Find(rest);
    if (!t || !t->gameObject()->activeInHierarchy()) return nullptr;
    return t->gameObject();
}

GameObject* FindPathAnywhere(GameObject* go, std::string_view first, std::string_view rest) {
    if (!go->activeInHierarchy()) return nullptr;
    // A matching name whose remaining path fails does not end the search. For "b/c", a "b" without
    // a child "c" is passed over and its descendants are tried next.
    if (go->name() == first)
        if (GameObject* found = FollowPath(go, rest)) return found;
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (GameObject* found = FindPathAnywhere(t->GetChild(i)->gameObject(), first, rest)) return found;
    return nullptr;
}

void CollectWithTag(GameObject* go, std::string_view tag, std::vector<GameObject*>& out, bool firstOnly) {
    // With firstOnly, a filled `out` makes the remaining siblings return at once, so the caller
    // must pass in an empty list.
    if (!go->activeInHierarchy() || (firstOnly && !out.empty())) return;
    if (go->CompareTag(tag)) {
        out.push_back(go);
        if (firstOnly) return;
    }
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i) CollectWithTag(t->GetChild(i)->gameObject(), tag, out, firstOnly);
}

} // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    std::vector<SceneData*> scenes = SearchScenes();
    // The slash is stripped after being noted: "/a/b/c" becomes "a/b/c", giving first = "a" and
    // rest = "b/c" below. "/a" has no slash left and is compared with root names only.
    bool anchored = nameOrPath.front() == '/';
    if (anchored) nameOrPath.remove_prefix(1);
    std::size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        // A plain name is searched depth first, root by root, so a match deep under an earlier
        // root wins over a later root of the same name.
        for (SceneData* s : scenes)
            for (GameObject* root : s->roots) {
                if (anchored) {
                    if (root->activeInHierarchy() && root->name() == nameOrPath) return root;
                } else if (GameObject* found = FindByName(root, nameOrPath)) {
                    return found;
                }
            }
        return nullptr;
    }
    std::string_view first = nameOrPath.substr(0, slash);
    std::string_view rest = nameOrPath.substr(slash + 1);
    // Roots of all scenes are tried before any deeper start, so a path from a root in a later
    // scene beats one that begins lower down in an earlier scene.
    for (SceneData* s : scenes)
        for (GameObject* root : s->roots)
            if (root->activeInHierarchy() && root->name() == first)
                if (GameObject* found = FollowPath(root, rest)) return found;
    if (anchored) return nullptr;
    for (SceneData* s : scenes)
        for (GameObject* root : s->roots)
            if (GameObject* found = FindPathAnywhere(root, first, rest)) return found;
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (SceneData* s : SearchScenes())
        for (GameObject* root : s->roots) {
            // The list is still empty whenever a new root is reached, as the first hit returns
            // right away.
            CollectWithTag(root, tag, out, true);
            if (!out.empty()) return out.front();
        }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    // Results follow scene order, then root order, then depth first with parents before their
    // children; without a match the list is empty.
    std::vector<GameObject*> out;
    for (SceneData* s : SearchScenes())
        for (GameObject* root : s->roots) CollectWithTag(root, tag, out, false);
    return out;
}

} // namespace engine
