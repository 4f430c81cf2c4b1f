/*
 * Implements an on/off control and a group that switches its other members off when one goes on.
 * Clicks, submits and both setters go through Toggle::Set, which asks the group before going off
 * and tells it after going on; the group answers by calling back into the other toggles. Toggles
 * join their group in OnEnable and leave it in OnDisable, so disabling one keeps its state but
 * takes it out of the group's count.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/TypeInfo.h"
#include "engine/ui/Graphic.h"

namespace engine {

const TypeInfo& Toggle::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Toggle, Selectable>("Toggle")
                                      .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
                                      .Property("group", &Toggle::group, &Toggle::SetGroup)
                                      .Property("graphic", &Toggle::graphic, &Toggle::SetGraphic);
    return type;
}

const TypeInfo& ToggleGroup::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<ToggleGroup, Behaviour>("ToggleGroup")
                                      .Property("allowSwitchOff", &ToggleGroup::allowSwitchOff,
                                                &ToggleGroup::SetAllowSwitchOff);
    return type;
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    ToggleGroup* g = group_.get();
    // An active group can refuse. isOn_ then stays true and no callback runs, so a caller that
    // needs the outcome must read isOn() back.
    if (!on && g && g->isActiveAndEnabled() && !g->MayTurnOff(this)) return;
    // Set before the group is told, so callbacks see this toggle as on. With A on, turning B on
    // runs A's callbacks with false, then B's with true.
    isOn_ = on;
    ShowGraphic();
    if (on && g && g->isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
    if (notify) InvokeEach(onValueChanged_, isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic_.get()) g->SetEnabled(isOn_);
}

void Toggle::SetGraphic(Ref<Graphic> graphic) {
    // The previous graphic keeps whatever enabled state it had.
    graphic_ = std::move(graphic);
    ShowGraphic();
}

void Toggle::SetGroup(Ref<ToggleGroup> group) {
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
    group_ = std::move(group);
    if (ToggleGroup* g = group_.get()) {
        g->RegisterToggle(this);
        if (isOn_ && isActiveAndEnabled()) g->NotifyToggleOn(this);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) {
        g->RegisterToggle(this);
        // A toggle that is enabled while on switches the others off, so the latest one wins.
        if (isOn_) g->NotifyToggleOn(this);
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerInputButton::Left || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    if (!toggle) return;
    for (const Ref<Toggle>& t : toggles_)
        if (t.get() == toggle) return;
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Also sweeps out entries whose Ref has become empty.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [&](const Ref<Toggle>& t) { return !t || t.get() == toggle; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // A copy, because callbacks run below may add or remove members during the loop.
    const std::vector<Ref<Toggle>> members = toggles_;
    for (const Ref<Toggle>& t : members) {
        Toggle* other = t.get();
        if (!other || other == toggle || !other->isOn()) continue;
        // Switched off through the group: the group itself keeps one on.
        const bool allow = allowSwitchOff_;
        // Raised around this call so that MayTurnOff cannot refuse, even if toggle is not among
        // the members.
        allowSwitchOff_ = true;
        if (notify)
            other->SetIsOn(false);
        else
            other->SetIsOnWithoutNotify(false);
        allowSwitchOff_ = allow;
    }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool allow = allowSwitchOff_;
    // Lifts the rule for this call, so the group can end with none on.
    allowSwitchOff_ = true;
    const std::vector<Ref<Toggle>> members = toggles_;
    for (const Ref<Toggle>& t : members)
        if (Toggle* toggle = t.get()) {
            if (notify)
                toggle->SetIsOn(false);
            else
                toggle->SetIsOnWithoutNotify(false);
        }
    allowSwitchOff_ = allow;
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const Ref<Toggle>& t : toggles_)
        if (t && t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& t : toggles_)
        if (t && t->isOn()) out.push_back(t.get());
    return out;
}

// If only A is on, turning A off is refused; with A and B both on, it is allowed.
bool ToggleGroup::MayTurnOff(const Toggle* toggle) const {
    if (allowSwitchOff_) return true;
    for (const Ref<Toggle>& t : toggles_)
        if (t && t.get() != toggle && t->isOn()) return true;
    return false;
}

}  // namespace engine
