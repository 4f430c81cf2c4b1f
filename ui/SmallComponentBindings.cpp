/*
 * Registers the small UIExpand components with Lua under the names scripts use.
 * BindSmallComponents runs four helpers, one for each group of components, which together set up
 * the methods, properties, enums and callback types. Methods whose arguments fit are bound
 * directly; lambdas adapt those that take an asset, come in two forms or receive event data.
 */
#include "ui/SmallComponentBindings.h"

#include <string>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"
#include "script/Binding.h"
#include "ui/TextSwitch.h"
#include "ui/UICenterOnChild.h"
#include "ui/UIBindings.h"
#include "ui/UIChangers.h"
#include "ui/UIColorEffects.h"
#include "ui/UIMask.h"

using namespace UIExpand;

namespace {

// clickEventFun is a property with a getter and a setter, so a script can read the current
// callback and put another in its place. The name of its type, eventFun, is handed to
// AddCallbackTypes once the class is registered.
void BindMask(lua_State* L) {
    // orignCamera, uiCamera and targetRectTransform are described.
    script::Class<UIMask>(L, "UIExpand.UIMask")
        .Method("IsRaycastLocationValid",
                [](UIMask& m, engine::Vector2 sp, engine::Camera* eventCamera) {
                    return m.IsRaycastLocationValid(sp, eventCamera);
                })
        .Property(
            "clickEventFun", [](const UIMask& m) { return m.clickEventFun; },
            [](UIMask& m, UIMask::eventFun f) { m.clickEventFun = f; });
    AddCallbackTypes(L, "UIExpand.UIMask", {"eventFun"});
}

// Fields (graphicType, colors, sprites, autoNativeSize, re, texs, shaderProperty, sizes) are
// described; a sprite or texture argument is the asset itself.
void BindChangers(lua_State* L) {
    // The four changers answer to the same method name, ChangeToIndex, so scripts can drive them
    // alike; a renamed binding would break that.
    script::Class<ColorChanger>(L, "UIExpand.ColorChanger")
        .Method("ChangeToIndex", &ColorChanger::ChangeToIndex)
        .Method("ChangeColor_Image", &ColorChanger::ChangeColor_Image)
        .Method("ChangeColor_Text", &ColorChanger::ChangeColor_Text)
        .Method("ChangeColor_SpriteRenderer", &ColorChanger::ChangeColor_SpriteRenderer);
    script::Enum<ColorChanger::GraphicType>(L, "UIExpand.ColorChanger.GraphicType");
    script::Class<SpriteChanger>(L, "UIExpand.SpriteChanger")
        .Method("ChangeToIndex", &SpriteChanger::ChangeToIndex)
        .Method("ReplaceSprite",
                [](SpriteChanger& c, int index, engine::Object* sprite) {
                    // ReplaceSprite takes an AssetRef, while a script passes the loaded object.
                    // The wrapper fills in only the object handle and moves the reference in.
                    engine::AssetRef ref;
                    ref.object = engine::Ref<engine::Object>(sprite);
                    c.ReplaceSprite(index, std::move(ref));
                })
        .Method("ExchangeSprite", &SpriteChanger::ExchangeSprite);
    script::Enum<SpriteChanger::GraphicType>(L, "UIExpand.SpriteChanger.GraphicType");
    script::Class<TextureChanger>(L, "UIExpand.TextureChanger").Method("ChangeToIndex", &TextureChanger::ChangeToIndex);
    script::Class<RectSizeChanger>(L, "UIExpand.RectSizeChanger").Method("ChangeToIndex", &RectSizeChanger::ChangeToIndex);
}

// SetColors of SliderColor is registered twice under one name, once without arguments and once
// with a list of colours, each lambda making one form of the call.
void BindColorEffects(lua_State* L) {
    // To a script, material means the grey material: reading and writing it go to grayMaterial and
    // SetGrayMaterial.
    script::Class<GrayImage>(L, "UIExpand.GrayImage")
        .Property("material", [](GrayImage& g) { return g.grayMaterial(); },
                  [](GrayImage& g, engine::Material* m) { g.SetGrayMaterial(m); })
        .Method("SetGray", &GrayImage::SetGray)
        .Method("SetBrightness", &GrayImage::SetBrightness);
    // GrayText maps material in the same way as GrayImage, but offers no SetBrightness.
    script::Class<GrayText>(L, "UIExpand.GrayText")
        .Property("material", [](GrayText& g) { return g.grayMaterial(); },
                  [](GrayText& g, engine::Material* m) { g.SetGrayMaterial(m); })
        .Method("SetGray", &GrayText::SetGray);
    // mat, count, image and the rates are described.
    script::Class<SliderColor>(L, "UIExpand.SliderColor")
        .Method("SetColors", [](SliderColor& s) { s.SetColors(); })
        .Method("SetColors", [](SliderColor& s, std::vector<engine::Color> colors) { s.SetColors(colors); });
    // topColor and bottomColor are described.
    script::Class<Gradient>(L, "UIExpand.Gradient").Method("ModifyMesh", &Gradient::ModifyMesh);
}

// The three drag handlers take the event data by value and hand that copy on, so the component
// works on data that lives for the one call alone. scrollDelegate can be read and replaced like
// the mask's clickEventFun.
void BindSwitchAndPages(lua_State* L) {
    // text, desc1, desc2, duration, changeTime, isFirst, fullColor, emptyColor are described.
    script::Class<TextSwitch>(L, "UIExpand.TextSwitch").Method("StartSwitchText", &TextSwitch::StartSwitchText);
    // scrollSpeed, scrollDistance and UIGrid are described.
    script::Class<UICenterOnChild>(L, "UIExpand.UICenterOnChild")
        .Method("OnBeginDrag", [](UICenterOnChild& c, engine::PointerEventData e) { c.OnBeginDrag(e); })
        .Method("OnDrag", [](UICenterOnChild& c, engine::PointerEventData e) { c.OnDrag(e); })
        .Method("OnEndDrag", [](UICenterOnChild& c, engine::PointerEventData e) { c.OnEndDrag(e); })
        .Method("ToLeft", &UICenterOnChild::ToLeft)
        .Method("ToRight", &UICenterOnChild::ToRight)
        .Method("GetCurrentPageIndex", &UICenterOnChild::GetCurrentPageIndex)
        .Method("GetScrollDirection", &UICenterOnChild::GetScrollDirection)
        .Method("SetCurrentPageIndex", &UICenterOnChild::SetCurrentPageIndex)
        .Method("GetTotalPages", &UICenterOnChild::GetTotalPages)
        .Property(
            "scrollDelegate", [](const UICenterOnChild& c) { return c.scrollDelegate; },
            [](UICenterOnChild& c, UICenterOnChild::ScrollCall f) { c.scrollDelegate = f; });
    // ScrollCall is the type of the scrollDelegate property registered just before.
    AddCallbackTypes(L, "UIExpand.UICenterOnChild", {"ScrollCall"});
}

}  // namespace

void BindSmallComponents(lua_State* L) {
    BindMask(L);
    BindChangers(L);
    BindColorEffects(L);
    BindSwitchAndPages(L);
}
