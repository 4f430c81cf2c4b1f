/*
 * Holds the process-wide table of class descriptions and the run-time side of members and records:
 * lookup, shape queries, and moving fields to and from Value. A builder hands its finished
 * description to Register or Keep, which own it from then on, so the references they return stay
 * usable while the tables exist. Find and All register the core types first, so those are present
 * whatever ran before.
 */
#include "engine/core/TypeInfo.h"

#include <map>
#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"

namespace engine {

namespace {
struct RegistryData {
    std::vector<std::unique_ptr<TypeInfo>> owned;
    // The transparent comparator lets Find search with a string_view without building a string.
    std::map<std::string, const TypeInfo*, std::less<>> byName;
};
RegistryData& Registry() {
    static RegistryData data;
    return data;
}
} // namespace

bool TypeInfo::IsTransform() const { return IsA(Transform::StaticType()); }

// The pointers lead into each type's own member vector, so a later AddMember on a type of the
// chain can invalidate them.
std::vector<const MemberInfo*> TypeInfo::AllMembers() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base_) chain.push_back(t);
    std::vector<const MemberInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const MemberInfo& m : (*it)->members_) out.push_back(&m);
    return out;
}

// The most derived class wins when a base declares the same name; within one class the first
// declared does.
const MemberInfo* TypeInfo::FindMember(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const MemberInfo& m : t->members_)
            if (m.name == name) return &m;
    return nullptr;
}

const TypeInfo& TypeRegistry::Register(std::unique_ptr<TypeInfo> type) {
    RegistryData& r = Registry();
    // Taken before the move empties `type`. On a duplicate name the caller still gets this new
    // description, while Find keeps returning the first.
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

bool MemberShape::HoldsObjects() const {
    // Walks by value, so the depth is bounded by the types; the guard only stops a record
    // that lists itself.
    struct Walk {
        static bool Holds(const MemberShape& m, int depth) {
            if (depth > 32) return false;
            switch (m.kind) {
                case ValueKind::Object: return true;
                // Element() resets elementKind to Nil, so a list of records goes on into the
                // record's fields, while a list of numbers ends at the default case.
                case ValueKind::List: return Holds(m.Element(), depth + 1);
                case ValueKind::Record:
                    if (const RecordInfo* r = m.recordType())
                        for (const RecordField& f : r->fields())
                            if (Holds(f, depth + 1)) return true;
                    return false;
                default: return false;
            }
        }
    };
    return Walk::Holds(*this, 0);
}

int RecordInfo::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name) return static_cast<int>(i);
    return -1;
}

Value RecordInfo::ToValue(const void* record) const {
    Value::Record r;
    r.type = this;
    r.fields.reserve(fields_.size());
    for (const RecordField& f : fields_) r.fields.push_back(f.get(record));
    return Value(std::move(r));
}

// Values match fields by position, in the order ToValue wrote them. If the third field refuses its
// value, the first two are already written, so pass a scratch record, as ValueTraits::From does.
bool RecordInfo::FromValue(const Value& v, void* record) const {
    if (v.kind() != ValueKind::Record) return false;
    const Value::Record& r = v.AsRecord();
    if (r.type != this || r.fields.size() != fields_.size()) return false;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (!fields_[i].set(record, r.fields[i])) return false;
    return true;
}

bool RecordInfo::CloneFields(const void* from, void* to, const CloneContext& ctx) const {
    for (const RecordField& f : fields_)
        if (!f.clone || !f.clone(from, to, ctx)) return false;
    return true;
}

const RecordInfo& RecordInfo::Keep(std::unique_ptr<RecordInfo> info) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<RecordInfo>> kept;
    std::lock_guard<std::mutex> lock(mutex);
    // Growing the vector moves only the unique_ptrs, so references handed out earlier stay valid.
    kept.push_back(std::move(info));
    return *kept.back();
}

void RegisterCoreTypes() {
    static bool done = false;
    if (done) return;
    // Set before the calls, so a Find or All reached during registration returns here instead of
    // recursing.
    done = true;
    Object::StaticType();
    GameObject::StaticType();
    Component::StaticType();
    Behaviour::StaticType();
    Transform::StaticType();
}

} // namespace engine
