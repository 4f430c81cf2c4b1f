#include "engine/ui/Image.h"

#include <cmath>
#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/math/Mathf.h"

namespace engine {

const TypeInfo& Image::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Image, Graphic>("Image")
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
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    SetAllDirty();
}

void Image::SetType(Type t) {
    if (t < Type::Simple || t > Type::Filled) {
        Debug::LogWarning("Image.type: " + std::to_string(static_cast<int>(t)) + " is not a valid value");
        return;
    }
    type_ = t;
    SetAllDirty();
}

void Image::SetFillMethod(FillMethod m) {
    if (m < FillMethod::Horizontal || m > FillMethod::Radial360) {
        Debug::LogWarning("Image.fillMethod: " + std::to_string(static_cast<int>(m)) + " is not a valid value");
        return;
    }
    fillMethod_ = m;
    SetAllDirty();
}

void Image::SetFillAmount(float amount) {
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

}  // namespace engine
