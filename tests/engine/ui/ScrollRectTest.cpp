// The scroll view driven by the real event system and a scripted pointer: drags over the
// canvas scale, the rubber band past an edge and the spring back, inertia and its decay on
// unscaled time, Clamped and Unrestricted movement, the wheel, StopMovement, normalized
// positions, and onValueChanged once per frame in which the content moved.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/time/Time.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/PointerFixture.h"

using namespace engine;

namespace {

class ScrollRectTest : public PointerTest {
protected:
    // A 200 x 300 window at the screen's centre (400, 300), with a 1000-unit list anchored
    // to its top.
    void Build(float scale = 1.0f) {
        canvas = MakeCanvas("C", 0);
        canvas->SetScaleFactor(scale);
        Canvas::ForceUpdateCanvases();
        Image* view = Box("View", canvas, {400, 300}, {200, 300});
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        Ref<GameObject> go = GameObject::Create("Content", view->transform(), &RectTransform::StaticType());
        content = dynamic_cast<RectTransform*>(go->transform());
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1000});
        content->SetAnchoredPosition({0, 0});
        scroll->SetContent(Ref<RectTransform>(content));
        scroll->SetHorizontal(false);
        scroll->onValueChanged().Add([this](Vector2 v) { changes.push_back({Input::frameCount(), v.y}); });
    }
    float Y() const { return content->anchoredPosition().y; }
    struct Change {
        int frame;
        float value;
    };
    Canvas* canvas = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<Change> changes;
};

// What a pull `over` past the edge of a `view`-long window shows.
float Rubber(float over, float view) { return (1.0f - 1.0f / (std::fabs(over) * 0.55f / view + 1.0f)) * view; }

TEST_F(ScrollRectTest, DragMovesTheContentByThePointerInCanvasUnits) {
    // The drag starts where it passed the threshold (the first 10 px move), so 100 px of
    // pointer move the content 90 px, which is 90 / scale canvas units.
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        Build(scale);
        scroll->SetInertia(false);
        content->SetAnchoredPosition({0, 200});
        const int f = Input::frameCount() + 1;
        input->Drag(f, 400, 250, 400, 350, 10);  // up by 100 px: the list scrolls on
        RunFrames(12);
        EXPECT_NEAR(Y(), 200 + 90 / scale, 1e-3);
        EXPECT_FALSE(scroll->isDragging());
        Object::DestroyImmediate(canvas->gameObject());
    }
}

TEST_F(ScrollRectTest, PullPastTheTopFollowsTheRubberBandThenSpringsBack) {
    Build();
    input->PointerDown(1, 400, 300);
    input->PointerMove(2, 400, 290);  // the threshold: the drag starts here
    input->PointerMove(3, 400, 200);  // 90 past the top
    RunFrames(3);
    EXPECT_NEAR(Y(), -Rubber(90, 300), 1e-3);
    input->PointerUp(4, 400, 200);
    RunFrames(1);
    float last = Y();
    EXPECT_LT(last, 0.0f);
    // Back to the edge, never past it, and at rest within a second.
    const int frames = static_cast<int>(std::ceil(1.0f / Time::unscaledDeltaTime()));
    for (int i = 0; i < frames; ++i) {
        RunFrames(1);
        EXPECT_GE(Y(), last - 1e-4f) << "frame " << i;
        EXPECT_LE(Y(), 0.0f);
        last = Y();
    }
    EXPECT_NEAR(Y(), 0.0f, 0.5f);
    EXPECT_EQ(scroll->velocity().y, 0.0f);
}

TEST_F(ScrollRectTest, MovementTypesPastTheEdge) {
    struct Case {
        ScrollRect::MovementType type;
        float expected;  // after pulling 90 past the top
    };
    const Case cases[] = {{ScrollRect::MovementType::Clamped, 0.0f},
                          {ScrollRect::MovementType::Unrestricted, -90.0f},
                          {ScrollRect::MovementType::Elastic, -Rubber(90, 300)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.type));
        Build();
        scroll->SetMovementType(k.type);
        const int f = Input::frameCount() + 1;
        input->PointerDown(f, 400, 300);
        input->PointerMove(f + 1, 400, 290);
        input->PointerMove(f + 2, 400, 200);
        RunFrames(3);
        EXPECT_NEAR(Y(), k.expected, 1e-3);
        input->PointerUp(Input::frameCount() + 1, 400, 200);
        RunFrames(1);
        Object::DestroyImmediate(canvas->gameObject());
    }
}

