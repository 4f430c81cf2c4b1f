// The small interface components: changers, grey graphics, the colour bar, the gradient, the
// text switch and the page snapper.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/render/Renderer.h"
#include "engine/time/FrameDriver.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"
#include "engine/ui/VertexHelper.h"
#include "script/Binding.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "ui/TextSwitch.h"
#include "ui/UIBindings.h"
#include "ui/UICenterOnChild.h"
#include "ui/UIChangers.h"
#include "ui/UIColorEffects.h"

using namespace engine;
using namespace UIExpand;

namespace {

// Owns the textures and sprites a test makes, so the references handed to components stay valid
// until the test ends. Sprites are declared after textures and are therefore destroyed first.
class SmallComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUITypes();
        RegisterUIExpandTypesForTest();
    }
    static void RegisterUIExpandTypesForTest() {
        ColorChanger::StaticType();
        SpriteChanger::StaticType();
        GrayImage::StaticType();
        TextSwitch::StaticType();
        UICenterOnChild::StaticType();
    }
    // Makes a root object when parent is null. The object gets a RectTransform, which RectOf
    // relies on.
    static GameObject* UIObject(const char* name, Transform* parent = nullptr) {
        Ref<GameObject> go = GameObject::Create(name, parent, &RectTransform::StaticType());
        return go.get();
    }
    // Gives null for a transform that is not a RectTransform, so pass it objects made by UIObject.
    static RectTransform* RectOf(GameObject* go) { return dynamic_cast<RectTransform*>(go->transform()); }
    // The returned pointer survives later calls: a growing vector moves the unique_ptrs, not the
    // sprites they own. r is the sprite's part of a tw x th texture, in pixels.
    Sprite* MakeSprite(int tw, int th, Rect r) {
        textures.push_back(std::make_unique<Texture2D>(tw, th));
        sprites.push_back(Sprite::Create(textures.back().get(), r, {0.5f, 0.5f}));
        return sprites.back().get();
    }
    // Fills in the object and leaves the rest of the reference at its defaults; the tests compare
    // references by this object.
    static AssetRef RefTo(Object* o) {
        AssetRef ref;
        ref.object = Ref<Object>(o);
        return ref;
    }

    ScopedEngine engine_;
    std::vector<std::unique_ptr<Texture2D>> textures;
    std::vector<std::unique_ptr<Sprite>> sprites;
};

// Compares the four channels, alpha included, with a tolerance for float rounding.
bool Same(Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

}  // namespace

// Indices at or past the list (and below 0) change nothing; graphicType picks the component.
TEST_F(SmallComponentsTest, ColorChangerSetsTheChosenGraphicAndIgnoresOtherIndices) {
    GameObject* go = UIObject("Colours");
    auto* image = go->AddComponent<Image>();
    // A second object with its own changer, so each case can show both that the chosen graphic
    // changed and that the other one did not.
    auto* sprite = GameObject::Create("World")->AddComponent<SpriteRenderer>();
    auto* changer = go->AddComponent<ColorChanger>();
    auto* worldChanger = sprite->gameObject()->AddComponent<ColorChanger>();
    changer->colors = {Color::red(), Color::green()};
    worldChanger->colors = changer->colors;
    struct Case {
        ColorChanger* who;
        ColorChanger::GraphicType type;
        int idx;
        Color imageWant, spriteWant;
    };
    const Color white = Color::white();
    // The rows build on each other: the wanted colours are the state after every row so far. Row 2
    // still wants green because row 1 set it. Type 7 has no name in the enum and ends up at the
    // sprite renderer, which turns green from index 1.
    const Case cases[] = {
        {changer, ColorChanger::GraphicType::Image, 1, Color::green(), white},
        {changer, ColorChanger::GraphicType::Image, 2, Color::green(), white},   // past the end
        {changer, ColorChanger::GraphicType::Image, -1, Color::green(), white},  // below 0
        {changer, ColorChanger::GraphicType::Image, 0, Color::red(), white},
        {worldChanger, static_cast<ColorChanger::GraphicType>(7), 1, Color::red(), Color::green()},
        {worldChanger, ColorChanger::GraphicType::SpriteRender, 0, Color::red(), Color::red()},
        {changer, ColorChanger::GraphicType::Text, 1, Color::red(), Color::red()},  // no text here
    };
    for (const Case& c : cases) {
        c.who->graphicType = c.type;
        c.who->ChangeToIndex(c.idx);
        EXPECT_TRUE(Same(image->color(), c.imageWant)) << c.idx;
        EXPECT_TRUE(Same(sprite->color, c.spriteWant)) << c.idx;
    }
    // The Text type once more, now on an object that has a Text to colour.
    GameObject* label = UIObject("Label");
    auto* text = label->AddComponent<Text>();
    auto* textChanger = label->AddComponent<ColorChanger>();
    textChanger->graphicType = ColorChanger::GraphicType::Text;
    textChanger->colors = {Color::blue()};
    textChanger->ChangeToIndex(0);
    EXPECT_TRUE(Same(text->color(), Color::blue()));
}

