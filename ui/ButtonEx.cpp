/*
 * Turns pointer, enable and state events into scale tweens, colour changes and callbacks. The
 * motion rests on defaultScale: Awake records it, SetScale replaces it, and ScaleTween writes it
 * times one plus an offset, so offset 0 is the resting size. The running scale tween is kept in
 * tweener and the pending delayed step in delayTweener, so that later code can stop them. Drags
 * take a separate path, where a handler's answer decides whether the scroll view sees the event.
 */
#include "ui/ButtonEx.h"

#include "audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Effects.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using engine::Ref;
using engine::Vector3;

void PlayClickSound(const std::string& path) {
    if (path.empty()) return;
    engine::Debug::LogDebug("click sound " + path);
    AudioManager::GetInstance()->PlayAudio2D(path, 1.0f);
}

// The type record is built on the first call and shared afterwards. NotSerialized goes with the
// field named just before it, so lastClickTime and defaultScale stay run-time values.
const engine::TypeInfo& ButtonEx::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<ButtonEx, engine::Button>("ButtonEx")
                                              .Field("bounceParam", &ButtonEx::bounceParam).Lenient()
                                              .Field("bounceWeaken", &ButtonEx::bounceWeaken).Lenient()
                                              .Field("bounceDuration", &ButtonEx::bounceDuration).Lenient()
                                              .Field("bounceTime", &ButtonEx::bounceTime).Lenient()
                                              .Field("controlText", &ButtonEx::controlText).Lenient()
                                              .Field("textNormalColor", &ButtonEx::textNormalColor).Lenient()
                                              .Field("textDisableColor", &ButtonEx::textDisableColor).Lenient()
                                              .Field("textShadow", &ButtonEx::textShadow).Lenient()
                                              .Field("textShadowNormalColor", &ButtonEx::textShadowNormalColor).Lenient()
                                              .Field("textShadowDisableColor", &ButtonEx::textShadowDisableColor).Lenient()
                                              .Field("textShadow2", &ButtonEx::textShadow2)
                                              .Field("textShadow2NormalColor", &ButtonEx::textShadow2NormalColor)
                                              .Field("textShadow2DisableColor", &ButtonEx::textShadow2DisableColor)
                                              .Field("bounceWhenEnable", &ButtonEx::bounceWhenEnable).Lenient()
                                              .Field("tweenWhenClick", &ButtonEx::tweenWhenClick).Lenient()
                                              .Field("clickSound", &ButtonEx::clickSound).Lenient()
                                              .Field("clickInterval", &ButtonEx::clickInterval).Lenient()
                                              .Field("state", &ButtonEx::state).Lenient()
                                              .Field("lastClickTime", &ButtonEx::lastClickTime)
                                              .NotSerialized()
                                              .Field("defaultScale", &ButtonEx::defaultScale)
                                              .NotSerialized();
    return type;
}

void ButtonEx::Awake() {
    Button::Awake();
    trans = Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(transform()));
    if (engine::Text* label = controlText.get()) {
        // A shadow assigned beforehand wins; only an empty reference is filled from the label.
        if (!textShadow) textShadow = Ref<engine::Shadow>(label->GetComponent<engine::Shadow>());
        if (engine::Shadow* s = textShadow.get()) {
            // White, the default of both fields, stands for "not set": the normal colour then
            // comes from the shadow itself, and the disabled one becomes white at half alpha.
            if (textShadowNormalColor == engine::Color::white()) textShadowNormalColor = s->effectColor;
            if (textShadowDisableColor == engine::Color::white()) textShadowDisableColor = {1.0f, 1.0f, 1.0f, 0.5f};
        }
    }
    // Has to be read before a tween touches the scale, or a squashed size would become the resting
    // one.
    defaultScale = transform()->localScale();
}

// Changes the resting size along with the transform; a scale set on the transform alone would be
// overwritten by the next tween step. A running tween reads defaultScale at each step and so
// carries on from the new size.
void ButtonEx::SetScale(Vector3 scale) {
    defaultScale = scale;
    transform()->SetLocalScale(scale);
}

