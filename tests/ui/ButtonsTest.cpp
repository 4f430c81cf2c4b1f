// ButtonEx's squash and spring, appear bounce, click throttle and sound; DragButtonEx's drag
// routing; EventTriggerListener's entries and double clicks; GameHelper's interface operations.
#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/platform/Screen.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Effects.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "ui/ButtonEx.h"
#include "ui/EventTriggerListener.h"
#include "ui/GameHelperUI.h"
#include "ui/PassUIEvent.h"
#include "ui/UIModule.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::RectTransform;
using engine::Vector2;

// Each test gets a fresh engine and an 800 x 600 canvas and calls the pointer handlers itself, so
// there is no event system unless a test creates one. The engine object is declared last: it is
// built before SetUp runs and destroyed before the canvas reference.
class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUIExpandTypes();
        engine::Screen::SetResolution(800, 600, false);
        canvas = GameObject::Create("Canvas", nullptr, &RectTransform::StaticType());
        canvas->AddComponent<engine::Canvas>();
        // Both values are statics that outlive a test. A time far in the past keeps the first
        // click of a test from pairing with the last click of an earlier one as a double click.
        EventTriggerListener::lastTime = -10000.0f;
        EventTriggerListener::lastPos = {};
    }
    void TearDown() override { AudioManager::ResetInstance(); }
    // The centre is given in canvas coordinates whatever the parent, because the parent's position
    // is subtracted first. A child asked for at (200, 300) under a parent at (200, 300) gets the
    // anchored position (0, 0). The raw pointer outlasts the local reference, so callers rely on
    // the hierarchy to keep the object.
    GameObject* Box(const std::string& name, engine::Transform* parent, Vector2 centre, Vector2 size = {100, 100}) {
        Ref<GameObject> go = GameObject::Create(name, parent, &RectTransform::StaticType());
        auto* rt = dynamic_cast<RectTransform*>(go->transform());
        rt->SetSizeDelta(size);
        const engine::Vector3 p = parent->position();
        rt->SetAnchoredPosition({centre.x - p.x, centre.y - p.y});
        go->AddComponent<engine::Image>();
        return go.get();
    }
    // Advances the tweens without running a frame, so a test can sample an exact moment of an
    // animation.
    static void Step(float s) { engine::TweenManager::Get().Step(s, s); }
    static float Scale(const ButtonEx& b) { return b.transform()->localScale().x; }

    Ref<GameObject> canvas;
    engine::ScopedEngine engine_;
};

// The press shrinks the scale by 0.05 within 0.1 s. After the release each half swing takes 0.1 s,
// and each dip is a third of the one before.
TEST_F(ButtonsTest, PressSquashesAndReleaseSpringsBackInHalfSwings) {
    auto* b = Box("B", canvas->transform(), {400, 300})->AddComponent<ButtonEx>();
    engine::PointerEventData e;
    b->OnPointerDown(e);
    Step(0.1f);
    EXPECT_NEAR(Scale(*b), 0.95f, 1e-4);
    b->OnPointerUp(e);
    // Sampled every 0.05 s: back to 1 in 0.1 s, then dips of 0.05 / 3 and 0.05 / 9.
    const float expected[] = {-1, 1.0f, 1.0f - 0.05f / 3, 1.0f, 1.0f - 0.05f / 9, 1.0f};
    // The -1 entry marks a sample that is stepped but not compared, as it falls halfway through
    // the first swing back. The dips are met at 0.15 s (about 0.9833) and 0.25 s (about 0.9944).
    for (int i = 0; i < 6; ++i) {
        Step(0.05f);
        if (expected[i] > 0) {
            EXPECT_NEAR(Scale(*b), expected[i], 1e-4) << "sample " << i;
        }
    }
    // One step past the last swing, with a tighter tolerance, shows that the scale comes to rest
    // at 1.
    Step(0.05f);
    EXPECT_NEAR(Scale(*b), 1.0f, 1e-5);
}

TEST_F(ButtonsTest, ADisabledButtonRunsThePressCallbacksWithoutSquashing) {
    auto* b = Box("B", canvas->transform(), {400, 300})->AddComponent<ButtonEx>();
    // Interactability governs the animation only. Both steps below last 0.1 s, long enough for a
    // squash to show if one had been started.
    b->SetInteractable(false);
    int down = 0, up = 0;
    b->AddPointerDownUpEvent(engine::Callback<>([&] { ++down; }), engine::Callback<>([&] { ++up; }));
    engine::PointerEventData e;
    b->OnPointerDown(e);
    Step(0.1f);
    b->OnPointerUp(e);
    Step(0.1f);
    EXPECT_EQ(down, 1);
    EXPECT_EQ(up, 1);
    EXPECT_FLOAT_EQ(Scale(*b), 1.0f);
}