TEST_F(SmallComponentsTest, SpriteChangerSwapsSpritesWithinItsList) {
    GameObject* go = UIObject("Icon");
    auto* image = go->AddComponent<Image>();
    // Differs from both sprites' sizes, so a later resize can be seen.
    RectOf(go)->SetSizeDelta({10, 10});
    // Added after the Image, because the changer looks for it when it wakes.
    auto* changer = go->AddComponent<SpriteChanger>();
    ASSERT_EQ(changer->image.get(), image) << "the image on the object, found on waking";
    // The sprite covers 32 x 16 of a 64 x 64 texture, so taking the native size from the texture
    // would give the wrong result.
    Sprite* a = MakeSprite(64, 64, {0, 0, 32, 16});
    Sprite* b = MakeSprite(64, 64, {0, 0, 8, 8});
    changer->sprites = {RefTo(a), AssetRef{}, RefTo(b)};

    changer->ChangeToIndex(1);  // an empty entry
    EXPECT_TRUE(image->sprite().empty());
    // Index 3 equals the list's length, the first value out of range.
    changer->ChangeToIndex(3);
    EXPECT_TRUE(image->sprite().empty());
    // The flag acts during a change, so it is set before ChangeToIndex; the 10 x 10 rectangle then
    // becomes 32 x 16.
    changer->autoNativeSize = true;
    changer->ChangeToIndex(0);
    EXPECT_EQ(image->sprite().object.get(), a);
    EXPECT_EQ(RectOf(go)->rect().width, 32.0f) << "resized to the sprite's own size";
    EXPECT_EQ(RectOf(go)->rect().height, 16.0f);

    changer->ExchangeSprite(0, 1);  // one side empty: no swap
    EXPECT_EQ(changer->sprites[0].object.get(), a);
    changer->ExchangeSprite(0, 3);  // past the end
    EXPECT_EQ(changer->sprites[0].object.get(), a);
    // Both entries are filled, so they trade places and the list reads b, empty, a.
    changer->ExchangeSprite(0, 2);
    EXPECT_EQ(changer->sprites[0].object.get(), b);
    EXPECT_EQ(changer->sprites[2].object.get(), a);

    // Replacing at the length does not append.
    changer->ReplaceSprite(3, RefTo(a));  // outside 0 .. length - 1
    EXPECT_EQ(changer->sprites.size(), 3u);
    // An empty entry may be replaced, although ExchangeSprite refuses to swap with one.
    changer->ReplaceSprite(1, RefTo(a));
    EXPECT_EQ(changer->sprites[1].object.get(), a);

    // The same changer on a world object: with SpriteRender chosen, the sprite goes into the
    // renderer's own field.
    auto* world = GameObject::Create("World")->AddComponent<SpriteRenderer>();
    auto* worldChanger = world->gameObject()->AddComponent<SpriteChanger>();
    worldChanger->graphicType = SpriteChanger::GraphicType::SpriteRender;
    worldChanger->sprites = {RefTo(b)};
    worldChanger->ChangeToIndex(0);
    EXPECT_EQ(world->sprite.object.get(), b);
}

