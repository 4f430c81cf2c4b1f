#pragma once
// The value that member descriptions read and write: a small variant over what files,
// copies and scripts exchange with engine objects.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

class Object;
class RecordInfo;

enum class ValueKind {
    Nil,
    Bool,
    Int,
    Double,
    String,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Rect,
    Object,  // a reference to an engine object
    Asset,   // a resource path plus the object it resolved to (if any)
    List,
    Record,  // a plain value record: a described struct, copied by value
};

std::string_view ValueKindName(ValueKind kind);

// A reference to an asset as authored: the resource path ("Assets/...") is kept whether or
// not an asset layer resolved it to an object.
struct AssetRef {
    std::string path;
    Ref<Object> object;

    bool empty() const { return path.empty() && !object; }
    template <class T>
    T* As() const { return dynamic_cast<T*>(object.get()); }
    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.path == b.path && a.object == b.object; }
};

class Value {
public:
    using List = std::vector<Value>;
    // A value record: its description and one value per described field, in field order.
    struct Record {
        const RecordInfo* type = nullptr;
        List fields;
        friend bool operator==(const Record& a, const Record& b) { return a.type == b.type && a.fields == b.fields; }
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : data_(v) {}
    Value(int v) : data_(std::int64_t{v}) {}
    Value(std::int64_t v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(float v) : data_(double{v}) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(std::string_view v) : data_(std::string(v)) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(Vector2 v) : data_(v) {}
    Value(Vector3 v) : data_(v) {}
    Value(Vector4 v) : data_(v) {}
    Value(Quaternion v) : data_(v) {}
    Value(Color v) : data_(v) {}
    Value(Rect v) : data_(v) {}
    Value(Ref<Object> v) : data_(std::move(v)) {}
    Value(AssetRef v) : data_(std::move(v)) {}
    Value(List v) : data_(std::move(v)) {}
    Value(Record v) : data_(std::move(v)) {}

    ValueKind kind() const { return static_cast<ValueKind>(data_.index()); }
    bool IsNil() const { return kind() == ValueKind::Nil; }
    bool IsNumber() const { return kind() == ValueKind::Int || kind() == ValueKind::Double; }

    // Readers return false (leaving `out` alone) when the value is of another kind. An Int
    // reads as a double; a Double reads as an integer only when it is whole and in range.
    bool Get(bool& out) const;
    bool Get(std::int64_t& out) const;
    bool Get(double& out) const;
    bool Get(std::string& out) const;
    bool Get(Vector2& out) const;
    bool Get(Vector3& out) const;
    bool Get(Vector4& out) const;
    bool Get(Quaternion& out) const;
    bool Get(Color& out) const;
    bool Get(Rect& out) const;
    bool Get(Ref<Object>& out) const;  // Nil reads as an empty Ref
    bool Get(AssetRef& out) const;     // a String reads as a path, an Object as the asset; Nil as empty
    bool Get(List& out) const;
    bool Get(Record& out) const;

    // Direct access; throws std::bad_variant_access when kind() does not match.
    bool AsBool() const { return std::get<bool>(data_); }
    std::int64_t AsInt() const { return std::get<std::int64_t>(data_); }
    double AsNumber() const;  // Int or Double, 0 otherwise
    const std::string& AsString() const { return std::get<std::string>(data_); }
    const Ref<Object>& AsObject() const { return std::get<Ref<Object>>(data_); }
    const AssetRef& AsAsset() const { return std::get<AssetRef>(data_); }
    const List& AsList() const { return std::get<List>(data_); }
    List& AsList() { return std::get<List>(data_); }
    const Record& AsRecord() const { return std::get<Record>(data_); }
    Record& AsRecord() { return std::get<Record>(data_); }
    template <class T>
    const T& As() const { return std::get<T>(data_); }

    // Short text for messages and logs.
    std::string ToString() const;

    friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Vector2, Vector3, Vector4, Quaternion,
                 Color, Rect, Ref<Object>, AssetRef, List, Record>
        data_;
};

// How a C++ member type maps to a Value. Specialised for the supported types; enums and
// integers map to Int, floats to Double, Ref<T> to Object.
template <class T, class = void>
struct ValueTraits;

#define ENGINE_VALUE_TRAITS(Type, Kind)                                 \
    template <>                                                         \
    struct ValueTraits<Type> {                                          \
        static constexpr ValueKind kind = ValueKind::Kind;              \
        static Value To(const Type& v) { return Value(v); }             \
        static bool From(const Value& v, Type& out) { return v.Get(out); } \
    };
ENGINE_VALUE_TRAITS(bool, Bool)
ENGINE_VALUE_TRAITS(std::string, String)
ENGINE_VALUE_TRAITS(Vector2, Vector2)
ENGINE_VALUE_TRAITS(Vector3, Vector3)
ENGINE_VALUE_TRAITS(Vector4, Vector4)
ENGINE_VALUE_TRAITS(Quaternion, Quaternion)
ENGINE_VALUE_TRAITS(Color, Color)
ENGINE_VALUE_TRAITS(Rect, Rect)
ENGINE_VALUE_TRAITS(AssetRef, Asset)
ENGINE_VALUE_TRAITS(Value::List, List)
#undef ENGINE_VALUE_TRAITS

template <class T>
struct ValueTraits<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
    static constexpr ValueKind kind = ValueKind::Int;
    static Value To(const T& v) { return Value(static_cast<std::int64_t>(v)); }
    static bool From(const Value& v, T& out) {
        std::int64_t i;
        if (!v.Get(i)) return false;
        if constexpr (std::is_integral_v<T>) {
            // Out of range is refused rather than wrapped.
            if constexpr (std::is_signed_v<T>) {
                if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                    i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                    return false;
            } else {
                if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                    return false;
            }
        }
        out = static_cast<T>(i);
        return true;
    }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr ValueKind kind = ValueKind::Double;
    static Value To(const T& v) { return Value(static_cast<double>(v)); }
    static bool From(const Value& v, T& out) {
        double d;
        if (!v.Get(d)) return false;
        out = static_cast<T>(d);
        return true;
    }
};

template <class T>
struct ValueTraits<Ref<T>> {
    static constexpr ValueKind kind = ValueKind::Object;
    static Value To(const Ref<T>& v) { return Value(Ref<Object>(v)); }
    static bool From(const Value& v, Ref<T>& out) {
        Ref<Object> r;
        if (!v.Get(r)) return false;
        if (!r) {
            out = nullptr;
            return true;
        }
        T* t = dynamic_cast<T*>(r.get());
        if (!t) return false;
        out = Ref<T>(t);
        return true;
    }
};

template <class T>
struct ValueTraits<std::vector<T>, std::enable_if_t<!std::is_same_v<T, Value>>> {
    static constexpr ValueKind kind = ValueKind::List;
    static Value To(const std::vector<T>& v) {
        Value::List list;
        list.reserve(v.size());
        for (const T& e : v) list.push_back(ValueTraits<T>::To(e));
        return Value(std::move(list));
    }
    static bool From(const Value& v, std::vector<T>& out) {
        if (v.kind() != ValueKind::List) return false;
        std::vector<T> result;
        result.reserve(v.AsList().size());
        for (const Value& e : v.AsList()) {
            T t{};
            if (!ValueTraits<T>::From(e, t)) return false;
            result.push_back(std::move(t));
        }
        out = std::move(result);
        return true;
    }
};

} // namespace engine
