// The engine's object model as scripts see it. Members described in the engine's type
// descriptions are exposed automatically (see Binding.cpp); the bindings here add methods,
// statics, and direct versions of hot properties (position, transform) that skip the generic
// Value path.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "script/Binding.h"
#include "script/ComponentType.h"
#include "script/engine/EngineBinders.h"

namespace script {
namespace {

using engine::Component;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// The GetComponent family, bound once for GameObject and once for Component (which asks
// its object; a component without one finds nothing).
const GameObject* ObjectOfObject(const GameObject& go) { return &go; }
// The result may be null when a component has no object, which is why the lookups below test `go`
// before using it.
const GameObject* ObjectOfComponent(const Component& c) { return c.gameObject(); }

// Registers the same set of lookups on whichever class `c` stands for. ObjectOf is a template
// argument, not a captured value, so the lambdas need no captures and the pointer is fixed at
// compile time. The lookups share one rule: an empty component type or a missing object gives null
// from the single forms and an empty list from the plural ones, so a script gets "not found" and
// no error. Optional arguments are registered as further entries under the same name, one per
// signature.
template <class T, const GameObject* (*ObjectOf)(const T&)>
void BindComponentLookups(Class<T>& c) {
    using Found = std::vector<Component*>;
    // ComponentType converts to false when it names no type. That must be tested before `t.type`
    // is dereferenced, so keep the test first in any lookup added here.
    c.Method("GetComponent",
             [](const T& self, ComponentType t) -> Component* {
                 // For a GameObject this is the object itself; for a Component it is the owner,
                 // possibly null.
                 const GameObject* go = ObjectOf(self);
                 // Reads as `(t && go) ? ... : nullptr`, so neither pointer is dereferenced unless
                 // both tests pass.
                 return t && go ? go->GetComponent(*t.type) : nullptr;
             })
        .Method("GetComponents",
                [](const T& self, ComponentType t) {
                    // Fetched anew on each call and not remembered, so the answer follows the
                    // component's current owner.
                    const GameObject* go = ObjectOf(self);
                    // The lambda declares no return type, so it is deduced from this expression.
                    // Found{} has to share a type with the engine's result, and it gives scripts
                    // an empty list where a null would need its own check.
                    return t && go ? go->GetComponents(*t.type) : Found{};
                })
        .Method("GetComponentInChildren",
                [](const T& self, ComponentType t) -> Component* {
                    const GameObject* go = ObjectOf(self);
                    // The short form passes false itself, so GetComponentInChildren(t) and
                    // GetComponentInChildren(t, false) make the same engine call.
                    return t && go ? go->GetComponentInChildren(*t.type, false) : nullptr;
                })
        .Method("GetComponentInChildren",
                [](const T& self, ComponentType t, bool includeInactive) -> Component* {
                    const GameObject* go = ObjectOf(self);
                    // The caller's flag goes through unchanged; it has no effect when the type or
                    // the object is missing, as the engine is not called then.
                    return t && go ? go->GetComponentInChildren(*t.type, includeInactive) : nullptr;
                })
        .Method("GetComponentsInChildren",
                [](const T& self, ComponentType t) {
                    const GameObject* go = ObjectOf(self);
                    // As in the single form, leaving the flag out means false, which keeps the two
                    // child lookups in step.
                    return t && go ? go->GetComponentsInChildren(*t.type, false) : Found{};
                })
        .Method("GetComponentsInChildren",
                [](const T& self, ComponentType t, bool includeInactive) {
                    const GameObject* go = ObjectOf(self);
                    // Passing true here is how a script asks for inactive objects too; the
                    // empty-list rule still holds for a missing type or object.
                    return t && go ? go->GetComponentsInChildren(*t.type, includeInactive) : Found{};
                })
        .Method("GetComponentInParent",
                [](const T& self, ComponentType t) -> Component* {
                    const GameObject* go = ObjectOf(self);
                    // Unlike the child lookups, the short form names no flag and leaves the choice
                    // to the engine's one-argument call, so a change of that default would reach
                    // scripts without an edit here.
                    return t && go ? go->GetComponentInParent(*t.type) : nullptr;
                })
        .Method("GetComponentInParent",
                [](const T& self, ComponentType t, bool includeInactive) -> Component* {
                    const GameObject* go = ObjectOf(self);
                    // This form overrides the engine's default with the flag the script gave.
                    return t && go ? go->GetComponentInParent(*t.type, includeInactive) : nullptr;
                });
}

// Binds what is shared by engine objects: destruction, copying, name and instance id. Calls with
// optional arguments are wrapped in lambdas, one per argument list, because a function pointer
// carries no default arguments and cannot pick an overload by itself. For example, Destroy(o) and
// Destroy(o, 2) land in two entries, and the second passes 2 as the delay. The name getter returns
// a reference to avoid a copy, while the setter takes its string by value so it can move it into
// the object.
void BindObject(lua_State* L) {
    // The Instantiate entries differ in number and types of arguments, so a new one must have a
    // signature that can be told apart from those already here.
    Class<engine::Object>(L, "Object")
        .StaticMethod("Destroy", [](engine::Object* o) { engine::Object::Destroy(o); })
        .StaticMethod("Destroy", [](engine::Object* o, float delay) { engine::Object::Destroy(o, delay); })
        .StaticMethod("DestroyImmediate", [](engine::Object* o) { engine::Object::DestroyImmediate(o); })
        .StaticMethod("DontDestroyOnLoad", [](engine::Object* o) { engine::Object::DontDestroyOnLoad(o); })
        .StaticMethod("Instantiate",
                      [](GameObject* original) -> GameObject* {
                          // Scripts deal in plain pointers and the engine's call in Ref handles,
                          // so the original is wrapped on the way in and the copy unwrapped on the
                          // way out. The lambda keeps no handle to the copy after it returns.
                          return engine::Object::Instantiate(engine::Ref<GameObject>(original)).get();
                      })
        .StaticMethod("Instantiate",
                      [](Component* original) -> Component* {
                          // Copying by component returns a Component, the counterpart of the one
                          // passed in, so a script need not look it up on the new object.
                          return engine::Object::Instantiate(engine::Ref<Component>(original)).get();
                      })
        .StaticMethod("Instantiate",
                      [](GameObject* original, Transform* parent) -> GameObject* {
                          // No world-space flag is passed, so how the copy is placed under the
                          // parent is the engine's default.
                          return engine::Object::Instantiate(engine::Ref<GameObject>(original), parent).get();
                      })
        .StaticMethod("Instantiate",
                      [](GameObject* original, Transform* parent, bool worldSpace) -> GameObject* {
                          // Instantiate(original, parent, false) arrives here; the third argument
                          // is what separates it from the form above.
                          return engine::Object::Instantiate(engine::Ref<GameObject>(original), parent, worldSpace)
                              .get();
                      })
        .StaticMethod("Instantiate",
                      [](GameObject* original, Vector3 position, Quaternion rotation) -> GameObject* {
                          // Position and rotation come as a pair; there is no entry that takes a
                          // position alone.
                          return engine::Object::Instantiate(engine::Ref<GameObject>(original), position, rotation)
                              .get();
                      })
        .StaticMethod("Instantiate",
                      [](GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) -> GameObject* {
                          // Same as the previous form with the parent added last, so the copy is
                          // placed and parented in one engine call.
                          return engine::Object::Instantiate(engine::Ref<GameObject>(original), position, rotation,
                                                             parent)
                              .get();
                      })
        .Property(
            "name", [](const engine::Object& o) -> const std::string& { return o.name(); },
            [](engine::Object& o, std::string name) { o.SetName(std::move(name)); })
        .Method("GetInstanceID", &engine::Object::GetInstanceID);
}

// Binds finding, creating and changing game objects. There is no constructor for scripts: New()
// creates an object called "New Game Object" and New(name) one with the given name, both through
// GameObject::Create. `transform` is given a getter and no setter. AddComponent follows the rule
// of the lookups: an empty component type returns null and adds nothing.
void BindGameObject(lua_State* L) {
    // Held in a variable, not used as a temporary, because BindComponentLookups takes the binding
    // by non-const reference and adds to it afterwards.
    Class<GameObject> go(L, "GameObject");
    go.StaticMethod("Find", [](std::string_view name) { return GameObject::Find(name); })
        .StaticMethod("FindWithTag", [](std::string_view tag) { return GameObject::FindWithTag(tag); })
        .StaticMethod("FindGameObjectsWithTag",
                      [](std::string_view tag) { return GameObject::FindGameObjectsWithTag(tag); })
        .StaticMethod("New", []() { return GameObject::Create("New Game Object").get(); })
        .StaticMethod("New", [](std::string name) { return GameObject::Create(std::move(name)).get(); })
        .Property("transform", &GameObject::transform)
        .Method("SetActive", &GameObject::SetActive)
        .Method("CompareTag", [](const GameObject& go, std::string_view tag) { return go.CompareTag(tag); })
        .Method("AddComponent",
                [](GameObject& go, ComponentType t) -> Component* { return t ? go.AddComponent(*t.type) : nullptr; });
    // ObjectOfObject returns the address of its argument, so for this class the null-object branch
    // is not taken and just the type test matters.
    BindComponentLookups<GameObject, &ObjectOfObject>(go);
}

// Binds Component and, with it, Behaviour, whose single addition here is `enabled`. Both
// `gameObject` and `transform` are registered with getters alone, so moving a component to another
// object is not offered to scripts.
void BindComponent(lua_State* L) {
    Class<Component> component(L, "Component");
    // Direct member pointers serve these two as hot properties, without the generic Value path.
    component.Property("gameObject", &Component::gameObject)
        .Property("transform", &Component::transform)
        .Method("CompareTag", [](const Component& c, std::string_view tag) { return c.CompareTag(tag); });
    // Here the owner can be null, so the `go` test in the lookups does real work.
    BindComponentLookups<Component, &ObjectOfComponent>(component);
    Class<engine::Behaviour>(L, "Behaviour").Property("enabled", &engine::Behaviour::enabled, &engine::Behaviour::SetEnabled);
}

// Binds Space and Transform. Methods with one argument list are bound by member pointer; those a
// script may call in several ways get a lambda per form. The three-number forms build a Vector3
// from their arguments, so TransformPoint(1, 2, 3) gives the same result as
// TransformPoint(Vector3(1, 2, 3)).
void BindTransform(lua_State* L) {
    // Gives scripts the names Space.World and Space.Self, which the Rotate and Translate forms
    // below accept.
    Enum<engine::Space>(L, "Space");
    // Assigning `parent` and calling SetParent(p) both pass true for worldPositionStays, so they
    // behave alike; a script that wants the other behaviour calls SetParent(p, false). Keep the
    // two in step when changing either.
    Class<Transform>(L, "Transform")
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("lossyScale", &Transform::lossyScale)
        .Property("forward", &Transform::forward, &Transform::SetForward)
        .Property("right", &Transform::right, &Transform::SetRight)
        .Property("up", &Transform::up, &Transform::SetUp)
        .Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p, true); })
        .Property("root", &Transform::root)
        .Property("childCount", &Transform::childCount)
        .Method("SetParent", [](Transform& t, Transform* p) { t.SetParent(p, true); })
        .Method("SetParent", [](Transform& t, Transform* p, bool worldPositionStays) { t.SetParent(p, worldPositionStays); })
        .Method("Find", &Transform::Find)
        .Method("GetChild", &Transform::GetChild)
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("DetachChildren", &Transform::DetachChildren)
        .Method("IsChildOf", &Transform::IsChildOf)
        .Method("TransformPoint", &Transform::TransformPoint)
        .Method("TransformPoint", [](const Transform& t, float x, float y, float z) { return t.TransformPoint({x, y, z}); })
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .Method("InverseTransformPoint",
                [](const Transform& t, float x, float y, float z) { return t.InverseTransformPoint({x, y, z}); })
        .Method("TransformDirection", &Transform::TransformDirection)
        .Method("TransformDirection",
                [](const Transform& t, float x, float y, float z) { return t.TransformDirection({x, y, z}); })
        .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
        .Method("TransformVector", &Transform::TransformVector)
        .Method("InverseTransformVector", &Transform::InverseTransformVector)
        .Method("SetPositionAndRotation", &Transform::SetPositionAndRotation)
        .Method("LookAt", [](Transform& t, Transform* target) { t.LookAt(target); })
        .Method("LookAt", [](Transform& t, Vector3 p) { t.LookAt(p); })
        .Method("LookAt", [](Transform& t, Transform* target, Vector3 up) { t.LookAt(target, up); })
        .Method("LookAt", [](Transform& t, Vector3 p, Vector3 up) { t.LookAt(p, up); })
        .Method("Rotate", [](Transform& t, Vector3 e) { t.Rotate(e); })
        // Rotate(eulers, Space) and Rotate(axis, angle) both take (Vector3, number), and Space is
        // an integer for scripts: Space.World (0) and Space.Self (1) pick the first, any other
        // number is an angle (Rotate(Vector3.up, 90) turns by 90 degrees, not by 1).
        .Method("Rotate",
                [](Transform& t, Vector3 v, double n) {
                    // The comparison is made on the double, before any narrowing, so a fraction is
                    // not mistaken for a Space: 0.5 equals neither value and becomes an angle of
                    // 0.5. With 0 the first branch calls Rotate(v, Space::World) and v is read as
                    // Euler angles; with 90 the second calls Rotate(v, 90.0f) and v is the axis.
                    // The cast to int loses nothing, as n is exactly one of the two enumerators
                    // there.
                    if (n == static_cast<double>(engine::Space::World) || n == static_cast<double>(engine::Space::Self))
                        t.Rotate(v, static_cast<engine::Space>(static_cast<int>(n)));
                    else
                        t.Rotate(v, static_cast<float>(n));
                })
        .Method("Rotate", [](Transform& t, float x, float y, float z) { t.Rotate(x, y, z); })
        .Method("Rotate", [](Transform& t, Vector3 axis, float angle, engine::Space s) { t.Rotate(axis, angle, s); })
        .Method("Rotate", [](Transform& t, float x, float y, float z, engine::Space s) { t.Rotate(x, y, z, s); })
        .Method("RotateAround", &Transform::RotateAround)
        .Method("Translate", [](Transform& t, Vector3 v) { t.Translate(v); })
        .Method("Translate", [](Transform& t, Vector3 v, engine::Space s) { t.Translate(v, s); })
        .Method("Translate", [](Transform& t, Vector3 v, Transform* relativeTo) { t.Translate(v, relativeTo); })
        .Method("Translate", [](Transform& t, float x, float y, float z) { t.Translate({x, y, z}); })
        .Method("Translate", [](Transform& t, float x, float y, float z, engine::Space s) { t.Translate({x, y, z}, s); });
}

}  // namespace

// Entry point for this file: the four binders above have internal linkage and are reached through
// this call. It adds to the state it is given and keeps nothing between calls.
void BindCoreObjects(lua_State* L) {
    BindObject(L);
    BindComponent(L);
    BindGameObject(L);
    BindTransform(L);
}

}  // namespace script
