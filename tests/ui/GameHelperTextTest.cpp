/*
 * Checks how a label's text is cut to its width with an ellipsis, how a rectangle's width is
 * capped and how a number selects an alignment, first from C++ and then through the Lua bindings.
 * The fixture registers the UI types and builds labels whose capacity follows from their width, so
 * the expected strings can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "ui/GameHelperText.h"
#include "ui/UIBindings.h"

using namespace engine;

namespace {

class GameHelperTextTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterUITypes(); }
    // A one-line label at size 8 (6 units a character): `width` holds floor((width + 1) / 6).
    Text* Label(float width) {
        Ref<GameObject> go = GameObject::Create("Label", nullptr, &RectTransform::StaticType());
        dynamic_cast<RectTransform*>(go->transform())->SetSizeDelta({width, 8});
        Text* t = go->AddComponent<Text>();
        t->SetFontSize(8);
        return t;
    }
    ScopedEngine engine_;
};

}  // namespace

TEST_F(GameHelperTextTest, EllipsisFitsOrCutsTwo) {
    struct Case {
        float width;
        const char* value;
        const char* shown;
    };
    const Case cases[] = {
        {29, "abcde", "abcde"},                        // 5 fit: unchanged
        {23, "abcde", "abc\xE2\x80\xA6"},               // 4 fit: one over loses two
        {23, "\xe7\x9f\xb3\xe5\xa4\xb4\xe5\xb7\xa8\xe4\xba\xba\xe5\x95\x8a", "\xe7\x9f\xb3\xe5\xa4\xb4\xe5\xb7\xa8\xE2\x80\xA6"},  // code points
        {5, "abcde", "\xE2\x80\xA6"},                   // one fits: the ellipsis alone
        {0, "abcde", "\xE2\x80\xA6"},                   // nothing fits
        {23, "", ""},
    };
    // Text that is too long keeps one character fewer than fit, to leave room for the ellipsis.
    // Width 23 holds floor(24 / 6) = 4, so three stay; widths 5 and 0 hold one and none, and the
    // ellipsis is shown in both cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Text* t = Label(c.width);
        GameHelperText::SetTextWithEllipsis(t, c.value);
        EXPECT_EQ(t->text(), c.shown);
    }
}

TEST_F(GameHelperTextTest, MatchWidthNeverWidensAndAnchorsByNumber) {
    Text* t = Label(100);
    RectTransform* r = t->rectTransform();
    GameHelperText::UIMatchWidth(r, 60);
    EXPECT_FLOAT_EQ(r->rect().width, 60.0f);
    // A width above the current 60 changes nothing.
    GameHelperText::UIMatchWidth(r, 80);
    EXPECT_FLOAT_EQ(r->rect().width, 60.0f);
    GameHelperText::UIMatchWidth(nullptr, 10);
    // Numbers run row by row from the upper left, three to a row, so 5 is the second row's last
    // column.
    GameHelperText::SetTextAnchor(t, 5);
    EXPECT_EQ(t->alignment(), TextAnchor::MiddleRight);
    GameHelperText::SetTextAnchor(t, 9);  // refused with a warning
    EXPECT_EQ(t->alignment(), TextAnchor::MiddleRight);

    script::LuaState lua;
    script::BindEngine(lua.L());
    BindUIExpand(lua.L());
    // Lua gets the same label, still 60 wide from the calls above.
    script::Stack<Text*>::Push(lua.L(), t);
    lua_setglobal(lua.L(), "label");
    lua.DoString(R"(
        GameHelper.SetTextAnchor(label, 0)
        GameHelper.SetTextWithEllipsis(label, "abcdefghijkl")
        assert(label.text == "abcdefghi\u{2026}", label.text)  -- 10 fit in 60
    )");
    EXPECT_EQ(t->alignment(), TextAnchor::UpperLeft);
}