// Builds the tween of the offset only; the caller stores it in tweener and deals with an earlier
// one. The current offset lives in a shared float because the getter and setter outlive this call.
engine::Tween ButtonEx::ScaleTween(float from, float to, float duration) {
    Ref<ButtonEx> self(this);
    engine::Transform* t = transform();
    auto value = std::make_shared<float>(from);
    return engine::TweenManager::Get()
        .To([value] { return *value; },
            [self, value](float v) {
                *value = v;
                // An offset of -0.05 writes 0.95 of the resting size. The Ref is tested because
                // the button may be gone by the time a step runs.
                if (ButtonEx* b = self.get()) b->transform()->SetLocalScale(b->defaultScale * (1.0f + v));
            },
            to, duration)
        .SetTarget(engine::TweenTargetOf(*t))
        .SetLink([self] { return static_cast<bool>(self); });
}

void ButtonEx::Tweener(float from, float to, float duration, int time) {
    tweener.Kill();
    // The value starts at `from` on the first step, as a tween from a value does.
    transform()->SetLocalScale(defaultScale * (1.0f + from));
    tweener = ScaleTween(from, to, duration);
    // With time 0 nothing follows and the scale stays where `to` leaves it.
    if (time > 0) {
        Ref<ButtonEx> self(this);
        tweener.OnComplete([self, from, to, duration, time] {
            if (ButtonEx* b = self.get()) b->Recursive(from, to, duration, time);
        });
    }
}

// Runs one half-swing and chains the next from its completion. An even time weakens the swing and
// moves out from rest; the odd one after it moves back over the same distance. After a release
// with the default fields (from -0.05, to 0, time 4, weaken 3) the offset goes 0 to -0.0167 and
// back, then 0 to -0.0056 and back, each leg taking 0.05 s.
void ButtonEx::Recursive(float from, float to, float duration, int time) {
    if (time < 1) return;
    if (time % 2 == 0) {
        from /= bounceWeaken;
        to /= bounceWeaken;
    }
    // Only the tween's direction is swapped; `from` and `to` keep their roles for the next call,
    // so the next even step divides the same pair again.
    tweener = time % 2 == 1 ? ScaleTween(from, to, duration * 0.5f) : ScaleTween(to, from, duration * 0.5f);
    // Lowered before the capture, so the callback carries the number of half-swings left.
    --time;
    if (time > 0) {
        Ref<ButtonEx> self(this);
        tweener.OnComplete([self, from, to, duration, time] {
            if (ButtonEx* b = self.get()) b->Recursive(from, to, duration, time);
        });
    }
}

void ButtonEx::OnPointerDown(engine::PointerEventData& eventData) {
    Button::OnPointerDown(eventData);
    engine::InvokeEach(pointDownCallBack);
    // Squashes to 0.95 of the resting size by default and holds there, since time is 0.
    if (tweenWhenClick && IsInteractable()) Tweener(0.0f, -bounceParam, bounceDuration, 0);
}

void ButtonEx::OnPointerUp(engine::PointerEventData& eventData) {
    Button::OnPointerUp(eventData);
    engine::InvokeEach(pointUpCallBack);
    // Starts from the full squash even when the press tween had not got that far, because Tweener
    // applies `from` at once.
    if (tweenWhenClick && IsInteractable()) Tweener(-bounceParam, 0.0f, bounceDuration, bounceTime);
}

void ButtonEx::OnPointerClick(engine::PointerEventData& eventData) {
    const float now = engine::Time::time();
    // The interval runs from the last accepted click, so suppressed clicks do not extend it: with
    // 0.5, of clicks at 10.0, 10.3 and 10.6 the first and third pass. The default of 0 throttles
    // nothing.
    if (now - lastClickTime >= clickInterval) {
        lastClickTime = now;
        Button::OnPointerClick(eventData);
        engine::InvokeEach(pointClickCallBack);
    }
    // Every click sounds, also one the interval suppressed.
    PlayClickSound(clickSound);
}

void ButtonEx::OnEnable() {
    Button::OnEnable();
    // A tween cut short earlier may have left a partial scale, so enabling goes back to the
    // resting size.
    transform()->SetLocalScale(defaultScale);
    if (bounceWhenEnable) StartBounce();
}

// Grows the button by 1.5 times bounceParam, to 1.075 of its resting size by default, and shrinks
// it back. The start waits 0.1 s per sibling index, so siblings bounce one after another: index 3
// starts after 0.3 s.
void ButtonEx::StartBounce() {
    delayTweener.Kill();
    Ref<ButtonEx> self(this);
    const float delay = 0.1f * static_cast<float>(transform()->GetSiblingIndex());
    delayTweener = engine::TweenManager::Get().DelayedCall(
        delay,
        [self] {
            ButtonEx* b = self.get();
            if (!b) return;
            b->tweener.Kill();
            b->tweener = b->ScaleTween(0.0f, b->bounceParam * 1.5f, b->bounceDuration);
            // The way back is a second delayed call. It takes the place of the first in
            // delayTweener, so a restart or OnDestroy can still cancel it.
            b->delayTweener = engine::TweenManager::Get().DelayedCall(b->bounceDuration, [self] {
                ButtonEx* c = self.get();
                if (!c) return;
                c->tweener.Kill();
                c->tweener = c->ScaleTween(c->bounceParam * 1.5f, 0.0f, c->bounceDuration);
            });
        },
        true);
}

