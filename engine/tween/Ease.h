#pragma once
// Easing curves. The integer values are the indices scripts pass (SetEase(6) is OutQuad).
#include <optional>
#include <string_view>

#include "engine/log/EnumTable.h"

namespace engine {

// Unset takes the default ease, OutQuad.
#define ENGINE_EASE_VALUES(x)  \
    x(Unset, = 0) x(Linear, = 1) \
    x(InSine, ) x(OutSine, ) x(InOutSine, ) \
    x(InQuad, ) x(OutQuad, ) x(InOutQuad, ) \
    x(InCubic, ) x(OutCubic, ) x(InOutCubic, ) \
    x(InQuart, ) x(OutQuart, ) x(InOutQuart, ) \
    x(InQuint, ) x(OutQuint, ) x(InOutQuint, ) \
    x(InExpo, ) x(OutExpo, ) x(InOutExpo, ) \
    x(InCirc, ) x(OutCirc, ) x(InOutCirc, ) \
    x(InElastic, ) x(OutElastic, ) x(InOutElastic, ) \
    x(InBack, ) x(OutBack, ) x(InOutBack, ) \
    x(InBounce, ) x(OutBounce, ) x(InOutBounce, )
ENGINE_ENUM(Ease, ENGINE_EASE_VALUES);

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
