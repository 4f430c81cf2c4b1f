/*
 * Holds an image's sprite and fill settings and works out the sprite's size in canvas units. Each
 * effective change marks the graphic dirty; a new sprite or type also asks for a layout pass,
 * since both bear on the preferred size. Sizing reads the sprite's rectangle and density by member
 * name through SpriteMetrics, and pixelsPerUnit relates that density to the canvas's reference
 * value.
 */
#include "engine/ui/Image.h"

#include <cmath>
#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/math/Mathf.h"
#include "engine/math/Rect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

constexpr float kDefaultPixelsPerUnit = 100.0f;

// The sprite's rectangle (pixels) and pixelsPerUnit, read through its description: the
// interface layer does not link the asset layer that defines Sprite.
bool SpriteMetrics(const Object* sprite, Rect& rect, float& pixelsPerUnit) {
    // On every failing path the two outputs stay as the caller set them.
    if (!sprite) return false;
    const TypeInfo& type = sprite->GetTypeInfo();
    const MemberInfo* r = type.FindMember("rect");
    const MemberInfo* p = type.FindMember("pixelsPerUnit");
    // Both members must exist and be readable, and rect must be of the Rect kind, before either
    // value is fetched.
    if (!r || !p || r->kind != ValueKind::Rect || !r->get || !p->get) return false;
    rect = r->get(*sprite).As<Rect>();
    pixelsPerUnit = static_cast<float>(p->get(*sprite).AsNumber());
    return true;
}

}  // namespace

const TypeInfo& Image::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Image, MaskableGraphic>("Image")
                                      .Property("sprite", &Image::sprite, &Image::SetSprite)
                                      .AssetType("Sprite")
                                      // "type" names the component in scene-object files,
                                      // so files and copies use "imageType"; scripts see both.
                                      .Property("imageType", &Image::type, &Image::SetType)
                                      .Property("type", &Image::type, &Image::SetType)
                                      .NotSerialized()
                                      .Property("fillMethod", &Image::fillMethod, &Image::SetFillMethod)
                                      .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
                                      .Property("fillClockwise", &Image::fillClockwise, &Image::SetFillClockwise)
                                      .Property("fillOrigin", &Image::fillOrigin, &Image::SetFillOrigin)
                                      .Property("fillCenter", &Image::fillCenter, &Image::SetFillCenter)
                                      .Property("preserveAspect", &Image::preserveAspect, &Image::SetPreserveAspect);
    return type;
}

void Image::SetSprite(AssetRef sprite) {
    // Setting the same sprite again triggers neither a mesh rebuild nor a layout pass.
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    SetAllDirty();
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Image::SetType(Type t) {
    // The enumerators run from 0 to 3 without gaps, so two comparisons cover them; a rejected
    // value keeps the old type.
    if (t < Type::Simple || t > Type::Filled) {
        Debug::LogWarning("Image.type: " + std::to_string(static_cast<int>(t)) + " is not a valid value");
        return;
    }
    type_ = t;
    SetAllDirty();
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Image::SetFillMethod(FillMethod m) {
    // Valid methods run from 0 to 4. Unlike the type, the method only changes what is drawn, so no
    // layout pass is requested below.
    if (m < FillMethod::Horizontal || m > FillMethod::Radial360) {
        Debug::LogWarning("Image.fillMethod: " + std::to_string(static_cast<int>(m)) + " is not a valid value");
        return;
    }
    fillMethod_ = m;
    SetAllDirty();
}

void Image::SetFillAmount(float amount) {
    // NaN becomes 0 first, because a stored NaN would never equal itself and the test below would
    // mark the image dirty on every call. Other values are clamped: 1.7 gives 1.
    float v = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount);
    if (v == fillAmount_) return;
    fillAmount_ = v;
    SetAllDirty();
}

void Image::SetFillClockwise(bool v) {
    fillClockwise_ = v;
    SetAllDirty();
}
void Image::SetFillOrigin(int origin) {
    fillOrigin_ = origin;
    SetAllDirty();
}
void Image::SetFillCenter(bool v) {
    fillCenter_ = v;
    SetAllDirty();
}
void Image::SetPreserveAspect(bool v) {
    preserveAspect_ = v;
    SetAllDirty();
}

float Image::pixelsPerUnit() const {
    Rect rect{};
    float spritePixels = kDefaultPixelsPerUnit;
    if (!SpriteMetrics(sprite_.object.get(), rect, spritePixels)) spritePixels = kDefaultPixelsPerUnit;
    float reference = kDefaultPixelsPerUnit;
    if (const Canvas* c = canvas()) reference = c->referencePixelsPerUnit();
    // Written as a negation so that NaN, as well as zero and negative values, falls back to 100
    // before the division.
    if (!(reference > 0.0f)) reference = kDefaultPixelsPerUnit;
    // A sprite at 200 on a canvas with reference 100 gives 2, so 64 sprite pixels cover 32 canvas
    // units.
    return spritePixels / reference;
}

Vector2 Image::nativeSize() const {
    Rect rect{};
    float spritePixels = 0.0f;
    // The division uses this ratio, which includes the canvas's reference; spritePixels is only
    // there because the helper needs somewhere to write.
    const float ppu = pixelsPerUnit();
    if (!SpriteMetrics(sprite_.object.get(), rect, spritePixels) || !(ppu > 0.0f)) return {};
    return {rect.width / ppu, rect.height / ppu};
}

void Image::SetNativeSize() {
    Rect rect{};
    float spritePixels = 0.0f;
    RectTransform* rt = rectTransform();
    // Both this check and the next come before any change, so a call that cannot finish leaves the
    // anchors and size as they were.
    if (!rt || !SpriteMetrics(sprite_.object.get(), rect, spritePixels)) return;
    if (!(pixelsPerUnit() > 0.0f)) {
        Debug::LogWarning("Image.SetNativeSize: the sprite's pixelsPerUnit must be above 0");
        return;
    }
    // With the anchors together there is no stretched span between them, so the size delta set
    // next is the whole size.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(nativeSize());
    SetAllDirty();
}

}  // namespace engine
