// The pointer events the event system sends (enter and exit, press, drag past the
// threshold, drop, click, scroll), what stops a raycast (raycasters, masks), the controls'
// states, and ExecuteEvents on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Raycasting.h"
#include "tests/engine/ui/PointerFixture.h"

using namespace engine;

namespace {

// Schedules pointer input by frame number, runs that many frames and compares what the handlers
// heard with an exact list. The handlers are components that append "name:Event" to the vector
// gLog points at, so one log holds the order across several objects. The fixture points gLog at
// its own log once the base set-up is done, and resets it when the test ends. The raycast and
// ExecuteEvents tests call the engine directly and run no frames.
std::vector<std::string>* gLog = nullptr;

// Hears every pointer event and writes "object:Event" to the log.
class EventLog : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler,
                 public IScrollHandler {
    ENGINE_OBJECT(EventLog, Behaviour)
    void Note(const char* what) {
        // gLog is null outside a test body. The log belongs to the derived fixture and is
        // destroyed before the base's engine_, so an event sent while the engine shuts down must
        // find null here, not a dead vector.
        if (gLog) gLog->push_back(gameObject()->name() + ":" + what);
    }
    void OnPointerEnter(PointerEventData&) override { Note("Enter"); }
    void OnPointerExit(PointerEventData&) override { Note("Exit"); }
    void OnPointerDown(PointerEventData&) override { Note("Down"); }
    void OnPointerUp(PointerEventData&) override { Note("Up"); }
    void OnPointerClick(PointerEventData& d) override {
        Note("Click");
        lastClickCount = d.clickCount;
    }
    void OnInitializePotentialDrag(PointerEventData&) override { Note("Potential"); }
    void OnBeginDrag(PointerEventData&) override { Note("BeginDrag"); }
    void OnDrag(PointerEventData& d) override {
        Note("Drag");
        // Deltas are summed over the whole drag, so a test can compare the total with the distance
        // moved and notice a lost or doubled step.
        dragged.x += d.delta.x;
        dragged.y += d.delta.y;
    }
    void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }
    void OnDrop(PointerEventData&) override { Note("Drop"); }
    void OnScroll(PointerEventData& d) override {
        Note("Scroll");
        scrolled = d.scrollDelta.y;
    }
    Vector2 dragged;
    float scrolled = 0.0f;
    int lastClickCount = 0;
};

const TypeInfo& EventLog::StaticType() {
    // A function-local static: the type is built on the first call, and later calls return the
    // same reference.
    static const TypeInfo& type = TypeInfo::Build<EventLog, Behaviour>("PointerEventsTestLog");
    return type;
}

// Hears only drops (a drop target that is not draggable).
class DropOnly : public Behaviour, public IDropHandler {
    ENGINE_OBJECT(DropOnly, Behaviour)
    void OnDrop(PointerEventData&) override {
        if (gLog) gLog->push_back(gameObject()->name() + ":Drop");
    }
};

const TypeInfo& DropOnly::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<DropOnly, Behaviour>("PointerEventsTestDropOnly");
    return type;
}

// Records each state change a control makes.
class StateLog : public Button {
    ENGINE_OBJECT(StateLog, Button)
    std::vector<SelectionState> states;

protected:
    // Only records. Button's own transition is not called, so no visual change takes part in these
    // tests.
    void DoStateTransition(SelectionState state, bool) override { states.push_back(state); }
};

const TypeInfo& StateLog::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<StateLog, Button>("PointerEventsTestStateLog");
    return type;
}

