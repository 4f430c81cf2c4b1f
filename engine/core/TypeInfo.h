#pragma once
// One description per class. Each engine class that files, copies or scripts see declares
// its members once, next to the class:
//
//   const TypeInfo& Image::StaticType() {
//       static const TypeInfo& type = TypeInfo::Build<Image, Graphic>("Image")
//           .Field("fillAmount", &Image::fillAmount)
//           .Property("sprite", &Image::sprite, &Image::SetSprite)
//           .Field("cachedSize", &Image::cachedSize).NotSerialized();
//       return type;
//   }
//
// That description drives loading from scene-object files, Instantiate's copy, the Lua
// properties, and the error messages that name a bad member. Descriptions enter the
// TypeRegistry (lookup by type name) when StaticType() first runs; RegisterCoreTypes() and the
// other layers' Register* functions run them explicitly, so nothing depends on static
// initialisers that a static library link may drop.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Value.h"

namespace engine {

class TypeInfo;

class RecordInfo;

// What a member of a class or a field of a record holds. Files, copies and scripts read
// values through it.
struct MemberShape {
    std::string name;
    ValueKind kind = ValueKind::Nil;
    // For Object members (and lists of them): the type the reference must have, when known.
    // Looked up on use, so a class may describe references to its own kind.
    const TypeInfo* objectType() const { return objectTypeOf ? objectTypeOf() : nullptr; }
    const TypeInfo* (*objectTypeOf)() = nullptr;
    // For List members: the kind of the elements.
    ValueKind elementKind = ValueKind::Nil;
    // For Asset members: the asset type name the asset layer should resolve to ("Sprite").
    std::string assetType;
    // For Record members (and lists of them): the record's description.
    const RecordInfo* recordType() const { return recordTypeOf ? recordTypeOf() : nullptr; }
    const RecordInfo* (*recordTypeOf)() = nullptr;

    // The shape of one element of a List member.
    MemberShape Element() const {
        MemberShape e = *this;
        e.kind = elementKind;
        e.elementKind = ValueKind::Nil;
        return e;
    }
    // True when values of this shape hold object references (directly, in lists or records).
    bool HoldsObjects() const;
};

struct MemberInfo : MemberShape {
    // Read and written by files and by Instantiate's copy. Derived values (world position,
    // Euler angles) are described for scripts but not serialized.
    bool serialized = true;
    bool readOnly = false;
    // Record fields only: scripts see a read-only view of the live record (the same Lua
    // object each time) instead of a fresh table per read. For large records.
    bool scriptView = false;
    // Files: a value of the wrong type, or one `accepts` refuses (an enumeration's unknown
    // number), is a warning naming the file and the member, and the member keeps its value,
    // instead of failing the whole load. For the members of screen components authored by hand.
    bool lenient = false;
    std::function<bool(const Value&)> accepts;

    std::function<Value(const Object&)> get;
    // Returns false when the value has the wrong kind (nothing is changed then).
    std::function<bool(Object&, const Value&)> set;
    // Record fields: the record inside the object (what a script view reads).
    std::function<const void*(const Object&)> address;
    // Instantiate's copy of a data member straight from the original to the copy, with the
    // same result as get, retarget and set (no Value in between). Empty for members of other
    // types; false when set would refuse the value (the copy then takes the Value route).
    std::function<bool(const Object&, Object&, const CloneContext&)> clone;
};

// A field of a value record.
struct RecordField : MemberShape {
    std::function<Value(const void*)> get;
    std::function<bool(void*, const Value&)> set;
    // As MemberInfo::clone, between two records.
    std::function<bool(const void*, void*, const CloneContext&)> clone;
};

// A plain value record: a struct of described fields, held by value in engine objects (and
// lists of them). Files write it as a JSON object, Instantiate copies it (references to
// objects of the copied tree retargeted), scripts see a table. A record type declares
//
//   struct Binding {
//       std::string track;
//       Ref<Object> object;
//       static const RecordInfo& StaticRecord() {
//           static const RecordInfo& r = RecordInfo::Build<Binding>("Binding")
//               .Field("track", &Binding::track).Field("object", &Binding::object);
//           return r;
//       }
//   };
class RecordInfo {
public:
    const std::string& name() const { return name_; }
    const std::vector<RecordField>& fields() const { return fields_; }
    // Index of the field, or -1.
    int IndexOf(std::string_view name) const;
    // A record with every field at the value of a default-constructed struct.
    const Value::Record& Default() const { return default_; }
    // Files may write null for the default record (a curve without keys, say).
    bool nullIsDefault() const { return nullIsDefault_; }