// The texture goes into the renderer's own material: objects sharing the material keep theirs.
TEST_F(SmallComponentsTest, TextureAndSizeChangers) {
    Material shared("Custom/Unit");
    auto* renderer = GameObject::Create("Unit")->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(&shared);
    auto* changer = renderer->gameObject()->AddComponent<TextureChanger>();
    Texture2D tex(4, 4);
    changer->re = Ref<Renderer>(renderer);
    changer->texs = {RefTo(&tex)};
    changer->shaderProperty = "_Detail";
    // This has to come before the first valid change, since that change gives the renderer a
    // material of its own and the comparison with shared would no longer hold.
    changer->ChangeToIndex(1);
    EXPECT_EQ(renderer->sharedMaterial(), &shared) << "nothing copied for an index past the list";
    changer->ChangeToIndex(0);
    // The texture is found under the property name set on the changer, in the renderer's copy; the
    // next check shows that the shared material was not written to.
    EXPECT_EQ(renderer->material()->GetTexture("_Detail"), &tex);
    EXPECT_EQ(shared.GetTexture("_Detail"), nullptr);

    GameObject* parent = UIObject("Parent");
    RectOf(parent)->SetSizeDelta({200, 100});
    GameObject* box = UIObject("Box", parent->transform());
    // Stretched anchors make the size depend on the parent: the width is (0.5 - 0) * 200 + 0 = 100
    // before any change.
    RectOf(box)->SetAnchorMin({0, 0});
    RectOf(box)->SetAnchorMax({0.5f, 1});
    RectOf(box)->SetSizeDelta({0, 0});
    auto* sizer = box->AddComponent<RectSizeChanger>();
    sizer->sizes = {{30, 40}};
    sizer->ChangeToIndex(1);
    EXPECT_EQ(RectOf(box)->rect().width, 100.0f);
    sizer->ChangeToIndex(0);
    // The entry is the final size, not a size delta. Stored as a delta, 30 would give 100 + 30 =
    // 130; to reach 30 the delta has to be 30 - 100 = -70.
    EXPECT_EQ(RectOf(box)->rect().width, 30.0f);
    EXPECT_EQ(RectOf(box)->rect().height, 40.0f);
    EXPECT_EQ(RectOf(box)->anchorMax(), (Vector2{0.5f, 1})) << "anchors kept";
}

// A text whose glyph quads span y -10 .. 10 gets the half-way blend at y 0; a flat mesh is all
// bottomColor; a disabled modifier leaves the colours.
TEST_F(SmallComponentsTest, GradientBlendsBottomToTopByHeight) {
    GameObject* go = UIObject("Label");
    go->AddComponent<Image>();
    auto* gradient = go->AddComponent<Gradient>();
    gradient->topColor = Color32{200, 100, 0, 255};
    gradient->bottomColor = Color32{0, 0, 100, 255};
    // Builds a bare vertex list with one vertex for each height. The start colour 9, 9, 9, 9
    // occurs in neither gradient colour, so an untouched vertex stands out, alpha included.
    auto meshOf = [](std::initializer_list<float> ys) {
        VertexHelper vh;
        for (float y : ys) vh.AddVert({0, y, 0}, Color32{9, 9, 9, 9}, {0, 0});
        return vh;
    };
    // The highest vertex is not the last, so the range must come from the minimum and maximum over
    // the whole list. For y 5 the share is (5 + 10) / 20 = 0.75, giving 150, 75 and 100 * 0.25 =
    // 25.
    VertexHelper vh = meshOf({-10, 0, 10, 5});
    gradient->ModifyMesh(vh);
    const Color32 want[] = {{0, 0, 100, 255}, {100, 50, 50, 255}, {200, 100, 0, 255}, {150, 75, 25, 255}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(vh.vertices()[static_cast<std::size_t>(i)].color, want[i]) << i;

    // Equal heights leave a range of 0, which must not be divided by.
    VertexHelper flat = meshOf({3, 3, 3});
    gradient->ModifyMesh(flat);
    for (const UIVertex& v : flat.vertices()) EXPECT_EQ(v.color, (Color32{0, 0, 100, 255}));

    // With no vertices there is nothing to take a minimum from, and the call must leave the list
    // empty.
    VertexHelper empty;
    gradient->ModifyMesh(empty);
    EXPECT_EQ(empty.currentVertCount(), 0);

    // ModifyMesh is called directly here, so the modifier has to look at its own enabled state.
    gradient->SetEnabled(false);
    VertexHelper off = meshOf({-10, 10});
    gradient->ModifyMesh(off);
    EXPECT_EQ(off.vertices()[0].color, (Color32{9, 9, 9, 9}));
}

TEST_F(SmallComponentsTest, GrayImagesAndTextsMakeTheirMaterialOnFirstUse) {
    auto* image = UIObject("Gray")->AddComponent<GrayImage>();
    // Asked before grayMaterial(), because that call is what creates the material.
    EXPECT_TRUE(image->material().empty());
    Material* made = image->grayMaterial();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->shader(), "UI/Default") << "no UI/GrayImage shader loaded: the canvas default";
    EXPECT_EQ(image->grayMaterial(), made) << "made once";
    // Grey is carried by the colour: black while grey, white again afterwards.
    image->SetGray(true);
    EXPECT_TRUE(Same(image->color(), Color::black()));
    image->SetGray(false);
    EXPECT_TRUE(Same(image->color(), Color::white()));
    // The new brightness goes into the material, so the graphic's version has to move as well to
    // show that it needs drawing again.
    const unsigned before = image->dirtyVersion();
    image->SetBrightness(0.4f);
    EXPECT_FLOAT_EQ(made->GetFloat("_Brightness"), 0.4f);
    EXPECT_TRUE(image->enabled());
    EXPECT_NE(image->dirtyVersion(), before);
    image->SetEnabled(false);
    image->SetBrightness(0.8f);
    EXPECT_FALSE(image->enabled()) << "the enabled state is restored, not forced on";

    Material own("Custom/Gray");
    // A material set from outside replaces the one made earlier and is returned as it is, not as a
    // copy.
    image->SetGrayMaterial(&own);
    EXPECT_EQ(image->grayMaterial(), &own);

    auto* text = UIObject("GrayLabel")->AddComponent<GrayText>();
    // Here grey is switched on before the material has been asked for, the reverse of the order
    // used with the image.
    text->SetGray(true);
    EXPECT_TRUE(Same(text->color(), Color::black()));
    EXPECT_EQ(text->grayMaterial()->shader(), "UI/Default");
}

