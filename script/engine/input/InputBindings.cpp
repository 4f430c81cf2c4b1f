// Input as scripts see it: statics only; ScriptedInput adds input to the scripted source a
// run plays (from the next frame: a script does not know which frame it runs in).
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInput.h"
#include "script/Binding.h"
#include "script/engine/EngineBinders.h"

namespace script {

namespace {
// An empty tag that gives Class<> a distinct C++ type to hang the script's ScriptedInput statics
// on. It has no instances here; the real source is fetched by Scripted() at each call.
struct ScriptedInputStatics {};

// Finds the source of the current run, throwing if it is not a scripted one. The local shared
// pointer ends with this function, so the reference is good for as long as something else, such as
// Input, still holds the source. Use it at once and do not store it.
engine::ScriptedInput& Scripted() {
    // The cast gives null both when there is no source and when it is of another kind, so one test
    // covers the two cases.
    auto source = std::dynamic_pointer_cast<engine::ScriptedInput>(engine::Input::Source());
    if (!source) throw std::runtime_error("ScriptedInput: this run's input is not scripted");
    return *source;
}

// If the count is 41 when a script calls Click, the click is entered for frame 42, so it does not
// depend on whether frame 41's input was already read.
int NextFrame() { return engine::Input::frameCount() + 1; }
}  // namespace

// Binds two script classes: Input, which reads state and has no setters, and ScriptedInput, which
// writes events. What ScriptedInput adds is seen through Input from the following frame on.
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

    // Each of these statics goes through Scripted(), so in a run whose input is not scripted they
    // throw instead of being ignored.
    Class<ScriptedInputStatics>(L, "ScriptedInput")
        .StaticMethod("Click", [](float x, float y) { Scripted().Click(NextFrame(), x, y); })
        .StaticMethod("Drag",
                      [](float x1, float y1, float x2, float y2, int frames) {
                          // Both bounds are inclusive: 1 and kMaxDragMoves are accepted, 0 and
                          // kMaxDragMoves + 1 throw. The range is checked before Scripted() is
                          // called, so a bad count is reported first and adds no events.
                          if (frames < 1) throw std::runtime_error("ScriptedInput.Drag: frames must be at least 1");
                          if (frames > engine::ScriptedInput::kMaxDragMoves)
                              throw std::runtime_error("ScriptedInput.Drag: frames must be at most " +
                                                       std::to_string(engine::ScriptedInput::kMaxDragMoves));
                          // The drag starts in the next frame, and `frames` has been checked by
                          // now.
                          Scripted().Drag(NextFrame(), x1, y1, x2, y2, frames);
                      })
        .StaticMethod("Scroll", [](float delta) { Scripted().Scroll(NextFrame(), delta); })
        .StaticMethod("PressKey", [](std::string key) {
            // The name is resolved before the source is touched, so an unknown key throws with its
            // name in the message and nothing is queued. The parameter is a std::string, not a
            // view, because the message is built by concatenation.
            auto code = engine::ParseKeyCode(key);
            if (!code) throw std::runtime_error("ScriptedInput.PressKey: unknown key \"" + key + "\"");
            Scripted().PressKey(NextFrame(), *code);
        });
}

}  // namespace script
