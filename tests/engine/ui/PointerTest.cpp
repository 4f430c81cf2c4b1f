// Pointer hits on canvas graphics (order, what is not hit) and the presses and clicks the
// event system makes of them, run through the frame driver with a scripted pointer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"
#include "tests/engine/ui/PointerFixture.h"

using namespace engine;

namespace {


// Checks which graphics lie under a screen point and in what order, then what the event system
// makes of presses and releases there. The hit tests ask for a raycast directly and run no frames.
// The others script input by absolute frame number, since each test starts with a fresh engine,
// and advance in steps to look at selection and the pressed object between events. Listeners on
// the controls collect the clicks, often with the frame they came in.
TEST_F(PointerTest, HitsGoTopmostFirst) {
    Canvas* a = MakeCanvas("A", 0);
    Box("Back", a, {200, 200});
    Image* front = Box("Front", a, {200, 200});
    Box("FrontChild", front, {200, 200}, {20, 20});
    Canvas* nested = MakeCanvas("Nested", 10, a->transform());
    // Lets the nested canvas sort by its own order of 10, so Overlay comes before BBox at 5
    // instead of sorting with its parent A at 0.
    nested->SetOverrideSorting(true);
    Box("Overlay", nested, {200, 200}, {40, 40});
    Canvas* b = MakeCanvas("B", 5);
    Box("BBox", b, {200, 200});
    Canvas* low = MakeCanvas("Low", -3);
    Box("LowBox", low, {200, 200});

    // Canvases go from high order to low: 10, 5, 0, -3. Within A, a child lies above its parent
    // and a later sibling above an earlier one, which gives FrontChild, Front, Back.
    EXPECT_EQ(HitNames({200, 200}), (std::vector<std::string>{"Overlay", "BBox", "FrontChild", "Front", "Back", "LowBox"}));
    // Edges belong to the rectangle; a pixel beyond does not.
    EXPECT_EQ(HitNames({250, 150}), (std::vector<std::string>{"BBox", "Front", "Back", "LowBox"}));
    // The 100 px boxes centred on 200 end at x 250, so 251 is just outside.
    EXPECT_TRUE(HitNames({251, 200}).empty());
    EXPECT_TRUE(HitNames({600, 500}).empty());

    std::vector<RaycastResult> hits = events->RaycastAll({200, 200});
    // Stops the test here if the count is wrong, since the lines below index into the vector.
    ASSERT_EQ(hits.size(), 6u);
    EXPECT_EQ(hits[0].sortingOrder, 10);
    EXPECT_EQ(hits[1].sortingOrder, 5);
    EXPECT_EQ(hits[2].sortingOrder, 0);
    EXPECT_EQ(hits[0].graphic.get()->gameObject()->name(), "Overlay");
}

TEST_F(PointerTest, RotatedRectangleIsHitByItsShape) {
    Canvas* c = MakeCanvas("C", 0);
    Image* bar = Box("Bar", c, {400, 300}, {200, 20});
    bar->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // Turned by 90 degrees, the bar covers x 390 to 410 and y 200 to 400. This point is inside
    // only because of the turn, and the next, x 490, was inside only before it.
    EXPECT_EQ(HitNames({400, 390}), (std::vector<std::string>{"Bar"}));
    EXPECT_TRUE(HitNames({490, 300}).empty());
}

TEST_F(PointerTest, HiddenOrUntargetedGraphicsAreNotHit) {
    struct Case {
        const char* what;
        void (*hide)(Image& box, Canvas& canvas);
    };
    const Case cases[] = {
        {"raycastTarget off", [](Image& g, Canvas&) { g.SetRaycastTarget(false); }},
        {"graphic disabled", [](Image& g, Canvas&) { g.SetEnabled(false); }},
        {"object inactive", [](Image& g, Canvas&) { g.gameObject()->SetActive(false); }},
        {"canvas disabled", [](Image&, Canvas& c) { c.SetEnabled(false); }},
        {"canvas object inactive", [](Image&, Canvas& c) { c.gameObject()->SetActive(false); }},
        {"world-space canvas", [](Image&, Canvas& c) { c.SetRenderMode(RenderMode::WorldSpace); }},
    };
    Canvas* under = MakeCanvas("Under", -1);
    Box("Floor", under, {300, 300});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas* c = MakeCanvas("Top", 1);
        Image* box = Box("Box", c, {300, 300});
        // Proves the box can be hit before it is hidden; without this a box that was never hit
        // would pass. Floor, on a lower canvas, must still be found afterwards, so hiding the top
        // one lets the ray through.
        ASSERT_EQ(HitNames({300, 300}), (std::vector<std::string>{"Box", "Floor"}));
        k.hide(*box, *c);
        EXPECT_EQ(HitNames({300, 300}), (std::vector<std::string>{"Floor"}));
        // Removes this case's canvas so the next one again finds just Box and Floor.
        Object::DestroyImmediate(c->gameObject());
    }
}

