/*
 * Maps linear progress to eased progress, one formula per curve. Evaluate settles the end points
 * first, so the curves only need to be right strictly between 0 and 1. In-out curves are built
 * from two halves that meet at 0.5, and the bounce family derives from a single out curve. Nothing
 * here keeps state.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas of one steepness. 7.5625 is 2.75 squared, so the first reaches 1 at t = 1 / 2.75;
// each later one is shifted to start and end at 1, dipping to 0.75, 0.9375 and 0.984375. For t =
// 0.5 the second gives about 0.7656.
float OutBounce(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }

// Penner's elastic with amplitude a (>= 1) and period p.
float ElasticShift(float a, float p) { return a <= 1.0f ? p / 4.0f : p / kTwoPi * std::asin(1.0f / a); }


}  // namespace

std::optional<Ease> EaseFromIndex(int index) { return EnumFromInt<Ease>(index); }

std::string_view EaseName(Ease ease) { return EnumName(ease, "Unknown"); }

float Evaluate(Ease ease, float t, float overshoot, float period) {
    // End points are exact for every curve.
    if (t <= 0.0f) return 0.0f;
    // Needed as well as exact: OutExpo would stop at about 0.999 here.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
        // Unset shares the OutQuad formula directly, so a change to kDefaultEase must be repeated
        // here.
        case Ease::Unset:
        case Ease::OutQuad: return -t * (t - 2.0f);
        case Ease::InQuad: return t * t;
        case Ease::InOutQuad:
            if (t < 0.5f) return 2.0f * t * t;
            return -0.5f * ((2.0f * t - 1.0f) * (2.0f * t - 3.0f) - 1.0f);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            // u runs from -1 to 0 over the second half: t = 0.75 gives u = -0.5 and a result of
            // 0.9375.
            float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * u + 2.0f);
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1.0f;
            // An even power loses the sign of u, so the term is subtracted from 1; the odd powers
            // of OutCubic and OutQuint are added.
            return -(u * u * u * u - 1.0f);
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            float u = 2.0f * t - 2.0f;
            return -0.5f * (u * u * u * u - 2.0f);
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = t - 1.0f;
            return u * u * u * u * u + 1.0f;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * u * u * u + 2.0f);
        }
        case Ease::InExpo: return std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 10.0f * (2.0f * t - 1.0f));
            return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (2.0f * t - 1.0f)));
        case Ease::InCirc: return -(std::sqrt(1.0f - t * t) - 1.0f);
        case Ease::OutCirc: {
            float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InOutCirc: {
            float u = 2.0f * t;
            if (u < 1.0f) return -0.5f * (std::sqrt(1.0f - u * u) - 1.0f);
            u -= 2.0f;
            return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
        }
        case Ease::InElastic: {
            float p = period > 0.0f ? period : 0.3f;
            float a = overshoot < 1.0f ? 1.0f : overshoot;
            // The shift makes a * sin(...) equal -1 at u = 0, so the curve arrives at 1 for every
            // amplitude. With a = 1 and p = 0.3, s is 0.075, a quarter period.
            float s = ElasticShift(a, p);
            float u = t - 1.0f;
            return -(a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / p));
        }
        case Ease::OutElastic: {
            float p = period > 0.0f ? period : 0.3f;
            float a = overshoot < 1.0f ? 1.0f : overshoot;
            float s = ElasticShift(a, p);
            return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / p) + 1.0f;
        }
        case Ease::InOutElastic: {
            // The default period is 0.45 here, longer than in the one-sided curves. Both halves
            // give 0.5 at u = 0.
            float p = period > 0.0f ? period : 0.3f * 1.5f;
            float a = overshoot < 1.0f ? 1.0f : overshoot;
            float s = ElasticShift(a, p);
            float u = 2.0f * t - 1.0f;
            if (u < 0.0f) return -0.5f * (a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / p));
            return a * std::pow(2.0f, -10.0f * u) * std::sin((u - s) * kTwoPi / p) * 0.5f + 1.0f;
        }
        // Dips below 0 first: t = 0.5 with the default overshoot gives about -0.088. Overshoot 0
        // leaves plain InCubic.
        case Ease::InBack: return t * t * ((overshoot + 1.0f) * t - overshoot);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return u * u * ((overshoot + 1.0f) * u + overshoot) + 1.0f;
        }
        case Ease::InOutBack: {
            // s cancels out at the midpoint, so the halves meet at 0.5 whatever the overshoot.
            float s = overshoot * 1.525f;
            float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
            u -= 2.0f;
            return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
        }
        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // Each half replays a full bounce at half height: t = 0.25 gives InBounce(0.5) * 0.5,
            // about 0.117.
            if (t < 0.5f) return InBounce(t * 2.0f) * 0.5f;
            return OutBounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
    }
    // Reached only by a value outside the enumerators, which then plays as linear.
    return t;
}

}  // namespace engine
