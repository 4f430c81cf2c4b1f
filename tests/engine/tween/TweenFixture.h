#pragma once
// The fixture of the tween tests: a cleared manager and one float to tween.
#include <gtest/gtest.h>

#include "engine/tween/TweenManager.h"

namespace engine::testing {

class TweenFixture : public ::testing::Test {
protected:
    void SetUp() override { TweenManager::Get().Clear(); }
    void TearDown() override { TweenManager::Get().Clear(); }

    TweenManager& tm = TweenManager::Get();
    float value = 0.0f;

    Tween FloatTo(float end, float duration) {
        return tm.To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
    void Run(int frames, float dt, float unscaled) {
        for (int i = 0; i < frames; ++i) tm.Step(dt, unscaled);
    }
};

}  // namespace engine::testing