class PointerEventsTest : public PointerTest {
protected:
    void SetUp() override {
        PointerTest::SetUp();
        gLog = &log;
    }
    // Must run before the log dies with the fixture; see the null check in Note.
    void TearDown() override { gLog = nullptr; }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(PointerEventsTest, PressMoveReleaseWithAndWithoutADrag) {
    // Moving less than the threshold is still a click; moving past it drags and drops,
    // and the press is not a click any more.
    struct Case {
        float dx;
        Log expected;
    };
    // The two distances lie either side of the default threshold. At 9 px the release gives Up and
    // Click. At 11 px it gives Up, Drop and EndDrag in that order, and A gets the drop because the
    // pointer is still over it. Root hears Enter, as an ancestor of the object hit, but A handles
    // the press, so it goes no further up.
    const Case cases[] = {
        {9.0f, {"A:Enter", "Root:Enter", "A:Down", "A:Potential", "A:Up", "A:Click"}},
        {11.0f,
         {"A:Enter", "Root:Enter", "A:Down", "A:Potential", "A:BeginDrag", "A:Drag", "A:Up", "A:Drop", "A:EndDrag"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dx);
        log.clear();
        Canvas* c = MakeCanvas("C", 0);
        Image* root = Box("Root", c, {400, 300}, {600, 400});
        root->gameObject()->AddComponent<EventLog>();  // hears enter, not the press
        auto* a = Box("A", root, {200, 200}, {100, 100})->gameObject()->AddComponent<EventLog>();
        // The cases share one engine whose frame count keeps rising, so the script starts at the
        // next frame to run instead of at frame 1.
        const int f = Input::frameCount() + 1;
        input->PointerDown(f, 200, 200);
        input->PointerMove(f + 1, 200 + k.dx, 200);
        input->PointerUp(f + 2, 200 + k.dx, 200);
        RunFrames(3);
        EXPECT_EQ(log, k.expected);
        // The one move both crosses the threshold and delivers the first Drag, so its full 11 px
        // must arrive. In the 9 px case OnDrag is not called and the sum stays 0.
        EXPECT_EQ(a->dragged.x, k.dx > 10 ? k.dx : 0.0f) << "drag deltas add up to the movement";
        Object::DestroyImmediate(c->gameObject());
        // Root covers x 100 to 700 and y 100 to 500, so this parks the pointer outside it. The
        // next case then starts with a fresh Enter on its new objects.
        input->PointerMove(Input::frameCount() + 1, 790, 590);
        RunFrames(1);
    }
}

TEST_F(PointerEventsTest, DragAcrossObjectsExitsEntersAndDropsOnTheTarget) {
    Canvas* c = MakeCanvas("C", 0);
    Image* panel = Box("Panel", c, {400, 300}, {700, 500});
    panel->gameObject()->AddComponent<EventLog>();
    Box("Source", panel, {150, 300})->gameObject()->AddComponent<EventLog>();
    Box("Target", panel, {600, 300})->gameObject()->AddComponent<DropOnly>();
    // Source covers x 100 to 200, Target 550 to 650 and Panel 50 to 750. The pointer never leaves
    // Panel, hence no Panel:Exit. BeginDrag, the five Drags (one for each move) and Up go to
    // Source, where the press began, although the pointer is elsewhere by then.
    input->Drag(1, 150, 300, 600, 300, 5);  // down 1, moves 2..6, up 7
    RunFrames(8);
    // The pointer leaves the source on the first move, before the drag begins there.
    const Log expected = {"Source:Enter", "Panel:Enter", "Source:Down", "Source:Potential", "Source:Exit",
                          "Source:BeginDrag", "Source:Drag", "Source:Drag", "Source:Drag", "Source:Drag",
                          "Source:Drag", "Source:Up", "Target:Drop", "Source:EndDrag"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(events->pointerEventData().dragging);
    // Target is Panel's second child. DropOnly has no enter handler, so the log can't show that
    // the pointer entered it; pointerEnter does.
    EXPECT_EQ(events->pointerEventData().pointerEnter.get(), c->transform()->GetChild(0)->GetChild(1)->gameObject());
}

TEST_F(PointerEventsTest, ThresholdCountsFromThePressInCanvasPixels) {
    // The threshold is in screen pixels, whatever the canvas scale; a lower threshold starts
    // drags sooner.
    struct Case {
        int threshold;
        float dy;
        bool drags;
    };
    // The case of 10 against 10 fixes the boundary: reaching the threshold is enough to start a
    // drag. With a scale of 2, a move of 11 screen pixels is 5.5 canvas units, so the third case
    // would not drag if the distance were measured in those units.
    const Case cases[] = {{10, 9, false}, {10, 10, true}, {10, 11, true}, {3, 4, true}, {0, 0.5f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.threshold << " " << k.dy);
        log.clear();
        events->SetPixelDragThreshold(k.threshold);
        Canvas* c = MakeCanvas("C", 0);
        c->SetScaleFactor(2.0f);
        // Applies the new scale before Box reads the canvas position. Box assumes a scale of 1,
        // but A sits at the centre of the 800 by 600 screen, where its offset is zero and scaling
        // can't shift it.
        Canvas::ForceUpdateCanvases();
        auto* a = Box("A", c, {400, 300}, {50, 50})->gameObject()->AddComponent<EventLog>();
        const int f = Input::frameCount() + 1;
        input->PointerDown(f, 400, 300);
        input->PointerMove(f + 1, 400, 300 + k.dy);
        input->PointerUp(f + 2, 400, 300 + k.dy);
        RunFrames(3);
        // Just the presence of two entries is tested, so enters and exits left over from the
        // previous case don't matter. A press ends as either a drag or a click, so the two results
        // must be opposite.
        const bool began = std::find(log.begin(), log.end(), "A:BeginDrag") != log.end();
        const bool clicked = std::find(log.begin(), log.end(), "A:Click") != log.end();
        EXPECT_EQ(began, k.drags);
        EXPECT_EQ(clicked, !k.drags);
        (void)a;
        Object::DestroyImmediate(c->gameObject());
    }
}

TEST_F(PointerEventsTest, WheelScrollsTheNearestScrollHandlerUnderThePointer) {
    Canvas* c = MakeCanvas("C", 0);
    auto* list = Box("List", c, {400, 300}, {300, 300})->gameObject()->AddComponent<EventLog>();
    Box("Row", list, {400, 300}, {300, 50});  // no handler: the list above it hears
    input->PointerMove(1, 400, 300);
    input->Scroll(2, -3.0f);
    input->PointerMove(3, 10, 10);
    input->Scroll(4, 5.0f);  // over nothing: no one hears
    RunFrames(5);
    EXPECT_EQ(log, (Log{"List:Enter", "List:Scroll", "List:Exit"}));
    // Still the value from frame 2: the 5.0 sent at frame 4 did not reach the list.
    EXPECT_EQ(list->scrolled, -3.0f);
}

TEST_F(PointerEventsTest, QuickSecondPressOnTheSameObjectCountsTwoClicks) {
    Canvas* c = MakeCanvas("C", 0);
    auto* a = Box("A", c, {200, 200})->gameObject()->AddComponent<EventLog>();
    input->Click(1, 200, 200);
    input->Click(3, 200, 200);
    // A click takes two frames, down and then up, so this covers frames 1 and 2, and the next call
    // covers 3 and 4. Stopping in between lets the count be read after each click.
    RunFrames(2);
    EXPECT_EQ(a->lastClickCount, 1);
    RunFrames(2);
    EXPECT_EQ(a->lastClickCount, 2) << "simulated frames are far closer than the double-click window";
}

TEST_F(PointerEventsTest, RaycastersAndMasksDecideWhatIsHit) {
    struct Case {
        const char* what;
        void (*setup)(Canvas& canvas, Image& mask);
        std::vector<std::string> inside, outside;  // hits inside and outside the mask's rectangle
    };
    // A canvas without a raycaster can be hit, while one with a disabled raycaster can't. An
    // enabled mask of either kind cuts off Inner where it pokes out; a disabled RectMask2D cuts
    // nothing.
    const Case cases[] = {
        {"no raycaster, no mask", [](Canvas&, Image&) {}, {"Inner", "Mask"}, {"Inner"}},
        {"enabled raycaster", [](Canvas& c, Image&) { c.gameObject()->AddComponent<GraphicRaycaster>(); },
         {"Inner", "Mask"}, {"Inner"}},
        {"disabled raycaster",
         [](Canvas& c, Image&) { c.gameObject()->AddComponent<GraphicRaycaster>()->SetEnabled(false); }, {}, {}},
        {"RectMask2D", [](Canvas&, Image& m) { m.gameObject()->AddComponent<RectMask2D>(); }, {"Inner", "Mask"}, {}},
        {"disabled RectMask2D",
         [](Canvas&, Image& m) { m.gameObject()->AddComponent<RectMask2D>()->SetEnabled(false); },
         {"Inner", "Mask"}, {"Inner"}},
        {"Mask", [](Canvas&, Image& m) { m.gameObject()->AddComponent<Mask>(); }, {"Inner", "Mask"}, {}},
        {"Mask without its graphic",
         [](Canvas&, Image& m) {
             m.gameObject()->AddComponent<Mask>();
             // With its graphic off, the mask stops clipping and its own image is no longer hit,
             // so both points give Inner alone.
             m.SetEnabled(false);
         },
         {"Inner"}, {"Inner"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas* c = MakeCanvas("C", 0);
        Image* mask = Box("Mask", c, {300, 300}, {100, 100});
        // Mask covers x 250 to 350 and Inner 280 to 380, so x 300 lies in both and x 370 in Inner
        // alone.
        Box("Inner", mask, {330, 300}, {100, 20});  // pokes out 30 px to the right
        k.setup(*c, *mask);
        EXPECT_EQ(HitNames({300, 300}), k.inside);
        EXPECT_EQ(HitNames({370, 300}), k.outside);
        Object::DestroyImmediate(c->gameObject());
    }
}

TEST_F(PointerEventsTest, ControlStatesFollowPointerSelectionAndInteractable) {
    Canvas* c = MakeCanvas("C", 0);
    auto* b = Box("B", c, {200, 200})->gameObject()->AddComponent<StateLog>();
    // Drops whatever transitions were recorded while the component was being added, so the list
    // starts with the pointer's first effect.
    b->states.clear();
    input->PointerMove(1, 200, 200);  // Highlighted
    input->PointerDown(2, 200, 200);  // selected, then Pressed
    input->PointerUp(3, 200, 200);    // Selected
    input->PointerMove(4, 700, 500);  // still Selected when the pointer leaves
    input->Click(5, 700, 500);        // a press on nothing deselects: Normal
    RunFrames(6);
    b->SetInteractable(false);
    using S = SelectionState;
    // Selected comes before Pressed because the press selects first. The move away at frame 4 adds
    // no entry, as selection outlasts hovering. Disabled follows from SetInteractable at once,
    // without another frame.
    EXPECT_EQ(b->states, (std::vector<S>{S::Highlighted, S::Selected, S::Pressed, S::Selected, S::Normal, S::Disabled}));
    EXPECT_EQ(b->currentSelectionState(), S::Disabled);
}

TEST_F(PointerEventsTest, ExecuteRunsOwnHandlersHierarchyFindsTheNearest) {
    Canvas* c = MakeCanvas("C", 0);
    Image* parent = Box("Parent", c, {200, 200});
    parent->gameObject()->AddComponent<EventLog>();
    Image* child = Box("Child", parent, {200, 200});
    auto* off = child->gameObject()->AddComponent<EventLog>();
    off->SetEnabled(false);  // a disabled handler does not hear
    PointerEventData data;
    GameObject* childGo = child->gameObject();
    // Execute looks at the given object alone. Its one handler is disabled, so it returns false
    // and does not try the parent.
    EXPECT_FALSE(ExecuteEvents::Execute(childGo, data, EventTriggerType::PointerClick));
    EXPECT_FALSE(ExecuteEvents::CanHandle(childGo, EventTriggerType::PointerClick));
    EXPECT_EQ(ExecuteEvents::GetEventHandler(childGo, EventTriggerType::PointerClick), parent->gameObject());
    // Returns the object that handled the event. GetEventHandler above finds the same parent but
    // calls nothing, which is why the log ends with a single Click.
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(childGo, data, EventTriggerType::PointerClick), parent->gameObject());
    // EventLog has no submit handler, so the search runs out of parents and gives null.
    EXPECT_EQ(ExecuteEvents::GetEventHandler(childGo, EventTriggerType::Submit), nullptr);
    EXPECT_EQ(log, (Log{"Parent:Click"}));
}

TEST_F(PointerEventsTest, PointerOverAnObjectAsLastProcessed) {
    Canvas* c = MakeCanvas("C", 0);
    Box("A", c, {200, 200});
    input->PointerMove(1, 200, 200);
    input->PointerMove(2, 600, 500);
    // Both moves are already scripted, but the answer belongs to the last frame processed: over A
    // after frame 1, over nothing after frame 2. A has no handlers; being hit is enough.
    RunFrames(1);
    EXPECT_TRUE(events->IsPointerOverGameObject());
    RunFrames(1);
    EXPECT_FALSE(events->IsPointerOverGameObject());
}

}  // namespace
