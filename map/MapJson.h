#pragma once
// Map and level files: JSON objects keyed by the records' field names. Each record lists its
// fields once, in declaration order, in a static template
//
//   template <class S, class V> static void Fields(S& self, V& v) { v("pos", self.pos); ... }
//
// (a derived record calls its base's list first), and the reader, the writer and the key check
// all walk that list. Vectors are arrays, integer pairs [a, b], enumerations numbers, curves
// the animation curve's JSON form. Reading is strict: an unknown key, a wrong kind, a fixed-size
// list of the wrong length or a number outside an enumeration's list refuses the whole file
// with the field's path; missing keys keep the defaults.
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"

namespace mapjson {

using nlohmann::json;
using nlohmann::ordered_json;

// The number written for a float: the shortest decimal that reads back as the same float.
double FloatForJson(float f);

// Reasons, shared by every field kind.
std::string KindName(const json& j);
// A key from the file as an error line shows it: as written, or quoted with JSON escapes when
// it holds control characters (the error stays one line).
std::string PrintableKey(const std::string& key);
bool ReadInt(const json& j, int& out, std::string& why);
bool ReadFloat(const json& j, float& out, std::string& why);
bool ReadFloats(const json& j, float* parts, int count, std::string& why);
bool ReadCurve(const json& j, const std::string& path, engine::AnimationCurve& out, std::string& why);

class Writer;
class Reader;

template <class T>
ordered_json ToJson(const T& value);

class Writer {
public:
    explicit Writer(ordered_json& out) : out_(out) {}
    template <class T>
    void operator()(const char* name, const T& value) { out_[name] = ToJson(value); }

private:
    ordered_json& out_;
};

template <class T>
ordered_json ToJson(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, float>) {
        return FloatForJson(value);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<int>(value);
    } else if constexpr (std::is_same_v<T, engine::Vector2>) {
        return ordered_json::array({FloatForJson(value.x), FloatForJson(value.y)});
    } else if constexpr (std::is_same_v<T, engine::Vector3>) {
        return ordered_json::array({FloatForJson(value.x), FloatForJson(value.y), FloatForJson(value.z)});
    } else if constexpr (std::is_same_v<T, engine::Vector2Int>) {
        return ordered_json::array({value.x, value.y});
    } else if constexpr (std::is_same_v<T, engine::AnimationCurve>) {
        return value.ToJson();
    } else if constexpr (requires { value.size(); value.begin(); }) {
        ordered_json a = ordered_json::array();
        for (const auto& e : value) a.push_back(ToJson(e));
        return a;
    } else {
        ordered_json o = ordered_json::object();
        Writer w(o);
        T::Fields(value, w);
        return o;
    }
}

// True when the record declares a field of that name.
class NameFinder {
public:
    explicit NameFinder(std::string_view name) : name_(name) {}
    template <class T>
    void operator()(const char* name, const T&) { found = found || name_ == name; }
    bool found = false;

private:
    std::string_view name_;
};

// A list element before its fields are read: points take their place in the list as their
// sequence number, which the file may override.
template <class E>
E NewElement(int index) {
    if constexpr (requires { &E::seqNum; }) return E(index);
    else return E{};
}

// Reads one value; false with `error` = "<path>: <reason>".
template <class T>
bool FromJson(const json& j, const std::string& path, T& out, std::string& error);

template <class T>
bool ReadRecord(const json& j, const std::string& path, T& out, std::string& error) {
    if (!j.is_object()) {
        error = (path.empty() ? std::string("(document)") : path) + ": expected an object, got " + KindName(j);
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        NameFinder finder(it.key());
        T::Fields(std::as_const(out), finder);
        if (!finder.found) {
            error = (path.empty() ? "" : path + ".") + PrintableKey(it.key()) + ": unknown key";
            return false;
        }
    }
    bool ok = true;
    auto field = [&](const char* name, auto& value) {
        if (!ok) return;
        auto it = j.find(name);
        if (it == j.end()) return;
        ok = FromJson(*it, path.empty() ? std::string(name) : path + "." + name, value, error);
    };
    T::Fields(out, field);
    return ok;
}

template <class T>
bool FromJson(const json& j, const std::string& path, T& out, std::string& error) {
    std::string why;
    auto fail = [&] {
        error = path + ": " + why;
        return false;
    };
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return why = "expected true or false, got " + KindName(j), fail();
        out = j.get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        if (!ReadInt(j, out, why)) return fail();
    } else if constexpr (std::is_same_v<T, float>) {
        if (!ReadFloat(j, out, why)) return fail();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return why = "expected a string, got " + KindName(j), fail();
        out = j.get<std::string>();
    } else if constexpr (std::is_enum_v<T>) {
        int n = 0;
        if (!ReadInt(j, n, why)) return fail();
        auto e = engine::EnumFromInt<T>(n);
        if (!e) {
            why = std::to_string(n) + " is not one of";
            for (const auto& v : engine::EnumTable<T>::kValues)
                why += " " + std::to_string(static_cast<int>(v.value)) + " (" + std::string(v.name) + ")";
            return fail();
        }
        out = *e;
    } else if constexpr (std::is_same_v<T, engine::Vector2>) {
        if (!ReadFloats(j, &out.x, 2, why)) return fail();
    } else if constexpr (std::is_same_v<T, engine::Vector3>) {
        if (!ReadFloats(j, &out.x, 3, why)) return fail();
    } else if constexpr (std::is_same_v<T, engine::Vector2Int>) {
        if (!j.is_array() || j.size() != 2) return why = "expected an integer pair [a, b], got " + KindName(j), fail();
        for (int i = 0; i < 2; ++i)
            if (!FromJson(j[i], path + "[" + std::to_string(i) + "]", out[i], error)) return false;
    } else if constexpr (std::is_same_v<T, engine::AnimationCurve>) {
        if (!ReadCurve(j, path, out, why)) return fail();
    } else if constexpr (requires { std::tuple_size<T>::value; }) {
        constexpr std::size_t n = std::tuple_size<T>::value;
        if (!j.is_array() || j.size() != n)
            return why = "expected " + std::to_string(n) + " entries, got " + KindName(j), fail();
        for (std::size_t i = 0; i < n; ++i)
            if (!FromJson(j[i], path + "[" + std::to_string(i) + "]", out[i], error)) return false;
    } else if constexpr (requires { out.push_back(out[0]); }) {
        if (!j.is_array()) return why = "expected an array, got " + KindName(j), fail();
        using E = typename T::value_type;
        T list;
        list.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            E e = NewElement<E>(static_cast<int>(i));
            if (!FromJson(j[i], path + "[" + std::to_string(i) + "]", e, error)) return false;
            list.push_back(std::move(e));
        }
        out = std::move(list);
    } else {
        return ReadRecord(j, path, out, error);
    }
    return true;
}

// Exact equality of two records: the same stored form (the floats compared bit for bit, apart
// from the sign of zero; fields that are never stored are never compared).
template <class T>
bool SameRecord(const T& a, const T& b) {
    return ToJson(a) == ToJson(b);
}

bool ParseDocument(const std::string& text, json& out, std::string& error);

template <class T>
bool ParseRecord(const std::string& text, T& out, std::string& error) {
    json j;
    if (!ParseDocument(text, j, error)) return false;
    T fresh{};
    if (!ReadRecord(j, "", fresh, error)) return false;
    out = std::move(fresh);
    return true;
}

// The stored text: two-space indents; a string that is not valid UTF-8 gets replacement marks.
std::string Dump(const ordered_json& j);
void LogLoadError(const std::string& fileName, const std::string& error);

} // namespace mapjson