TEST_F(SmallComponentsTest, SliderColorPassesTheSpritePlaceAndColours) {
    Material mat("Custom/Bar");
    GameObject* go = UIObject("Bar");
    go->SetActive(false);  // so the component wakes with its fields set, as from a file
    auto* image = go->AddComponent<Image>();
    // A 64 x 32 piece at (32, 16) of a 128 x 64 texture: the width rate is 64 / 128 = 0.5, the
    // height rate 32 / 64 = 0.5 and the x offset 32 / 128 = 0.25.
    image->SetSprite(RefTo(MakeSprite(128, 64, {32, 16, 64, 32})));
    auto* bar = go->AddComponent<SliderColor>();
    bar->image = Ref<Image>(image);
    bar->mat = RefTo(&mat);
    // Waking reads the rates from the sprite; no other call is needed before they are checked.
    go->SetActive(true);
    EXPECT_FLOAT_EQ(bar->widthRate, 0.5f);
    EXPECT_FLOAT_EQ(bar->heightRate, 0.5f);
    EXPECT_FLOAT_EQ(bar->xOffsetRate, 0.25f);
    EXPECT_FLOAT_EQ(bar->yOffsetRate, 0.25f) << "(64 - (16 + 32)) / 64, from the top";

    // Sends the rates to the material together with the colours, so the shader values are checked
    // after this call.
    bar->SetColors({Color::blue(), Color::green()});
    EXPECT_FLOAT_EQ(mat.GetFloat("_WidthRate"), 0.5f);
    EXPECT_FLOAT_EQ(mat.GetFloat("_YOffset"), 0.25f);
    EXPECT_EQ(mat.GetInt("_ColorCount"), 2);
    ASSERT_EQ(mat.GetVectorArray("_Colors").size(), 2u);
    // Colours are stored as vectors, with green in y.
    EXPECT_EQ(mat.GetVectorArray("_Colors")[1].y, 1.0f);

    // Without an argument, SetColors makes count colours itself. The test fixes just the first of
    // them, red.
    bar->count = 4;
    bar->SetColors();
    EXPECT_EQ(mat.GetInt("_ColorCount"), 4);
    const std::vector<Color> random = mat.GetColorArray("_Colors");
    ASSERT_EQ(random.size(), 4u);
    EXPECT_TRUE(Same(random[0], Color::red()));

    auto* bare = UIObject("Bare")->AddComponent<SliderColor>();
    bare->ReadRates();  // no image: the rates stay
    EXPECT_EQ(bare->widthRate, 1.0f);
    bare->SetColors();  // no material: nothing to set, no failure
}