    Value ToValue(const void* record) const;
    // False when the value is not a whole record of this type or a field is refused.
    bool FromValue(const Value& v, void* record) const;
    // Instantiate's copy of each field (references retargeted), as FromValue(ToValue(from))
    // would write it. False, with `to` partly written, when a field has no direct copy or
    // refuses its value.
    bool CloneFields(const void* from, void* to, const CloneContext& ctx) const;

    template <class T>
    class Builder;
    template <class T>
    static Builder<T> Build(std::string name);

    explicit RecordInfo(std::string name) : name_(std::move(name)) {}
    // Descriptions live for the process, like type descriptions.
    static const RecordInfo& Keep(std::unique_ptr<RecordInfo> info);

private:
    std::string name_;
    std::vector<RecordField> fields_;
    Value::Record default_;
    bool nullIsDefault_ = false;
};

template <class T>
concept DescribedRecord = requires {
    { T::StaticRecord() } -> std::same_as<const RecordInfo&>;
};

template <class T>
struct ValueTraits<T, std::enable_if_t<DescribedRecord<T>>> {
    static constexpr ValueKind kind = ValueKind::Record;
    static Value To(const T& v) { return T::StaticRecord().ToValue(&v); }
    static bool From(const Value& v, T& out) {
        T t{};
        if (!T::StaticRecord().FromValue(v, &t)) return false;
        out = std::move(t);
        return true;
    }
};

namespace detail {
// Direct copies for Instantiate, one per kind of value ValueTraits round-trips exactly:
// Copy(in, out, ctx) writes what From(To(in)) with references retargeted would write, and
// leaves `out` alone when From would refuse.
template <class M, class = void>
struct CloneCopy {
    static constexpr bool available = false;
};
template <class M>
struct CloneCopy<M, std::enable_if_t<std::is_arithmetic_v<M> || std::is_enum_v<M> || std::is_same_v<M, std::string> ||
                                     std::is_same_v<M, Vector2> || std::is_same_v<M, Vector3> ||
                                     std::is_same_v<M, Vector4> || std::is_same_v<M, Quaternion> ||
                                     std::is_same_v<M, Color> || std::is_same_v<M, Rect> ||
                                     std::is_same_v<M, AssetRef>>> {
    static constexpr bool available = true;
    static bool Copy(const M& in, M& out, const CloneContext&) {
        out = in;
        return true;
    }
};
template <class U>
struct CloneCopy<Ref<U>> {
    static constexpr bool available = true;
    static bool Copy(const Ref<U>& in, Ref<U>& out, const CloneContext& ctx) {
        Object* mapped = ctx.Map(static_cast<Object*>(in.get()));
        if (!mapped) {
            out = nullptr;
            return true;
        }
        U* u = dynamic_cast<U*>(mapped);
        if (!u) return false;
        out = Ref<U>(u);
        return true;
    }
};
template <class E>
struct CloneCopy<std::vector<E>, std::enable_if_t<!std::is_same_v<E, Value> && CloneCopy<E>::available>> {
    static constexpr bool available = true;
    static bool Copy(const std::vector<E>& in, std::vector<E>& out, const CloneContext& ctx) {
        std::vector<E> result;
        result.reserve(in.size());
        for (const E& e : in) {
            E t{};
            if (!CloneCopy<E>::Copy(e, t, ctx)) return false;
            result.push_back(std::move(t));
        }
        out = std::move(result);
        return true;
    }
};
template <class T>
struct CloneCopy<T, std::enable_if_t<DescribedRecord<T>>> {
    static constexpr bool available = true;
    static bool Copy(const T& in, T& out, const CloneContext& ctx) {
        // Fields the description leaves out start at their defaults, as after From.
        T t{};
        if (!T::StaticRecord().CloneFields(&in, &t, ctx)) return false;
        out = std::move(t);
        return true;
    }
};
} // namespace detail

class TypeInfo {
public:
    using Factory = std::unique_ptr<Object> (*)();

