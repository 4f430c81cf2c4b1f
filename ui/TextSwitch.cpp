/*
 * Shows two texts in turn on one label, with a tween moving a time value along each cycle and the
 * label's alpha worked out from that value. StartSwitchText stores the settings and starts a
 * shortened first cycle; when a cycle completes, RunCycle flips isFirst and starts itself again
 * with the other text. The chain ends when the tween is killed or the label is gone as a new cycle
 * begins.
 */
#include "ui/TextSwitch.h"

#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace UIExpand {

const TypeInfo& TextSwitch::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<TextSwitch, Behaviour>("UIExpand.TextSwitch")
                                      .Field("text", &TextSwitch::text)
                                      .Field("desc1", &TextSwitch::desc1)
                                      .Field("desc2", &TextSwitch::desc2)
                                      .Field("duration", &TextSwitch::duration)
                                      .Field("changeTime", &TextSwitch::changeTime)
                                      .Field("isFirst", &TextSwitch::isFirst)
                                      .Field("fullColor", &TextSwitch::fullColor)
                                      .Field("emptyColor", &TextSwitch::emptyColor);
    return type;
}

void TextSwitch::StartSwitchText(std::string txt1, std::string txt2, float d, float c) {
    desc1 = std::move(txt1);
    desc2 = std::move(txt2);
    duration = d;
    changeTime = c;
    // Keeps the label's own red, green and blue but sets alpha afresh, so a restart in mid-fade
    // doesn't take the half-faded alpha as full.
    Color base = text ? text->color() : Color::white();
    base.a = 1.0f;
    fullColor = base;
    base.a = 0.0f;
    emptyColor = base;
    isFirst = true;
    // Starting at changeTime skips the fade in: with d = 5 and c = 1, t runs from 1 to 5 in 4
    // seconds.
    RunCycle(changeTime, duration, duration - changeTime);
}

Color TextSwitch::ColorAt(float t, float end) const {
    // Without a fade time there is nothing to fade: the text shows in full.
    if (!(changeTime > 0.0f)) return fullColor;
    // With changeTime 1 and end 5, t = 0.25 gives a quarter of the fade, 1 to 4 is full, and 4.5
    // is half faded out.
    if (t < changeTime) return Color::Lerp(emptyColor, fullColor, t / changeTime);
    if (t > end - changeTime) return Color::Lerp(emptyColor, fullColor, (end - t) / changeTime);
    return fullColor;
}

void TextSwitch::RunCycle(float from, float to, float seconds) {
    // Two live tweens would both write t_ and the colour, so the earlier one goes first.
    tween_.Kill();
    Text* label = text.get();
    if (!label) return;
    label->SetText(isFirst ? desc1 : desc2);
    t_ = from;
    label->SetColor(ColorAt(t_, to));
    // Cycles of no length would follow each other without end within one step.
    if (!(duration > 0.0f)) {
        Debug::LogWarning("UIExpand.TextSwitch: duration must be above 0; the first text stays");
        label->SetColor(fullColor);
        return;
    }
    Ref<TextSwitch> self(this);
    tween_ = TweenManager::Get()
                 .To([this] { return t_; },
                     [this, to](float v) {
                         t_ = v;
                         if (Text* l = text.get()) l->SetColor(ColorAt(v, to));
                     },
                     to, seconds > 0.0f ? seconds : 0.0f)
                 .SetEase(Ease::Linear)
                 .SetLink([self] { return static_cast<bool>(self); })
                 .OnComplete([this] {
                     tween_ = Tween{};  // this one has ended; the next cycle gets its own
                     isFirst = !isFirst;
                     RunCycle(0.0f, duration, duration);
                 });
}

void TextSwitch::OnDestroy() { tween_.Kill(); }

}  // namespace UIExpand