// Two clicks closer together than the interval run each callback once, while the sound is asked
// for both times. The sound is observed through its log message, not through audio output.
TEST_F(ButtonsTest, ThrottledClicksStillSound) {
    auto* b = Box("B", canvas->transform(), {400, 300})->AddComponent<ButtonEx>();
    b->clickInterval = 0.5f;
    b->clickSound = "Assets/Audio/click.wav";
    int clicks = 0, actions = 0;
    b->AddClickEvent(engine::Callback<>([&] { ++clicks; }));
    b->AddPointerClickEvent(engine::Callback<>([&] { ++actions; }));
    // The message is written at Debug level, so the global minimum is lowered before the capture
    // starts and put back at the end. The checks in between are EXPECTs, so a failing one still
    // lets the test reach the restore.
    const engine::LogLevel before = engine::Debug::MinLevel();
    engine::Debug::SetMinLevel(engine::LogLevel::Debug);
    engine::ScopedLogCapture log;
    engine::PointerEventData e;
    // At 60 frames a second 31 frames are about 0.517 s, just over the 0.5 s interval, so the
    // first click counts.
    engine::FrameDriver::Run(31);  // past the interval since the start
    b->OnPointerClick(e);
    engine::FrameDriver::Run(18);  // 0.3 s later
    b->OnPointerClick(e);
    int sounds = 0;
    // Each exact match adds one, as the comparison converts to 0 or 1.
    for (const auto& t : log->Texts(engine::LogLevel::Debug)) sounds += t == "click sound Assets/Audio/click.wav";
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(sounds, 2);
    engine::Debug::SetMinLevel(before);
}

TEST_F(ButtonsTest, AppearBounceRunsItsDelayAtTimeScaleZero) {
    // This box is here only to take sibling index 0, which makes the button sibling 1 and gives it
    // a delay of 0.1 s.
    Box("First", canvas->transform(), {100, 100});
    GameObject* go = Box("B", canvas->transform(), {400, 300});
    // The object is inactive while the component is added and set up, so that the flag is already
    // true when SetActive(true) enables the button and starts the delay.
    go->SetActive(false);
    auto* b = go->AddComponent<ButtonEx>();
    b->bounceWhenEnable = true;
    engine::Time::SetTimeScale(0.0f);
    go->SetActive(true);
    EXPECT_TRUE(b->delayTweener.IsActive());
    // Sibling 1: 0.1 s of unscaled time, then the bounce is under way (on game time).
    engine::FrameDriver::Run(8);
    // Eight frames are about 0.133 s, past the delay, although the time scale is zero. The bounce
    // tween exists by now but cannot move until game time runs again.
    EXPECT_TRUE(b->tweener.IsActive());
    EXPECT_FLOAT_EQ(Scale(*b), 1.0f) << "game time stands still";
    engine::Time::SetTimeScale(1.0f);
    engine::FrameDriver::Run(3);
    EXPECT_GT(Scale(*b), 1.0f);
    // The upper bound is the peak of the bounce, 1 + 0.05 * 1.5 = 1.075, plus a small allowance
    // for rounding.
    EXPECT_LE(Scale(*b), 1.0f + 0.05f * 1.5f + 1e-4f);
}