// Duration 5, change time 1: the first text shows fully for 3 s and fades out in 1 s; the
// second fades in over 1 s, stays 3 s, fades out over 1 s; then the first again.
TEST_F(SmallComponentsTest, TextSwitchAlternatesWithLinearFades) {
    GameObject* go = UIObject("Switch");
    auto* text = go->AddComponent<Text>();
    // The start alpha of 0.3 must not leak into the fades: the full and empty colours keep the red
    // and set alpha to 1 and 0.
    text->SetColor(Color{1, 0, 0, 0.3f});
    auto* sw = go->AddComponent<TextSwitch>();
    sw->text = Ref<Text>(text);
    sw->StartSwitchText("first", "second", 5, 1);
    EXPECT_TRUE(Same(sw->fullColor, Color{1, 0, 0, 1}));
    EXPECT_TRUE(Same(sw->emptyColor, Color{1, 0, 0, 0}));
    struct Sample {
        float at;  // seconds since the start
        const char* shown;
        float alpha;
    };
    // The first text has no fade in, so it gives way after 5 - 1 = 4 s and the second after 4 + 5
    // = 9 s. At 4.25 the second text is a quarter into its fade in, alpha 0.25; at 8.5 it is half
    // way through its fade out, which runs from 8 to 9.
    const Sample samples[] = {
        {0.0f, "first", 1.0f},   {1.5f, "first", 1.0f},   {3.0f, "first", 1.0f},   {3.5f, "first", 0.5f},
        {4.25f, "second", 0.25f}, {5.0f, "second", 1.0f}, {7.0f, "second", 1.0f}, {8.5f, "second", 0.5f},
        {9.5f, "first", 0.5f},   {11.0f, "first", 1.0f},
    };
    float now = 0.0f;
    for (const Sample& s : samples) {
        // Steps of at most 0.25 s, so a cycle ends inside a step as it does in frames.
        while (now < s.at - 1e-6f) {
            // The last step is cut short so that now lands on the sample time; the 1e-6 in the
            // loop condition keeps rounding from adding one more tiny step.
            const float step = std::min(0.25f, s.at - now);
            // The fades run on the tween manager, so time passes for them just through this call.
            TweenManager::Get().Step(step, step);
            now += step;
        }
        EXPECT_EQ(text->text(), s.shown) << s.at;
        EXPECT_NEAR(text->color().a, s.alpha, 1e-3f) << s.at;
    }
}

TEST_F(SmallComponentsTest, TextSwitchWithoutFadeTimeShowsFullColourAndStopsWithItsObject) {
    GameObject* go = UIObject("Switch");
    auto* text = go->AddComponent<Text>();
    auto* sw = go->AddComponent<TextSwitch>();
    sw->text = Ref<Text>(text);
    sw->StartSwitchText("a", "b", 2, 0);
    // Three steps make 0.75 s, well inside the first 2 s cycle, and with a change time of 0 the
    // alpha must not dip at any of them.
    for (int i = 0; i < 3; ++i) {
        TweenManager::Get().Step(0.25f, 0.25f);
        EXPECT_EQ(text->color().a, 1.0f);
    }
    EXPECT_EQ(text->text(), "a");
    // Brings the total to 0.75 + 1.5 = 2.25 s, past the end of the first cycle.
    TweenManager::Get().Step(1.5f, 1.5f);
    EXPECT_EQ(text->text(), "b");
    EXPECT_EQ(text->color().a, 1.0f);

    ScopedLogCapture log;
    sw->StartSwitchText("x", "y", 0, 0);  // cycles of no length: refused, the first text stays
    TweenManager::Get().Step(1, 1);
    EXPECT_EQ(text->text(), "x");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "UIExpand.TextSwitch: duration must be above 0; the first text stays"));

    // The first change would come after 1 - 0.5 = 0.5 s, so the step of 2 s below would show "q"
    // if the switch were still running.
    sw->StartSwitchText("p", "q", 1, 0.5f);
    // Destroys the switch alone; the Text stays on its object and can still be read.
    Object::DestroyImmediate(sw);
    TweenManager::Get().Step(2, 2);
    EXPECT_EQ(text->text(), "p") << "no more switching once destroyed";
}