    const std::string& name() const { return name_; }
    const TypeInfo* base() const { return base_; }
    // O(1): each type keeps its chain of bases, root first.
    bool IsA(const TypeInfo& other) const {
        return other.depth_ <= depth_ && chain_[other.depth_] == &other;
    }
    bool IsComponent() const { return isComponent_; }
    bool IsTransform() const;
    // Null for abstract classes and classes only the engine may create.
    Factory factory() const { return factory_; }
    std::unique_ptr<Object> Create() const { return factory_ ? factory_() : nullptr; }
    // FramePhase bits the class overrides.
    std::uint32_t phases() const { return phases_; }
    // Where the class's components run in each frame phase: lower first, ties in the order
    // the components started running. Default 0; not inherited (each class states its own).
    int executionOrder() const { return executionOrder_; }
    // For classes described by hand; set before components of the class run.
    void SetExecutionOrder(int order) { executionOrder_ = order; }

    // Own members in declaration order.
    const std::vector<MemberInfo>& members() const { return members_; }
    // Members of the whole chain, bases first.
    std::vector<const MemberInfo*> AllMembers() const;
    // This class and its bases, root first (members() of each, in this order, are AllMembers()).
    const std::vector<const TypeInfo*>& chain() const { return chain_; }
    // Looks in this class and then its bases.
    const MemberInfo* FindMember(std::string_view name) const;

    template <class T, class Base>
    class Builder;
    template <class T, class Base>
    static Builder<T, Base> Build(std::string name);

    // For classes described by hand (no C++ type): the script layer, tests.
    TypeInfo(std::string name, const TypeInfo* base, Factory factory, bool isComponent, std::uint32_t phases)
        : name_(std::move(name)), base_(base), factory_(factory), isComponent_(isComponent), phases_(phases) {
        if (base_) chain_ = base_->chain_;
        depth_ = chain_.size();
        chain_.push_back(this);
    }
    void AddMember(MemberInfo member) { members_.push_back(std::move(member)); }

private:
    std::string name_;
    const TypeInfo* base_ = nullptr;
    Factory factory_ = nullptr;
    bool isComponent_ = false;
    std::uint32_t phases_ = 0;
    int executionOrder_ = 0;
    std::vector<MemberInfo> members_;
    std::vector<const TypeInfo*> chain_;
    std::size_t depth_ = 0;
};

class TypeRegistry {
public:
    // Takes ownership and indexes by name. A second type with a taken name is refused with
    // an error (the first one stays); the refused description is still kept alive.
    static const TypeInfo& Register(std::unique_ptr<TypeInfo> type);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

// Registers Object, GameObject, Component, Behaviour and Transform. Idempotent.
void RegisterCoreTypes();

namespace detail {
template <class M>
struct MemberTypeInfo {
    static const TypeInfo* ObjectType() { return nullptr; }
    static const RecordInfo* RecordType() {
        if constexpr (DescribedRecord<M>) return &M::StaticRecord();
        else return nullptr;
    }
    static constexpr ValueKind elementKind = ValueKind::Nil;
};
template <class U>
struct MemberTypeInfo<Ref<U>> {
    static const TypeInfo* ObjectType() {
        if constexpr (requires { U::StaticType(); }) return &U::StaticType();
        else return nullptr;
    }
    static const RecordInfo* RecordType() { return nullptr; }
    static constexpr ValueKind elementKind = ValueKind::Nil;
};
template <class E>
struct MemberTypeInfo<std::vector<E>> {
    static const TypeInfo* ObjectType() { return MemberTypeInfo<E>::ObjectType(); }
    static const RecordInfo* RecordType() { return MemberTypeInfo<E>::RecordType(); }
    static constexpr ValueKind elementKind = ValueTraits<E>::kind;
};
template <>
struct MemberTypeInfo<Value::List> {
    static const TypeInfo* ObjectType() { return nullptr; }
    static const RecordInfo* RecordType() { return nullptr; }
    static constexpr ValueKind elementKind = ValueKind::Nil;
};

template <class M>
MemberShape DescribeShape(std::string name) {
    MemberShape m;
    m.name = std::move(name);
    m.kind = ValueTraits<M>::kind;
    m.objectTypeOf = &MemberTypeInfo<M>::ObjectType;
    m.recordTypeOf = &MemberTypeInfo<M>::RecordType;
    m.elementKind = MemberTypeInfo<M>::elementKind;
    return m;
}
} // namespace detail

template <class T>
class RecordInfo::Builder {
public:
    explicit Builder(std::unique_ptr<RecordInfo> info) : info_(std::move(info)) {}
    Builder(Builder&&) = default;

