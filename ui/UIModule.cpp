/*
 * Gathers the ui folder into one module description: a name, a function that registers its types,
 * and the binder that exposes them to scripts. UIModule only fills in that description;
 * registering and binding happen when its receiver calls the stored functions.
 */
#include "ui/UIModule.h"

#include "engine/ui/UITypes.h"
#include "ui/ButtonEx.h"
#include "ui/MixText.h"
#include "ui/TextSwitch.h"
#include "ui/UICenterOnChild.h"
#include "ui/UIChangers.h"
#include "ui/UIColorEffects.h"
#include "ui/UIMask.h"
#include "ui/TableView.h"
#include "ui/InputFieldEx.h"
#include "ui/ToggleEx.h"
#include "ui/PolygonSprite.h"
#include "ui/UIParticleEmitter.h"
#include "ui/UIBindings.h"
#include "ui/UnfixedTableView.h"

void RegisterUIExpandTypes() {
    // Engine types come first, since classes such as GrayImage and UIMask name engine classes as
    // their bases. Types that keep their description in a function static, as those two do, are
    // built by the first call and merely returned by later ones.
    engine::RegisterUITypes();
    UIExpand::TableViewCell::StaticType();
    UIExpand::TableView::StaticType();
    UIExpand::UnfixedTableView::StaticType();
    UIExpand::NestedTableView::StaticType();
    ButtonEx::StaticType();
    UIExpand::SpriteGraphic::StaticType();
    UIExpand::MixText::StaticType();
    UIExpand::UIMask::StaticType();
    UIExpand::ColorChanger::StaticType();
    UIExpand::SpriteChanger::StaticType();
    UIExpand::TextureChanger::StaticType();
    UIExpand::RectSizeChanger::StaticType();
    UIExpand::GrayImage::StaticType();
    UIExpand::GrayText::StaticType();
    UIExpand::SliderColor::StaticType();
    UIExpand::Gradient::StaticType();
    UIExpand::TextSwitch::StaticType();
    UIExpand::UICenterOnChild::StaticType();
    DragButtonEx::StaticType();
    ToggleEx::StaticType();
    InputFieldEx::StaticType();
    SuperInputField::StaticType();
    InputFieldEmojiRemover::StaticType();
    ToggleGroupEx::StaticType();
    ToggleTextEx::StaticType();
    UIParticleEmitter::StaticType();
    PolygonSprite::StaticType();
}

FrameworkModule UIModule() {
    FrameworkModule m;
    m.name = "ui";
    // A new component type needs its StaticType call in this function to be registered with the
    // module.
    m.registerTypes = &RegisterUIExpandTypes;
    m.binders = {{"ui", &BindUIExpand}};
    return m;
}
