#pragma once
// Keyframed curves: cubic Hermite between keys kept sorted by time, the end values outside the
// keys, 0 without keys, and a step wherever a tangent on either side of a segment is infinite.
// Weights are kept for the files that carry them but do not change the shape.
//
// A curve is a value record: scene-object files hold it as {"keys": [{"time": 0, "value": 0,
// "inTangent": 0, "outTangent": 0}]} (inWeight and outWeight optional) and null for a curve
// without keys; scripts see the same table.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/TypeInfo.h"

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    float inWeight = 1.0f / 3.0f;
    float outWeight = 1.0f / 3.0f;

    Keyframe() = default;
    Keyframe(float t, float v) : time(t), value(v) {}
    Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
    static const RecordInfo& StaticRecord();
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Sorted by time (keys of equal time keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    // Index of the new key, or -1 when a key already has that time (nothing added).
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    void RemoveKey(int index);
    int length() const { return static_cast<int>(keys_.size()); }

    float Evaluate(float time) const;
    // Time of the last key minus time of the first (0 with fewer than two keys).
    float duration() const;

    // Reads the JSON form; false with `error` naming the label and the JSON path `where` for a
    // value that is not a curve (a missing or non-number field, a NaN or infinite time or value,
    // an unknown key). Null is the curve without keys. Tangents may be infinite, written as
    // the strings "Infinity" and "-Infinity".
    static bool FromJson(const nlohmann::json& j, const std::string& label, const std::string& where,
                         AnimationCurve& out, std::string& error);
    // The form FromJson reads: null without keys, every key with all six fields, each number in
    // the shortest decimal that reads back to the same float, infinite tangents as strings.
    nlohmann::ordered_json ToJson() const;

    static const RecordInfo& StaticRecord();
    bool operator==(const AnimationCurve& other) const;

private:
    friend struct ValueTraits<AnimationCurve>;
    std::vector<Keyframe> keys_;
};

// The Hermite segment between two keys at `time` (inside [a.time, b.time]).
inline float EvaluateSegment(const Keyframe& a, const Keyframe& b, float time) {
    // One test for both tangents: a sum is not finite when either side is infinite.
    if (!std::isfinite(a.outTangent + b.inTangent)) return time < b.time ? a.value : b.value;
    const float dt = b.time - a.time;
    if (!(dt > 0.0f)) return b.value;
    const float t = (time - a.time) / dt;
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// Inline: curves are evaluated in inner loops (skills, effects, every animated property).
inline float AnimationCurve::Evaluate(float time) const {
    const std::size_t n = keys_.size();
    if (n == 0) return 0.0f;
    const Keyframe* k = keys_.data();
    // Before the first key (and NaN): the first value.
    if (!(time > k[0].time)) return k[0].value;
    if (time >= k[n - 1].time) return k[n - 1].value;
    // k[lo].time <= time < k[hi].time, narrowed to neighbours: a short scan for the few keys
    // most curves have, halving beyond.
    std::size_t lo = 0, hi = n - 1;
    if (n <= 16) {
        while (k[lo + 1].time <= time) ++lo;
        hi = lo + 1;
    } else {
        while (hi - lo > 1) {
            const std::size_t mid = (lo + hi) / 2;
            if (k[mid].time <= time) lo = mid;
            else hi = mid;
        }
    }
    return EvaluateSegment(k[lo], k[hi], time);
}

// Curves as a record whose keys are sorted whenever a value is stored, and null (Nil) as the
// curve without keys.
template <>
struct ValueTraits<AnimationCurve> {
    static constexpr ValueKind kind = ValueKind::Record;
    static Value To(const AnimationCurve& c) { return AnimationCurve::StaticRecord().ToValue(&c); }
    static bool From(const Value& v, AnimationCurve& out);
};

} // namespace engine
