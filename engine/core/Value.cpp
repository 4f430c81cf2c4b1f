/*
 * Reads, converts and prints the dynamically typed Value. A Get overload tests kind() first,
 * writes its output only on success and reports the outcome as a bool, so callers can try a type
 * without catching exceptions. A few kinds convert on the way: Int and whole Double into each
 * other, Nil into an empty reference, and String or Object into an AssetRef. ToString walks the
 * same kinds and calls itself for the elements of lists and records.
 */
#include "engine/core/Value.h"

#include <cstdio>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace engine {

std::string_view ValueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Nil: return "nil";
        case ValueKind::Bool: return "bool";
        case ValueKind::Int: return "integer";
        case ValueKind::Double: return "number";
        case ValueKind::String: return "string";
        case ValueKind::Vector2: return "Vector2";
        case ValueKind::Vector3: return "Vector3";
        case ValueKind::Vector4: return "Vector4";
        case ValueKind::Quaternion: return "Quaternion";
        case ValueKind::Color: return "Color";
        case ValueKind::Rect: return "Rect";
        case ValueKind::Object: return "object reference";
        case ValueKind::Asset: return "asset reference";
        case ValueKind::List: return "list";
        case ValueKind::Record: return "record";
    }
    // A variant left valueless by a throwing assignment has an index that matches no case, so its
    // kind ends up here.
    return "?";
}

bool Value::Get(bool& out) const {
    // Numbers do not count as truth values: an Int of 1 is refused.
    if (kind() != ValueKind::Bool) return false;
    out = AsBool();
    return true;
}

bool Value::Get(std::int64_t& out) const {
    if (kind() == ValueKind::Int) {
        out = AsInt();
        return true;
    }
    if (kind() == ValueKind::Double) {
        // Integral numbers only: 2.0 reads as 2, 2.5 is refused.
        double d = std::get<double>(data_);
        // The range test must come first, because casting a double that does not fit int64 is
        // undefined. Written as a negation it also refuses NaN, which fails both comparisons. For
        // 2.5 the cast gives 2, and 2.0 differs from 2.5, so it is refused.
        if (!(d > -9.2e18 && d < 9.2e18) || d != static_cast<double>(static_cast<std::int64_t>(d))) return false;
        out = static_cast<std::int64_t>(d);
        return true;
    }
    return false;
}

bool Value::Get(double& out) const {
    if (kind() == ValueKind::Double) {
        out = std::get<double>(data_);
        return true;
    }
    if (kind() == ValueKind::Int) {
        // Above 2^53 the result is rounded: 9007199254740993 reads as 9007199254740992.
        out = static_cast<double>(AsInt());
        return true;
    }
    return false;
}

bool Value::Get(std::string& out) const {
    if (kind() != ValueKind::String) return false;
    out = AsString();
    return true;
}

// Type serves as the C++ type, the ValueKind enumerator and the variant alternative at once, so
// this works only where all three share a name.
#define ENGINE_VALUE_GET(Type)                         \
    bool Value::Get(Type& out) const {                 \
        if (kind() != ValueKind::Type) return false;   \
        out = std::get<Type>(data_);                   \
        return true;                                   \
    }
ENGINE_VALUE_GET(Vector2)
ENGINE_VALUE_GET(Vector3)
ENGINE_VALUE_GET(Vector4)
ENGINE_VALUE_GET(Quaternion)
ENGINE_VALUE_GET(Color)
ENGINE_VALUE_GET(Rect)
#undef ENGINE_VALUE_GET

bool Value::Get(Ref<Object>& out) const {
    // Success here does not mean there is an object; callers still have to test the Ref for null.
    if (kind() == ValueKind::Nil) {
        out = nullptr;
        return true;
    }
    if (kind() != ValueKind::Object) return false;
    out = AsObject();
    return true;
}

bool Value::Get(AssetRef& out) const {
    switch (kind()) {
        case ValueKind::Nil: out = AssetRef{}; return true;
        // Nothing is loaded or looked up: the object stays null even when the path names a real
        // asset.
        case ValueKind::String: out = AssetRef{AsString(), nullptr}; return true;
        case ValueKind::Asset: out = AsAsset(); return true;
        case ValueKind::Object: out = AssetRef{std::string(), AsObject()}; return true;
        default: return false;
    }
}

bool Value::Get(List& out) const {
    // Copies the whole list; AsList() gives access without the copy.
    if (kind() != ValueKind::List) return false;
    out = AsList();
    return true;
}

bool Value::Get(Record& out) const {
    if (kind() != ValueKind::Record) return false;
    out = AsRecord();
    return true;
}

double Value::AsNumber() const {
    double d = 0.0;
    // The result can be ignored because a failed Get leaves d at 0.0. Int 3 gives 3.0, the string
    // "3" gives 0.
    Get(d);
    return d;
}

std::string Value::ToString() const {
    char buf[160];
    switch (kind()) {
        case ValueKind::Nil: return "nil";
        case ValueKind::Bool: return AsBool() ? "true" : "false";
        case ValueKind::Int: return std::to_string(AsInt());
        // %g keeps six significant digits, so 0.1234567 prints as 0.123457 and 2.0 as 2, just like
        // an Int. The text cannot be relied on to restore the value.
        case ValueKind::Double: std::snprintf(buf, sizeof buf, "%g", std::get<double>(data_)); return buf;
        case ValueKind::String: return "\"" + AsString() + "\"";
        case ValueKind::Vector2: {
            auto v = std::get<Vector2>(data_);
            std::snprintf(buf, sizeof buf, "(%g, %g)", v.x, v.y);
            return buf;
        }
        case ValueKind::Vector3: {
            auto v = std::get<Vector3>(data_);
            std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
            return buf;
        }
        case ValueKind::Vector4: {
            auto v = std::get<Vector4>(data_);
            std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", v.x, v.y, v.z, v.w);
            return buf;
        }
        case ValueKind::Quaternion: {
            auto v = std::get<Quaternion>(data_);
            std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", v.x, v.y, v.z, v.w);
            return buf;
        }
        case ValueKind::Color: {
            auto v = std::get<Color>(data_);
            std::snprintf(buf, sizeof buf, "RGBA(%g, %g, %g, %g)", v.r, v.g, v.b, v.a);
            return buf;
        }
        case ValueKind::Rect: {
            auto v = std::get<Rect>(data_);
            std::snprintf(buf, sizeof buf, "(x:%g, y:%g, width:%g, height:%g)", v.x, v.y, v.width, v.height);
            return buf;
        }
        case ValueKind::Object: {
            // An Object value may hold an empty Ref, which prints "null" while a Nil value prints
            // "nil".
            Object* o = AsObject().get();
            return o ? o->name() : "null";
        }
        case ValueKind::Asset: return AsAsset().path.empty() ? "null" : AsAsset().path;
        case ValueKind::List: {
            std::string s = "[";
            for (std::size_t i = 0; i < AsList().size(); ++i) {
                if (i) s += ", ";
                s += AsList()[i].ToString();
            }
            return s + "]";
        }
        case ValueKind::Record: {
            const Record& r = AsRecord();
            std::string s = "{";
            for (std::size_t i = 0; i < r.fields.size(); ++i) {
                if (i) s += ", ";
                // Names are matched to values by index. A record without a type, or with more
                // values than described fields, still prints the rest unnamed, as in {hp: 5, 3}.
                if (r.type && i < r.type->fields().size()) s += r.type->fields()[i].name + ": ";
                s += r.fields[i].ToString();
            }
            return s + "}";
        }
    }
    return "?";
}

} // namespace engine