TEST_F(PointerTest, ClicksNeedDownAndUpOnTheSameInteractableObject) {
    Canvas* c = MakeCanvas("C", 0);
    Button* a = Box("A", c, {100, 100})->gameObject()->AddComponent<Button>();
    Button* b = Box("B", c, {300, 100})->gameObject()->AddComponent<Button>();
    Box("ALabel", a, {100, 100}, {50, 20});  // a label inside A counts as A
    Button* off = Box("Off", c, {500, 100})->gameObject()->AddComponent<Button>();
    off->SetInteractable(false);
    std::vector<std::string> clicks;
    for (Button* button : {a, b, off}) {
        std::string name = button->gameObject()->name();
        // The name is captured by value because it ends with the loop body, while clicks outlives
        // the frames run below. Each entry carries the frame of the release, so "A@3" is the click
        // scripted at frame 2.
        button->onClick().AddListener([&clicks, name] { clicks.push_back(name + "@" + std::to_string(Input::frameCount())); });
    }

    input->Click(2, 100, 100);         // A: down 2, up 3
    input->PointerDown(5, 100, 100);   // down on A ...
    input->PointerMove(6, 200, 100);
    input->PointerUp(7, 300, 100);     // ... up on B: no click
    input->Click(9, 300, 100);         // B
    input->Click(12, 500, 100);        // not interactable
    input->PointerDown(15, 300, 100);  // down on B, up on nothing
    input->PointerUp(16, 700, 500);
    input->Click(18, 100, 100);        // on A's label
    // Stops after frame 2, with the button down on A and not yet released. Frame 3 releases it,
    // and the pressed object goes back to null.
    RunFrames(2);
    EXPECT_EQ(events->currentSelectedGameObject(), a->gameObject()) << "the press selects";
    EXPECT_EQ(events->pressedGameObject(), a->gameObject());
    RunFrames(1);
    EXPECT_EQ(events->pressedGameObject(), nullptr);
    // Runs up to frame 12, the press on Off. B had been selected by its press at frame 9, so null
    // here means that selection was cleared.
    RunFrames(9);
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr) << "a press on a non-interactable button deselects";
    RunFrames(8);
    // The releases at frames 7, 13 and 16 add nothing: wrong object, not interactable, and empty
    // space.
    EXPECT_EQ(clicks, (std::vector<std::string>{"A@3", "B@10", "A@19"}));
}

TEST_F(PointerTest, PressedObjectDestroyedBeforeReleaseClicksNothing) {
    Canvas* c = MakeCanvas("C", 0);
    Button* a = Box("A", c, {100, 100})->gameObject()->AddComponent<Button>();
    Button* b = Box("B", c, {100, 100})->gameObject()->AddComponent<Button>();  // on top of A
    int aClicks = 0, bClicks = 0;
    a->onClick().AddListener([&] { ++aClicks; });
    b->onClick().AddListener([&] { ++bClicks; });
    input->Click(1, 100, 100);
    RunFrames(1);
    // The button is down on B at this point. The release at frame 2 then falls on A, which lies
    // under the same point but never received the press.
    Object::DestroyImmediate(b->gameObject());
    RunFrames(2);
    EXPECT_EQ(bClicks, 0);
    EXPECT_EQ(aClicks, 0) << "A was not the object pressed";
}

