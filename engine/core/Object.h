#pragma once
// Base of every engine object: instance id, name, type description, and the lifetime
// operations of the component engines (Destroy, DestroyImmediate, Instantiate,
// DontDestroyOnLoad).
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class TypeInfo;
class GameObject;
class Transform;
class Component;

// Declares the type description of a class; put it first in the class body and define
// `const TypeInfo& Class::StaticType()` once (usually with TypeInfo::Build) in the .cpp.
// Leaves the class body in `public:`.
#define ENGINE_OBJECT(Class, Base)                                                 \
public:                                                                            \
    using ThisType = Class;                                                        \
    using BaseType = Base;                                                         \
    static const ::engine::TypeInfo& StaticType();                                 \
    const ::engine::TypeInfo& GetTypeInfo() const override { return StaticType(); } \
                                                                                   \
public:

class Object {
public:
    using ThisType = Object;
    static const TypeInfo& StaticType();
    virtual const TypeInfo& GetTypeInfo() const;

    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const noexcept { return instanceId_; }
    ObjectHandle handle() const noexcept { return handle_; }

    // A component's name is its GameObject's name.
    virtual const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }

    bool IsA(const TypeInfo& type) const;
    template <class T>
    bool IsA() const { return IsA(T::StaticType()); }

    // Removes a GameObject (with its children) or a component at the end of the current
    // frame step, or `delay` seconds of scaled time later. Anything else is handed to its
    // OnDestroyRequested hook.
    static void Destroy(Object* object, float delay = 0.0f);
    static void Destroy(const Ref<Object>& object, float delay = 0.0f) { Destroy(object.get(), delay); }
    // Removes at once. Not for use on the component whose callback is running.
    static void DestroyImmediate(Object* object);
    static void DestroyImmediate(const Ref<Object>& object) { DestroyImmediate(object.get()); }

    // Deep copy of an object tree with every component, into the active scene (or under
    // `parent`, keeping the original's local placement). References between objects inside
    // the copied tree are retargeted to the copy. The root's name gets "(Clone)".
    static Ref<GameObject> Instantiate(const Ref<GameObject>& original, Transform* parent = nullptr,
                                       bool instantiateInWorldSpace = false);
    static Ref<GameObject> Instantiate(const Ref<GameObject>& original, const Vector3& position,
                                       const Quaternion& rotation, Transform* parent = nullptr);
    // Copies the component's whole GameObject and returns the matching component of the copy.
    static Ref<Component> Instantiate(const Ref<Component>& original, Transform* parent = nullptr);
    template <class T, class = std::enable_if_t<!std::is_same_v<T, GameObject> && !std::is_same_v<T, Component>>>
    static Ref<T> Instantiate(const Ref<T>& original, Transform* parent = nullptr) {
        return RefCast<T>(Instantiate(Ref<Component>(original), parent));
    }

    // Moves a root GameObject (or the one of a component) out of the scene so that
    // single scene loads keep it.
    static void DontDestroyOnLoad(Object* object);
    static void DontDestroyOnLoad(const Ref<Object>& object) { DontDestroyOnLoad(object.get()); }

protected:
    // Destroy() of an object that is neither a GameObject nor a Component: the owner decides.
    virtual void OnDestroyRequested() {}

private:
    std::string name_;
    int instanceId_;
    ObjectHandle handle_;
};

} // namespace engine
