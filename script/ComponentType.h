#pragma once
// A component type as a script names it: the class table (go:GetComponent(Transform),
// go:GetComponent(UIExpand.TableView)) or its name ("Transform", "UIExpand.TableView").
//
//   .Method("GetComponent", [](GameObject& go, script::ComponentType t) -> Component* {
//       return t ? go.GetComponent(*t.type) : nullptr;
//   })
//
// A name or class that is not a component type (or nil, say a class that was never bound)
// writes one warning and gives an empty ComponentType, so the operation returns its neutral
// result; a value of another kind (a number) is an argument error.
#include <string>
#include <string_view>

#include "script/Stack.h"

namespace engine {
class TypeInfo;
}

namespace script {

struct ComponentType {
    const engine::TypeInfo* type = nullptr;
    explicit operator bool() const { return type != nullptr; }
};

namespace detail {
// Whether the table at idx is a bound class table; gives its Lua name and, for engine
// classes, the type description (else null).
bool ClassTableInfo(lua_State* L, int idx, const engine::TypeInfo** type, std::string* name);
// The component type named by the value at idx (see above); null after the warning.
const engine::TypeInfo* ResolveComponentType(lua_State* L, int idx);
}  // namespace detail

template <>
struct Stack<ComponentType> {
    static void Push(lua_State* L, ComponentType t);  // the type's name, or nil
    static ComponentType Check(lua_State* L, int idx);
    static ComponentType Get(lua_State* L, int idx);
    static bool Is(lua_State* L, int idx) {
        const int t = lua_type(L, idx);
        return t == LUA_TSTRING || t == LUA_TTABLE || t == LUA_TNIL;
    }
};

}  // namespace script
