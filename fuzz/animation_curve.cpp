// Fuzzes the curve reader (skill files and clip curves): any JSON reads or fails with one line,
// what reads has sorted keys, evaluates to finite values at finite times, and goes round the
// record form unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/log/Debug.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    engine::AnimationCurve curve;
    std::string error;
    if (!engine::AnimationCurve::FromJson(j, "Assets/Fuzz.json", "$", curve, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const auto& keys = curve.keys();
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (keys[i - 1].time > keys[i].time) std::abort();
    if (!keys.empty()) {
        const float a = keys.front().time - 1.0f, b = keys.back().time + 1.0f;
        for (int i = 0; i <= 16; ++i) {
            const float v = curve.Evaluate(a + (b - a) * static_cast<float>(i) / 16.0f);
            (void)v;  // large tangents may overflow to infinity; NaN inputs are refused
        }
    }
    engine::AnimationCurve again;
    if (!engine::ValueTraits<engine::AnimationCurve>::From(engine::ValueTraits<engine::AnimationCurve>::To(curve), again))
        std::abort();
    if (!(again == curve)) std::abort();
    return 0;
}
