/*
 * Checks the Lua side of the interface components: scripts build canvases, images, buttons, texts
 * and input fields, and the result is read back through Lua expressions and through C++ pointers
 * to the same objects. A test typically leaves its objects in Lua globals, fetches a C++ pointer,
 * then changes one side and looks at the other. Layout numbers rest on the fixture's screen,
 * canvas and panel, so the resolution is set before the canvas is made. Wrong uses fall in two
 * groups: some raise a Lua error, others log a warning and change nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/platform/Screen.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "script/engine/EngineBinders.h"
#include "tests/script/ScriptTest.h"

using engine::LogLevel;
using engine::ScopedLogCapture;
using script::Stack;
using script::testing::ErrorOf;
using script::testing::Eval;

namespace {

// A 800 x 600 screen with a root canvas and a 400 x 200 panel in its middle, made from Lua.
class UIBindings : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        engine::Screen::Reset();
        engine::Screen::SetResolution(800, 600, true);
        EngineScriptTest::SetUp();
        // UIObject adds the RectTransform before parenting, and from then on go.transform is that
        // RectTransform, which is why panel can be given a sizeDelta. SetParent with false keeps
        // the local values.
        lua.DoString(R"(
            function UIObject(name, parent)
                local go = GameObject.New(name)
                go:AddComponent(RectTransform)
                if parent then go.transform:SetParent(parent, false) end
                return go
            end
            canvasGo = UIObject("Canvas")
            canvas = canvasGo:AddComponent(Canvas)
            panel = UIObject("Panel", canvasGo.transform).transform
            panel.sizeDelta = Vector2.New(400, 200)
        )");
    }
    void TearDown() override {
        EngineScriptTest::TearDown();
        // Screen is shared static state: without the reset a later test would inherit this
        // resolution.
        engine::Screen::Reset();
    }
    bool Bool(const std::string& expr) { return Eval<bool>(lua, expr); }
    float Num(const std::string& expr) { return Eval<float>(lua, expr); }
    // Gives the C++ object behind a Lua expression, so that one object can be examined from both
    // sides. Callers assert that it is not null before using it.
    template <class T>
    T* Object(const std::string& expr) {
        return Eval<T*>(lua, expr);
    }
};

}  // namespace

TEST_F(UIBindings, ClassTablesFindTheirComponentsAndAnswerTheirBasesMembers) {
    lua.DoString(R"(
        go = UIObject("Widget", panel)
        img = go:AddComponent(Image)
        btn = go:AddComponent(Button)
        label = UIObject("Label", go.transform):AddComponent(Text)
    )");
    // Lookup works by class table, by name and by base class: Graphic finds the Image, Selectable
    // the Button.
    for (const char* expr : {
             "go:GetComponent(Image) == img", "go:GetComponent('Image') == img", "go:GetComponent(Graphic) == img",
             "go:GetComponent(Button) == btn", "go:GetComponent(Selectable) == btn",
             "go:GetComponent(RectTransform) == go.transform", "canvasGo:GetComponent(Canvas) == canvas",
             "go:GetComponentInChildren(Text) == label", "label:GetComponentInParent(Canvas) == canvas",
             // Members of the bases: Graphic's on Image, Behaviour's on Button, Transform's on RectTransform.
             "img.raycastTarget == true", "btn.enabled == true", "go.transform.parent == panel",
             "panel.childCount == 1", "img.rectTransform == go.transform", "label.canvas == canvas",
         }) {
        EXPECT_TRUE(Bool(expr)) << expr;
    }
    engine::Image* img = Object<engine::Image>("img");
    ASSERT_NE(img, nullptr);
    lua.DoString("img.color = Color.New(1, 0, 0, 0.5) img.fillAmount = 2");
    EXPECT_EQ(img->color(), (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(img->fillAmount(), 1.0f);  // clamped by the component
    // Described members keep their checks.
    EXPECT_NE(ErrorOf(lua, "img.fillAmount = 'x'").find("bad value for 'fillAmount' of Image"), std::string::npos);
    EXPECT_NE(ErrorOf(lua, "img.rectTransform = panel").find("property 'rectTransform' of Image is read-only"),
              std::string::npos);
}

TEST_F(UIBindings, RectTransformLayoutFromScript) {
    lua.DoString(R"(
        r = UIObject("Bar", panel).transform
        r.anchorMin = Vector2.New(0, 1)
        r.anchorMax = Vector2.New(1, 1)
        r.pivot = Vector2.New(0.5, 1)
        r.sizeDelta = Vector2.New(-20, 30)
        r.anchoredPosition = Vector2.New(0, -10)
    )");
    auto* r = Object<engine::RectTransform>("r");
    ASSERT_NE(r, nullptr);
    // The anchors span the panel's full 400 width at its top edge, so sizeDelta gives 400 - 20 =
    // 380 by 30. The rect is measured from the pivot at top centre, hence x = -190 and y = -30.
    EXPECT_EQ(r->rect(), (engine::Rect{-190, -30, 380, 30}));
    EXPECT_TRUE(Bool("r.rect.width == 380 and r.rect.height == 30"));
    // Offsets go from the anchors to the corners: min is (0 + 20 * 0.5, -10 - 30) = (10, -40), max
    // is (0 - 20 * 0.5, -10) = (-10, -10).
    EXPECT_TRUE(Bool("r.offsetMin == Vector2.New(10, -40) and r.offsetMax == Vector2.New(-10, -10)"));

    lua.DoString("r:SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, 300)");
    EXPECT_FLOAT_EQ(r->rect().width, 300.0f);
    EXPECT_FLOAT_EQ(r->sizeDelta().x, -100.0f);  // 300 against a 400 span of anchors
    // Insetting from the left edge moves both x anchors to 0, so the width no longer depends on
    // the parent and is the 60 passed in.
    lua.DoString("r:SetInsetAndSizeFromParentEdge(RectTransform.Edge.Left, 15, 60)");
    EXPECT_EQ(r->anchorMin().x, 0.0f);
    EXPECT_EQ(r->anchorMax().x, 0.0f);
    EXPECT_FLOAT_EQ(r->rect().width, 60.0f);

    // Corners: bottom-left, top-left, top-right, bottom-right, as C++ gives them.
    engine::Vector3 world[4];
    r->GetWorldCorners(world);
    // Without an argument a new table is returned; a given table is filled and handed back, which
    // lets a script reuse one.
    lua.DoString("corners = r:GetWorldCorners() kept = {} same = r:GetLocalCorners(kept)");
    EXPECT_EQ(Eval<int>(lua, "#corners"), 4);
    for (int i = 0; i < 4; ++i) {
        const std::string c = "corners[" + std::to_string(i + 1) + "]";
        EXPECT_NEAR(Num(c + ".x"), world[i].x, 1e-3f) << c;
        EXPECT_NEAR(Num(c + ".y"), world[i].y, 1e-3f) << c;
    }
    // The panel is centred on the 800 x 600 screen: its left edge at 200, the bar 15 in.
    EXPECT_NEAR(Num("corners[1].x"), 215.0f, 1e-3f);
    EXPECT_TRUE(Bool("rawequal(same, kept) and #kept == 4 and kept[3].x - kept[1].x == 60"));
    EXPECT_NE(ErrorOf(lua, "r:GetWorldCorners(5)").find("table expected, got number"), std::string::npos);

    ScopedLogCapture log;
    // An unknown axis warns and leaves the layout as it was, unlike the wrong argument type above,
    // which raises.
    lua.DoString("r:SetSizeWithCurrentAnchors(7, 10)");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "RectTransform.SetSizeWithCurrentAnchors: 7 is not a valid axis"));
    EXPECT_FLOAT_EQ(r->rect().width, 60.0f);
}

TEST_F(UIBindings, OnClickTakesLuaFunctions) {
    // hello is registered twice: duplicates are kept as separate entries and run in the order of
    // adding.
    lua.DoString(R"(
        btn = UIObject("Ok", panel):AddComponent(Button)
        calls = {}
        function hello() calls[#calls + 1] = "hello" end
        btn.onClick:AddListener(hello)
        btn.onClick:AddListener(function() calls[#calls + 1] = "other" end)
        btn.onClick:AddListener(hello)
    )");
    auto* btn = Object<engine::Button>("btn");
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->onClick().GetListenerCount(), 3u);
    EXPECT_TRUE(btn->Press());  // a click from the C++ side runs the Lua listeners
    EXPECT_EQ(Eval<std::string>(lua, "table.concat(calls, ',')"), "hello,other,hello");

    // Removing a function takes out its most recent entry only.
    lua.DoString("calls = {} btn.onClick:RemoveListener(hello) btn.onClick:Invoke()");
    // After the removal the first hello still comes before other; taking out the older entry would
    // give 'other,hello'.
    EXPECT_EQ(Eval<std::string>(lua, "table.concat(calls, ',')"), "hello,other");
    // Listeners are matched by function identity, so a new function matches nothing and the count
    // stays at 2.
    lua.DoString("btn.onClick:RemoveListener(function() end)");  // another function: nothing
    EXPECT_EQ(Eval<int>(lua, "btn.onClick:GetListenerCount()"), 2);

    // Press obeys interactable; Invoke does not.
    lua.DoString("calls = {} btn.interactable = false pressed = btn:Press()");
    EXPECT_FALSE(Eval<bool>(lua, "pressed"));
    EXPECT_FALSE(btn->IsInteractable());
    EXPECT_EQ(Eval<int>(lua, "#calls"), 0);
    lua.DoString("btn.onClick:Invoke()");
    EXPECT_EQ(Eval<int>(lua, "#calls"), 2);

    lua.DoString("btn.onClick:RemoveAllListeners()");
    EXPECT_EQ(btn->onClick().GetListenerCount(), 0u);

    // Two reads of one event are equal; another button's event is not.
    lua.DoString("other = UIObject('Cancel', panel):AddComponent(Button)");
    EXPECT_TRUE(Bool("btn.onClick == btn.onClick and btn.onClick ~= other.onClick and btn.onClick ~= btn"));
}

TEST_F(UIBindings, FailingListenersAndBadUses) {
    lua.DoString(R"(
        btn = UIObject("Ok", panel):AddComponent(Button)
        ran = 0
        btn.onClick:AddListener(function() error("listener broke") end)
        btn.onClick:AddListener(function() ran = ran + 1 end)
    )");
    {
        ScopedLogCapture log;
        // The first listener's error is logged, not raised: DoString returns, and the second
        // listener still runs once.
        lua.DoString("btn.onClick:Invoke()");
        const auto texts = log->Texts(LogLevel::Exception);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("listener broke"), std::string::npos) << texts[0];
        EXPECT_EQ(Eval<int>(lua, "ran"), 1);
    }
    {
        ScopedLogCapture log;
        // nil is tolerated with a warning and adds no entry, whereas a number raises an error, as
        // below.
        lua.DoString("btn.onClick:AddListener(nil)");
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "UIEvent.AddListener: no function given (nil)"));
        EXPECT_EQ(Eval<int>(lua, "btn.onClick:GetListenerCount()"), 2);
    }
    EXPECT_NE(ErrorOf(lua, "btn.onClick:AddListener(3)").find("function expected, got number"), std::string::npos);
    // An event kept past its button is an error, not a dangling pointer.
    lua.DoString("click = btn.onClick Object.DestroyImmediate(btn.gameObject)");
    EXPECT_NE(ErrorOf(lua, "click:Invoke()").find("the Button has been destroyed"), std::string::npos);
    EXPECT_NE(ErrorOf(lua, "click:AddListener(function() end)").find("the Button has been destroyed"),
              std::string::npos);
}

TEST_F(UIBindings, EnumerationsAreTheComponentsIntegers) {
    struct Case {
        const char* expr;
        int value;
    };
    // Script enumerations are plain integers passed on to the C++ enums, so a wrong number here
    // would silently select another mode there.
    const Case cases[] = {
        {"RenderMode.WorldSpace", 2},        {"RectTransform.Axis.Vertical", 1}, {"RectTransform.Edge.Bottom", 3},
        {"Image.Type.Filled", 3},            {"Image.FillMethod.Radial360", 4},  {"Image.Origin360.Left", 3},
        {"Image.OriginVertical.Top", 1},     {"TextAnchor.MiddleCenter", 4},     {"TextAnchor.LowerRight", 8},
        {"FontStyle.BoldAndItalic", 3},      {"HorizontalWrapMode.Overflow", 1}, {"VerticalWrapMode.Truncate", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval<int>(lua, c.expr), c.value) << c.expr;

    lua.DoString(R"(
        go = UIObject("Bar", panel)
        img = go:AddComponent(Image)
        img.imageType = Image.Type.Filled
        img.fillMethod = Image.FillMethod.Horizontal
        img.fillAmount = 0.25
        label = UIObject("Label", panel):AddComponent(Text)
        label.text = "Hi"
        label.fontSize = 30
        label.alignment = TextAnchor.MiddleCenter
        label.fontStyle = FontStyle.Bold
        canvas.sortingOrder = 4
    )");
    auto* img = Object<engine::Image>("img");
    auto* label = Object<engine::Text>("label");
    auto* canvas = Object<engine::Canvas>("canvas");
    ASSERT_TRUE(img && label && canvas);
    // Written from Lua and read in C++, these show that the numbers mean the same on both sides.
    // The script sets img.imageType, and the last line reads it back as img.type.
    EXPECT_EQ(img->type(), engine::Image::Type::Filled);
    EXPECT_EQ(img->fillMethod(), engine::Image::FillMethod::Horizontal);
    EXPECT_EQ(img->fillAmount(), 0.25f);
    EXPECT_EQ(label->text(), "Hi");
    EXPECT_EQ(label->fontSize(), 30);
    EXPECT_EQ(label->alignment(), engine::TextAnchor::MiddleCenter);
    EXPECT_EQ(label->fontStyle(), engine::FontStyle::Bold);
    EXPECT_EQ(canvas->sortingOrder(), 4);
    EXPECT_TRUE(Bool("img.type == Image.Type.Filled and label.alignment == TextAnchor.MiddleCenter"));
}

TEST_F(UIBindings, SetNativeSizeTakesTheSpritesSize) {
    lua.DoString(R"(
        img = UIObject("Icon", panel):AddComponent(Image)
        canvas.referencePixelsPerUnit = 50
    )");
    engine::Texture2D texture(64, 64);
    // Declared after the texture it is made from, so it is destroyed first.
    std::unique_ptr<engine::Sprite> sprite = engine::Sprite::Create(&texture, {0, 0, 64, 32}, {0.5f, 0.5f}, 100);
    // Pushed as a plain Object pointer, it is still accepted where img.sprite wants a Sprite.
    Stack<engine::Object*>::Push(lua.L(), sprite.get());
    lua_setglobal(lua.L(), "icon");
    lua.DoString("img.sprite = icon img:SetNativeSize()");
    // The sprite's 100 pixels per unit over the canvas's 50 give 2, so the 64 x 32 sprite becomes
    // 32 x 16.
    EXPECT_FLOAT_EQ(Num("img.pixelsPerUnit"), 2.0f);
    EXPECT_TRUE(Bool("img.rectTransform.sizeDelta == Vector2.New(32, 16)"));
    EXPECT_TRUE(Bool("img.rectTransform.rect.width == 32 and img.sprite == icon"));
}

TEST_F(UIBindings, InterfaceTweensMoveTheirMembersAndTargetTheirComponent) {
    // This fixture does not clear the shared TweenManager, so the test does it at both ends; the
    // count of 0 near the end depends on it.
    engine::TweenManager::Get().Clear();
    lua.DoString(R"(
        img = UIObject("Icon", panel):AddComponent(Image)
        img.color = Color.New(1, 0, 0, 1)
        r = img.rectTransform
        r:DOAnchorPos(Vector2.New(100, 0), 1):SetEase(Ease.Linear)
        r:DOSizeDelta(Vector2.New(300, 100), 1):SetEase(Ease.Linear)
        fade = img:DOFade(0, 1):SetEase(Ease.Linear)
        img:DOFillAmount(0, 1):SetEase(Ease.Linear)
        label = UIObject("Label", panel):AddComponent(Text)
        label:DOColor(Color.New(0, 0, 1, 1), 1):SetEase(Ease.Linear)
    )");
    // Two steps of 0.25 s reach the middle of these 1 s tweens: the size goes from 100 towards 300
    // and stands at 200, the fade from 1 towards 0 and stands at 0.5.
    for (int i = 0; i < 2; ++i) engine::TweenManager::Get().Step(0.25f, 0.25f);
    EXPECT_NEAR(Num("r.anchoredPosition.x"), 50.0f, 1e-3f);
    EXPECT_NEAR(Num("r.sizeDelta.x"), 200.0f, 1e-3f);
    EXPECT_NEAR(Num("img.color.a"), 0.5f, 1e-4f);
    EXPECT_EQ(Num("img.color.r"), 1.0f);  // a fade leaves the other channels alone
    EXPECT_NEAR(Num("img.fillAmount"), 0.5f, 1e-4f);
    EXPECT_NEAR(Num("label.color.r"), 0.5f, 1e-4f);  // white to blue

    EXPECT_TRUE(Bool("TweenManager.IsTweening(img) and TweenManager.IsTweening(r)"));
    EXPECT_TRUE(Bool("TweenManager.TweensByTarget(img)[1] == fade"));
    // Tweens are filed under the component they were called on: img has the fade and the fill,
    // while the two on its RectTransform r keep running.
    EXPECT_EQ(Eval<int>(lua, "img:DOKill()"), 2);
    // Passing true completes before killing, so red lands on its end value 0, not on 0.5.
    EXPECT_EQ(Eval<int>(lua, "label:DOKill(true)"), 1);
    EXPECT_EQ(Num("label.color.r"), 0.0f);
    // A destroyed object ends its tweens without touching it.
    lua.DoString("Object.DestroyImmediate(r.gameObject)");
    // The two tweens of r are the ones left; this step finds their target gone and ends them.
    engine::TweenManager::Get().Step(0.25f, 0.25f);
    EXPECT_EQ(engine::TweenManager::Get().TotalActiveTweens(), 0);
    engine::TweenManager::Get().Clear();
}

TEST_F(UIBindings, CanvasesFromScript) {
    lua.DoString(R"(
        inner = UIObject("Popup", panel):AddComponent(Canvas)
        canvas.sortingOrder = 3
    )");
    EXPECT_TRUE(Bool("canvas.isRootCanvas and not inner.isRootCanvas"));
    EXPECT_TRUE(Bool("inner.rootCanvas == canvas and canvas.rootCanvas == canvas"));
    // The order 3 was set on the root canvas alone, and the nested one reports it too.
    EXPECT_EQ(Eval<int>(lua, "inner.renderOrder"), 3);
    // No script sets this size: the root canvas follows the screen.
    EXPECT_TRUE(Bool("canvasGo.transform.rect.width == 800"));
    engine::Screen::SetResolution(1000, 500, true);
    // Applies the new resolution at once, without waiting for a frame.
    lua.DoString("Canvas.ForceUpdateCanvases()");
    EXPECT_TRUE(Bool("canvasGo.transform.rect.width == 1000 and canvasGo.transform.rect.height == 500"));
}

TEST_F(UIBindings, InputFieldsAndTheEventSystemFromScript) {
    // Order matters in this script: the limit is in place before the text, so 'guest' is cut to
    // 'gues', and the listeners are added before it, so the change is heard. The EventSystem
    // exists before the field is activated, as the focused field is the system's selected object.
    lua.DoString(R"(
        esGo = GameObject.New("EventSystem")
        es = esGo:AddComponent(EventSystem)
        field = UIObject("Name", panel):AddComponent(InputField)
        label = UIObject("Label", field.transform):AddComponent(Text)
        field.textComponent = label
        field.characterLimit = 4
        seen = {}
        function changed(s) seen[#seen + 1] = "changed:" .. s end
        field.onValueChanged:AddListener(changed)
        field.onEndEdit:AddListener(function(s) seen[#seen + 1] = "end:" .. s end)
        field.text = "guest"
        field:ActivateInputField()
    )");
    auto* field = Object<engine::InputField>("field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "gues");
    EXPECT_TRUE(field->isFocused());
    for (const char* expr : {"EventSystem.current == es", "es.currentSelectedGameObject == field.gameObject",
                             "field.isFocused", "label.text == 'gues'", "field:GetComponent(Selectable) == field",
                             "field.onEndEdit == field.onEndEdit", "field.onEndEdit ~= field.onValueChanged"}) {
        EXPECT_TRUE(Bool(expr)) << expr;
    }
    // Another enabled system can be made current; the first one comes back when it goes.
    lua.DoString("spare = GameObject.New('Spare'):AddComponent(EventSystem) EventSystem.current = spare");
    EXPECT_TRUE(Bool("EventSystem.current == spare and spare.currentSelectedGameObject == nil"));
    lua.DoString("Object.DestroyImmediate(spare.gameObject)");
    EXPECT_TRUE(Bool("EventSystem.current == es"));
    // Clearing the selection takes the focus away and ends the edit, which adds 'end:gues'.
    lua.DoString("es:SetSelectedGameObject(nil)");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(Eval<std::string>(lua, "table.concat(seen, ',')"), "changed:gues,end:gues");

    // Removing takes out the same function; Invoke runs the rest with its argument.
    lua.DoString("seen = {} field.onValueChanged:RemoveListener(changed) field.onEndEdit:Invoke('x')");
    EXPECT_EQ(Eval<int>(lua, "field.onValueChanged:GetListenerCount()"), 0);
    // Invoke passes its own argument, 'x', and not the field's text.
    EXPECT_EQ(Eval<std::string>(lua, "table.concat(seen, ',')"), "end:x");
    {
        ScopedLogCapture log;
        lua.DoString("field.onEndEdit:AddListener(nil)");
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "UIStringEvent.AddListener: no function given (nil)"));
    }
    // A kept event of a destroyed field is an error; so is the current system once gone.
    lua.DoString("edit = field.onEndEdit Object.DestroyImmediate(field.gameObject) Object.DestroyImmediate(esGo)");
    EXPECT_NE(ErrorOf(lua, "edit:Invoke('y')").find("the InputField has been destroyed"), std::string::npos);
    EXPECT_TRUE(Bool("EventSystem.current == nil"));
}

// A script hands a graphic a mesh through its canvas renderer and turns masking off; material
// vector arrays and colour arrays share their names.
TEST_F(UIBindings, CanvasRendererMeshMaskableAndVectorArrays) {
    // The render bindings are added here, ahead of the script that makes a Mesh and a Material.
    script::BindRender(lua.L());
    lua.DoString(R"(
        img = UIObject("Img", panel):AddComponent(Image)
        mesh = Mesh.New()
        mesh.vertices = {Vector3.New(0, 0, 0), Vector3.New(4, 0, 0), Vector3.New(0, 4, 0)}
        mesh.colors = {Color.New(1, 0, 0, 1), Color.New(0, 1, 0, 1), Color.New(0, 0, 1, 1)}
        mesh.triangles = {0, 1, 2}
        img.canvasRenderer:SetMesh(mesh)
        img.maskable = false
        mat = Material.New(Shader.Find("UI/Default"))
        mat:SetVectorArray("_Points", {Vector4.New(1, 2, 3, 4), Vector4.New(5, 6, 7, 8)})
        mat:SetColorArray(Shader.PropertyToID("_Colors"), {Color.New(1, 0, 0, 1)})
    )");
    auto* img = Object<engine::Image>("img");
    ASSERT_NE(img, nullptr);
    // The script adds no CanvasRenderer of its own; it reaches this one through
    // img.canvasRenderer.
    auto* renderer = img->GetComponent<engine::CanvasRenderer>();
    ASSERT_NE(renderer, nullptr);
    const engine::UIMesh* shown = renderer->ShownMesh(*img);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->vertices.size(), 3u);
    EXPECT_EQ(shown->vertices[1].position.x, 4.0f);
    // Colour channels go from floats between 0 and 1 to bytes, so full green is 255.
    EXPECT_EQ(shown->vertices[1].color.g, 255);
    // Triangle indices are zero-based in the Lua table as well and are not shifted.
    EXPECT_EQ(shown->indices, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(img->maskable());
    EXPECT_TRUE(Bool("img.canvasRenderer == img.canvasRenderer"));
    EXPECT_EQ(Num("#mat:GetVectorArray('_Points')"), 2);
    // A name and its property id reach the same array.
    EXPECT_EQ(Num("mat:GetVectorArray(Shader.PropertyToID('_Points'))[2].w"), 8);
    // Reading across kinds maps components by position: red 1 comes back as x = 1, and the y = 2
    // of the first point as g = 2.
    EXPECT_EQ(Num("mat:GetVectorArray('_Colors')[1].x"), 1);
    EXPECT_EQ(Num("mat:GetColorArray('_Points')[1].g"), 2);
    // A name that was not set gives an empty table, not nil, so # works on it.
    EXPECT_EQ(Num("#mat:GetVectorArray('_None')"), 0);
    lua.DoString("img.canvasRenderer:SetMesh(nil)");
    EXPECT_EQ(renderer->ShownMesh(*img), nullptr);
}