    template <class M>
    Builder& Field(std::string name, M T::*field) {
        RecordField f;
        static_cast<MemberShape&>(f) = detail::DescribeShape<M>(std::move(name));
        f.get = [field](const void* r) { return ValueTraits<M>::To(static_cast<const T*>(r)->*field); };
        f.set = [field](void* r, const Value& v) { return ValueTraits<M>::From(v, static_cast<T*>(r)->*field); };
        if constexpr (detail::CloneCopy<M>::available)
            f.clone = [field](const void* from, void* to, const CloneContext& ctx) {
                return detail::CloneCopy<M>::Copy(static_cast<const T*>(from)->*field, static_cast<T*>(to)->*field, ctx);
            };
        info_->fields_.push_back(std::move(f));
        return *this;
    }
    // Modifier of the field declared last.
    Builder& AssetType(std::string typeName) {
        info_->fields_.back().assetType = std::move(typeName);
        return *this;
    }
    // Null in a file stands for the default record.
    Builder& NullIsDefault() {
        info_->nullIsDefault_ = true;
        return *this;
    }

    operator const RecordInfo&() { return Done(); }
    const RecordInfo& Done() {
        if (info_) {
            const T fresh{};
            info_->default_ = info_->ToValue(&fresh).AsRecord();
            done_ = &RecordInfo::Keep(std::move(info_));
        }
        return *done_;
    }

private:
    std::unique_ptr<RecordInfo> info_;
    const RecordInfo* done_ = nullptr;
};

template <class T>
RecordInfo::Builder<T> RecordInfo::Build(std::string name) {
    static_assert(std::is_default_constructible_v<T>, "a value record must be default-constructible");
    return Builder<T>(std::make_unique<RecordInfo>(std::move(name)));
}

template <class T, class Base>
class TypeInfo::Builder {
public:
    explicit Builder(std::unique_ptr<TypeInfo> info) : info_(std::move(info)) {}
    Builder(Builder&&) = default;

    // A data member read and written directly.
    template <class M>
    Builder& Field(std::string name, M T::*field) {
        MemberInfo m = Describe<M>(std::move(name));
        m.get = [field](const Object& o) { return ValueTraits<M>::To(static_cast<const T&>(o).*field); };
        m.set = [field](Object& o, const Value& v) { return ValueTraits<M>::From(v, static_cast<T&>(o).*field); };
        if constexpr (detail::CloneCopy<M>::available)
            m.clone = [field](const Object& from, Object& to, const CloneContext& ctx) {
                return detail::CloneCopy<M>::Copy(static_cast<const T&>(from).*field, static_cast<T&>(to).*field, ctx);
            };
        if constexpr (DescribedRecord<M>)
            m.address = [field](const Object& o) -> const void* { return &(static_cast<const T&>(o).*field); };
        info_->members_.push_back(std::move(m));
        return *this;
    }