namespace {
// A horizontal paged view: pages in a grid under the content.
struct PagedView {
    // Plain pointers into the objects that MakePagedView builds.
    UICenterOnChild* snapper = nullptr;
    ScrollRect* view = nullptr;
    RectTransform* content = nullptr;
};
// Pass the index of a child to switch off as inactive; the default of -1 matches none.
PagedView MakePagedView(int pages, int inactive = -1) {
    Ref<GameObject> root = GameObject::Create("View", nullptr, &RectTransform::StaticType());
    auto* rootRt = dynamic_cast<RectTransform*>(root->transform());
    rootRt->SetSizeDelta({100, 100});
    Ref<GameObject> content = GameObject::Create("Content", root->transform(), &RectTransform::StaticType());
    auto* contentRt = dynamic_cast<RectTransform*>(content->transform());
    // Each page gets 100 units, the width of the view. The max keeps the content as wide as the
    // view when there are no pages.
    contentRt->SetSizeDelta({100.0f * static_cast<float>(std::max(pages, 1)), 100});
    for (int i = 0; i < pages; ++i) {
        Ref<GameObject> page = GameObject::Create("Page" + std::to_string(i), content->transform(), &RectTransform::StaticType());
        // Switched off before CollectPages runs, which is when active children are counted.
        if (i == inactive) page->SetActive(false);
    }
    PagedView v;
    v.view = root->AddComponent<ScrollRect>();
    v.view->SetContent(Ref<RectTransform>(contentRt));
    v.view->SetVertical(false);
    v.snapper = root->AddComponent<UICenterOnChild>();
    v.snapper->UIGrid = Ref<Transform>(content->transform());
    // UIGrid can be set just after the component exists, so the pages are gathered by hand once
    // the grid and its children are in place.
    v.snapper->CollectPages();
    v.content = contentRt;
    return v;
}
}  // namespace

TEST_F(SmallComponentsTest, PagesSpreadOverTheViewAndTheEndsStay) {
    struct Case {
        int pages, inactive;
        std::vector<float> positions;
    };
    // Positions are i / (n - 1) for n active pages: five pages lie 0.25 apart, and four with one
    // switched off count as three, 0.5 apart. A single page would divide by 0 and is put at 0
    // instead.
    const Case cases[] = {
        {5, -1, {0, 0.25f, 0.5f, 0.75f, 1}},
        {4, 1, {0, 0.5f, 1}},  // an inactive child is no page
        {1, -1, {0}},          // one page sits at 0
        {0, -1, {}},
    };
    for (const Case& c : cases) {
        PagedView v = MakePagedView(c.pages, c.inactive);
        EXPECT_EQ(v.snapper->pageArray, c.positions) << c.pages;
        EXPECT_EQ(v.snapper->GetTotalPages(), static_cast<int>(c.positions.size()));
        v.snapper->ToLeft();  // on the first page (or none)
        EXPECT_EQ(v.snapper->GetCurrentPageIndex(), 0);
        // Six moves are more than any case has pages, so the index has to stop at the last one.
        for (int i = 0; i < 6; ++i) v.snapper->ToRight();
        EXPECT_EQ(v.snapper->GetCurrentPageIndex(), std::max(0, static_cast<int>(c.positions.size()) - 1)) << c.pages;
        // back() on an empty vector is undefined, and with no pages there is no target to check.
        if (!c.positions.empty()) {
            EXPECT_EQ(v.snapper->targetPagePosition, c.positions.back());
        }
    }
    PagedView v = MakePagedView(5);
    v.snapper->SetCurrentPageIndex(2);
    EXPECT_EQ(v.snapper->targetPagePosition, 0.5f);
    ScopedLogCapture log;
    // Equal to the page count and so out of range: the index stays at 2 and one warning is logged.
    // The capture starts after the valid call, so the count belongs to this one.
    v.snapper->SetCurrentPageIndex(5);
    EXPECT_EQ(v.snapper->GetCurrentPageIndex(), 2);
    EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
    // Moves from page 2 to page 1, at 1 / 4 = 0.25, which shows that the refused index left the
    // state intact.
    v.snapper->ToLeft();
    EXPECT_EQ(v.snapper->targetPagePosition, 0.25f);
    EXPECT_EQ(v.snapper->GetScrollDirection(), 0);
}

