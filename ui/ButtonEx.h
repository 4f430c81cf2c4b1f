#pragma once
// Buttons of the game's screens. ButtonEx squashes on press and springs back on release
// (scale tweens on game time), bounces in when enabled, throttles clicks by clickInterval (the
// click sound plays for every click, also a throttled one), keeps its label's colours in step
// with the disabled state, and hands press, release and click to script actions.
// DragButtonEx passes drags on to a scroll view unless its own handlers keep them.
#include <functional>
#include <string>

#include "engine/core/Callback.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"

namespace engine {
class RectTransform;
class ScrollRect;
class Shadow;
class Text;
}  // namespace engine

void PlayClickSound(const std::string& path);

class ButtonEx : public engine::Button {
    ENGINE_OBJECT(ButtonEx, engine::Button)

public:
    float bounceParam = 0.05f;
    float bounceWeaken = 3.0f;
    float bounceDuration = 0.1f;
    int bounceTime = 4;
    engine::Tween tweener;
    engine::Tween delayTweener;
    engine::Ref<engine::RectTransform> trans;
    engine::Vector3 defaultScale{1.0f, 1.0f, 1.0f};
    float lastClickTime = 0.0f;
    engine::Ref<engine::Text> controlText;
    engine::Color textNormalColor = engine::Color::white();
    engine::Color textDisableColor = engine::Color::white();
    engine::Ref<engine::Shadow> textShadow;
    engine::Color textShadowNormalColor = engine::Color::white();
    engine::Color textShadowDisableColor = engine::Color::white();
    engine::Ref<engine::Shadow> textShadow2;
    engine::Color textShadow2NormalColor = engine::Color::white();
    engine::Color textShadow2DisableColor = engine::Color::white();
    bool bounceWhenEnable = false;
    bool tweenWhenClick = true;
    std::string clickSound;
    float clickInterval = 0.0f;
    int state = 0;
    engine::Callback<> pointDownCallBack;
    engine::Callback<> pointUpCallBack;
    engine::Callback<> pointClickCallBack;

    void SetScale(engine::Vector3 scale);
    void AddClickEvent(engine::Callback<> action);
    void AddPointerDownUpEvent(engine::Callback<> down, engine::Callback<> up);
    void AddPointerClickEvent(engine::Callback<> action);

    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Kills the running scale tween and starts one from `from` to `to`; with time > 0 the
    // spring of `time` half-swings follows.
    void Tweener(float from, float to, float duration, int time);
    void Recursive(float from, float to, float duration, int time);

protected:
    void DoStateTransition(engine::SelectionState state, bool instant) override;
    engine::Tween ScaleTween(float from, float to, float duration);
    void StartBounce();
};

class DragButtonEx : public ButtonEx,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
    ENGINE_OBJECT(DragButtonEx, ButtonEx)

public:
    // True (or no handler) passes the event on to parentScrollRect.
    using dragEvent = std::function<bool(engine::PointerEventData*)>;
    dragEvent onBeginDrag;
    dragEvent onDrag;
    dragEvent onEndDrag;
    engine::Ref<engine::ScrollRect> parentScrollRect;

    void AddDragEvent(dragEvent beginDrag, dragEvent drag, dragEvent endDrag);
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;
    void OnDestroy() override;
};
