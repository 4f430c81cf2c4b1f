#include "update/DecompressedUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

#include <cmath>

using engine::Debug;

namespace {

// The view's image and text come from the interface layer; they are reached through their
// described members ("fillAmount", "text"), so this view needs no compile-time tie to them.
engine::Component* ComponentWithMember(engine::GameObject* go, std::string_view member) {
    if (!go) return nullptr;
    for (std::size_t i = 0;; ++i) {
        engine::Component* c = go->GetComponentAtIndex(i);
        if (!c) return nullptr;
        if (c->GetTypeInfo().FindMember(member)) return c;
    }
}

void SetMember(engine::Component* c, std::string_view member, const engine::Value& value) {
    if (!c) return;
    if (const engine::MemberInfo* m = c->GetTypeInfo().FindMember(member); m && m->set) m->set(*c, value);
}

engine::GameObject* Child(engine::GameObject* parent, std::string_view path) {
    if (!parent) return nullptr;
    engine::Transform* t = parent->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

} // namespace

DecompressedUI* DecompressedUI::GetInstance() {
    static DecompressedUI instance;
    return &instance;
}

std::string DecompressedUI::ProgressText(float progress) {
    return std::to_string(static_cast<long long>(std::floor(progress * 100.0f))) + "%";
}

bool DecompressedUI::Open() {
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
    _go = engine::Object::Instantiate(prefab, canvas->transform());
    if (!_go) {
        Debug::LogError("Can not find DecompressedUI Resource");
        return false;
    }
    _go->transform()->SetParent(canvas->transform(), false);
    engine::GameObject* panel = Child(_go.get(), "BarBg");
    barPanel = panel ? engine::Ref<engine::GameObject>(panel) : engine::Ref<engine::GameObject>();
    engine::Component* image = ComponentWithMember(Child(panel, "Bar"), "fillAmount");
    engine::Component* text = ComponentWithMember(Child(panel, "BarProgressText"), "text");
    bar = image ? engine::Ref<engine::Component>(image) : engine::Ref<engine::Component>();
    barProgressText = text ? engine::Ref<engine::Component>(text) : engine::Ref<engine::Component>();
    isOpen = true;
    return true;
}

void DecompressedUI::UpdateProgress(float progress) {
    // The console line changes once per percent, so a long unpack does not flood the log.
    int percent = static_cast<int>(std::floor(progress * 100.0f));
    if (percent != consolePercent_) {
        consolePercent_ = percent;
        Debug::Log("Decompressing " + ProgressText(progress));
    }
    if (!isOpen) return;
    SetMember(bar.get(), "fillAmount", engine::Value(progress));
    SetMember(barProgressText.get(), "text", engine::Value(ProgressText(progress)));
}

void DecompressedUI::Close() {
    if (_go) engine::Object::Destroy(_go.get());
    _go = {};
    barPanel = {};
    bar = {};
    barProgressText = {};
    isOpen = false;
    consolePercent_ = -1;
    Debug::Log("DecompressedUI:Close");
}