TEST_F(ButtonsTest, LabelColoursFollowTheDisabledState) {
    GameObject* go = Box("B", canvas->transform(), {400, 300});
    Ref<GameObject> label = GameObject::Create("Label", go->transform(), &RectTransform::StaticType());
    auto* text = label->AddComponent<engine::Text>();
    auto* shadow = label->AddComponent<engine::Shadow>();
    // As in the bounce test, the button is configured while inactive, so enabling it already sees
    // the label and its disabled colour.
    go->SetActive(false);
    auto* b = go->AddComponent<ButtonEx>();
    b->controlText = Ref<engine::Text>(text);
    b->textDisableColor = {0.5f, 0.5f, 0.5f, 1};
    go->SetActive(true);
    // The test never assigns the shadow or its disabled colour: the button finds the component on
    // the label's object, and the colour is its default.
    EXPECT_EQ(b->textShadow.get(), shadow);
    EXPECT_EQ(b->textShadowDisableColor, (engine::Color{1, 1, 1, 0.5f}));
    b->SetInteractable(false);
    EXPECT_EQ(text->color(), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(shadow->effectColor, (engine::Color{1, 1, 1, 0.5f}));
    b->SetInteractable(true);
    EXPECT_EQ(text->color(), engine::Color::white());
}

// With no handler the drag goes on to the scroll rect. A handler that returns false stops it
// there, so the scroll rect never learns that the drag ended and still reports dragging.
TEST_F(ButtonsTest, DragButtonPassesDragsUnlessItsHandlerKeepsThem) {
    GameObject* view = Box("View", canvas->transform(), {400, 300}, {300, 300});
    Ref<GameObject> content = GameObject::Create("Content", view->transform(), &RectTransform::StaticType());
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->SetContent(Ref<RectTransform>(dynamic_cast<RectTransform*>(content->transform())));
    auto* b = Box("B", content->transform(), {400, 300})->AddComponent<DragButtonEx>();
    b->parentScrollRect = Ref<engine::ScrollRect>(scroll);
    engine::PointerEventData e;
    e.position = {400, 300};
    b->OnBeginDrag(e);
    EXPECT_TRUE(scroll->isDragging());
    e.dragging = true;
    int clicks = 0;
    b->onClick().AddListener(engine::Callback<>([&] { ++clicks; }));
    b->OnPointerClick(e);
    EXPECT_EQ(clicks, 0) << "no click while dragging";
    // The arguments stand for begin, drag and end, and only the end gets a handler.
    b->AddDragEvent(nullptr, nullptr, [](engine::PointerEventData*) { return false; });
    b->OnEndDrag(e);
    EXPECT_TRUE(scroll->isDragging()) << "the handler kept the end to itself";
}

TEST_F(ButtonsTest, DoubleClicksShareOneLastClick) {
    GameObject* a = Box("A", canvas->transform(), {200, 300});
    int doubles = 0;
    EventTriggerListener::AddDoubleClickEvent(a, EventTriggerListener::Action([&](engine::BaseEventData*) { ++doubles; }));
    engine::EventTrigger* t = EventTriggerListener::Get(a);
    engine::PointerEventData e;
    e.position = {200, 300};
    // Runs frames up to an absolute frame number, then sends the click straight to the trigger.
    // Calls must use rising numbers, since a frame already passed adds no time.
    auto clickAt = [&](int frame) {
        while (engine::Time::frameCount() < frame) engine::FrameDriver::RunFrame();
        t->OnEvent(engine::EventTriggerType::PointerClick, e);
    };
    // 60 frames a second: 0.15 s = 9 frames, 0.04 s between frames 2 and 3, 0.3 s = 18.
    clickAt(10);
    // A double click does not replace the stored click. If frame 19 or 21 had become the last
    // click, the one at frame 30 would come 11 or 9 frames later and count as a double; measured
    // from frame 10 it is 20 frames, over the limit of 18.
    clickAt(19);
    EXPECT_EQ(doubles, 1);
    clickAt(21);  // 0.19 s after the first, which stays the last click
    EXPECT_EQ(doubles, 2);
    clickAt(30);  // 0.33 s after the first: a new last click
    EXPECT_EQ(doubles, 2);
    clickAt(35);
    EXPECT_EQ(doubles, 3);
}

// Listeners are grouped into one entry per event type. The same click action is registered twice
// on purpose, so a single click runs it twice.
TEST_F(ButtonsTest, ListenerEntriesByType) {
    GameObject* a = Box("A", canvas->transform(), {200, 300});
    int clicks = 0, downs = 0;
    EventTriggerListener::Action click([&](engine::BaseEventData*) { ++clicks; });
    EventTriggerListener::Action down([&](engine::BaseEventData*) { ++downs; });
    EXPECT_FALSE(GameHelperUI::RegCall(a, click).empty());
    GameHelperUI::RegTriggerTypeCall(a, engine::EventTriggerType::PointerDown, down);
    EventTriggerListener::AddClickEvent(a, click);
    engine::EventTrigger* t = a->GetComponent<engine::EventTrigger>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->triggers.size(), 2u) << "the second click listener joins the first entry";
    engine::PointerEventData e;
    engine::ExecuteEvents::Execute(a, e, engine::EventTriggerType::PointerClick);
    EXPECT_EQ(clicks, 2);
    // Removing takes away one registration, not every copy of the action, so the next click raises
    // the count from 2 to 3.
    EventTriggerListener::RemoveEvent(a, engine::EventTriggerType::PointerClick, click);
    engine::ExecuteEvents::Execute(a, e, engine::EventTriggerType::PointerClick);
    EXPECT_EQ(clicks, 3);
    // This empties the listeners but keeps the entries: nothing runs any more, yet the trigger
    // still has two.
    EventTriggerListener::RemoveAllEvent(a);
    engine::ExecuteEvents::Execute(a, e, engine::EventTriggerType::PointerClick);
    engine::ExecuteEvents::Execute(a, e, engine::EventTriggerType::PointerDown);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(t->triggers.size(), 2u);
}

