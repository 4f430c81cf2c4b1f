#pragma once
// Toggle: a control that is on or off; a click flips it. In a ToggleGroup at most one member is
// on (exactly one unless the group allows switching all off). onValueChanged runs with the new
// value on every change; the optional graphic (a check mark) shows only while on.
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    ENGINE_OBJECT(Toggle, Selectable)

public:
    bool isOn() const noexcept { return isOn_; }
    // Changes the value, lets the group switch the others off and runs onValueChanged.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    const Ref<ToggleGroup>& group() const noexcept { return group_; }
    void SetGroup(Ref<ToggleGroup> group);
    const Ref<Graphic>& graphic() const noexcept { return graphic_; }
    void SetGraphic(Ref<Graphic> graphic);

    // Not a described member: listeners belong to the object they were added on.
    Callback<bool>& onValueChanged() noexcept { return onValueChanged_; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool isOn_ = true;
    Ref<ToggleGroup> group_;
    Ref<Graphic> graphic_;
    Callback<bool> onValueChanged_;
};

class ToggleGroup : public Behaviour {
    ENGINE_OBJECT(ToggleGroup, Behaviour)

public:
    bool allowSwitchOff() const noexcept { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool v) { allowSwitchOff_ = v; }

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // `toggle` went on: every other member goes off.
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    void SetAllTogglesOff(bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    // Whether a member may go off now (not the last one on, unless switching off is allowed).
    bool MayTurnOff(const Toggle* toggle) const;

private:
    bool allowSwitchOff_ = false;
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
