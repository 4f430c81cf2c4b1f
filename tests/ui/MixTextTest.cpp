#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/DebugRenderer.h"
#include "engine/render/RenderImage.h"
#include "engine/ui/Canvas.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"
#include "script/Binding.h"
#include "script/LuaState.h"
#include "script/Bindings.h"
#include "ui/MixText.h"
#include "ui/UIBindings.h"

using namespace engine;
using namespace UIExpand;

namespace {

class MixTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUITypes();
        MixText::StaticType();
        SpriteGraphic::StaticType();
    }
    // A 400 x 200 label with its pivot at the lower left; with a sprite graphic child when asked.
    MixText* Label(bool withSprites) {
        Ref<GameObject> go = GameObject::Create("Label", nullptr, &RectTransform::StaticType());
        auto* rt = dynamic_cast<RectTransform*>(go->transform());
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({400, 200});
        if (withSprites) {
            Ref<GameObject> child = GameObject::Create("Sprites", go->transform(), &RectTransform::StaticType());
            sprites = child->AddComponent<SpriteGraphic>();
        }
        MixText* label = go->AddComponent<MixText>();
        label->SetFontSize(16);
        return label;
    }
    SpriteGraphic* sprites = nullptr;
    ScopedEngine engine_;
};

}  // namespace

TEST_F(MixTextTest, LinksAndPicturesFromOneText) {
    MixText* label = Label(true);
    ASSERT_EQ(label->m_spriteGraphic.get(), sprites);
    EXPECT_TRUE(label->alignByGeometry());
    EXPECT_EQ(label->verticalOverflow(), VerticalWrapMode::Overflow);
    std::vector<std::string> clicked;
    label->onHrefClick().Add([&](const std::string& name) { clicked.push_back(name); }, CallbackKey::Unique());
    label->SetText("x<a href=row:4711>hello</a>y<quad size=30 width=1.5 type=image index=0 len=1 />");
    label->SetVerticesDirtyMy();
    EXPECT_EQ(label->m_OutputText, "x<color=blue>hello</color>y<quad size=30 width=1.5 type=image index=0 len=1 />");
    ASSERT_EQ(label->m_HrefInfos.size(), 1u);
    EXPECT_EQ(label->m_HrefInfos[0].startIndex, 52);
    ASSERT_EQ(label->listTagInfor.size(), 1u);
    EXPECT_EQ(label->listTagInfor[0].strIndex, 27);

    // The placeholder is hidden in the label's mesh; the picture covers it in the sprite mesh.
    const UIMesh& text = label->mesh();
    EXPECT_EQ(text.vertices[27 * 4 + 1].uv0, (Vector2{0, 0}));
    const UIMesh& pictures = sprites->mesh();
    ASSERT_EQ(pictures.vertices.size(), 4u);
    EXPECT_EQ(pictures.vertices[0].position, text.vertices[27 * 4 + 3].position);
    EXPECT_FLOAT_EQ(pictures.vertices[1].position.x - pictures.vertices[0].position.x, 45.0f);
    EXPECT_FLOAT_EQ(pictures.vertices[1].position.y - pictures.vertices[0].position.y, 30.0f);
    EXPECT_EQ(sprites->aniLenght(), 1);

    // A click on "hello": after x (12 units), in the 30 high line the glyphs stand on its floor.
    EXPECT_TRUE(label->ClickLocal({40, 200 - 30 + 8}));
    EXPECT_FALSE(label->ClickLocal({4, 180}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"row:4711"}));

    // Setting the text through the plain property is parsed at the next rebuild.
    label->SetText("plain");
    label->mesh();
    EXPECT_EQ(label->m_OutputText, "plain");
    EXPECT_TRUE(label->m_HrefInfos.empty());
    EXPECT_TRUE(sprites->mesh().vertices.empty());
}

// Preferred sizes measure what the label lays out: links rewritten into colour markup (which
// takes no room), not their anchor tags; a plain label measures its text as written.
TEST_F(MixTextTest, PreferredSizesMeasureTheRewrittenText) {
    const std::string text = "x<a href=row:4711>hello</a>y";
    MixText* rich = Label(true);
    rich->SetText(text);
    EXPECT_FLOAT_EQ(rich->preferredWidth(), (6 * 7 - 1) * 2.0f);  // "xhelloy" at 2 a dot
    MixText* plain = Label(false);
    plain->SetText(text);
    EXPECT_FLOAT_EQ(plain->preferredWidth(), (6 * 28 - 1) * 2.0f);  // every character literal
}