TEST_F(ButtonsTest, PointerOverAndRaycastTargets) {
    GameObject* a = Box("A", canvas->transform(), {200, 300});
    GameObject* child = Box("Child", a->transform(), {200, 300}, {20, 20});
    GameObject* hidden = Box("Hidden", a->transform(), {200, 300}, {20, 20});
    hidden->SetActive(false);
    Ref<GameObject> other = GameObject::Create("Other", nullptr, &RectTransform::StaticType());
    auto* otherCanvas = other->AddComponent<engine::Canvas>();
    // No frame runs in this test, so the canvases must be brought up to date by hand before
    // anything can be hit.
    engine::Canvas::ForceUpdateCanvases();
    auto* c = canvas->GetComponent<engine::Canvas>();
    EXPECT_TRUE(GameHelperUI::IsPointerOverUIObject(c, {200, 300}));
    EXPECT_FALSE(GameHelperUI::IsPointerOverUIObject(c, {600, 300}));
    EXPECT_FALSE(GameHelperUI::IsPointerOverUIObject(otherCanvas, {200, 300}));
    EXPECT_FALSE(GameHelperUI::IsPointerOverUIObject()) << "no event system";
    // The change reaches the object and its active children. The hidden child keeps its flag, but
    // being inactive it cannot be hit, which is why the final query finds nothing.
    GameHelperUI::SetRaycastTarget(a, false);
    EXPECT_FALSE(a->GetComponent<engine::Image>()->raycastTarget());
    EXPECT_FALSE(child->GetComponent<engine::Image>()->raycastTarget());
    EXPECT_TRUE(hidden->GetComponent<engine::Image>()->raycastTarget()) << "inactive children are skipped";
    EXPECT_FALSE(GameHelperUI::IsPointerOverUIObject(c, {200, 300}));
}

}  // namespace

namespace {

// A top layer over a button: the press, release and click it passes on reach the button under
// it; a click without a passed press is not sent; destroyed objects leave the list quietly.
TEST_F(ButtonsTest, PassedEventsReachWhatLiesUnderTheLayer) {
    Ref<GameObject> es = GameObject::Create("EventSystem");
    es->AddComponent<engine::EventSystem>();
    GameObject* under = Box("Under", canvas->transform(), {400, 300});
    auto* button = under->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick().AddListener(engine::Callback<>([&] { ++clicks; }));
    // Created after the button under the same canvas, the layer is the later sibling and lies on
    // top. Its size covers the whole screen.
    GameObject* layer = Box("Layer", canvas->transform(), {400, 300}, {800, 600});
    engine::Canvas::ForceUpdateCanvases();
    PassUIEvent* pass = PassUIEvent::Instance();
    // The instance is shared between tests, so entries left by earlier use are dropped first.
    pass->pointerDownBtnList.clear();
    std::vector<int> executed;
    pass->onFirstExecute = engine::Callback<int>([&](int t) { executed.push_back(t); });
    engine::PointerEventData e;
    e.position = {400, 300};
    // The raycast result is filled in by hand, because no input module runs to find the layer.
    e.pointerCurrentRaycast.gameObject = Ref<GameObject>(layer);

    EXPECT_TRUE(pass->PassClickEvent(&e));
    EXPECT_EQ(clicks, 0) << "no press was passed";
    EXPECT_TRUE(pass->PassPointerDownEvent(&e));
    EXPECT_EQ(button->currentSelectionState(), engine::SelectionState::Pressed);
    EXPECT_TRUE(pass->PassPointerUpEvent(&e));
    EXPECT_TRUE(pass->PassClickEvent(&e));
    EXPECT_EQ(clicks, 1);
    // One number for each event delivered, in the order down, up, click. The click without a press
    // returned true but left no number.
    EXPECT_EQ(executed, (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(pass->PassDragEvent(&e));
    EXPECT_FALSE(pass->PassPointerDownEvent(nullptr));
    // Nothing under the layer: a release goes to every listed object, and reports false.
    e.position = {10, 590};
    Ref<GameObject> gone = GameObject::Create("Gone");
    // The object is listed first and destroyed afterwards, so the list holds a reference to a dead
    // object when the release goes through it.
    pass->pointerDownBtnList.push_back(gone);
    engine::Object::DestroyImmediate(gone);
    EXPECT_FALSE(pass->PassPointerUpEvent(&e));
    EXPECT_TRUE(pass->pointerDownBtnList.empty());
    // The callback captures a local vector by reference and the instance outlives this test, so it
    // must be cleared before returning.
    pass->onFirstExecute = {};
}

}  // namespace
