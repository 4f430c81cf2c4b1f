#pragma once
// Easing curves. The integer values are the indices scripts pass (SetEase(6) is OutQuad).
#include <optional>
#include <string_view>

namespace engine {

enum class Ease : int {
    Unset = 0,  // takes the default ease, OutQuad
    Linear = 1,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

constexpr Ease kDefaultEase = Ease::OutQuad;
// Back's overshoot and elastic's amplitude when none is given.
constexpr float kDefaultOvershoot = 1.70158f;

// The ease with this index, or nothing when the index names none.
std::optional<Ease> EaseFromIndex(int index);
std::string_view EaseName(Ease ease);

// Eased progress for linear progress t in [0,1]: 0 at t = 0 and 1 at t = 1 for every ease;
// Back and Elastic go beyond [0,1] in between. `overshoot` shapes Back (how far it swings)
// and Elastic (its amplitude, at least 1); `period` shapes Elastic (0 picks the default).
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0.0f);

}  // namespace engine