    // A getter and a setter (member functions or anything callable with the object).
    template <class Getter, class Setter>
    Builder& Property(std::string name, Getter getter, Setter setter) {
        using M = std::remove_cvref_t<std::invoke_result_t<Getter, const T&>>;
        MemberInfo m = Describe<M>(std::move(name));
        m.get = [getter](const Object& o) { return ValueTraits<M>::To(std::invoke(getter, static_cast<const T&>(o))); };
        m.set = [setter](Object& o, const Value& v) {
            M value{};
            if (!ValueTraits<M>::From(v, value)) return false;
            std::invoke(setter, static_cast<T&>(o), std::move(value));
            return true;
        };
        info_->members_.push_back(std::move(m));
        return *this;
    }

    // Read-only: visible to scripts, never written by files or copies.
    template <class Getter>
    Builder& ReadOnlyProperty(std::string name, Getter getter) {
        using M = std::remove_cvref_t<std::invoke_result_t<Getter, const T&>>;
        MemberInfo m = Describe<M>(std::move(name));
        m.get = [getter](const Object& o) { return ValueTraits<M>::To(std::invoke(getter, static_cast<const T&>(o))); };
        m.set = [](Object&, const Value&) { return false; };
        m.readOnly = true;
        m.serialized = false;
        info_->members_.push_back(std::move(m));
        return *this;
    }

    // Where components of the class run in the frame phases (TypeInfo::executionOrder).
    Builder& ExecutionOrder(int order) {
        info_->executionOrder_ = order;
        return *this;
    }

    // Not creatable by name or by copy (base classes meant only to be derived from).
    Builder& Abstract() {
        info_->factory_ = nullptr;
        return *this;
    }

    // Modifiers of the member declared last.
    Builder& NotSerialized() {
        info_->members_.back().serialized = false;
        return *this;
    }
    // See MemberInfo::lenient.
    Builder& Lenient(std::function<bool(const Value&)> accepts = {}) {
        info_->members_.back().lenient = true;
        info_->members_.back().accepts = std::move(accepts);
        return *this;
    }
    Builder& AssetType(std::string typeName) {
        info_->members_.back().assetType = std::move(typeName);
        return *this;
    }
    // Scripts read the record field through a read-only view (see MemberInfo::scriptView).
    Builder& ScriptView() {
        if (info_->members_.back().address) info_->members_.back().scriptView = true;
        return *this;
    }

    // Finishes the description and registers it.
    operator const TypeInfo&() { return Done(); }
    const TypeInfo& Done() {
        if (info_) done_ = &TypeRegistry::Register(std::move(info_));
        return *done_;
    }

private:
    template <class M>
    MemberInfo Describe(std::string name) {
        MemberInfo m;
        static_cast<MemberShape&>(m) = detail::DescribeShape<M>(std::move(name));
        return m;
    }
    std::unique_ptr<TypeInfo> info_;
    const TypeInfo* done_ = nullptr;
};

template <class T, class Base>
TypeInfo::Builder<T, Base> TypeInfo::Build(std::string name) {
    static_assert(std::is_base_of_v<Base, T>, "Base must be a base class of T");
    Factory factory = nullptr;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        factory = +[]() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
    const TypeInfo* base = nullptr;
    if constexpr (!std::is_same_v<T, Base>) base = &Base::StaticType();
    auto info = std::make_unique<TypeInfo>(std::move(name), base, factory, std::is_base_of_v<Component, T>,
                                           detail::OverriddenPhases<T>());
    return Builder<T, Base>(std::move(info));
}

} // namespace engine
