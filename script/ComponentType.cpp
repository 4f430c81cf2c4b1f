/*
 * Turns a script's way of naming a component type into the engine's type description. A string is
 * tried as a registered type name first, then as a dotted global path to a class table; a table
 * must itself be a bound class. Both routes end in one check that the type is a component. A
 * failed lookup or nil logs a warning and gives null, while other kinds of value raise an argument
 * error. The Stack functions put this lookup behind the usual argument conversion.
 */
#include "script/ComponentType.h"

#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

namespace script {
namespace detail {
namespace {

// The value at a dotted global path ("UIExpand.TableView"), by raw lookups so that a strict
// global table cannot raise here; pushes nil when a part is missing.
void PushGlobalPath(lua_State* L, std::string_view path) {
    // Each pass keeps exactly one extra value on the stack, the table reached so far, so every
    // exit leaves one result.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        // For "UIExpand.TableView" the dot is at 8, giving "UIExpand"; the next pass starts at 9,
        // finds no dot and takes the rest.
        const std::string_view part = path.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // An empty part comes from an empty path, a doubled dot or a trailing dot.
        if (part.empty() || !lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        lua_remove(L, -2);
        if (dot == std::string_view::npos) return;
        start = dot + 1;
    }
}

const engine::TypeInfo* AsComponent(const engine::TypeInfo* type, const std::string& shownName) {
    // The type is null for a bound class that is not an engine type.
    if (type && type->IsComponent()) return type;
    engine::Debug::LogWarning("[Lua] not a component type: " + shownName);
    return nullptr;
}

}  // namespace

const engine::TypeInfo* ResolveComponentType(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TSTRING: {
            std::size_t n = 0;
            const char* s = lua_tolstring(L, idx, &n);
            const std::string name(s, n);
            if (const engine::TypeInfo* type = engine::TypeRegistry::Find(name)) return AsComponent(type, name);
            // The Lua name of a bound class may differ from its type's name ("UIExpand.TableView").
            PushGlobalPath(L, name);
            const engine::TypeInfo* type = nullptr;
            const bool isClass = ClassTableInfo(L, -1, &type, nullptr);
            lua_pop(L, 1);
            // A class table without an engine type still goes to AsComponent, so just one warning
            // is written.
            if (isClass) return AsComponent(type, name);
            engine::Debug::LogWarning("[Lua] unknown component type: " + name);
            return nullptr;
        }
        case LUA_TTABLE: {
            const engine::TypeInfo* type = nullptr;
            std::string name;
            if (!ClassTableInfo(L, idx, &type, &name)) {
                engine::Debug::LogWarning("[Lua] not a component type: a table that is not a class");
                return nullptr;
            }
            return AsComponent(type, name);
        }
        case LUA_TNIL:
        case LUA_TNONE:
            engine::Debug::LogWarning("[Lua] no component type given (nil): is the class bound?");
            return nullptr;
        default:
            ArgTypeError(L, idx, "component class or type name");
    }
}

}  // namespace detail

void Stack<ComponentType>::Push(lua_State* L, ComponentType t) {
    if (t.type)
        lua_pushlstring(L, t.type->name().data(), t.type->name().size());
    else
        lua_pushnil(L);
}

ComponentType Stack<ComponentType>::Check(lua_State* L, int idx) { return {detail::ResolveComponentType(L, idx)}; }

ComponentType Stack<ComponentType>::Get(lua_State* L, int idx) {
    // A missing argument fails Is and gives an empty type without a warning, whereas Check would
    // log one.
    if (!Is(L, idx)) return {};
    return {detail::ResolveComponentType(L, idx)};
}

}  // namespace script
