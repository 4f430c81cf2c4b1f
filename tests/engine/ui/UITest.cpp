/*
 * Exercises UI objects through their public calls: rectangle geometry, canvases, graphics,
 * buttons, and templates read from and written to JSON. Most tests hang children under a 400 x 200
 * panel whose pivot is in its middle, so its corners lie at (±200, ±100) and expected positions
 * can be added up by hand. A change to a parent must show in its descendants as soon as they are
 * read. The fixture starts a new engine for each test, so objects and screen size do not carry
 * over.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/platform/Screen.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"

using namespace engine;

namespace {

::testing::AssertionResult Near2(Vector2 a, Vector2 b, float tol = 1e-3f) {
    // The tolerance applies to each axis separately and includes its bound.
    if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

// Members are constructed before SetUp runs, so the types are registered when the engine already
// exists.
class UITest : public ::testing::Test {
protected:
    void SetUp() override { RegisterUITypes(); }
    // Creating the object with RectTransform's type is what makes the cast succeed. The local Ref
    // ends on return and callers get a plain pointer, so they rely on the world to keep the object
    // alive.
    static RectTransform* MakeRect(const std::string& name, Transform* parent = nullptr) {
        Ref<GameObject> go = GameObject::Create(name, parent, &RectTransform::StaticType());
        return dynamic_cast<RectTransform*>(go->transform());
    }
    // A 400 x 200 panel with its pivot in the middle.
    static RectTransform* Panel() {
        RectTransform* p = MakeRect("Panel");
        p->SetSizeDelta({400, 200});
        return p;
    }
    // The engine at its start, in a fresh world, for each test; declared last, so it ends
    // first, while the members its objects may still call back into are there.
    ScopedEngine engine_;
};

}  // namespace

// The size is the parent's size times the anchor span, plus sizeDelta, and the rectangle starts at
// minus pivot times size. For the stretch with a margin, 400 * 1 - 20 = 380 and 200 * 1 - 10 =
// 190, starting at (0, 0) because the pivot is 0. In the last case the vertical span is 0, so the
// height is sizeDelta's 30, and a pivot of 1 puts the bottom at -30.
TEST_F(UITest, RectFromAnchorsPivotAndSizeDelta) {
    RectTransform* panel = Panel();
    EXPECT_EQ(panel->rect(), (Rect{-200, -100, 400, 200}));

    struct Case { Vector2 anchorMin, anchorMax, pivot, sizeDelta; Rect expected; };
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 20}, {-25, -10, 50, 20}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-200, -100, 400, 200}},     // stretched
        {{0, 0}, {1, 1}, {0, 0}, {-20, -10}, {0, 0, 380, 190}},             // stretched with a margin
        {{0, 0.5f}, {1, 0.5f}, {0.5f, 1}, {0, 30}, {-200, -30, 400, 30}},  // horizontal stretch
    };
    for (const Case& c : cases) {
        RectTransform* r = MakeRect("Child", panel);
        r->SetAnchorMin(c.anchorMin);
        r->SetAnchorMax(c.anchorMax);
        r->SetPivot(c.pivot);
        r->SetSizeDelta(c.sizeDelta);
        EXPECT_EQ(r->rect(), c.expected);
    }
}

TEST_F(UITest, AnchoredPositionIsMeasuredFromTheAnchors) {
    RectTransform* panel = Panel();
    RectTransform* corner = MakeRect("Corner", panel);
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetAnchoredPosition({-10, -20});
    // Top-right corner of the panel is (200, 100) in the panel's space.
    EXPECT_EQ(corner->localPosition(), (Vector3{190, 80, 0}));
    // Reading back must undo the sum of anchor point and offset: (190, 80) - (200, 100) = (-10,
    // -20).
    EXPECT_TRUE(Near2(corner->anchoredPosition(), {-10, -20}));
    // Moving the pivot keeps the anchoredPosition (the rectangle moves around it).
    corner->SetPivot({1, 1});
    EXPECT_TRUE(Near2(corner->anchoredPosition(), {-10, -20}));
    // Moving the Transform directly shows in anchoredPosition.
    corner->SetLocalPosition({150, 50, 3});
    // The anchor point is still (200, 100), so (150, 50) reads as (-50, -50). The z value has no
    // anchor and passes through unchanged.
    EXPECT_TRUE(Near2(corner->anchoredPosition(), {-50, -50}));
    EXPECT_EQ(corner->anchoredPosition3D().z, 3.0f);
}

// Positions are stored relative to anchors, so a resize has to move the children and, through a
// stretched child, the grandchildren. The reads come directly after the resize, with no update
// call to hide a stale value.
TEST_F(UITest, ChildrenFollowTheirAnchorsWhenTheParentResizes) {
    RectTransform* panel = Panel();
    RectTransform* corner = MakeRect("Corner", panel);
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetAnchoredPosition({-10, -20});
    RectTransform* fill = MakeRect("Fill", panel);
    fill->SetAnchorMin({0, 0});
    fill->SetAnchorMax({1, 1});
    fill->SetSizeDelta({-20, -20});
    RectTransform* inner = MakeRect("Inner", fill);
    inner->SetAnchorMin({0, 0});
    inner->SetAnchorMax({0, 0});
    inner->SetPivot({0, 0});
    inner->SetAnchoredPosition({5, 5});

    panel->SetSizeDelta({600, 300});
    // The top-right corner is now (300, 150), and adding (-10, -20) gives (290, 130).
    EXPECT_EQ(corner->localPosition(), (Vector3{290, 130, 0}));
    EXPECT_TRUE(Near2(corner->anchoredPosition(), {-10, -20}));
    EXPECT_EQ(fill->rect(), (Rect{-290, -140, 580, 280}));
    // Grandchildren follow too: the bottom-left of Fill moved to (-290, -140).
    EXPECT_EQ(inner->localPosition(), (Vector3{-285, -135, 0}));
    // Panel and Fill both sit at the origin, so the world x equals the local one. This shows that
    // the world transform was refreshed as well as the local position.
    EXPECT_EQ(inner->TransformPoint(Vector3::zero()).x, -285.0f);
}

TEST_F(UITest, OffsetsAndSizeHelpers) {
    RectTransform* panel = Panel();
    RectTransform* r = MakeRect("R", panel);
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({1, 1});
    r->SetSizeDelta({0, 0});
    // Each offset is the distance from an anchor to the matching corner. With full stretch the
    // width is 400 - 10 - 30 = 360 and the height 200 - 20 - 40 = 140. Setting one offset must
    // leave the other corner in place.
    r->SetOffsetMin({10, 20});
    r->SetOffsetMax({-30, -40});
    EXPECT_TRUE(Near2(r->offsetMin(), {10, 20}));
    EXPECT_TRUE(Near2(r->offsetMax(), {-30, -40}));
    EXPECT_EQ(r->rect().width, 360.0f);
    EXPECT_EQ(r->rect().height, 140.0f);
    Vector3 corners[4];
    r->GetLocalCorners(corners);
    // In the panel's space the rectangle spans x -190..170, y -80..60.
    EXPECT_EQ(r->localPosition().x + corners[0].x, -190.0f);
    EXPECT_EQ(r->localPosition().y + corners[2].y, 60.0f);

    RectTransform* s = MakeRect("S", panel);
    s->SetAnchorMin({0, 0});
    s->SetAnchorMax({0.5f, 1});
    // The anchors span half the panel, 200 units, so a width of 300 needs a sizeDelta of 100. The
    // anchors themselves stay as they are.
    s->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    EXPECT_EQ(s->rect().width, 300.0f);
    EXPECT_EQ(s->sizeDelta().x, 100.0f);

    RectTransform* top = MakeRect("Top", panel);
    top->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 50);
    EXPECT_EQ(top->anchorMin().y, 1.0f);
    EXPECT_EQ(top->rect().height, 50.0f);
    // The panel sits at the world origin, so world corners read as panel coordinates. Index 1 is
    // the top left: the inset puts it at 100 - 10 = 90, and the size of 50 puts the bottom at 40.
    top->GetWorldCorners(corners);
    EXPECT_NEAR(corners[1].y, 90.0f, 1e-4f);  // 10 below the panel's top edge at 100
    EXPECT_NEAR(corners[0].y, 40.0f, 1e-4f);
}

TEST_F(UITest, RootCanvasCoversTheScreen) {
    Screen::SetResolution(800, 600, true);
    Ref<GameObject> root = GameObject::Create("Canvas", nullptr, &RectTransform::StaticType());
    Canvas* canvas = root->AddComponent<Canvas>();
    auto* rt = dynamic_cast<RectTransform*>(root->transform());
    EXPECT_EQ(rt->rect(), (Rect{-400, -300, 800, 600}));
    // The root's pivot is in the middle of the screen, so its local position is half the
    // resolution and world coordinates equal pixels from the bottom left.
    EXPECT_EQ(rt->localPosition(), (Vector3{400, 300, 0}));
    EXPECT_TRUE(canvas->isRootCanvas());

    RectTransform* corner = MakeRect("Corner", rt);
    corner->SetAnchorMin({1, 0});
    corner->SetAnchorMax({1, 0});
    corner->SetAnchoredPosition({-50, 50});
    // The anchor is the bottom-right corner at x = 800, and 800 - 50 = 750.
    EXPECT_NEAR(corner->position().x, 750.0f, 1e-3f);

    Screen::SetResolution(1000, 500, true);
    // Brings the canvas up to the new resolution before its rectangle is read. The scale factor
    // further down is read back without such a call.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(rt->rect(), (Rect{-500, -250, 1000, 500}));
    EXPECT_TRUE(Near2(corner->anchoredPosition(), {-50, 50}));
    EXPECT_NEAR(corner->position().x, 950.0f, 1e-3f);
    EXPECT_NEAR(corner->position().y, 50.0f, 1e-3f);

    canvas->SetScaleFactor(2.0f);
    // The rectangle shrinks to 1000 / 2 = 500 units while localScale grows to 2, so the canvas
    // still covers the same pixels.
    EXPECT_EQ(rt->rect().width, 500.0f);
    EXPECT_EQ(rt->localScale(), (Vector3{2, 2, 2}));
    EXPECT_NEAR(corner->position().x, 900.0f, 1e-3f);  // 50 canvas units = 100 pixels

    Ref<GameObject> nested = GameObject::Create("Nested", rt, &RectTransform::StaticType());
    Canvas* inner = nested->AddComponent<Canvas>();
    EXPECT_FALSE(inner->isRootCanvas());
    EXPECT_EQ(inner->rootCanvas(), canvas);
    canvas->SetSortingOrder(5);
    // A nested canvas takes its order from the root until it overrides sorting; after that its own
    // value counts.
    EXPECT_EQ(inner->renderOrder(), 5);
    inner->SetOverrideSorting(true);
    inner->SetSortingOrder(9);
    EXPECT_EQ(inner->renderOrder(), 9);
}

TEST_F(UITest, GraphicsDefaultsAndLimits) {
    Ref<GameObject> canvasObject = GameObject::Create("Canvas", nullptr, &RectTransform::StaticType());
    Canvas* canvas = canvasObject->AddComponent<Canvas>();
    Ref<GameObject> go = GameObject::Create("Icon", canvasObject->transform(), &RectTransform::StaticType());
    Image* image = go->AddComponent<Image>();
    EXPECT_EQ(image->color(), Color::white());
    EXPECT_TRUE(image->raycastTarget());
    EXPECT_EQ(image->fillAmount(), 1.0f);
    EXPECT_EQ(image->canvas(), canvas);
    EXPECT_NE(image->rectTransform(), nullptr);
    // Taken before the two writes, so the final comparison shows that they marked the image as
    // changed.
    unsigned v = image->dirtyVersion();
    image->SetFillAmount(1.7f);
    // Fill amounts are clamped to 0..1, so 1.7 becomes 1 and -3 becomes 0, with no refusal.
    EXPECT_EQ(image->fillAmount(), 1.0f);
    image->SetFillAmount(-3.0f);
    EXPECT_EQ(image->fillAmount(), 0.0f);
    EXPECT_GT(image->dirtyVersion(), v);

    ScopedLogCapture log;
    // An unknown type is refused with a warning and the old value stays, unlike the fill amount,
    // which is clamped.
    image->SetType(static_cast<Image::Type>(9));
    EXPECT_EQ(image->type(), Image::Type::Simple);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Image.type: 9 is not a valid value"));

    Ref<GameObject> label = GameObject::Create("Label", canvasObject->transform(), &RectTransform::StaticType());
    Text* text = label->AddComponent<Text>();
    EXPECT_EQ(text->fontSize(), 14);
    EXPECT_EQ(text->alignment(), TextAnchor::UpperLeft);
    text->SetText("Score: 10");
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetFontSize(-4);
    EXPECT_EQ(text->text(), "Score: 10");
    // A negative size is raised to 0.
    EXPECT_EQ(text->fontSize(), 0);
    // The number matters as well as the name, because template files store the alignment as an
    // integer.
    EXPECT_EQ(static_cast<int>(text->alignment()), 4);
}

// Listeners run in the order they were added, and a press works on the list as it stood at its
// start. The third listener adds one more "late" each time it runs, so the expected calls depend
// on how many presses got through.
TEST_F(UITest, ButtonClickRunsListenersInOrder) {
    Ref<GameObject> go = GameObject::Create("Button", nullptr, &RectTransform::StaticType());
    Button* button = go->AddComponent<Button>();
    std::vector<std::string> calls;
    // The key identifies one listener, so it can be removed later without touching the others.
    CallbackKey second = CallbackKey::Unique();
    button->onClick().AddListener([&] { calls.push_back("first"); });
    button->onClick().AddListener([&] { calls.push_back("second"); }, second);
    button->onClick().AddListener([&] {
        calls.push_back("third");
        // Added while clicking: runs from the next click on.
        button->onClick().AddListener([&] { calls.push_back("late"); });
    });
    EXPECT_TRUE(button->Press());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
    calls.clear();
    EXPECT_TRUE(button->onClick().RemoveListener(second));
    button->Press();
    // Only the "late" added by the first press runs. The one added during this press waits for the
    // next.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "late"}));

    calls.clear();
    // The three ways to refuse a press are tried one at a time, each undone before the next, so
    // that each is shown to be enough alone. A refused press runs no listener and so adds no
    // "late".
    button->SetInteractable(false);
    EXPECT_FALSE(button->Press());
    button->SetInteractable(true);
    button->SetEnabled(false);
    EXPECT_FALSE(button->Press());
    button->SetEnabled(true);
    go->SetActive(false);
    EXPECT_FALSE(button->Press());
    go->SetActive(true);
    EXPECT_TRUE(calls.empty());
    button->onClick().Invoke();  // Invoke itself ignores interactable, as in the engines
    // The four are first, third and the two "late" listeners left by the two successful presses.
    EXPECT_EQ(calls.size(), 4u);

    button->onClick().RemoveAllListeners();
    EXPECT_EQ(button->onClick().GetListenerCount(), 0u);
}

// The throwing listener comes first, so the counter reaches 1 only if the call goes on past it.
// The exception must not leave Press; it ends up in the log, and the capture therefore has to
// exist before the press.
TEST_F(UITest, ThrowingListenerIsLoggedAndOthersRun) {
    Ref<GameObject> go = GameObject::Create("Button", nullptr, &RectTransform::StaticType());
    Button* button = go->AddComponent<Button>();
    int after = 0;
    button->onClick().AddListener([] { throw std::runtime_error("listener failed"); });
    button->onClick().AddListener([&] { ++after; });
    ScopedLogCapture log;
    button->Press();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log->Contains(LogLevel::Exception, "listener failed"));
}

// Follows one template through parsing, copying, writing and parsing again. Positions and
// component values are compared at each stage, so a member lost on the way shows up where it was
// dropped.
TEST_F(UITest, TemplateFileWithRectsAndComponents) {
    const char* text = R"({
      "name": "Root", "rect": {"sizeDelta": [400, 200]},
      "children": [
        {"name": "Overlay", "rect": {}, "components": [{"type": "Canvas", "sortingOrder": 3}]},
        {"name": "Bar", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                 "anchoredPosition": [0, 10], "sizeDelta": [-20, 16]},
         "components": [{"type": "Image", "fillAmount": 0.25, "color": [1, 0, 0, 1], "imageType": 3}]},
        {"name": "Label", "rect": {},
         "components": [{"type": "Text", "text": "Hello", "fontSize": 24, "alignment": 4}]},
        {"name": "Ok", "components": [{"type": "Button", "interactable": false}]}
      ]})";
    std::string error;
    Ref<GameObject> root = SceneObjectFile::ParseTemplate(text, "ui.json", &error);
    // Stops here with the parser's own message, since everything below reads through root.
    ASSERT_TRUE(root) << error;
    Canvas* overlay = root->transform()->Find("Overlay")->GetComponent<Canvas>();
    EXPECT_EQ(overlay->sortingOrder(), 3);
    // No Canvas above it: a root canvas, covering the screen wherever it hangs.
    EXPECT_TRUE(overlay->isRootCanvas());
    // 1280 x 720 is the screen size of the new engine. The 400 x 200 root above it plays no part.
    EXPECT_EQ(dynamic_cast<RectTransform*>(overlay->transform())->rect(), (Rect{-640, -360, 1280, 720}));
    Transform* bar = root->transform()->Find("Bar");
    ASSERT_NE(bar, nullptr);
    auto* barRect = dynamic_cast<RectTransform*>(bar);
    ASSERT_NE(barRect, nullptr);
    EXPECT_TRUE(Near2(barRect->anchoredPosition(), {0, 10}));
    // Anchors from 0 to 1 span the root's 400, and the sizeDelta of -20 leaves 380.
    EXPECT_EQ(barRect->rect().width, 380.0f);
    Image* image = bar->GetComponent<Image>();
    EXPECT_EQ(image->fillAmount(), 0.25f);
    // The file stores the image type as a number, and 3 stands for Filled.
    EXPECT_EQ(image->type(), Image::Type::Filled);
    EXPECT_EQ(image->color(), Color::red());
    Text* label = root->transform()->Find("Label")->GetComponent<Text>();
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_EQ(label->alignment(), TextAnchor::MiddleCenter);
    EXPECT_FALSE(root->transform()->Find("Ok")->GetComponent<Button>()->interactable());

    // Instantiate keeps every placement, the root's included.
    Ref<GameObject> copy = Object::Instantiate(root);
    auto* copyBar = dynamic_cast<RectTransform*>(copy->transform()->Find("Bar"));
    ASSERT_NE(copyBar, nullptr);
    // Both positions are (0, -90): the anchor is on the root's bottom edge at -100, and the
    // anchored position adds 10.
    EXPECT_EQ(copyBar->localPosition(), barRect->localPosition());
    EXPECT_EQ(copy->transform()->localPosition(), root->transform()->localPosition());
    EXPECT_EQ(copyBar->GetComponent<Image>()->fillAmount(), 0.25f);
    EXPECT_EQ(copyBar->GetComponent<Image>()->type(), Image::Type::Filled);
    // Written back out, the component keeps its type name.
    std::string written = SceneObjectFile::Write(*root);
    EXPECT_NE(written.find("\"type\": \"Image\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"imageType\": 3"), std::string::npos) << written;
    // Reading the written text back shows that the output is valid input and that the placement
    // survives the round trip.
    Ref<GameObject> reread = SceneObjectFile::ParseTemplate(written, "written.json", &error);
    ASSERT_TRUE(reread) << error;
    auto* rereadBar = dynamic_cast<RectTransform*>(reread->transform()->Find("Bar"));
    ASSERT_NE(rereadBar, nullptr);
    EXPECT_EQ(rereadBar->localPosition(), barRect->localPosition());
    EXPECT_EQ(rereadBar->rect(), barRect->rect());

    // A member that RectTransform does not have is a load error naming it.
    std::string bad;
    Ref<GameObject> none = SceneObjectFile::ParseTemplate(R"({"name": "X", "rect": {"anchor": [0, 0]}})", "bad.json", &bad);
    // A failed parse returns an empty Ref and puts the reason in the error string, with the file
    // name given by the caller.
    EXPECT_FALSE(none);
    EXPECT_NE(bad.find("bad.json"), std::string::npos) << bad;
    EXPECT_NE(bad.find("anchor"), std::string::npos) << bad;
}

// The second argument of SetParent decides what is kept: false keeps the anchored placement and
// lets the world position change, true keeps the world position and works out a new anchored one.
// Panel and Other both sit at the world origin, so the local coordinates in either are also world
// coordinates.
TEST_F(UITest, NewParentKeepsAnchoredPositionOrWorldPlacement) {
    RectTransform* panel = Panel();                // 400 x 200, pivot in the middle
    RectTransform* other = MakeRect("Other");
    other->SetSizeDelta({100, 50});
    other->SetPivot({0, 0});                       // its rectangle is (0, 0)..(100, 50)
    RectTransform* badge = MakeRect("Badge", panel);
    badge->SetAnchorMin({1, 1});
    badge->SetAnchorMax({1, 1});
    badge->SetAnchoredPosition({-10, -20});
    RectTransform* fill = MakeRect("Fill", badge);
    fill->SetAnchorMin({0, 0});
    fill->SetAnchorMax({1, 1});
    fill->SetSizeDelta({0, 0});

    // Local placement kept: the anchors are now the other rectangle's top-right corner.
    badge->SetParent(other, false);
    EXPECT_TRUE(Near2(badge->anchoredPosition(), {-10, -20}));
    // Other's pivot is its lower-left corner, so its top right is (100, 50), and adding (-10, -20)
    // gives (90, 30).
    EXPECT_EQ(badge->localPosition(), (Vector3{90, 30, 0}));
    // World placement kept: anchoredPosition is what it has to be.
    Vector3 world = badge->position();
    badge->SetParent(panel, true);
    EXPECT_EQ(badge->position(), world);
    // The panel's top-right anchor is at (200, 100), so the world point (90, 30) becomes (-110,
    // -70).
    EXPECT_TRUE(Near2(badge->anchoredPosition(), {90 - 200, 30 - 100}));

    // A stretched rectangle changes size with its parent; its children follow it.
    badge->SetAnchorMin({0, 0});
    badge->SetAnchorMax({1, 1});
    badge->SetSizeDelta({0, 0});
    badge->SetAnchoredPosition({0, 0});
    // Badge now stretches over the whole panel, and Fill stretches over Badge.
    EXPECT_EQ(fill->rect(), (Rect{-200, -100, 400, 200}));
    badge->SetParent(other, false);
    // Badge keeps its central pivot, so Other's 100 x 50 gives a rectangle starting at (-50, -25),
    // although Other's own starts at (0, 0).
    EXPECT_EQ(badge->rect(), (Rect{-50, -25, 100, 50}));
    EXPECT_EQ(fill->rect(), (Rect{-50, -25, 100, 50}));
    EXPECT_TRUE(Near2(fill->anchoredPosition(), {0, 0}));
}

// With false, the copy's anchored position is applied to the new parent's corner: (-200, 100) +
// (8, -6) = (-192, 94). With true, the copy ends up at the template's world position, whatever the
// parent's size.
TEST_F(UITest, TemplateInstantiatedUnderAParentLandsAtItsAnchors) {
    std::string error;
    Ref<GameObject> tip = SceneObjectFile::ParseTemplate(
        R"({"name": "Tip", "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                    "anchoredPosition": [8, -6], "sizeDelta": [50, 20]}})",
        "tip.json", &error);
    ASSERT_TRUE(tip) << error;
    RectTransform* panel = Panel();
    Ref<GameObject> copy = Object::Instantiate(tip, panel, false);
    auto* rt = dynamic_cast<RectTransform*>(copy->transform());
    ASSERT_NE(rt, nullptr);
    EXPECT_TRUE(Near2(rt->anchoredPosition(), {8, -6}));
    // Top-left of the panel is (-200, 100).
    EXPECT_EQ(rt->localPosition(), (Vector3{-192, 94, 0}));
    // In world space the template's own placement counts instead.
    Ref<GameObject> world = Object::Instantiate(tip, panel, true);
    auto* wt = dynamic_cast<RectTransform*>(world->transform());
    EXPECT_EQ(wt->position(), tip->transform()->position());
}

// The item stretches across its parent's top edge, so its width and position both depend on the
// parent. A copy must take over the anchors and offsets and have its placement worked out again,
// not inherit the numbers it had in the large panel.
TEST_F(UITest, CopyOfAChildKeepsItsAnchoredPositionUnderAnyParent) {
    // A list item template kept inside a 400 x 200 panel, copied into a smaller one.
    RectTransform* panel = Panel();
    RectTransform* item = MakeRect("Item", panel);
    item->SetAnchorMin({0, 1});
    item->SetAnchorMax({1, 1});
    item->SetPivot({0.5f, 1});
    item->SetSizeDelta({-10, 30});
    item->SetAnchoredPosition({0, -5});
    RectTransform* small = MakeRect("Small");
    small->SetSizeDelta({100, 60});

    for (Transform* parent : {static_cast<Transform*>(panel), static_cast<Transform*>(small)}) {
        // Instantiate takes a Ref, so the plain pointer is wrapped for the call.
        Ref<GameObject> copy = Object::Instantiate(Ref<GameObject>(item->gameObject()), parent, false);
        auto* rt = dynamic_cast<RectTransform*>(copy->transform());
        ASSERT_NE(rt, nullptr);
        EXPECT_TRUE(Near2(rt->anchoredPosition(), {0, -5})) << parent->gameObject()->name();
        // The width is the parent's less 10: 390 in the panel and 90 in the small one.
        EXPECT_EQ(rt->rect().width, dynamic_cast<RectTransform*>(parent)->rect().width - 10);
    }
    // Under the small panel the top edge is at y = 30.
    Ref<GameObject> again = Object::Instantiate(Ref<GameObject>(item->gameObject()), small, false);
    // The small parent is 60 high around a central pivot, so its top edge is at 30, and 30 - 5 =
    // 25.
    EXPECT_EQ(again->transform()->localPosition(), (Vector3{0, 25, 0}));
    // The scripts' pattern: copy at the root, then SetParent(parent, false).
    Ref<GameObject> loose = Object::Instantiate(Ref<GameObject>(item->gameObject()));
    // Passing false is essential here: keeping the world position would hold the copy where it
    // stood without a parent.
    loose->transform()->SetParent(small, false);
    EXPECT_EQ(loose->transform()->localPosition(), (Vector3{0, 25, 0}));
    EXPECT_TRUE(Near2(dynamic_cast<RectTransform*>(loose->transform())->anchoredPosition(), {0, -5}));
}
