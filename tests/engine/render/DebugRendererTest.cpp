#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/assets/MediaCodecs.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/DebugRenderer.h"
#include "engine/render/RenderImage.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Effects.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Raycasting.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"
#include "tests/engine/nav/NavTestLevel.h"
#include "tests/support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr Color32 kBackground{10, 20, 30, 255};

struct Rgba {
    int r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
Rgba Of(Color32 c) { return {c.r, c.g, c.b, c.a}; }

class DebugRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUITypes();
        Screen::SetResolution(64, 48, true);
        settings.background = kBackground;
        settings.drawObjects = false;
    }

    static RectTransform* MakeRect(const std::string& name, Transform* parent) {
        Ref<GameObject> go = GameObject::Create(name, parent, &RectTransform::StaticType());
        return dynamic_cast<RectTransform*>(go->transform());
    }
    static Canvas* MakeCanvas(const std::string& name = "Canvas") {
        return MakeRect(name, nullptr)->gameObject()->AddComponent<Canvas>();
    }
    // A rectangle of canvas units [x, x + w) x [y, y + h) from the parent's lower-left corner.
    template <class G>
    static G* Place(Transform* parent, float x, float y, float w, float h, const std::string& name = "Graphic") {
        RectTransform* rt = MakeRect(name, parent);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({w, h});
        rt->SetAnchoredPosition({x, y});
        return rt->gameObject()->AddComponent<G>();
    }

    // A text of font size 8 (one font dot a pixel) at a rectangle, as Place does.
    static Text* PlaceText(Transform* parent, float x, float y, float w, float h, const std::string& name,
                           const std::string& content, Color color) {
        Text* text = Place<Text>(parent, x, y, w, h, name);
        text->SetText(content);
        text->SetFontSize(8);
        text->SetColor(color);
        return text;
    }

    // Paints, writes the PNG and reads it back as a player would see it.
    DecodedImage Snapshot() {
        const std::string file = (tmp.path() / "frame.png").string();
        std::string error;
        EXPECT_TRUE(DebugRenderer::PaintToPng(file, settings, &error)) << error;
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string decodeError;
        auto decoded = DecodePng(bytes, &decodeError);
        EXPECT_TRUE(decoded) << decodeError;
        return decoded ? *decoded : DecodedImage{};
    }
    // x from the left, y from the bottom (canvas orientation).
    static Rgba At(const DecodedImage& img, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(img.height - 1 - y) * img.width + x) * 4;
        return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
    }

    testsupport::TempDir tmp{"pennacrest-render-"};
    DebugRenderSettings settings;
    // The engine at its start, in a fresh world, for each test; declared last, so it ends
    // first, while the members its objects may still call back into are there.
    ScopedEngine engine_;
};

TEST_F(DebugRendererTest, EmptySceneIsTheBackgroundAtScreenSize) {
    DecodedImage img = Snapshot();
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 48);
    for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {31, 20}}) EXPECT_EQ(At(img, x, y), Of(kBackground));
}