TEST_F(SmallComponentsTest, LongDragsAskTheScriptWhichWayAndTheViewGlides) {
    PagedView v = MakePagedView(5);
    std::vector<bool> asked;
    v.snapper->scrollDelegate.Add([&](bool isRight) { asked.push_back(isRight); }, CallbackKey::Unique());
    PointerEventData e;
    // Drag distances are measured from where the content stands when the drag begins.
    const Vector2 start = v.content->anchoredPosition();

    v.snapper->OnBeginDrag(e);
    EXPECT_TRUE(v.snapper->isDrag);
    // 30 is below the scroll distance of 50. The 7 in y is there to show later that the snapper
    // puts y back.
    v.content->SetAnchoredPosition(start + Vector2{-30, 7});
    v.snapper->OnDrag(e);  // not far enough yet
    EXPECT_TRUE(asked.empty());
    // 80 exceeds the distance, so the delegate is asked once, the content is set back to 50 from
    // the start and the view is disabled, which keeps the rest of the drag from moving it.
    v.content->SetAnchoredPosition(start + Vector2{-80, 7});
    v.snapper->OnDrag(e);
    EXPECT_EQ(asked, (std::vector<bool>{true})) << "pulled left: towards the next page";
    EXPECT_EQ(v.content->anchoredPosition(), (start + Vector2{-50, 0})) << "held at the distance, y kept";
    EXPECT_FALSE(v.view->enabled());
    EXPECT_FALSE(v.snapper->isDrag);
    v.snapper->OnDrag(e);  // the rest of the drag does nothing
    EXPECT_EQ(asked.size(), 1u);
    v.snapper->OnEndDrag(e);
    EXPECT_TRUE(v.view->enabled());

    // The delegate just asks; the target page moves when someone calls ToRight or ToLeft, here to
    // 0.25.
    v.snapper->ToRight();  // the script's answer
    const float before = v.view->horizontalNormalizedPosition();
    v.snapper->Glide(0.05f);  // half way: factor 10 x 0.05
    EXPECT_NEAR(v.view->horizontalNormalizedPosition(), before + (0.25f - before) * 0.5f, 1e-3f);
    // Each call halves what is left of the way, so after 40 of them the remainder is far below the
    // tolerance.
    for (int i = 0; i < 40; ++i) v.snapper->Glide(0.05f);
    EXPECT_NEAR(v.view->horizontalNormalizedPosition(), 0.25f, 1e-3f);

    // A short drag: released, the view glides back (the drag mark ends with the drag).
    v.snapper->OnBeginDrag(e);
    // 20 is too short to ask for a page change, so the target stays at 0.25.
    v.content->SetAnchoredPosition(v.content->anchoredPosition() + Vector2{20, 0});
    v.snapper->OnDrag(e);
    v.snapper->OnEndDrag(e);
    EXPECT_FALSE(v.snapper->isDrag);
    for (int i = 0; i < 40; ++i) v.snapper->Glide(0.05f);
    EXPECT_NEAR(v.view->horizontalNormalizedPosition(), 0.25f, 1e-3f);

    // Pulled right, without a delegate: the log says so.
    v.snapper->scrollDelegate.Clear();
    ScopedLogCapture log;
    v.snapper->OnBeginDrag(e);
    // 60 to the right, again past the distance of 50.
    v.content->SetAnchoredPosition(v.content->anchoredPosition() + Vector2{60, 0});
    v.snapper->OnDrag(e);
    EXPECT_TRUE(log->Contains("回调代理为空"));
    EXPECT_EQ(asked.size(), 1u);
}

