/*
 * Checks that a Text component feeds its rectangle, pivot, font size and font into text
 * generation. The first test resizes the rectangle and reads the measurements straight afterwards,
 * with no update call between; the second follows the font through its default, the type
 * description and a reset. With no fixture here, each test registers the UI types itself.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"

using namespace engine;

TEST(TextLayoutTest, LabelLaysOutInItsRectangle) {
    RegisterUITypes();
    Ref<GameObject> go = GameObject::Create("Label", nullptr, &RectTransform::StaticType());
    auto* rt = dynamic_cast<RectTransform*>(go->transform());
    ASSERT_NE(rt, nullptr);
    rt->SetSizeDelta({100, 40});
    auto* text = go->AddComponent<Text>();
    text->SetFontSize(16);
    text->SetText("abc def");
    EXPECT_FLOAT_EQ(text->pixelsPerUnit(), 1.0f);
    EXPECT_FLOAT_EQ(text->preferredWidth(), 82.0f);  // 7 code points: 41 dots of 2
    EXPECT_FLOAT_EQ(text->preferredHeight(), 16.0f);
    const TextGenerator& g = text->cachedTextGenerator();
    ASSERT_EQ(g.vertexCount(), 4 * 7 + 4);
    // Pivot in the middle: the upper-left corner is (-50, 20).
    EXPECT_FLOAT_EQ(g.verts()[0].position.x, -50.0f);
    EXPECT_FLOAT_EQ(g.verts()[0].position.y, 20.0f);

    // At width 50 "abc " takes 48 and the d would end at 58, so the text breaks after the space
    // into two lines of 16. The cached layout must notice the new size by itself.
    rt->SetSizeDelta({50, 40});
    EXPECT_FLOAT_EQ(text->preferredHeight(), 32.0f);  // wraps after the space
    EXPECT_EQ(text->cachedTextGenerator().lineCount(), 2);
    const TextGenerationSettings s = text->GetGenerationSettings({50, 40});
    EXPECT_EQ(s.fontSize, 16);
    // The pivot comes from the RectTransform, which still has its central default.
    EXPECT_EQ(s.pivot, (Vector2{0.5f, 0.5f}));
    EXPECT_FALSE(s.alignByGeometry);
}

// A label without a font reads the built-in block font; a font given by path stays as written.
TEST(TextLayoutTest, LabelsDefaultToTheBuiltInBlockFont) {
    RegisterUITypes();
    Font* block = Font::builtin();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->name(), "BlockFont");
    EXPECT_EQ(block->fontSize(), 8);
    EXPECT_FLOAT_EQ(block->lineHeight(), 8.0f);
    // Size 16 doubles the dots of the size 8 font, so an advance of 6 dots is 12 units.
    EXPECT_FLOAT_EQ(block->GetAdvance(16), 12.0f);
    EXPECT_EQ(Font::builtin(), block);  // one a world

    Ref<GameObject> go = GameObject::Create("Label", nullptr, &RectTransform::StaticType());
    auto* text = go->AddComponent<Text>();
    EXPECT_EQ(text->font().As<Font>(), block);
    EXPECT_EQ(text->GetGenerationSettings({}).font.As<Font>(), block);
    // Scripts read the font through the description.
    const MemberInfo* font = Text::StaticType().FindMember("font");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->get(*text).AsAsset().object.get(), block);
    text->SetFont(AssetRef{"Assets/Fonts/Title.ttf", {}});
    EXPECT_EQ(text->font().path, "Assets/Fonts/Title.ttf");
    // Setting an empty reference brings the default font back.
    text->SetFont(AssetRef{});
    EXPECT_EQ(text->font().As<Font>(), block);
}