void ButtonEx::DoStateTransition(engine::SelectionState s, bool instant) {
    Button::DoStateTransition(s, instant);
    engine::Text* label = controlText.get();
    // Without a label the shadows keep their colours too, even when assigned.
    if (!label) return;
    const bool disabled = s == engine::SelectionState::Disabled;
    // Only Normal and Disabled have colours here; other states leave the last ones showing.
    if (!disabled && s != engine::SelectionState::Normal) return;
    label->SetColor(disabled ? textDisableColor : textNormalColor);
    if (engine::Shadow* sh = textShadow.get()) sh->effectColor = disabled ? textShadowDisableColor : textShadowNormalColor;
    if (engine::Shadow* sh = textShadow2.get())
        sh->effectColor = disabled ? textShadow2DisableColor : textShadow2NormalColor;
}

// Replaces instead of adding: listeners that other code put on onClick go as well. An empty action
// just clears them.
void ButtonEx::AddClickEvent(engine::Callback<> action) {
    onClick().RemoveAllListeners();
    if (!action.empty()) onClick().AddListener(action);
}

// Overwrites both slots, so passing an empty callback for one of them drops what it held.
void ButtonEx::AddPointerDownUpEvent(engine::Callback<> down, engine::Callback<> up) {
    pointDownCallBack = std::move(down);
    pointUpCallBack = std::move(up);
}

// Kept apart from onClick, so AddClickEvent does not disturb it; clickInterval throttles it all
// the same.
void ButtonEx::AddPointerClickEvent(engine::Callback<> action) { pointClickCallBack = std::move(action); }

void ButtonEx::OnDestroy() {
    onClick().RemoveAllListeners();
    pointDownCallBack = {};
    pointUpCallBack = {};
    pointClickCallBack = {};
    tweener.Kill();
    delayTweener.Kill();
    Button::OnDestroy();
}

const engine::TypeInfo& DragButtonEx::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<DragButtonEx, ButtonEx>("DragButtonEx")
                                              .Field("parentScrollRect", &DragButtonEx::parentScrollRect).Lenient();
    return type;
}

void DragButtonEx::AddDragEvent(dragEvent beginDrag, dragEvent drag, dragEvent endDrag) {
    onBeginDrag = std::move(beginDrag);
    onDrag = std::move(drag);
    onEndDrag = std::move(endDrag);
}

// A click that arrives while dragging is dropped whole: no callback, no sound, and lastClickTime
// stays as it was.
void DragButtonEx::OnPointerClick(engine::PointerEventData& eventData) {
    if (!eventData.dragging) ButtonEx::OnPointerClick(eventData);
}

namespace {
// The empty test has to come first, because calling an empty std::function throws.
bool PassOn(const DragButtonEx::dragEvent& handler, engine::PointerEventData& e) { return !handler || handler(&e); }
}  // namespace

// Each phase asks its own handler, so the three should agree over one drag; otherwise the scroll
// view could get a begin without its end.
void DragButtonEx::OnBeginDrag(engine::PointerEventData& eventData) {
    if (PassOn(onBeginDrag, eventData))
        if (engine::ScrollRect* s = parentScrollRect.get()) s->OnBeginDrag(eventData);
}

void DragButtonEx::OnDrag(engine::PointerEventData& eventData) {
    if (PassOn(onDrag, eventData))
        if (engine::ScrollRect* s = parentScrollRect.get()) s->OnDrag(eventData);
}

void DragButtonEx::OnEndDrag(engine::PointerEventData& eventData) {
    if (PassOn(onEndDrag, eventData))
        if (engine::ScrollRect* s = parentScrollRect.get()) s->OnEndDrag(eventData);
}

// Clearing the handlers releases whatever they captured before the base class cleans up.
void DragButtonEx::OnDestroy() {
    onBeginDrag = {};
    onDrag = {};
    onEndDrag = {};
    ButtonEx::OnDestroy();
}
