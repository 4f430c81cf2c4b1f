#pragma once
// UIExpand.TextSwitch: a label that alternates between two texts for ever, fading each in and
// out over changeTime seconds of its duration (a linear tween).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/tween/Tween.h"

namespace engine {
class Text;
}

namespace UIExpand {

class TextSwitch : public engine::Behaviour {
    ENGINE_OBJECT(TextSwitch, engine::Behaviour)

    engine::Ref<engine::Text> text;
    std::string desc1;
    std::string desc2;
    float duration = 5.0f;
    float changeTime = 1.0f;
    bool isFirst = false;
    engine::Color fullColor = engine::Color::white();
    engine::Color emptyColor{1.0f, 1.0f, 1.0f, 0.0f};

    // The first text starts fully visible and fades out; then the texts alternate with fades.
    void StartSwitchText(std::string txt1, std::string txt2, float d, float c);
    // The colour at time t of a cycle ending at `end`.
    engine::Color ColorAt(float t, float end) const;

    void OnDestroy() override;

private:
    void RunCycle(float from, float to, float seconds);
    engine::Tween tween_;
    float t_ = 0.0f;
};

}  // namespace UIExpand
