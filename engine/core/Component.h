#pragma once
// Components and Behaviours with the lifecycle of the component engines.
//
// Lifecycle (only for objects in a loaded scene, never for templates):
//   Awake      once, when the GameObject is first active in the hierarchy (even if disabled)
//   OnEnable   each time the component becomes active and enabled
//   Start      once, before the component's first FixedUpdate/Update/LateUpdate
//   FixedUpdate, Update, LateUpdate   each fixed step / frame while active and enabled
//   OnDisable  each time it stops being active and enabled (also on the way out)
//   OnDestroy  once, when destroyed, if Awake ran
//   OnApplicationQuit   at shutdown, before everything is destroyed
// Override the lifecycle functions as public members. Only components whose class overrides
// FixedUpdate, Update or LateUpdate are visited in that phase, so an idle component costs
// nothing per frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class TypeInfo;

// Phases visited every frame; a component is put on the list of each phase it overrides.
enum class FramePhase : int { FixedUpdate = 0, Update = 1, LateUpdate = 2 };
inline constexpr int kFramePhaseCount = 3;
inline constexpr std::uint32_t PhaseBit(FramePhase p) { return 1u << static_cast<int>(p); }

// Original -> copy, while Instantiate copies a tree; lets a component retarget what it keeps.
class CloneContext {
public:
    // The copy of `original` when it is part of the copied tree, else `original` itself.
    Object* Map(Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? original : it->second;
    }
    template <class T>
    T* Map(T* original) const { return static_cast<T*>(Map(static_cast<Object*>(original))); }
    template <class T>
    Ref<T> Map(const Ref<T>& original) const { return Ref<T>(Map(original.get())); }
    void Add(Object* original, Object* copy) { map_[original] = copy; }

private:
    std::unordered_map<Object*, Object*> map_;
};

class Component : public Object {
    ENGINE_OBJECT(Component, Object)

    Component() = default;
    ~Component() override;

    GameObject* gameObject() const noexcept { return gameObject_; }
    Transform* transform() const noexcept;

    const std::string& name() const override;
    void SetName(std::string name) override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // Forwarded to the GameObject (defined in GameObject.h).
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    Component* GetComponent(std::string_view typeName) const;

    // Lifecycle; see the top of this file.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    // When the application is paused (true) or resumed (false), for running components.
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    // A message the Java side sent to this object (JavaBridge::SendMessage). A component that
    // declares a one-string handler named `method` runs it and returns true.
    virtual bool ReceiveMessage(const std::string& method, const std::string& text) {
        (void)method;
        (void)text;
        return false;
    }

    // Copies state that is not a described member after Instantiate copied the members.
    // `context` maps objects of the original tree to their copies.
    virtual void OnClone(const Component& original, const CloneContext& context) {
        (void)original;
        (void)context;
    }

    // Frame phases this component takes part in (PhaseBit mask). Defaults to the phases its
    // class overrides; a scripted component may narrow it to what its script defines.
    virtual std::uint32_t UsedPhases() const;

    // True for a Behaviour when enabled; a plain Component is always enabled.
    virtual bool IsEnabledForLifecycle() const { return true; }

    // GetTypeInfo() without the virtual call, for lookups on hot paths.
    const TypeInfo& componentType() const { return typeCache_ ? *typeCache_ : GetTypeInfo(); }

    bool hasAwoken() const noexcept { return awoken_; }
    bool hasStarted() const noexcept { return started_; }
    // Active in the hierarchy, enabled, and OnEnable has run.
    bool isRunning() const noexcept { return running_; }

private:
    friend class GameObject;
    friend class Lifecycle;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* typeCache_ = nullptr;  // set when the component joins its object
    bool awoken_ = false;
    bool started_ = false;
    bool running_ = false;
    bool startPending_ = false;
    bool destroying_ = false;
    std::uint32_t phases_ = 0;              // phases registered while running
    std::int32_t phaseSlot_[kFramePhaseCount] = {-1, -1, -1};
    int executionOrder_ = 0;  // of its type, taken when it joined the phase lists
};

class Behaviour : public Component {
    ENGINE_OBJECT(Behaviour, Component)

    bool enabled() const noexcept { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool IsEnabledForLifecycle() const override { return enabled_; }

private:
    bool enabled_ = true;
};

namespace detail {
template <class C, class R, class... A>
C MemberClassOf(R (C::*)(A...));

// Phases that T overrides, found by where name lookup finds the function: a class that
// does not override Update finds Component::Update.
template <class T>
constexpr std::uint32_t OverriddenPhases() {
    if constexpr (!std::is_base_of_v<Component, T>) {
        return 0;
    } else {
        std::uint32_t m = 0;
        if (!std::is_same_v<decltype(MemberClassOf(&T::FixedUpdate)), Component>) m |= PhaseBit(FramePhase::FixedUpdate);
        if (!std::is_same_v<decltype(MemberClassOf(&T::Update)), Component>) m |= PhaseBit(FramePhase::Update);
        if (!std::is_same_v<decltype(MemberClassOf(&T::LateUpdate)), Component>) m |= PhaseBit(FramePhase::LateUpdate);
        return m;
    }
}
} // namespace detail

} // namespace engine