// The script face: changers, gradient colours, the text switch and the page snapper's delegate.
TEST_F(SmallComponentsTest, ScriptsDriveTheComponents) {
    script::LuaState lua;
    script::BindEngine(lua.L());
    BindUIExpand(lua.L());
    PagedView v = MakePagedView(3);
    // Pushes the snapper onto the Lua stack; lua_setglobal then pops it and makes it reachable as
    // pages.
    script::Stack<UICenterOnChild*>::Push(lua.L(), v.snapper);
    lua_setglobal(lua.L(), "pages");
    // got and pages are globals because the later chunk reads got; a local would end with this
    // chunk. The Lua function is wrapped in ScrollCall and assigned to the delegate, and the drag
    // below reaches it from the C++ side.
    lua.DoString(R"(
        local go = GameObject.New("Widget")
        go:AddComponent(RectTransform)
        local img = go:AddComponent(Image)
        local changer = go:AddComponent(UIExpand.ColorChanger)
        changer.colors = {Color.New(1, 0, 0, 1), Color.New(0, 0, 1, 1)}
        changer.graphicType = UIExpand.ColorChanger.GraphicType.Image
        changer:ChangeToIndex(1)
        assert(img.color.b == 1 and img.color.r == 0, "the image turned blue")
        changer:ChangeToIndex(2)
        assert(img.color.b == 1, "past the list: unchanged")
        local g = go:AddComponent(UIExpand.Gradient)
        g.topColor = Color.New(1, 0, 0, 1)
        assert(g.topColor.r == 1 and g.bottomColor.r == 0)
        local sizer = go:AddComponent(UIExpand.RectSizeChanger)
        sizer.sizes = {Vector2.New(12, 34)}
        sizer:ChangeToIndex(0)
        assert(go.transform.rect.width == 12)

        got = {}
        pages.scrollDelegate = UIExpand.UICenterOnChild.ScrollCall(function(isRight) got[#got + 1] = isRight end)
        assert(pages:GetTotalPages() == 3)
        pages:ToRight()
        assert(pages:GetCurrentPageIndex() == 1)
    )");
    PointerEventData e;
    v.snapper->OnBeginDrag(e);
    // A pull to the right by 70 passes the scroll distance, and the script receives false for
    // isRight.
    v.content->SetAnchoredPosition(v.content->anchoredPosition() + Vector2{70, 0});
    v.snapper->OnDrag(e);
    lua.DoString(R"(assert(#got == 1 and got[1] == false, "pulled right"))");
}

// What the components' descriptions carry: a copied object keeps every authored list and
// setting, and a copied sprite changer finds its own image.
TEST_F(SmallComponentsTest, CopiesKeepTheAuthoredListsAndSettings) {
    GameObject* go = UIObject("Authored");
    go->AddComponent<Image>();
    auto* colours = go->AddComponent<ColorChanger>();
    colours->graphicType = ColorChanger::GraphicType::Text;
    colours->colors = {Color::red(), Color::blue()};
    auto* sprites = go->AddComponent<SpriteChanger>();
    sprites->sprites = {RefTo(MakeSprite(8, 8, {0, 0, 8, 8}))};
    sprites->autoNativeSize = true;
    // Two entries, so the check on the copy can read the second and show that the list came over
    // whole and in order.
    go->AddComponent<RectSizeChanger>()->sizes = {{1, 2}, {3, 4}};
    auto* gradient = go->AddComponent<Gradient>();
    gradient->topColor = Color32{10, 20, 30, 255};
    auto* pages = go->AddComponent<UICenterOnChild>();
    pages->scrollDistance = 80;
    // Points at the object's own transform, to tell a reference that is remapped on copying from
    // one that still leads to the original.
    pages->UIGrid = Ref<Transform>(go->transform());

    Ref<GameObject> copy = Object::Instantiate(Ref<GameObject>(go));
    ASSERT_TRUE(copy);
    auto* c = copy->GetComponent<ColorChanger>();
    EXPECT_EQ(c->graphicType, ColorChanger::GraphicType::Text);
    EXPECT_EQ(c->colors.size(), 2u);
    auto* s = copy->GetComponent<SpriteChanger>();
    EXPECT_EQ(s->sprites.size(), 1u);
    // The list is copied but the sprite is not: both changers refer to the same asset.
    EXPECT_EQ(s->sprites[0].object.get(), sprites->sprites[0].object.get());
    EXPECT_TRUE(s->autoNativeSize);
    // Must be the copy's Image. Had the pointer been carried over, the copied changer would alter
    // the original object's picture.
    EXPECT_EQ(s->image.get(), copy->GetComponent<Image>());
    EXPECT_EQ(copy->GetComponent<RectSizeChanger>()->sizes[1], (Vector2{3, 4}));
    EXPECT_EQ(copy->GetComponent<Gradient>()->topColor, (Color32{10, 20, 30, 255}));
    EXPECT_EQ(copy->GetComponent<UICenterOnChild>()->scrollDistance, 80.0f);
    EXPECT_EQ(copy->GetComponent<UICenterOnChild>()->UIGrid.get(), copy->transform()) << "a reference inside the copy follows it";
}