TEST_F(DebugRendererTest, ImageFillsItsRectInScreenPixels) {
    Canvas* canvas = MakeCanvas();
    Place<Image>(canvas->transform(), 10, 5, 20, 8)->SetColor(Color::red());
    // Centred 20 x 10 rectangle: [22, 42) x [19, 29).
    RectTransform* centred = MakeRect("Centred", canvas->transform());
    centred->SetSizeDelta({20, 10});
    centred->gameObject()->AddComponent<Image>()->SetColor(Color::green());

    DecodedImage img = Snapshot();
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, bg = Of(kBackground);
    struct Case { int x, y; Rgba want; };
    const Case cases[] = {
        {10, 5, red},   {29, 12, red},  {9, 5, bg},     {10, 4, bg},    {30, 12, bg}, {29, 13, bg},
        {22, 19, green}, {41, 28, green}, {21, 19, bg}, {42, 28, bg},   {41, 29, bg},
    };
    for (const Case& c : cases) EXPECT_EQ(At(img, c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST_F(DebugRendererTest, RotatedRectsFollowTheirCorners) {
    Canvas* canvas = MakeCanvas();
    RectTransform* turned = MakeRect("Turned", canvas->transform());
    turned->SetSizeDelta({20, 10});
    turned->SetLocalEulerAngles({0, 0, 90});
    turned->gameObject()->AddComponent<Image>()->SetColor(Color::red());
    // 20 x 10 around the centre (32, 24), turned upright: [27, 37) x [14, 34).
    DecodedImage img = Snapshot();
    EXPECT_EQ(At(img, 32, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(img, 28, 15), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(img, 40, 24), Of(kBackground));
    EXPECT_EQ(At(img, 32, 35), Of(kBackground));
}

TEST_F(DebugRendererTest, ScaleFactorMakesCanvasUnitsBigger) {
    Canvas* canvas = MakeCanvas();
    canvas->SetScaleFactor(2.0f);
    Place<Image>(canvas->transform(), 3, 2, 10, 5)->SetColor(Color::blue());
    DecodedImage img = Snapshot();
    const Rgba blue{0, 0, 255, 255}, bg = Of(kBackground);
    EXPECT_EQ(At(img, 6, 4), blue);
    EXPECT_EQ(At(img, 25, 13), blue);
    EXPECT_EQ(At(img, 5, 4), bg);
    EXPECT_EQ(At(img, 26, 13), bg);
    EXPECT_EQ(At(img, 25, 14), bg);
}

TEST_F(DebugRendererTest, SpriteTexelsAreStretchedAndTinted) {
    // 2 x 2 texture, row 0 at the bottom: red, green / blue, white.
    Texture2D texture(2, 2);
    texture.SetPixel(0, 0, Color::red());
    texture.SetPixel(1, 0, Color::green());
    texture.SetPixel(0, 1, Color::blue());
    texture.SetPixel(1, 1, Color::white());
    std::unique_ptr<Sprite> whole = Sprite::Create(&texture, {0, 0, 2, 2}, {0.5f, 0.5f});
    std::unique_ptr<Sprite> corner = Sprite::Create(&texture, {1, 1, 1, 1}, {0.5f, 0.5f});

    Canvas* canvas = MakeCanvas();
    Place<Image>(canvas->transform(), 0, 0, 20, 20)->SetSprite({"Assets/UI/quad.png", Ref<Object>(whole.get())});
    Image* tinted = Place<Image>(canvas->transform(), 30, 0, 10, 10);
    tinted->SetSprite({"Assets/UI/quad.png", Ref<Object>(corner.get())});
    tinted->SetColor({1.0f, 0.5f, 0.0f, 1.0f});

    DecodedImage img = Snapshot();
    EXPECT_EQ(At(img, 2, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(img, 17, 2), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(img, 2, 17), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(img, 17, 17), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(At(img, 9, 9), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(img, 10, 10), (Rgba{255, 255, 255, 255}));
    // The one white texel times the tint, over the whole rectangle.
    EXPECT_EQ(At(img, 30, 0), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(At(img, 39, 9), (Rgba{255, 128, 0, 255}));
}

TEST_F(DebugRendererTest, TranslucentColoursBlendOverWhatIsBeneath) {
    settings.background = {0, 0, 0, 1};
    Canvas* canvas = MakeCanvas();
    Image* under = Place<Image>(canvas->transform(), 0, 0, 20, 20, "Under");
    under->SetColor(Color::blue());
    // A child is drawn after its parent, and a later sibling after an earlier one.
    Image* child = Place<Image>(under->transform(), 0, 0, 10, 10, "Child");
    child->SetColor({1.0f, 0.0f, 0.0f, 0.5f});
    Place<Image>(canvas->transform(), 5, 5, 10, 10, "Over")->SetColor({1.0f, 1.0f, 1.0f, 0.25f});
    Place<Image>(canvas->transform(), 40, 0, 10, 10, "Invisible")->SetColor({1.0f, 1.0f, 1.0f, 0.0f});

    DecodedImage img = Snapshot();
    EXPECT_EQ(At(img, 2, 2), (Rgba{128, 0, 128, 255}));     // half red over blue
    EXPECT_EQ(At(img, 12, 12), (Rgba{64, 64, 255, 255}));   // quarter white over blue
    EXPECT_EQ(At(img, 7, 7), (Rgba{160, 64, 160, 255}));    // quarter white over half red over blue
    EXPECT_EQ(At(img, 42, 2), (Rgba{0, 0, 0, 255}));
}

TEST(RenderImage, BlendingOverATransparentImageKeepsTheColour) {
    RenderImage image(2, 1);
    image.BlendPixel(0, 0, {1.0f, 0.0f, 0.0f, 0.5f});
    image.BlendPixel(1, 0, {0.0f, 1.0f, 0.0f, 0.5f});
    image.BlendPixel(1, 0, {0.0f, 0.0f, 1.0f, 0.5f});
    EXPECT_EQ(Of(image.GetPixel(0, 0)), (Rgba{255, 0, 0, 128}));
    EXPECT_EQ(Of(image.GetPixel(1, 0)), (Rgba{0, 85, 170, 192}));
    EXPECT_EQ(Of(image.GetPixel(5, 0)), (Rgba{0, 0, 0, 0}));
}

TEST_F(DebugRendererTest, CanvasesDrawInSortingOrder) {
    Canvas* front = MakeCanvas("Front");
    front->SetSortingOrder(5);
    Place<Image>(front->transform(), 0, 0, 10, 10)->SetColor(Color::red());
    Canvas* back = MakeCanvas("Back");
    Place<Image>(back->transform(), 0, 0, 20, 20)->SetColor(Color::green());
    // A nested canvas that sorts itself comes out of its parent's batch.
    Canvas* nested = Place<Canvas>(back->transform(), 15, 15, 10, 10, "Nested");
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(-1);
    nested->gameObject()->AddComponent<Image>()->SetColor(Color::blue());

    DecodedImage img = Snapshot();
    EXPECT_EQ(At(img, 5, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(img, 12, 12), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(img, 17, 17), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(img, 22, 22), (Rgba{0, 0, 255, 255}));
}

TEST_F(DebugRendererTest, HiddenPartsAreNotDrawn) {
    Canvas* canvas = MakeCanvas();
    Place<Image>(canvas->transform(), 0, 0, 8, 8, "Inactive")->gameObject()->SetActive(false);
    Place<Image>(canvas->transform(), 10, 0, 8, 8, "Disabled")->SetEnabled(false);
    Canvas* off = Place<Canvas>(canvas->transform(), 20, 0, 8, 8, "CanvasOff");
    Place<Image>(off->transform(), 0, 0, 8, 8)->SetColor(Color::red());
    off->SetEnabled(false);
    Canvas* world = MakeCanvas("World");
    world->SetRenderMode(RenderMode::WorldSpace);
    Place<Image>(world->transform(), 0, 0, 8, 8);
    Place<Image>(canvas->transform(), 30, 0, 8, 8, "Shown")->SetColor(Color::red());

    DecodedImage img = Snapshot();
    for (int x : {4, 14, 24}) EXPECT_EQ(At(img, x, 4), Of(kBackground)) << x;
    EXPECT_EQ(At(img, 34, 4), (Rgba{255, 0, 0, 255}));
}

// Masks clip what their descendants paint: a RectMask2D to its rectangle, a Mask to its own
// (whose graphic shows only with showMaskGraphic); nested masks leave their overlap.
TEST_F(DebugRendererTest, MasksClipTheirDescendants) {
    Canvas* canvas = MakeCanvas();
    Image* view = Place<Image>(canvas->transform(), 10, 10, 20, 20, "View");
    view->SetColor(Color::blue());
    view->gameObject()->AddComponent<RectMask2D>();
    Place<Image>(view->transform(), -5, 5, 40, 8, "Row")->SetColor(Color::red());  // [5, 45) x [15, 23)
    Image* inner = Place<Image>(view->transform(), 10, 0, 30, 30, "Inner");     // [20, 50) x [10, 40)
    inner->SetColor(Color::green());
    inner->gameObject()->AddComponent<Mask>()->SetShowMaskGraphic(false);
    Place<Image>(inner->transform(), 0, 0, 30, 30, "Deep")->SetColor(Color::white());
    Image* free = Place<Image>(canvas->transform(), 40, 30, 10, 10, "Free");
    free->SetColor(Color::red());

    DecodedImage img = Snapshot();
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255}, bg = Of(kBackground);
    struct Case { int x, y; Rgba want; };
    const Case cases[] = {
        {12, 18, red},  {9, 18, bg},    {35, 18, bg},    // the row inside the view only
        {12, 12, blue}, {25, 12, white}, {29, 29, white},  // the mask's graphic hidden, its child clipped twice
        {30, 12, bg},   {25, 31, bg},   {45, 35, red},    // outside both; an unmasked image
    };
    for (const Case& c : cases) EXPECT_EQ(At(img, c.x, c.y), c.want) << c.x << "," << c.y;
}

// A graphic set not to be maskable paints over its mask's edge; the others stay clipped.
TEST_F(DebugRendererTest, UnmaskableGraphicsPaintPastTheirMasks) {
    Canvas* canvas = MakeCanvas();
    Image* view = Place<Image>(canvas->transform(), 10, 10, 20, 20, "View");
    view->SetColor(Color::blue());
    view->gameObject()->AddComponent<RectMask2D>();
    Place<Image>(view->transform(), -5, 2, 40, 4, "Clipped")->SetColor(Color::red());  // [5, 45) x [12, 16)
    Image* ghost = Place<Image>(view->transform(), -5, 10, 40, 4, "Ghost");            // [5, 45) x [20, 24)
    ghost->SetColor(Color::green());
    ghost->SetMaskable(false);

    DecodedImage img = Snapshot();
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, bg = Of(kBackground);
    EXPECT_EQ(At(img, 12, 13), red);
    EXPECT_EQ(At(img, 7, 13), bg);
    EXPECT_EQ(At(img, 40, 13), bg);
    EXPECT_EQ(At(img, 7, 21), green);
    EXPECT_EQ(At(img, 40, 21), green);
}

// A mesh set on the canvas renderer shows in place of the graphic's own until the graphic
// changes; a culled renderer shows nothing; its colour tints the picture.
TEST_F(DebugRendererTest, CanvasRendererMeshShowsUntilTheGraphicChanges) {
    Canvas* canvas = MakeCanvas();
    Image* image = Place<Image>(canvas->transform(), 10, 10, 20, 20);
    image->SetColor(Color::blue());
    CanvasRenderer* renderer = CanvasRenderer::Of(*image);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(CanvasRenderer::Of(*image), renderer);  // one per object
    // A red triangle over the lower-left half (local space: the pivot is the lower-left corner).
    UIMesh mesh;
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{20, 0, 0}, Vector3{0, 20, 0}}) {
        UIVertex v;
        v.position = p;
        v.color = Color32{255, 0, 0, 255};
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2};
    renderer->SetMesh(mesh);

    const Rgba red{255, 0, 0, 255}, bg = Of(kBackground);
    DecodedImage img = Snapshot();
    EXPECT_EQ(At(img, 12, 12), red);
    EXPECT_EQ(At(img, 27, 27), bg);  // outside the set mesh: the image's own quad is not drawn

    renderer->SetCull(true);
    img = Snapshot();
    EXPECT_EQ(At(img, 12, 12), bg);
    renderer->SetCull(false);

    image->SetColor(Color::green());  // the graphic fills its mesh again
    img = Snapshot();
    EXPECT_EQ(At(img, 12, 12), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(img, 27, 27), (Rgba{0, 255, 0, 255}));
    renderer->SetMesh(mesh);
    renderer->Clear();
    img = Snapshot();
    EXPECT_EQ(At(img, 27, 27), (Rgba{0, 255, 0, 255}));

    // The renderer's colour multiplies what the graphic paints; alpha 0 hides it.
    image->SetColor(Color::white());
    renderer->SetColor(Color::red());
    img = Snapshot();
    EXPECT_EQ(At(img, 27, 27), red);
    renderer->SetAlpha(0.0f);
    img = Snapshot();
    EXPECT_EQ(At(img, 27, 27), bg);
}

TEST_F(DebugRendererTest, FilledImagesShowTheirFilledPart) {
    Canvas* canvas = MakeCanvas();
    Image* bar = Place<Image>(canvas->transform(), 0, 0, 20, 4);
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.25f);
    Image* column = Place<Image>(canvas->transform(), 30, 0, 4, 20);
    column->SetType(Image::Type::Filled);
    column->SetFillMethod(Image::FillMethod::Vertical);
    column->SetFillOrigin(1);  // from the top
    column->SetFillAmount(0.5f);

    DecodedImage img = Snapshot();
    const Rgba white{255, 255, 255, 255}, bg = Of(kBackground);
    EXPECT_EQ(At(img, 4, 1), white);
    EXPECT_EQ(At(img, 5, 1), bg);
    EXPECT_EQ(At(img, 31, 10), white);
    EXPECT_EQ(At(img, 31, 9), bg);
}

// A layout changed since the last rebuild is settled (by ForceUpdateCanvases) before the picture
// is painted: the two cells share the row instead of lying at their own 100 x 100 size.
TEST_F(DebugRendererTest, LayoutIsSettledBeforePainting) {
    Canvas* canvas = MakeCanvas();
    Image* row = Place<Image>(canvas->transform(), 0, 0, 40, 10, "Row");
    row->SetColor(Color::blue());
    row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    for (Color c : {Color::red(), Color::green()}) {
        RectTransform* cell = MakeRect("Cell", row->transform());
        cell->gameObject()->AddComponent<Image>()->SetColor(c);
    }
    ASSERT_TRUE(LayoutRebuilder::HasDirty());
    DecodedImage img = Snapshot();
    EXPECT_EQ(At(img, 5, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(img, 35, 5), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(img, 45, 5), Of(kBackground));
}

TEST_F(DebugRendererTest, TextIsDrawnInBlockGlyphs) {
    Canvas* canvas = MakeCanvas();
    // fontSize 8 makes one dot a pixel; "-" is the middle row (row 3 of 7) of its cell.
    PlaceText(canvas->transform(), 2, 30, 20, 8, "Dash", "-", Color::red());
    // Wrapped into two lines ("I" and "I"), each an upright bar in the middle column; the third
    // line does not fit and is left out.
    PlaceText(canvas->transform(), 30, 20, 8, 16, "Wrapped", "I I I", Color::green());
    Text* overflowing = PlaceText(canvas->transform(), 56, 20, 8, 16, "Overflowing", "I I I", Color::green());
    overflowing->SetVerticalOverflow(VerticalWrapMode::Overflow);
    // One character beyond ASCII (two bytes of UTF-8) is one box.
    PlaceText(canvas->transform(), 2, 2, 20, 8, "Accented", "\xC3\xA9", Color::red());
    // Centred: one glyph 5 dots wide in a 15 wide box starts 5 in.
    Text* centred = PlaceText(canvas->transform(), 40, 0, 15, 8, "Centred", "<b>|</b>", Color::blue());
    centred->SetAlignment(TextAnchor::UpperCenter);
    // "hp": the tail of p hangs one row below the baseline that h stands on.
    PlaceText(canvas->transform(), 10, 12, 14, 8, "Tails", "hp", Color::red());

    DecodedImage img = Snapshot();
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, bg = Of(kBackground);
    // Top of the box at y 38; row 3 spans y 34.
    for (int x = 2; x < 7; ++x) EXPECT_EQ(At(img, x, 34), red) << x;
    EXPECT_EQ(At(img, 7, 34), bg);
    EXPECT_EQ(At(img, 4, 35), bg);
    EXPECT_EQ(At(img, 4, 33), bg);
    // "I": its stem in column 2, rows 1..5; lines start at y 36 and y 28.
    EXPECT_EQ(At(img, 32, 32), green);
    EXPECT_EQ(At(img, 32, 24), green);
    EXPECT_EQ(At(img, 30, 32), bg);
    EXPECT_EQ(At(img, 32, 16), bg);
    EXPECT_EQ(At(img, 58, 16), green);
    for (int x = 2; x < 7; ++x) EXPECT_EQ(At(img, x, 9), red) << x;
    EXPECT_EQ(At(img, 2, 8), red);
    EXPECT_EQ(At(img, 4, 8), bg);
    EXPECT_EQ(At(img, 8, 9), bg);
    // "|" at column 2 of a glyph that starts at x 45; the tags are not drawn.
    EXPECT_EQ(At(img, 47, 4), blue);
    EXPECT_EQ(At(img, 42, 4), bg);
    EXPECT_EQ(At(img, 52, 4), bg);
    // Box top at y 20: h's lowest dots on y 13 (row 6), p's on y 12; p's bowl starts on y 17.
    EXPECT_EQ(At(img, 10, 13), red);
    EXPECT_EQ(At(img, 10, 12), bg);
    EXPECT_EQ(At(img, 16, 12), red);
    EXPECT_EQ(At(img, 16, 17), red);
    EXPECT_EQ(At(img, 16, 18), bg);
}

TEST_F(DebugRendererTest, SceneObjectsAreMarkersSeenFromAbove) {
    Screen::SetResolution(100, 100, true);
    settings.drawObjects = true;
    settings.markerSize = 4;
    settings.maxLabels = 0;
    Ref<GameObject> a = GameObject::Create("A");
    a->transform()->SetPosition({0, 5, 0});
    Ref<GameObject> b = GameObject::Create("B");
    b->transform()->SetPosition({10, -3, 10});
    b->SetLayer(12);
    Ref<GameObject> hidden = GameObject::Create("Hidden");
    hidden->transform()->SetPosition({5, 0, 5});
    hidden->SetActive(false);
    // Interface objects are not markers, whatever their position.
    Canvas* canvas = MakeCanvas();
    MakeRect("Panel", canvas->transform())->SetPosition({100, 0, 100});

    DecodedImage img = Snapshot();
    // Bounds (0..10, 0..10) fill 80% of the picture: x, z = 0 at pixel 10, 10 at pixel 90.
    const Rgba markerA = At(img, 10, 10), markerB = At(img, 89, 89), bg = Of(kBackground);
    EXPECT_NE(markerA, bg);
    EXPECT_NE(markerB, bg);
    EXPECT_NE(markerA, markerB);  // layers 0 and 12
    EXPECT_EQ(At(img, 50, 50), bg);
    EXPECT_EQ(At(img, 14, 14), bg);
}

TEST_F(DebugRendererTest, TheNavMeshByAreaCollidersAndAgentsLieUnderTheMarkersInTheUpperBand) {
    Screen::SetResolution(200, 200, true);
    RegisterNavTypes();
    RegisterPhysicsTypes();
    settings.drawObjects = true;
    settings.drawHierarchyLines = false;
    settings.markerSize = 2;
    settings.maxLabels = 0;
    std::vector<std::string> errors;
    // The asset outlives the test's world (its objects refer to it until the world ends).
    static const std::shared_ptr<NavMeshData> data = navtest::Bake(errors);
    ASSERT_TRUE(data);
    Ref<GameObject> surface = GameObject::Create("Surface");
    surface->AddComponent<NavMeshSurface>()->SetNavMeshData(AssetRef{"", Ref<Object>(data.get())});
    // Two corner objects fix the view: x -5..45, z -5..25, so x_px = 100 + (x - 20) * 3.2 and
    // y_px = 100 + (z - 10) * 3.2 on the whole picture.
    GameObject::Create("Low")->transform()->SetPosition({-5, 0, -5});
    GameObject::Create("High")->transform()->SetPosition({45, 0, 25});
    Ref<GameObject> wall = GameObject::Create("Box");
    wall->transform()->SetPosition({40, 0, 20});
    wall->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
    Ref<GameObject> walker = GameObject::Create("Walker");
    walker->transform()->SetPosition({15, 0, 10});
    auto* agent = walker->AddComponent<NavMeshAgent>();
    agent->radius = 2.0f;
    ASSERT_TRUE(agent->isOnNavMesh());

    auto px = [](float x, float z, float scale = 3.2f, float cy = 100.0f) {
        return std::pair{static_cast<int>(100.0f + (x - 20.0f) * scale), static_cast<int>(cy + (z - 10.0f) * scale)};
    };
    // Some pixel of the 5x5 block around (x, y) passes.
    auto near = [](const DecodedImage& img, std::pair<int, int> at, auto&& pass) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (pass(At(img, at.first + dx, at.second + dy))) return true;
        return false;
    };
    auto walkable = [](Rgba c) { return c.g > c.r + 20 && c.g > c.b; };
    auto wallArea = [](Rgba c) { return c.r > c.g && c.g > c.b && c.r > 60; };
    auto orange = [](Rgba c) { return c.r > 200 && c.g > 100 && c.b < 80; };
    auto cyan = [](Rgba c) { return c.g > 200 && c.b > 180 && c.r < 120; };

    DecodedImage img = Snapshot();
    const Rgba bg = Of(kBackground);
    auto [fx, fy] = px(4.5f, 10.0f);
    EXPECT_TRUE(walkable(At(img, fx, fy))) << At(img, fx, fy) << " on the floor";
    auto [wx, wy] = px(10.0f, 7.0f);
    EXPECT_TRUE(wallArea(At(img, wx, wy))) << At(img, wx, wy) << " on the Wall strip";
    auto [pitX, pitY] = px(24.0f, 2.0f);
    EXPECT_EQ(At(img, pitX, pitY), bg) << "the pit bakes nothing";
    EXPECT_TRUE(near(img, px(40.0f, 19.0f), orange)) << "the box's edge";
    EXPECT_FALSE(near(img, px(40.0f, 20.0f), orange)) << "an outline, not a fill";
    EXPECT_TRUE(near(img, px(17.0f, 10.0f), cyan)) << "the agent's ring";

    // In the upper half only: the view is fitted to 200 x 100 at the top.
    settings.viewBand = 0.5f;
    img = Snapshot();
    for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 200; x += 3) ASSERT_EQ(At(img, x, y), bg) << x << ", " << y;
    // scale min(160 / 50, 80 / 30) = 2.667, centred on y 150.
    auto [ux, uy] = px(4.5f, 10.0f, 8.0f / 3.0f, 150.0f);
    EXPECT_TRUE(walkable(At(img, ux, uy))) << At(img, ux, uy);
}

TEST_F(DebugRendererTest, ChildMarkersHangOffTheirParentByALine) {
    Screen::SetResolution(100, 100, true);
    settings.drawObjects = true;
    settings.markerSize = 2;
    settings.maxLabels = 0;
    Ref<GameObject> parent = GameObject::Create("Parent");
    Ref<GameObject> child = GameObject::Create("Child", parent->transform());
    child->transform()->SetPosition({10, 0, 0});
    DecodedImage img = Snapshot();
    EXPECT_NE(At(img, 50, 50), Of(kBackground));  // on the line between x 10 and 90
    EXPECT_EQ(At(img, 50, 60), Of(kBackground));
    settings.drawHierarchyLines = false;
    img = Snapshot();
    EXPECT_EQ(At(img, 50, 50), Of(kBackground));
}

TEST_F(DebugRendererTest, FewMarkersCarryTheirNames) {
    Screen::SetResolution(100, 100, true);
    settings.drawObjects = true;
    settings.markerSize = 2;
    // Two objects on one spot: "I" then "-" one line (9 pixels) below it.
    GameObject::Create("I");
    GameObject::Create("-");
    // The marker ends at x 51, the label starts two pixels on; its top is the marker's top, y 51.
    const int stemX = 53 + 2, stemY = 51 - 3, dashY = 51 - 9 - 4;
    DecodedImage img = Snapshot();
    EXPECT_NE(At(img, stemX, stemY), Of(kBackground));
    EXPECT_EQ(At(img, stemX - 1, stemY), Of(kBackground));
    for (int x = 53; x < 58; ++x) EXPECT_NE(At(img, x, dashY), Of(kBackground)) << x;
    EXPECT_EQ(At(img, 53, dashY + 1), Of(kBackground));

    settings.maxLabels = 1;  // more objects than that: no names
    img = Snapshot();
    EXPECT_EQ(At(img, stemX, stemY), Of(kBackground));
    EXPECT_EQ(At(img, 55, dashY), Of(kBackground));
}

TEST_F(DebugRendererTest, FarOffThingsDoNotBreakThePicture) {
    settings.drawObjects = true;
    GameObject::Create("East")->transform()->SetPosition({3e38f, 0, 3e38f});
    GameObject::Create("West")->transform()->SetPosition({-3e38f, 0, -3e38f});
    Canvas* canvas = MakeCanvas();
    Place<Image>(canvas->transform(), -1e30f, -1e30f, 2e30f, 2e30f)->SetColor({0, 0, 1, 0.5f});
    Text* tiny = Place<Text>(canvas->transform(), 0, 0, 1e-20f, 1e-20f);
    tiny->SetText("x");
    DecodedImage img = Snapshot();
    ASSERT_EQ(img.width, 64);
    // The huge rectangle covers the whole picture, half blue over the background.
    EXPECT_EQ(At(img, 0, 0), (Rgba{5, 10, 143, 255}));
    EXPECT_EQ(At(img, 63, 47), (Rgba{5, 10, 143, 255}));
}

// Two corner markers fix the view: x, z = 0 at pixel 10 and 10 at pixel 90.
class TopViewTest : public DebugRendererTest {
protected:
    void SetUp() override {
        DebugRendererTest::SetUp();
        RegisterRenderTypes();
        Screen::SetResolution(100, 100, true);
        settings.drawObjects = true;
        settings.drawHierarchyLines = false;
        settings.markerSize = 2;
        settings.maxLabels = 0;
        GameObject::Create("Low");
        GameObject::Create("High")->transform()->SetPosition({10, 0, 10});
    }
};

TEST_F(TopViewTest, MeshesLinesAndThisFramesDebugShapesShowFromAbove) {
    Ref<GameObject> quad = GameObject::Create("Quad");
    auto mesh = std::make_unique<Mesh>();
    std::string error;
    ASSERT_TRUE(mesh->SetVertices({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, &error)) << error;
    ASSERT_TRUE(mesh->SetTriangles({0, 1, 2, 0, 2, 3}, &error)) << error;
    quad->AddComponent<MeshFilter>()->SetSharedMesh(mesh.get());
    auto* shown = quad->AddComponent<MeshRenderer>();
    Ref<GameObject> path = GameObject::Create("Path");
    auto* line = path->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(0, {0, 0, 2.5f});
    line->SetPosition(1, {10, 0, 2.5f});
    line->startColor = line->endColor = Color::red();
    DebugDraw::Line({0, 3, 7.5f}, {10, 3, 7.5f}, Color::green());

    DecodedImage img = Snapshot();
    const Rgba bg = Of(kBackground);
    EXPECT_NE(At(img, 50, 10), bg) << "the quad's near edge";
    EXPECT_NE(At(img, 50, 50), bg) << "its diagonal";
    EXPECT_EQ(At(img, 70, 40), bg) << "edges only, not the inside";
    EXPECT_EQ(At(img, 50, 30), (Rgba{255, 0, 0, 255})) << "the line renderer";
    EXPECT_EQ(At(img, 50, 70), (Rgba{0, 255, 0, 255})) << "the debug line, seen from above";

    FrameDriver::RunFrame();
    shown->SetEnabled(false);
    img = Snapshot();
    EXPECT_EQ(At(img, 50, 70), bg) << "debug shapes last one frame";
    EXPECT_EQ(At(img, 50, 10), bg) << "a disabled renderer's mesh is not shown";
    EXPECT_EQ(At(img, 50, 30), (Rgba{255, 0, 0, 255}));
}

TEST_F(TopViewTest, FullyTransparentTrianglesAreNotShown) {
    Ref<GameObject> quad = GameObject::Create("Quad");
    auto mesh = std::make_unique<Mesh>();
    ASSERT_TRUE(mesh->SetVertices({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}));
    ASSERT_TRUE(mesh->SetTriangles({0, 1, 2, 0, 2, 3}));
    const Color clear{1, 1, 1, 0};
    ASSERT_TRUE(mesh->SetColors({clear, clear, clear, clear}));
    quad->AddComponent<MeshFilter>()->SetSharedMesh(mesh.get());
    quad->AddComponent<MeshRenderer>();
    const Rgba bg = Of(kBackground);
    DecodedImage img = Snapshot();
    EXPECT_EQ(At(img, 50, 10), bg) << "both triangles clear";
    EXPECT_EQ(At(img, 50, 50), bg);
    // One corner seen (alpha above 0) shows the triangles that use it.
    ASSERT_TRUE(mesh->SetColors({clear, Color{1, 1, 1, 0.5f}, clear, clear}));
    img = Snapshot();
    EXPECT_NE(At(img, 50, 10), bg) << "the first triangle's near edge";
    EXPECT_NE(At(img, 50, 50), bg) << "the shared diagonal";
    EXPECT_EQ(At(img, 10, 50), bg) << "the other triangle's far edge stays hidden";
}

TEST_F(TopViewTest, ASkinnedMeshShowsInItsCurrentPose) {
    Ref<GameObject> rig = GameObject::Create("Rig");
    Ref<GameObject> bone = GameObject::Create("Bone", rig->transform());
    bone->transform()->SetLocalPosition({5, 0, 5});
    auto mesh = std::make_unique<Mesh>();
    ASSERT_TRUE(mesh->SetVertices({{0, 0, 0}, {5, 0, 0}, {5, 0, 5}}));
    ASSERT_TRUE(mesh->SetTriangles({0, 1, 2}));
    BoneWeight w;
    w.boneIndex0 = 0;
    w.weight0 = 1;
    ASSERT_TRUE(mesh->SetBoneWeights({w, w, w}));
    mesh->SetBindposes({Matrix4x4::identity()});
    auto* skin = rig->AddComponent<SkinnedMeshRenderer>();
    skin->sharedMesh = Ref<Mesh>(mesh.get());
    skin->bones = {Ref<Transform>(bone->transform())};
    DecodedImage img = Snapshot();
    const Rgba bg = Of(kBackground);
    // The bone carries the triangle to (5, 5) - (10, 5) - (10, 10).
    EXPECT_NE(At(img, 70, 50), bg) << "the posed edge";
    EXPECT_EQ(At(img, 30, 10), bg) << "not where the mesh has it at rest";
}

TEST_F(TopViewTest, TheMainCamerasFootprintLiesOnTheGround) {
    Ref<GameObject> eye = GameObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    auto* cam = eye->AddComponent<Camera>();
    // Straight down from 20 units: a half-view of 4 units, corners (1, 1) to (9, 9).
    cam->fieldOfView = 2.0f * std::atan(0.2f) * Mathf::Rad2Deg;
    eye->transform()->SetPositionAndRotation({5, 20, 5}, Quaternion::Euler(90, 0, 0));
    DecodedImage img = Snapshot();
    const Rgba bg = Of(kBackground);
    // On each edge (give or take the pixel the line rounds to).
    auto near = [&](int x, int y, bool alongX) {
        for (int d = -1; d <= 1; ++d)
            if (At(img, alongX ? x : x + d, alongX ? y + d : y) != bg) return true;
        return false;
    };
    EXPECT_TRUE(near(50, 18, true));
    EXPECT_TRUE(near(50, 82, true));
    EXPECT_TRUE(near(18, 40, false));
    EXPECT_TRUE(near(82, 60, false));
    EXPECT_EQ(At(img, 50, 14), bg);
    EXPECT_EQ(At(img, 40, 30), bg);
    settings.drawCameraFootprint = false;
    img = Snapshot();
    EXPECT_FALSE(near(50, 18, true));
    EXPECT_FALSE(near(82, 60, false));
}

TEST(RenderImage, UnwritablePathIsAnError) {
    testsupport::TempDir tmp{"pennacrest-render-"};
    RenderImage image(4, 4, Color::red());
    std::string error;
    EXPECT_FALSE(image.WritePng((tmp.path() / "missing" / "frame.png").string(), &error));
    EXPECT_FALSE(error.empty());
    // A folder in the way: nothing left behind.
    fs::create_directories(tmp.path() / "taken");
    error.clear();
    EXPECT_FALSE(image.WritePng((tmp.path() / "taken").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
    EXPECT_FALSE(RenderImage().WritePng((tmp.path() / "empty.png").string(), &error));
}

}  // namespace

namespace {
// A graphic filling its own mesh: one triangle, red at its right-angle corner.
class CornerTriangle : public Graphic {
    ENGINE_OBJECT(CornerTriangle, Graphic)
    void OnPopulateMesh(VertexHelper& vh) override {
        const Rect r = GetPixelAdjustedRect();
        vh.Clear();
        vh.AddVert({r.xMin(), r.yMin(), 0}, Color32{255, 0, 0, 255}, {0, 0});
        vh.AddVert({r.xMax(), r.yMin(), 0}, Color32{255, 0, 0, 255}, {1, 0});
        vh.AddVert({r.xMin(), r.yMax(), 0}, Color32{255, 0, 0, 255}, {0, 1});
        vh.AddTriangle(0, 1, 2);
    }
};
const TypeInfo& CornerTriangle::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<CornerTriangle, Graphic>("TestCornerTriangle");
    return type;
}
}  // namespace

TEST_F(DebugRendererTest, GraphicsPaintTheirOwnMeshesAndMeshEffects) {
    Canvas* canvas = MakeCanvas();
    // Markup colours show per glyph: a green dash, then a red one.
    PlaceText(canvas->transform(), 2, 30, 20, 8, "Colours", "<color=#00FF00>-</color>-", Color::red());
    // A shadow one pixel right and down, drawn under the glyph.
    Text* shadowed = PlaceText(canvas->transform(), 30, 30, 20, 8, "Shadowed", "-", Color::red());
    auto* shadow = shadowed->gameObject()->AddComponent<Shadow>();
    shadow->effectColor = Color::blue();
    // A quad placeholder leaves its room empty for the picture another graphic draws.
    PlaceText(canvas->transform(), 2, 10, 20, 8, "Placeholder", "<quad size=8 width=1 />-", Color::red());
    Place<CornerTriangle>(canvas->transform(), 40, 2, 16, 16, "Triangle");

    DecodedImage img = Snapshot();
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, bg = Of(kBackground);
    for (int x = 2; x < 7; ++x) EXPECT_EQ(At(img, x, 34), green) << x;
    EXPECT_EQ(At(img, 7, 34), bg);
    for (int x = 8; x < 13; ++x) EXPECT_EQ(At(img, x, 34), red) << x;
    for (int x = 30; x < 35; ++x) EXPECT_EQ(At(img, x, 34), red) << x;
    EXPECT_EQ(At(img, 35, 33), blue);
    EXPECT_EQ(At(img, 30, 33), bg);
    // The placeholder takes 8 units; the dash after it starts at x 10.
    for (int x = 2; x < 10; ++x) EXPECT_EQ(At(img, x, 14), bg) << x;
    EXPECT_EQ(At(img, 10, 14), red);
    // The triangle covers its lower-left half only.
    EXPECT_EQ(At(img, 41, 3), red);
    EXPECT_EQ(At(img, 53, 3), red);
    EXPECT_EQ(At(img, 54, 16), bg);
    EXPECT_EQ(At(img, 41, 15), red);
}