TEST_F(PointerTest, ClickFocusesAnInputFieldAndAClickElsewhereEndsTheEdit) {
    Canvas* c = MakeCanvas("C", 0);
    Image* box = Box("Field", c, {400, 300}, {300, 40});
    auto* field = box->gameObject()->AddComponent<InputField>();
    std::vector<std::string> ends;
    field->onEndEdit().Add([&](std::string s) { ends.push_back(s); });
    // The text is set before the field has focus and nothing is typed, yet ending the edit still
    // reports "hi", and once.
    field->SetText("hi");
    input->Click(1, 400, 300);
    input->Click(4, 50, 50);
    // Frames 1 and 2 hold the first click. The next three reach frame 5, the end of the click on
    // empty space.
    RunFrames(2);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(events->currentSelectedGameObject(), field->gameObject());
    RunFrames(3);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"hi"}));
}

TEST_F(PointerTest, FirstTouchPressesAndClicksLikeTheMouse) {
    Canvas* c = MakeCanvas("C", 0);
    Button* a = Box("A", c, {100, 100})->gameObject()->AddComponent<Button>();
    std::vector<int> clicks;
    a->onClick().AddListener([&] { clicks.push_back(Input::frameCount()); });
    // The arguments are the frame, the finger's id and the position. The ids differ from touch to
    // touch: the first finger down acts as the pointer whatever its id.
    input->TouchBegin(2, 7, {100, 100});  // a touch held over two frames
    // A covers 50 to 150 both ways, so lifting at (110, 90) is still on A and counts as a click.
    input->TouchEnd(4, 7, {110, 90});
    input->TouchBegin(6, 8, {100, 100});  // a tap inside one frame
    input->TouchEnd(6, 8, {100, 100});
    input->TouchBegin(8, 9, {100, 100});  // cancelled: no click
    input->TouchCancel(9, 9);
    input->TouchBegin(11, 1, {100, 100});  // moves off before it lifts: no click
    input->TouchMove(12, 1, {600, 500});
    input->TouchEnd(13, 1, {600, 500});
    input->TouchBegin(15, 2, {700, 500});  // first finger down on nothing ...
    input->TouchBegin(16, 3, {100, 100});  // ... a second on A is not the pointer
    input->TouchEnd(17, 2, {700, 500});
    input->TouchEnd(19, 3, {100, 100});    // it lifts as the first finger it became: no click
    RunFrames(3);
    EXPECT_EQ(events->currentSelectedGameObject(), a->gameObject());
    RunFrames(17);
    // Frame 4 is the lift of the held touch. Frame 6 is the tap, whose press and release are both
    // handled in that one frame.
    EXPECT_EQ(clicks, (std::vector<int>{4, 6}));
}

TEST_F(PointerTest, OnlyTheCurrentSystemDispatches) {
    EventSystem* second = GameObject::Create("Second")->AddComponent<EventSystem>();
    Canvas* c = MakeCanvas("C", 0);
    Button* a = Box("A", c, {100, 100})->gameObject()->AddComponent<Button>();
    int clicks = 0;
    a->onClick().AddListener([&] { ++clicks; });
    input->Click(1, 100, 100);
    RunFrames(3);
    EXPECT_EQ(clicks, 1) << "two enabled systems, one click";
    // The system made in SetUp came first and stays current, so the second one, though enabled,
    // selects nothing.
    EXPECT_EQ(second->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(events->currentSelectedGameObject(), a->gameObject());
}

}  // namespace
