/*
 * Forces the interface types into existence by calling StaticType() on each of them, after the
 * core types have been registered. The returned values are dropped, so the calls matter only for
 * their side effect. A function-local flag lets the work run once, and later calls return at once.
 */
#include "engine/ui/UITypes.h"

#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Effects.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Raycasting.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

void RegisterUITypes() {
    static bool done = false;
    if (done) return;
    // Set before the registrations rather than after them, so a call that came back here while
    // they run would return instead of starting over.
    done = true;
    RegisterCoreTypes();
    RectTransform::StaticType();
    Canvas::StaticType();
    Graphic::StaticType();
    MaskableGraphic::StaticType();
    CanvasRenderer::StaticType();
    Image::StaticType();
    Font::StaticType();
    Text::StaticType();
    // Selectable goes ahead of Toggle, which derives from it. A new interface type needs its own
    // line in this list, since nothing here finds types by itself.
    Selectable::StaticType();
    Button::StaticType();
    InputField::StaticType();
    EventSystem::StaticType();
    GraphicRaycaster::StaticType();
    RectMask2D::StaticType();
    Mask::StaticType();
    ScrollRect::StaticType();
    EventTrigger::StaticType();
    Toggle::StaticType();
    ToggleGroup::StaticType();
    Shadow::StaticType();
    Outline::StaticType();
    LayoutGroup::StaticType();
    HorizontalOrVerticalLayoutGroup::StaticType();
    HorizontalLayoutGroup::StaticType();
    VerticalLayoutGroup::StaticType();
    GridLayoutGroup::StaticType();
    LayoutElement::StaticType();
    ContentSizeFitter::StaticType();
}

}  // namespace engine
