/*
 * Checks the tween shortcuts for transforms against a real object: rotation paths, movement and
 * scale, and what happens when the tweened object or a host goes away. Tests create a tween,
 * advance the shared manager by hand and read the transform back. Both the manager and the scene
 * are global, so they are reset around each test.
 */
#include "engine/tween/TransformTweens.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

class TransformTweensTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Reset();
        tm.Clear();
        go = GameObject::Create("Tweened");
    }
    void TearDown() override {
        tm.Clear();
        SceneManager::Reset();
    }
    void Run(int frames, float dt) {
        // Scaled and unscaled time advance together, so the results don't depend on which clock a
        // tween follows.
        for (int i = 0; i < frames; ++i) tm.Step(dt, dt);
    }
    Transform& tr() { return *go->transform(); }

    TweenManager& tm = TweenManager::Get();
    Ref<GameObject> go;
};

}  // namespace

TEST_F(TransformTweensTest, RotationTakesTheShortestArcForEachStartAngle) {
    // From 350 to 10 the short way is 20 degrees through 0, while plain interpolation of the
    // numbers would pass 180. From 170 to -170 it is the reverse: the path must cross 180, not 0.
    struct Case {
        float start, end, halfway;
    } cases[] = {{350, 10, 0}, {10, 350, 0}, {0, 90, 45}, {90, 0, 45}, {170, -170, 180}};
    for (const Case& c : cases) {
        tr().SetEulerAngles({0, c.start, 0});
        DORotate(tr(), {0, c.end, 0}, 1.0f).SetEase(Ease::Linear);
        Run(1, 0.5f);
        // DeltaAngle compares modulo 360, so a reading of 359.9999 still matches 0.
        EXPECT_NEAR(Mathf::DeltaAngle(c.halfway, tr().eulerAngles().y), 0.0f, 1e-3f) << c.start << " -> " << c.end;
        Run(1, 0.5f);
        EXPECT_NEAR(Mathf::DeltaAngle(c.end, tr().eulerAngles().y), 0.0f, 1e-3f) << c.start << " -> " << c.end;
    }
}

TEST_F(TransformTweensTest, IncrementalRotationKeepsTurningAboutTheSameAxis) {
    // The total turn passes 180 degrees, so a shortest arc taken from the start to the summed
    // angle would turn the wrong way; the loops have to build on one another.
    DOLocalRotate(tr(), {0, 0, 90}, 1.0f).SetRelative().SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    Run(5, 0.5f);  // two and a half loops: 225 degrees about z
    EXPECT_NEAR(Mathf::DeltaAngle(225.0f, tr().localEulerAngles().z), 0.0f, 1e-2f);
    Run(1, 0.5f);
    EXPECT_NEAR(Mathf::DeltaAngle(270.0f, tr().localEulerAngles().z), 0.0f, 1e-2f);
}

TEST_F(TransformTweensTest, MovesTargetTheTransformAndEndWhenItIsDestroyed) {
    Tween move = DOMove(tr(), {4, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Tween scale = DOScale(tr(), 2.0f, 1.0f).SetEase(Ease::Linear);
    EXPECT_EQ(move.Target(), TweenTargetOf(tr()));
    EXPECT_TRUE(tm.IsTweening(TweenTargetOf(tr())));
    Run(1, 0.5f);
    EXPECT_NEAR(tr().position().x, 2.0f, 1e-5f);
    EXPECT_NEAR(tr().localScale().y, 1.5f, 1e-5f);
    // Both tweens are halfway here. Killing with completion counts the two of them and moves them
    // to their end values.
    EXPECT_EQ(DOKill(tr(), /*complete=*/true), 2);
    EXPECT_FLOAT_EQ(tr().position().x, 4.0f);
    EXPECT_FLOAT_EQ(tr().localScale().z, 2.0f);

    Tween back = DOLocalMove(tr(), {0, 0, 0}, 1.0f);
    Object::DestroyImmediate(go.get());
    // The destroyed target is noticed during a step, and the tween ends without counting as
    // complete.
    Run(1, 0.1f);
    EXPECT_FALSE(back.IsActive());
    EXPECT_FALSE(back.IsComplete());
}

TEST_F(TransformTweensTest, AGoneHostEndsItsTweenWithoutCallingIt) {
    bool hostAlive = true;
    int completes = 0, kills = 0;
    float value = 0;
    Tween t = tm.To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
                  .OnComplete([&] { ++completes; })
                  .OnKill([&] { ++kills; });
    // This link is set on the core itself and ends the tween silently, unlike SetLink, whose tween
    // still runs OnKill.
    t.core()->hostLink = [&] { return hostAlive; };
    t.core()->RefreshHooks();
    Run(1, 0.25f);
    EXPECT_GT(value, 0.0f);
    hostAlive = false;
    const float before = value;
    Run(1, 0.25f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(value, before);
    // Neither counter can go below zero, so a sum of 0 proves that neither callback ran.
    EXPECT_EQ(completes + kills, 0);
}
