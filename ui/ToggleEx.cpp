/*
 * Keeps a tab's look in step with its toggle and passes each change on as an index. A toggle's
 * change reaches OnValueChanged through Subscribe; ToggleEx then swaps sprites and objects and
 * runs its on or off callbacks, while ToggleTextEx recolours texts and reports only switching on.
 * ToggleGroupEx takes over the callbacks of its ToggleEx items in Adopt and forwards them to one
 * pair of handlers. Reported indices come from object names, but TurnOnToggle selects by position
 * in ListItem, so the two agree only when names follow the list order.
 */
#include "ui/ToggleEx.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/ButtonEx.h"

using engine::Ref;

namespace {
// A tab's index is its object's name, all digits (an optional minus first).
bool NameAsIndex(const engine::GameObject* go, int& out) {
    if (!go) return false;
    const std::string& name = go->name();
    const char* end = name.data() + name.size();
    // The whole name must parse: "12" gives 12, while "12a", "+3" and an empty name fail, as does
    // a number too large for int. For "12a", out already holds 12 when false is returned, so
    // callers must test the result.
    auto [ptr, ec] = std::from_chars(name.data(), end, out);
    return ec == std::errc() && ptr == end && !name.empty();
}

template <class Owner>
void Subscribe(engine::Toggle* toggle, Owner* owner, bool& subscribed) {
    // The flag is set only once there is a toggle, so a call without one leaves a later call free
    // to subscribe. The callback holds a Ref and does nothing when the owner is gone.
    if (!toggle || subscribed) return;
    subscribed = true;
    Ref<Owner> self(owner);
    toggle->onValueChanged().Add(
        [self](bool on) {
            if (Owner* o = self.get()) o->OnValueChanged(on);
        },
        engine::CallbackKey{owner, 1});
}
}  // namespace

const engine::RecordInfo& ToggleEx::ToggleChild::StaticRecord() {
    static const engine::RecordInfo& r = engine::RecordInfo::Build<ToggleChild>("ToggleEx.ToggleChild")
                                             .Field("image", &ToggleChild::image)
                                             .Field("highlightedSprite", &ToggleChild::highlightedSprite)
                                             .Field("disabledSprite", &ToggleChild::disabledSprite);
    return r;
}

const engine::RecordInfo& ToggleEx::ToggleObjActive::StaticRecord() {
    static const engine::RecordInfo& r = engine::RecordInfo::Build<ToggleObjActive>("ToggleEx.ToggleObjActive")
                                             .Field("highlightedGo", &ToggleObjActive::highlightedGo)
                                             .Field("disabledGo", &ToggleObjActive::disabledGo);
    return r;
}

const engine::TypeInfo& ToggleEx::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<ToggleEx, engine::Behaviour>("ToggleEx")
                                              .Field("clickSound", &ToggleEx::clickSound)
                                              .Lenient()
                                              .Field("children", &ToggleEx::children)
                                              .Field("childrenObj", &ToggleEx::childrenObj);
    return type;
}

// Looks the toggle up on first need and caches it, so the group can use it whether or not Awake
// has run. While none is found, each call looks again.
engine::Toggle* ToggleEx::toggle() {
    if (!toggle_ && gameObject()) toggle_ = Ref<engine::Toggle>(GetComponent<engine::Toggle>());
    return toggle_.get();
}

void ToggleEx::Awake() {
    engine::Toggle* t = toggle();
    Subscribe(t, this, subscribed_);
    // The subscription reports only later changes, so the present state is applied here once.
    // Callbacks already set by now run as well.
    if (t) OnValueChanged(t->isOn());
}

void ToggleEx::Init(engine::Callback<int> handler, engine::Callback<int> disableHandler) {
    callBack = std::move(handler);
    disAbleCallBack = std::move(disableHandler);
}

// A name that isn't a number gives 0, so a tab named "Tab" reports the same index as one named
// "0". ToggleTextEx instead logs an error and calls nothing.
int ToggleEx::Index() const {
    int index = 0;
    return NameAsIndex(gameObject(), index) ? index : 0;
}

void ToggleEx::OnValueChanged(bool on) {
    for (const ToggleChild& c : children)
        if (engine::Image* image = c.image.get()) image->SetSprite(on ? c.highlightedSprite : c.disabledSprite);
    for (const ToggleObjActive& c : childrenObj) {
        if (engine::GameObject* go = c.highlightedGo.get()) go->SetActive(on);
        if (engine::GameObject* go = c.disabledGo.get()) go->SetActive(!on);
    }
    // Runs last, so handlers find the sprites and objects already switched to the new state.
    engine::InvokeEach(on ? callBack : disAbleCallBack, Index());
}

void ToggleEx::OnPointerClick(engine::PointerEventData&) { PlayClickSound(clickSound); }

void ToggleEx::OnDestroy() {
    callBack = {};
    disAbleCallBack = {};
}

const engine::TypeInfo& ToggleGroupEx::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<ToggleGroupEx, engine::ToggleGroup>("ToggleGroupEx")
                                              .Field("clickSound", &ToggleGroupEx::clickSound)
                                              .Lenient();
    return type;
}

// Replaces both callbacks of the item, including any set through its own Init. The lambdas hold
// the group by Ref, so an item that outlives it calls nothing. ListItem grows at the end, which
// fixes the item's position for TurnOnToggle.
void ToggleGroupEx::Adopt(ToggleEx* item) {
    Ref<ToggleGroupEx> self(this);
    item->callBack = engine::Callback<int>([self](int i) {
        if (ToggleGroupEx* g = self.get()) g->OnSelecteChanged(i);
    });
    item->disAbleCallBack = engine::Callback<int>([self](int i) {
        if (ToggleGroupEx* g = self.get()) g->OnUnSelecteChanged(i);
    });
    ListItem.emplace_back(item);
}