TEST_F(ScrollRectTest, InertiaDecaysByTheRatePerSecondOnUnscaledTime) {
    Build();
    content->SetAnchoredPosition({0, 100});
    RunFrames(1);
    Time::SetTimeScale(0.0f);  // paused: the list still glides
    scroll->SetVelocity({0, 400});
    float v = 400, y = 100;
    for (int i = 0; i < 5; ++i) {
        RunFrames(1);
        const float dt = Time::unscaledDeltaTime();
        v *= std::pow(0.135f, dt);
        y += v * dt;
        EXPECT_NEAR(scroll->velocity().y, v, 1e-2) << i;
        EXPECT_NEAR(Y(), y, 1e-2) << i;
    }
    scroll->StopMovement();
    RunFrames(2);
    EXPECT_NEAR(Y(), y, 1e-4) << "stopped";
    Time::SetTimeScale(1.0f);
}

TEST_F(ScrollRectTest, ReleasedDragKeepsGoingThenStops) {
    Build();
    content->SetAnchoredPosition({0, 100});
    input->Drag(1, 400, 200, 400, 400, 10);  // 20 px a frame
    RunFrames(11);
    const float released = Y();
    EXPECT_GT(scroll->velocity().y, 0.0f);
    RunFrames(1);
    EXPECT_GT(Y(), released) << "inertia carries it on after the release";
    RunFrames(600);
    EXPECT_EQ(scroll->velocity().y, 0.0f);
    const float rest = Y();
    RunFrames(3);
    EXPECT_EQ(Y(), rest);
}

TEST_F(ScrollRectTest, OneValueChangedPerFrameTheContentMovedWhoeverMovedIt) {
    Build();
    RunFrames(2);
    changes.clear();
    content->SetAnchoredPosition({0, 350});  // by a script
    content->SetAnchoredPosition({0, 700});  // twice in one frame: one notice
    RunFrames(1);
    RunFrames(2);  // nothing moves
    content->SetSizeDelta({0, 1400});  // resized
    RunFrames(1);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FLOAT_EQ(changes[0].value, 0.0f) << "at the bottom end";
    EXPECT_EQ(changes[1].frame, changes[0].frame + 3);
    EXPECT_NEAR(changes[1].value, 1.0f - 700.0f / 1100.0f, 1e-4);
    changes.clear();
    scroll->SetVelocity({0, -300});
    RunFrames(4);
    ASSERT_EQ(changes.size(), 4u);
    for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i].frame, changes[i - 1].frame + 1);
}

TEST_F(ScrollRectTest, NormalizedPositionReadsAndPlacesTheContent) {
    Build();
    struct Case {
        float y, normalized;
    };
    const Case cases[] = {{0, 1}, {700, 0}, {350, 0.5f}, {175, 0.75f}};
    for (const Case& k : cases) {
        content->SetAnchoredPosition({0, k.y});
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), k.normalized, 1e-5) << k.y;
        content->SetAnchoredPosition({0, 42});
        scroll->SetVerticalNormalizedPosition(k.normalized);
        EXPECT_NEAR(Y(), k.y, 1e-3) << k.normalized;
    }
    // A list shorter than its window has nowhere to go: 0 where it rests, 1 once pulled below.
    content->SetSizeDelta({0, 100});
    content->SetAnchoredPosition({0, 0});
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
    content->SetAnchoredPosition({0, -10});
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
}

TEST_F(ScrollRectTest, WheelScrollsBySensitivity) {
    Build();
    scroll->SetInertia(false);
    scroll->SetScrollSensitivity(10);
    content->SetAnchoredPosition({0, 100});
    input->PointerMove(1, 400, 300);
    input->Scroll(2, -3);  // the wheel turned down: the list goes on
    input->Scroll(4, 2);
    RunFrames(2);
    EXPECT_NEAR(Y(), 130, 1e-4);
    RunFrames(2);
    EXPECT_NEAR(Y(), 110, 1e-4);
}

}  // namespace
