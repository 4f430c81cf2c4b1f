// Input as scripts see it: statics only.
#include "engine/input/Input.h"
#include "script/Binding.h"
#include "script/engine/EngineBinders.h"

namespace script {

void BindInput(lua_State* L) {
    Class<engine::Input>(L, "Input")
        .StaticMethod("GetKey", [](std::string_view name) { return engine::Input::GetKey(name); })
        .StaticMethod("GetKeyDown", [](std::string_view name) { return engine::Input::GetKeyDown(name); })
        .StaticMethod("GetKeyUp", [](std::string_view name) { return engine::Input::GetKeyUp(name); })
        .StaticMethod("GetMouseButton", [](int b) { return engine::Input::GetMouseButton(b); })
        .StaticMethod("GetMouseButtonDown", [](int b) { return engine::Input::GetMouseButtonDown(b); })
        .StaticMethod("GetMouseButtonUp", [](int b) { return engine::Input::GetMouseButtonUp(b); })
        .StaticMethod("GetAxis", [](std::string_view axis) { return engine::Input::GetAxis(axis); })
        .StaticMethod("GetAxisRaw", [](std::string_view axis) { return engine::Input::GetAxisRaw(axis); })
        .StaticProperty("mousePosition", [] { return engine::Input::mousePosition(); })
        .StaticProperty("mouseScrollDelta", [] { return engine::Input::mouseScrollDelta(); })
        .StaticProperty("anyKey", [] { return engine::Input::anyKey(); })
        .StaticProperty("anyKeyDown", [] { return engine::Input::anyKeyDown(); })
        .StaticProperty("touchCount", [] { return engine::Input::touchCount(); });
}

}  // namespace script
