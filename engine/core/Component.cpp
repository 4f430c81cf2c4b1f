/*
 * Gives components their shared identity by forwarding name, tag, transform and lookups to the
 * owning game object. Most accessors accept a component without an owner and return a neutral
 * value. Behaviour adds an enabled flag, and changes to it are passed to Lifecycle.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace engine {

const TypeInfo& Component::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Component, Object>("Component")
                                      .Abstract()
                                      .ReadOnlyProperty("gameObject", [](const Component& c) {
                                          // Wrapped in a Ref so that the property hands out an
                                          // object reference instead of a raw pointer.
                                          return Ref<GameObject>(c.gameObject());
                                      })
                                      .ReadOnlyProperty("transform", [](const Component& c) {
                                          return Ref<Transform>(c.transform());
                                      })
                                      .Property("tag", &Component::tag, [](Component& c, std::string t) {
                                          c.gameObject()->SetTag(std::move(t));
                                      })
                                      .NotSerialized();
    return type;
}

Component::~Component() = default;

Transform* Component::transform() const noexcept { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
    // Returned by reference, so the fallback must outlive the call; a local string would dangle.
    static const std::string empty;
    return gameObject_ ? gameObject_->name() : empty;
}

void Component::SetName(std::string name) {
    if (gameObject_) gameObject_->SetName(std::move(name));
}

const std::string& Component::tag() const {
    static const std::string untagged = "Untagged";
    return gameObject_ ? gameObject_->tag() : untagged;
}

// Without an owner this is false for every tag, even "Untagged", which tag() reports in that case.
bool Component::CompareTag(std::string_view tag) const { return gameObject_ && gameObject_->CompareTag(tag); }

Component* Component::GetComponent(std::string_view typeName) const {
    return gameObject_ ? gameObject_->GetComponent(typeName) : nullptr;
}

// By default the phases come from the type description, so they are the same for all instances of
// a type.
std::uint32_t Component::UsedPhases() const { return GetTypeInfo().phases(); }

const TypeInfo& Behaviour::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Behaviour, Component>("Behaviour")
                                      .Abstract()
                                      .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
                                      .ReadOnlyProperty("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);
    return type;
}

void Behaviour::SetEnabled(bool enabled) {
    // Only a real change reaches Lifecycle; setting the current value again has no effect.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Comes after the assignment so that isActiveAndEnabled() already gives the new answer during
    // the refresh.
    Lifecycle::RefreshComponent(this);
}

bool Behaviour::isActiveAndEnabled() const {
    // An enabled behaviour still counts as inactive when its game object is inactive in the
    // hierarchy or absent.
    return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

} // namespace engine
