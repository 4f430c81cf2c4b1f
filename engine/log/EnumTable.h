#pragma once
// One description per enumeration: a list macro names every value once, and from it come
// the C++ enumeration, its names, its parsing and the table scripts see. (Header-only, beside
// the logger: the one library every engine module builds on.)
//
//   #define ENGINE_LOOP_TYPE_VALUES(x) x(Restart, = 0) x(Yoyo, = 1) x(Incremental, = 2)
//   ENGINE_ENUM(LoopType, ENGINE_LOOP_TYPE_VALUES)
//
// An entry is x(Name, = value) or x(Name, ) for the next value (the lower-case parameter
// name keeps enumerators such as KeyCode::X apart from it). For an enumeration nested in
// a class, ENGINE_ENUM_DECLARE(Type, LIST) goes inside the class and
// ENGINE_ENUM_TABLE(Image::Type, LIST) after it.
#include <cctype>
#include <optional>
#include <string_view>
#include <type_traits>

namespace engine {

template <class E>
struct EnumValue {
    E value;
    std::string_view name;
};

// Specialised by ENGINE_ENUM / ENGINE_ENUM_TABLE: `static constexpr EnumValue<EnumType_> kValues[]`.
template <class E>
struct EnumTable;

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The value's name, or `none` when the table names no such value.
template <class E>
constexpr std::string_view EnumName(E value, std::string_view none = {}) {
    for (const EnumValue<E>& v : EnumTable<E>::kValues)
        if (v.value == value) return v.name;
    return none;
}

// The value of a name, ignoring case; nothing for a name the table does not have.
template <class E>
std::optional<E> ParseEnum(std::string_view name) {
    for (const EnumValue<E>& v : EnumTable<E>::kValues)
        if (EqualsIgnoreCase(v.name, name)) return v.value;
    return std::nullopt;
}

// The value with this integer, when the table has one.
template <class E>
constexpr std::optional<E> EnumFromInt(long long n) {
    for (const EnumValue<E>& v : EnumTable<E>::kValues)
        if (static_cast<long long>(v.value) == n) return v.value;
    return std::nullopt;
}

}  // namespace engine

#define ENGINE_ENUM_ENUMERATOR(name, init) name init,
#define ENGINE_ENUM_DECLARE(Type, LIST) enum class Type { LIST(ENGINE_ENUM_ENUMERATOR) }
// Inside namespace engine, as every use is.
#define ENGINE_ENUM_TABLE(Type, LIST)                                         \
    template <>                                                               \
    struct EnumTable<Type> {                                                  \
        using EnumType_ = Type;                                                       \
        static constexpr EnumValue<EnumType_> kValues[] = {LIST(ENGINE_ENUM_ENTRY)};  \
    }
#define ENGINE_ENUM_ENTRY(name, init) {EnumType_::name, #name},
#define ENGINE_ENUM(Type, LIST)      \
    ENGINE_ENUM_DECLARE(Type, LIST); \
    ENGINE_ENUM_TABLE(Type, LIST)