void ToggleGroupEx::Init(engine::Callback<int> handler, engine::Callback<int> disableHandler) {
    callBack = std::move(handler);
    disAbleCallBack = std::move(disableHandler);
    // Rebuilds the list from the direct children in sibling order; items added earlier through
    // AddItem stay listed only if they are such children.
    ListItem.clear();
    engine::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (ToggleEx* item = t->GetChild(i)->gameObject()->GetComponent<ToggleEx>()) {
            Adopt(item);
            // A group without a sound leaves each item's own in place.
            if (!clickSound.empty()) item->clickSound = clickSound;
        }
    for (const Ref<ToggleEx>& item : ListItem)
        if (engine::Toggle* toggle = item ? item->toggle() : nullptr) {
            const bool allow = allowSwitchOff();
            // A toggle group that forbids switching off would keep its last active toggle on. The
            // rule is lifted for this one call and then put back as it was. The new handlers are
            // already in place, so a toggle that was on can report its change to them.
            SetAllowSwitchOff(true);
            toggle->SetIsOn(false);
            SetAllowSwitchOff(allow);
        }
}

void ToggleGroupEx::AddItem(engine::GameObject* go) {
    if (!go) return;
    ToggleEx* item = go->GetComponent<ToggleEx>();
    if (!item) item = go->AddComponent<ToggleEx>();
    // The toggle goes off before Adopt, so for an item new to the group this change doesn't reach
    // the group's handlers, unlike in Init. The group's clickSound isn't passed on here either.
    if (engine::Toggle* toggle = item->toggle()) {
        const bool allow = allowSwitchOff();
        SetAllowSwitchOff(true);
        toggle->SetIsOn(false);
        SetAllowSwitchOff(allow);
    }
    Adopt(item);
}

void ToggleGroupEx::OnSelecteChanged(int index) { engine::InvokeEach(callBack, index); }
void ToggleGroupEx::OnUnSelecteChanged(int index) { engine::InvokeEach(disAbleCallBack, index); }

// Takes a position in ListItem, not the number in a tab's name: with the third item named "7",
// TurnOnToggle(2) selects it and the handlers get 7. An index outside the list, such as -1, turns
// everything off.
void ToggleGroupEx::TurnOnToggle(int index) {
    const int count = static_cast<int>(ListItem.size());
    if (index < 0 || index >= count) {
        SetAllTogglesOff();
        // Toggles listed but not registered with the group go off too.
        const bool allow = allowSwitchOff();
        SetAllowSwitchOff(true);
        for (const Ref<ToggleEx>& item : ListItem)
            if (engine::Toggle* t = item ? item->toggle() : nullptr) t->SetIsOn(false);
        SetAllowSwitchOff(allow);
        return;
    }
    const bool allow = allowSwitchOff();
    // The loop may switch the old tab off before it reaches the new one. Going from 0 to 1, item 0
    // goes off first and for a moment none is on, which the group has to allow.
    SetAllowSwitchOff(true);
    for (int i = 0; i < count; ++i)
        if (engine::Toggle* t = ListItem[static_cast<std::size_t>(i)] ? ListItem[static_cast<std::size_t>(i)]->toggle() : nullptr)
            t->SetIsOn(i == index);
    SetAllowSwitchOff(allow);
}

void ToggleGroupEx::OnDestroy() {
    callBack = {};
    disAbleCallBack = {};
}

const engine::RecordInfo& ToggleTextEx::ToggleTextChild::StaticRecord() {
    static const engine::RecordInfo& r = engine::RecordInfo::Build<ToggleTextChild>("ToggleTextEx.ToggleTextChild")
                                             .Field("text", &ToggleTextChild::text)
                                             .Field("highlightedColor", &ToggleTextChild::highlightedColor)
                                             .Field("disabledColor", &ToggleTextChild::disabledColor);
    return r;
}

const engine::TypeInfo& ToggleTextEx::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<ToggleTextEx, engine::Behaviour>("ToggleTextEx")
                                              .Field("toggle", &ToggleTextEx::toggle)
                                              .Field("children", &ToggleTextEx::children);
    return type;
}

void ToggleTextEx::Awake() {
    // A toggle already assigned is kept, so it may sit on another object. The colours aren't
    // applied here; they stay as they are until the first change.
    if (!toggle) toggle = Ref<engine::Toggle>(GetComponent<engine::Toggle>());
    Subscribe(toggle.get(), this, subscribed_);
}

void ToggleTextEx::Init(engine::Callback<int> handler) { callBack = std::move(handler); }

void ToggleTextEx::OnValueChanged(bool on) {
    for (const ToggleTextChild& c : children)
        if (engine::Text* t = c.text.get()) t->SetColor(on ? c.highlightedColor : c.disabledColor);
    // Switching off only recolours the texts, so moving between two tabs reports just the one that
    // came on.
    if (!on) return;
    int index = 0;
    if (!NameAsIndex(gameObject(), index)) {
        // The tab's name must be its index: say which object is misnamed, call nothing.
        engine::Debug::LogError("ToggleTextEx: the object \"" + gameObject()->name() + "\" is not named by a number");
        return;
    }
    engine::InvokeEach(callBack, index);
}

void ToggleTextEx::OnDestroy() { callBack = {}; }
