#pragma once
// Value records for scripts. A record reads as a fresh table of its fields ({track = "A",
// object = obj}) and is written back from one (missing fields take the record's defaults;
// unknown keys and values of the wrong kind are refused). A record member marked as a
// script view (large, read-mostly data) reads as a read-only userdata over the live record
// instead: the same Lua object on every read, fields fetched on access.
//
// Binding code that passes record structs through Class<T> methods includes this header, so
// Stack<Record> is the table conversion.
#include <lua.hpp>

#include "engine/core/TypeInfo.h"
#include "engine/core/Value.h"
#include "script/Stack.h"

namespace script {
namespace detail {

// Binding.cpp: the described-member conversions.
void PushValue(lua_State* L, const engine::Value& v);
bool ReadValue(lua_State* L, int idx, const engine::MemberShape& shape, engine::Value& out);

void PushRecord(lua_State* L, const engine::Value::Record& record);
// False (out untouched) when the value is not a table of the record's fields.
bool ReadRecord(lua_State* L, int idx, const engine::RecordInfo& type, engine::Value& out);
// The view of a record member that has scriptView set.
void PushRecordView(lua_State* L, engine::Object& owner, const engine::MemberInfo& member);

}  // namespace detail

template <class T>
struct Stack<T, std::enable_if_t<engine::DescribedRecord<T>>> {
    static void Push(lua_State* L, const T& v) {
        detail::PushRecord(L, T::StaticRecord().ToValue(&v).AsRecord());
    }
    static bool Read(lua_State* L, int idx, T& out) {
        engine::Value v;
        return detail::ReadRecord(L, idx, T::StaticRecord(), v) && T::StaticRecord().FromValue(v, &out);
    }
    static T Check(lua_State* L, int idx) {
        T out{};
        if (!Read(L, idx, out)) detail::ArgTypeError(L, idx, T::StaticRecord().name().c_str());
        return out;
    }
    static T Get(lua_State* L, int idx) {
        T out{};
        Read(L, idx, out);
        return out;
    }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

}  // namespace script
