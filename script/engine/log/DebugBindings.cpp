// Debug.Log and friends for scripts.
#include <string>
#include <string_view>

#include "engine/log/Debug.h"
#include "script/Binding.h"
#include "script/engine/EngineBinders.h"

namespace script {
namespace {

// Debug.Log and friends take any value, as print does.
std::string ToText(lua_State* L, int idx) {
    // Going through the script's own tostring honours __tostring, so a Vector3 is logged in its
    // formatted form. This push happens before idx is read, so idx must be absolute: -1 would name
    // the function just pushed.
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, idx);
    // Runs unprotected: an error raised inside a __tostring passes on to the script that logged.
    lua_call(L, 1, 1);
    std::size_t n = 0;
    // Null if the result is neither a string nor a number; the text is then empty. Taking the
    // length as well keeps text that contains zero bytes whole.
    const char* s = lua_tolstring(L, -1, &n);
    std::string text = s ? std::string(s, n) : std::string();
    // Popped after the copy is made, since Lua may free its string once it is off the stack.
    lua_pop(L, 1);
    return text;
}
// Write is a template argument, so each log level becomes a plain Lua C function with no upvalue
// to carry its target.
template <void (*Write)(std::string_view)>
int LogFunction(lua_State* L) {
    // The temporary string outlives the call, so the view Write receives stays valid until it
    // returns.
    Write(ToText(L, 1));
    return 0;
}

}  // namespace

// Bound raw, as these functions read the Lua stack themselves and take a value of any type, which
// typed arguments would not allow.
void BindDebug(lua_State* L) {
    Class<engine::Debug>(L, "Debug")
        .RawStaticMethod("Log", &LogFunction<&engine::Debug::Log>)
        .RawStaticMethod("LogWarning", &LogFunction<&engine::Debug::LogWarning>)
        .RawStaticMethod("LogError", &LogFunction<&engine::Debug::LogError>);
}

}  // namespace script
