/*
 * Checks the vertices and pixels that a PolygonSprite produces from the mesh stored in its sprite.
 * The fixture builds a canvas with one 100 x 50 image, and MakeSprite cuts a sprite from a shared
 * green texture, gives it a mesh and hands it to the image. From there the tests read
 * image->mesh() directly, or paint the whole canvas with DebugRenderer and look at single pixels.
 * Pivots, aspect and sprite have to be set before the mesh is read or the canvas painted. The last
 * test builds its own object from JSON text instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/platform/Screen.h"
#include "engine/render/DebugRenderer.h"
#include "engine/render/RenderImage.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"
#include "ui/PolygonSprite.h"

using namespace engine;

namespace {

// Members are destroyed in reverse order, so the sprite goes before the texture it was cut from,
// and engine_ outlives both. rt_ and image are plain pointers into the object that SetUp builds.
class PolygonSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUITypes();
        PolygonSprite::StaticType();
        // Twice as wide as the sprite on purpose: u must run 0 to 0.5 while v runs 0 to 1, so a uv
        // taken from the sprite's size alone would show up.
        tex_ = std::make_unique<Texture2D>(40, 20);
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 20; ++y) tex_->SetPixel(x, y, Color::green());
        root_ = GameObject::Create("Canvas", nullptr, &RectTransform::StaticType());
        root_->AddComponent<Canvas>();
        Ref<GameObject> go = GameObject::Create("Poly", root_->transform(), &RectTransform::StaticType());
        rt_ = dynamic_cast<RectTransform*>(go->transform());
        // The 20 x 20 sprite is stretched by 5 across and 2.5 up, so mixing up the two axes gives
        // wrong positions.
        rt_->SetSizeDelta({100, 50});
        image = go->AddComponent<PolygonSprite>();
    }
    // A sprite over the texture's left half (20 x 20 pixels at x 0), 10 pixels a unit.
    Sprite* MakeSprite(Vector2 pivot, std::vector<Vector2> verts, std::vector<std::uint16_t> tris) {
        sprite_ = Sprite::Create(tex_.get(), Rect{0, 0, 20, 20}, pivot, 10.0f);
        // With empty verts the sprite keeps the mesh that Create gave it.
        if (!verts.empty()) sprite_->SetMesh(std::move(verts), std::move(tris));
        image->SetSprite(AssetRef{"Assets/UI/poly.png", Ref<Object>(sprite_.get())});
        return sprite_.get();
    }
    ScopedEngine engine_;
    std::unique_ptr<Texture2D> tex_;
    std::unique_ptr<Sprite> sprite_;
    Ref<GameObject> root_;
    RectTransform* rt_ = nullptr;
    PolygonSprite* image = nullptr;
};

// Compares one vertex within a small tolerance. The checks are EXPECT, so a wrong vertex does not
// hide the ones after it, and what names the failing case.
void ExpectAt(const UIVertex& v, Vector2 pos, Vector2 uv, const std::string& what) {
    EXPECT_NEAR(v.position.x, pos.x, 1e-3f) << what;
    EXPECT_NEAR(v.position.y, pos.y, 1e-3f) << what;
    EXPECT_NEAR(v.uv0.x, uv.x, 1e-4f) << what;
    EXPECT_NEAR(v.uv0.y, uv.y, 1e-4f) << what;
}

}  // namespace

// The sprite's mesh scaled onto the rectangle, about the pivots; uv from the sprite's place in
// its texture; the sprite's own triangles.
TEST_F(PolygonSpriteTest, DrawsTheSpritesOwnMesh) {
    struct Case {
        const char* what;
        Vector2 spritePivot, rectPivot;
    };
    // The third case gives the two pivots different values, which catches a fill that uses one of
    // them for both jobs.
    const Case cases[] = {{"centred", {0.5f, 0.5f}, {0.5f, 0.5f}},
                          {"corner pivots", {0, 0}, {0, 0}},
                          {"sprite pivot at the corner, rectangle centred", {0, 0}, {0.5f, 0.5f}}};
    for (const Case& c : cases) {
        rt_->SetPivot(c.rectPivot);
        // A diamond: the middles of the four sides.
        MakeSprite(c.spritePivot, {{10, 0}, {20, 10}, {10, 20}, {0, 10}}, {0, 1, 2, 2, 3, 0});
        image->SetColor(Color::red());
        const UIMesh& mesh = image->mesh();
        ASSERT_EQ(mesh.vertices.size(), 4u) << c.what;
        EXPECT_EQ(mesh.indices, (std::vector<int>{0, 1, 2, 2, 3, 0})) << c.what;
        // The rectangle spans x0 .. x0 + 100, y0 .. y0 + 50 whatever the pivots.
        const float x0 = -100 * c.rectPivot.x, y0 = -50 * c.rectPivot.y;
        // Vertex (10, 0) lies half way across the sprite, so x is 10 / 20 * 100 = 50 from the left
        // edge; its u is 10 / 40 = 0.25, measured over the whole texture.
        ExpectAt(mesh.vertices[0], {x0 + 50, y0}, {0.25f, 0}, c.what);
        ExpectAt(mesh.vertices[1], {x0 + 100, y0 + 25}, {0.5f, 0.5f}, c.what);
        ExpectAt(mesh.vertices[2], {x0 + 50, y0 + 50}, {0.25f, 1}, c.what);
        ExpectAt(mesh.vertices[3], {x0, y0 + 25}, {0, 0.5f}, c.what);
        EXPECT_EQ(mesh.vertices[0].color, (Color32{255, 0, 0, 255}));
        EXPECT_TRUE(image->FillsOwnMesh());
    }
}

// preserveAspect fits the square sprite into the 100 x 50 rectangle: 50 x 50, moved by the pivot.
TEST_F(PolygonSpriteTest, PreserveAspectFitsTheSprite) {
    rt_->SetPivot({0.5f, 0.5f});
    MakeSprite({0.5f, 0.5f}, {}, {});  // the plain quad mesh
    image->SetPreserveAspect(true);
    const UIMesh& mesh = image->mesh();
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // The extent is gathered over the four vertices, so the test does not depend on their order.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const UIVertex& v : mesh.vertices) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    // The smaller scale wins, 50 / 20 = 2.5 against 100 / 20 = 5, and the centred pivot puts half
    // of the resulting 50 on each side of 0.
    EXPECT_FLOAT_EQ(x0, -25);
    EXPECT_FLOAT_EQ(x1, 25);
    EXPECT_FLOAT_EQ(y0, -25);
    EXPECT_FLOAT_EQ(y1, 25);
}

// No sprite, a mesh with no area, no triangles: a plain image (the rectangle, painted as one).
TEST_F(PolygonSpriteTest, EmptyBoundsFillAsAPlainImage) {
    struct Case {
        const char* what;
        bool sprite;
        std::vector<Vector2> verts;
        std::vector<std::uint16_t> tris;
    };
    // The line has no height and the point has neither width nor height, so scaling by their
    // bounds would divide by zero. The last case has area, but two indices do not make a triangle.
    const Case cases[] = {{"no sprite", false, {}, {}},
                          {"a line", true, {{0, 5}, {20, 5}, {10, 5}}, {0, 1, 2}},
                          {"one point", true, {{3, 3}}, {0, 0, 0}},
                          {"no triangles", true, {{0, 0}, {20, 0}, {20, 20}}, {0, 1}}};
    for (const Case& c : cases) {
        if (c.sprite)
            MakeSprite({0.5f, 0.5f}, c.verts, c.tris);
        else
            image->SetSprite({});
        EXPECT_FALSE(image->FillsOwnMesh()) << c.what;
        const UIMesh& mesh = image->mesh();
        ASSERT_EQ(mesh.vertices.size(), 4u) << c.what;
        EXPECT_FLOAT_EQ(mesh.vertices[0].position.x, -50) << c.what;
        EXPECT_FLOAT_EQ(mesh.vertices[2].position.x, 50) << c.what;
        // A division by a zero height would leave an infinite or NaN y here.
        for (const UIVertex& v : mesh.vertices) EXPECT_TRUE(std::isfinite(v.position.y)) << c.what;
    }
}

// Painted from the polygon: the diamond's centre shows the texture, its corners stay clear.
TEST_F(PolygonSpriteTest, ThePictureShowsThePolygonOnly) {
    // The screen is as large as the image's rectangle, so the pixel at (50, 25) is the diamond's
    // centre.
    Screen::SetResolution(100, 50, true);
    MakeSprite({0.5f, 0.5f}, {{10, 0}, {20, 10}, {10, 20}, {0, 10}}, {0, 1, 2, 2, 3, 0});
    DebugRenderSettings settings;
    settings.background = Color32{0, 0, 0, 255};
    settings.drawObjects = false;
    const RenderImage img = DebugRenderer::Paint(settings);
    EXPECT_EQ(img.GetPixel(50, 25), (Color32{0, 255, 0, 255}));
    // Well outside the diamond: 48 / 50 + 23 / 25 = 1.88, where its edge is at 1.
    EXPECT_EQ(img.GetPixel(2, 2), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(img.GetPixel(97, 47), (Color32{0, 0, 0, 255}));
    // Without a sprite the whole rectangle is filled.
    image->SetSprite({});
    const RenderImage plain = DebugRenderer::Paint(settings);
    // White is the untinted colour, which also tells this fill from the green texture.
    EXPECT_EQ(plain.GetPixel(2, 2), (Color32{255, 255, 255, 255}));
}

TEST_F(PolygonSpriteTest, LoadsFromASceneFile) {
    std::string error;
    // The component is named by a string in the text, so its type has to be registered by then. A
    // failed parse gives an empty reference and puts the reason in error.
    Ref<GameObject> go = SceneObjectFile::ParseTemplate(
        R"({"name": "Badge", "rect": {}, "components": [{"type": "PolygonSprite", "preserveAspect": true}]})", "badge",
        &error);
    ASSERT_TRUE(go) << error;
    auto* p = go->GetComponent<PolygonSprite>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->preserveAspect());
    // It greys like the grey-able image it is.
    p->SetGray(true);
    // Grey is marked through the colour itself: SetGray(true) leaves it black.
    EXPECT_EQ(p->color(), Color::black());
}
