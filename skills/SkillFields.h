#pragma once
// The one field list of each skill record: name, kind and where the value lives. Reading a
// file, writing it in declaration order and the scripts' read-only view all walk this list.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "skills/SkillData.h"

enum class SkillFieldKind {
    Bool, Int, Double, String, Enum, Vector2, Vector3, Quaternion, Curve,
    DefineConverters,     // std::vector<EffectBaseConverter>
    ComponentConverters,  // std::vector<SCDataConverter>
    ComponentDatas,       // std::vector<std::shared_ptr<SCDataBase>>: written as their base fields, not read
    Defines,              // std::vector<std::shared_ptr<EBaseDefine>>: rebuilt from converters, never written
};

template <class Root>
struct SkillField {
    const char* name;
    std::string_view key;  // the name with its length, for lookups
    SkillFieldKind kind;
    std::function<void*(Root&)> at;
    template <class T>
    T& Get(Root& r) const { return *static_cast<T*>(at(r)); }
    template <class T>
    const T& Get(const Root& r) const { return *static_cast<const T*>(at(const_cast<Root&>(r))); }
};

template <class Root>
struct SkillFieldList {
    std::vector<SkillField<Root>> fields;
    const SkillField<Root>* Find(std::string_view name) const {
        for (const SkillField<Root>& f : fields)
            if (name == f.key) return &f;
        return nullptr;
    }
};

template <class M>
constexpr SkillFieldKind SkillFieldKindOf() {
    if constexpr (std::is_same_v<M, bool>) return SkillFieldKind::Bool;
    else if constexpr (std::is_same_v<M, int>) return SkillFieldKind::Int;
    else if constexpr (std::is_same_v<M, double>) return SkillFieldKind::Double;
    else if constexpr (std::is_same_v<M, std::string>) return SkillFieldKind::String;
    else if constexpr (std::is_enum_v<M>) {
        static_assert(sizeof(M) == sizeof(int));
        return SkillFieldKind::Enum;
    } else if constexpr (std::is_same_v<M, engine::Vector2>) return SkillFieldKind::Vector2;
    else if constexpr (std::is_same_v<M, engine::Vector3>) return SkillFieldKind::Vector3;
    else if constexpr (std::is_same_v<M, engine::Quaternion>) return SkillFieldKind::Quaternion;
    else if constexpr (std::is_same_v<M, engine::AnimationCurve>) return SkillFieldKind::Curve;
    else if constexpr (std::is_same_v<M, std::vector<EffectBaseConverter>>) return SkillFieldKind::DefineConverters;
    else if constexpr (std::is_same_v<M, std::vector<SCDataConverter>>) return SkillFieldKind::ComponentConverters;
    else if constexpr (std::is_same_v<M, std::vector<std::shared_ptr<SCDataBase>>>) return SkillFieldKind::ComponentDatas;
    else {
        static_assert(std::is_same_v<M, std::vector<std::shared_ptr<EBaseDefine>>>, "no skill field kind for this type");
        return SkillFieldKind::Defines;
    }
}

// Builds a list: the base's fields first, then the class's own in declaration order.
template <class Root>
class SkillFieldsBuilder {
public:
    explicit SkillFieldsBuilder(const SkillFieldList<Root>* base = nullptr) {
        if (base) list_.fields = base->fields;
    }
    template <class C, class M>
    SkillFieldsBuilder& F(const char* name, M C::*member) {
        list_.fields.push_back({name, std::string_view(name), SkillFieldKindOf<M>(),
                                [member](Root& r) -> void* { return &(static_cast<C&>(r).*member); }});
        return *this;
    }
    SkillFieldList<Root> Done() { return std::move(list_); }

private:
    SkillFieldList<Root> list_;
};

// Reads a JSON object into a record through its list: keys in any order, unknown keys
// ignored, missing keys and nulls keep the default. False with `error` ("key: reason", the
// key path from `where`) for a wrong type, a number that is not a finite float or not an int.
template <class Root>
bool ReadSkillFields(const nlohmann::json& j, const SkillFieldList<Root>& list, Root& record,
                     const std::string& where, std::string& error);
template <class Root>
void WriteSkillFields(const Root& record, const SkillFieldList<Root>& list, nlohmann::ordered_json& out);

// A float as the JSON number with its shortest decimal form (0.1f writes 0.1).
double SkillFloatForJson(float f);