TEST_F(MixTextTest, WithoutSpriteGraphicItIsAPlainLabel) {
    MixText* label = Label(false);
    label->SetText("<a href=x>link</a>");
    label->SetVerticesDirtyMy();
    EXPECT_TRUE(label->m_OutputText.empty());
    EXPECT_EQ(label->mesh().vertices.size(), 4u * 18u);
    EXPECT_FALSE(label->ClickLocal({10, 190}));
}

TEST_F(MixTextTest, ScriptsListenToLinkClicks) {
    MixText* label = Label(true);
    script::LuaState lua;
    script::BindEngine(lua.L());
    BindUIExpand(lua.L());
    script::Stack<MixText*>::Push(lua.L(), label);
    lua_setglobal(lua.L(), "label");
    lua.DoString(R"(
        got = {}
        label.text = "x<a href=row:4711>hello</a>"
        label:SetVerticesDirtyMy()
        label.onHrefClick:AddListener(function(name) got[#got + 1] = name end)
    )");
    PointerEventData click;
    click.position = {40, 193};  // on "hello": the label's local space is the screen's here
    label->OnPointerClick(click);
    lua.DoString(R"(
        assert(#got == 1 and got[1] == "row:4711", "the listener hears the target")
        label.onHrefClick:RemoveAllListeners()
    )");
    label->OnPointerClick(click);
    lua.DoString(R"(assert(#got == 1))");
}

TEST_F(MixTextTest, ThePictureShowsBlueLinksAndIconsOnTheirPlaceholders) {
    Screen::SetResolution(64, 48, true);
    // A 2 x 2 sheet of 1 x 1 cells; cell 0 (top-left) is green, the rest red.
    Texture2D sheet(2, 2);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) sheet.SetPixel(x, y, Color::red());
    sheet.SetPixel(0, 1, Color::green());

    Ref<GameObject> root = GameObject::Create("Canvas", nullptr, &RectTransform::StaticType());
    root->AddComponent<Canvas>();
    Ref<GameObject> go = GameObject::Create("Log", root->transform(), &RectTransform::StaticType());
    auto* rt = dynamic_cast<RectTransform*>(go->transform());
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({40, 10});
    rt->SetAnchoredPosition({2, 30});
    // The sprite graphic shares the label's rectangle, so their local spaces agree.
    Ref<GameObject> child = GameObject::Create("Sprites", go->transform(), &RectTransform::StaticType());
    auto* crt = dynamic_cast<RectTransform*>(child->transform());
    crt->SetAnchorMin({0, 0});
    crt->SetAnchorMax({1, 1});
    crt->SetPivot({0, 0});
    crt->SetSizeDelta({0, 0});
    auto* sg = child->AddComponent<SpriteGraphic>();
    sg->tex = AssetRef{"Assets/UI/icons.png", Ref<Object>(&sheet)};
    sg->spSize = {1, 1};
    MixText* label = go->AddComponent<MixText>();
    label->SetFontSize(8);  // one dot a pixel
    label->SetText("<a href=t>ab</a><quad size=8 width=1 type=image index=0 len=1 />");
    label->SetVerticesDirtyMy();

    DebugRenderSettings settings;
    settings.background = Color32{10, 20, 30, 255};
    settings.drawObjects = false;
    const RenderImage img = DebugRenderer::Paint(settings);
    // "ab" fills x 2..13 of the line whose glyphs stand on y 33..39: every lit pixel is blue.
    int blue = 0, other = 0;
    for (int x = 2; x < 14; ++x)
        for (int y = 32; y < 40; ++y) {
            const Color32 c = img.GetPixel(x, y);
            if (c == Color32{0, 0, 255, 255}) ++blue;
            else if (!(c == Color32{10, 20, 30, 255})) ++other;
        }
    EXPECT_GT(blue, 10);
    EXPECT_EQ(other, 0);
    // The 8 x 8 placeholder at x 14..21 shows the green cell, not the tag's glyphs.
    for (int x = 14; x < 22; ++x)
        for (int y = 32; y < 40; ++y) EXPECT_EQ(img.GetPixel(x, y), (Color32{0, 255, 0, 255})) << x << "," << y;
    EXPECT_EQ(img.GetPixel(23, 36), (Color32{10, 20, 30, 255}));
}
