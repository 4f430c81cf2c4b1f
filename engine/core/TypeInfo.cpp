#include "engine/core/TypeInfo.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"

namespace engine {

namespace {
struct RegistryData {
    std::vector<std::unique_ptr<TypeInfo>> owned;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
};
RegistryData& Registry() {
    static RegistryData data;
    return data;
}
} // namespace

bool TypeInfo::IsTransform() const { return IsA(Transform::StaticType()); }

std::vector<const MemberInfo*> TypeInfo::AllMembers() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base_) chain.push_back(t);
    std::vector<const MemberInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const MemberInfo& m : (*it)->members_) out.push_back(&m);
    return out;
}

const MemberInfo* TypeInfo::FindMember(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const MemberInfo& m : t->members_)
            if (m.name == name) return &m;
    return nullptr;
}

const TypeInfo& TypeRegistry::Register(std::unique_ptr<TypeInfo> type) {
    RegistryData& r = Registry();
    const TypeInfo* raw = type.get();
    r.owned.push_back(std::move(type));
    auto [it, inserted] = r.byName.emplace(raw->name(), raw);
    if (!inserted)
        Debug::LogError("Type \"" + raw->name() + "\" is registered twice; the first registration is kept.");
    return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    RegisterCoreTypes();
    const RegistryData& r = Registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    RegisterCoreTypes();
    std::vector<const TypeInfo*> out;
    for (const auto& [name, type] : Registry().byName) out.push_back(type);
    return out;
}

void RegisterCoreTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Object::StaticType();
    GameObject::StaticType();
    Component::StaticType();
    Behaviour::StaticType();
    Transform::StaticType();
}

} // namespace engine
