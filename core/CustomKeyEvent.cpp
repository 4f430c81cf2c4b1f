#include "core/CustomKeyEvent.h"

#include "core/GameHelper.h"
#include "core/Singleton.h"
#include "engine/input/Input.h"

namespace {
std::function<bool()>& FocusQuery() {
    static std::function<bool()> query;
    return query;
}
} // namespace

CustomKeyEvent::CustomKeyEvent() {
    for (int k = static_cast<int>(engine::KeyCode::A); k <= static_cast<int>(engine::KeyCode::Z); ++k)
        keys_.push_back(static_cast<engine::KeyCode>(k));
    for (int k = static_cast<int>(engine::KeyCode::F1); k <= static_cast<int>(engine::KeyCode::F15); ++k)
        keys_.push_back(static_cast<engine::KeyCode>(k));
}

CustomKeyEvent* CustomKeyEvent::GetInstance() { return Singleton<CustomKeyEvent>::GetInstance(); }

void CustomKeyEvent::SetTextInputFocusQuery(std::function<bool()> query) { FocusQuery() = std::move(query); }

void CustomKeyEvent::OnUpdate() {
    if (!engine::Input::anyKeyDown()) return;
    if (FocusQuery() && FocusQuery()()) return;
    for (engine::KeyCode key : keys_)
        if (engine::Input::GetKeyDown(key))
            GameHelper::CallLuaFunction("CustomKeyEvent.OnCustomKeyDown", engine::KeyCodeName(key));
}
