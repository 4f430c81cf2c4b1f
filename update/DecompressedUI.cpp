/*
 * Shows unpacking progress in one shared view and repeats it on the console. Open builds the view
 * and looks up its bar and label once; UpdateProgress then writes to those stored references, and
 * Close destroys the view and empties them for the next Open. A part that cannot be found stays
 * empty and is skipped by later calls. ShowWindow looks inside the opened view, so it has an
 * effect only between Open and Close.
 */
#include "update/DecompressedUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cmath>

using engine::Debug;

namespace {

// A null parent gives null, so lookups can be chained and a missing step ends as null instead of a
// crash.
engine::GameObject* Child(engine::GameObject* parent, std::string_view path) {
    if (!parent) return nullptr;
    engine::Transform* t = parent->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

template <class T>
T* ComponentAt(engine::GameObject* parent, std::string_view path) {
    engine::GameObject* go = Child(parent, path);
    return go ? go->GetComponent<T>() : nullptr;
}

void SetText(engine::GameObject* parent, std::string_view path, const std::string& text) {
    if (engine::Text* t = ComponentAt<engine::Text>(parent, path)) t->SetText(text);
}

} // namespace

DecompressedUI* DecompressedUI::GetInstance() {
    static DecompressedUI instance;
    return &instance;
}

// Rounds down, so 0.999 reads "99%" and the full figure is not shown early.
std::string DecompressedUI::ProgressText(float progress) {
    return std::to_string(static_cast<long long>(std::floor(progress * 100.0f))) + "%";
}

bool DecompressedUI::Open() {
    // No real percentage is -1, so the first update is logged even at 0%.
    consolePercent_ = -1;
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    if (!canvas) {
        Debug::LogError("Can not find Canvas Object");
        return false;
    }
    engine::Ref<engine::GameObject> prefab = engine::Resources::Load("Update/DecompressedUI");
    if (!prefab) {
        Debug::LogError("Can not find DecompressedUI Resource");
        return false;
    }
    // Under the canvas with the view's own local layout.
    _go = engine::Object::Instantiate(prefab, canvas->transform(), false);
    if (!_go) {
        Debug::LogError("Can not find DecompressedUI Resource");
        return false;
    }
    // The bar and its text are looked up relative to this panel, so it comes first. If one is
    // absent Open still succeeds.
    barPanel = Child(_go.get(), "BarBg");
    bar = ComponentAt<engine::Image>(barPanel.get(), "Bar");
    barProgressText = ComponentAt<engine::Text>(barPanel.get(), "BarProgressText");
    isOpen = true;
    return true;
}

// Logging comes before the isOpen check, so progress reaches the console without a view. With
// 0.451 and then 0.459 both calls give 45: one console line, but two updates of the bar.
void DecompressedUI::UpdateProgress(float progress) {
    // The console line changes once per percent, so a long unpack does not flood the log.
    int percent = static_cast<int>(std::floor(progress * 100.0f));
    if (percent != consolePercent_) {
        consolePercent_ = percent;
        Debug::Log("Decompressing " + ProgressText(progress));
    }
    if (!isOpen) return;
    if (bar) bar->SetFillAmount(progress);
    if (barProgressText) barProgressText->SetText(ProgressText(progress));
}

void DecompressedUI::Close() {
    // Only the root is destroyed; the other references point below it and are just dropped.
    // Calling this without an open view is harmless, as the root is then empty.
    if (_go) engine::Object::Destroy(_go.get());
    _go = {};
    barPanel = {};
    bar = {};
    barProgressText = {};
    windowGO = {};
    isOpen = false;
    consolePercent_ = -1;
    Debug::Log("DecompressedUI:Close");
}

void DecompressedUI::ShowWindow(const std::string& sureText, const std::string& cancelText, const std::string& content,
                                Callback<> sureCall, Callback<> cancelCall) {
    engine::GameObject* window = Child(_go.get(), "WindowBg");
    if (!window) return;
    windowGO = window;
    window->SetActive(true);
    engine::GameObject* bg = Child(window, "bg");
    SetText(bg, "Text", content);
    SetText(bg, "Button_sure/Text", sureText);
    SetText(bg, "Button_cancel/Text", cancelText);
    if (auto* sure = ComponentAt<engine::Button>(bg, "Button_sure")) {
        // Listeners from an earlier call go first, otherwise one click would also run the
        // callbacks of the previous dialog. Clicking does not hide the window here; that is left
        // to the callbacks or to Close.
        sure->onClick().RemoveAllListeners();
        sure->onClick().AddListener(sureCall);
    }
    if (auto* cancel = ComponentAt<engine::Button>(bg, "Button_cancel")) {
        cancel->onClick().RemoveAllListeners();
        cancel->onClick().AddListener(cancelCall);
    }
}
