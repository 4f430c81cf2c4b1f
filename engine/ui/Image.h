#pragma once
// A sprite drawn in the rectangle, optionally filled only in part (progress bars, cool-down
// dials).
#include "engine/core/Value.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Vector2.h"
#include "engine/ui/MaskableGraphic.h"

namespace engine {

class Image : public MaskableGraphic {
    ENGINE_OBJECT(Image, MaskableGraphic)

#define ENGINE_IMAGE_TYPE_VALUES(x) x(Simple, = 0) x(Sliced, = 1) x(Tiled, = 2) x(Filled, = 3)
    ENGINE_ENUM_DECLARE(Type, ENGINE_IMAGE_TYPE_VALUES);
#define ENGINE_FILL_METHOD_VALUES(x) \
    x(Horizontal, = 0) x(Vertical, = 1) x(Radial90, = 2) x(Radial180, = 3) x(Radial360, = 4)
    ENGINE_ENUM_DECLARE(FillMethod, ENGINE_FILL_METHOD_VALUES);

    // The sprite asset ("Assets/..." path plus the resolved asset, if any).
    const AssetRef& sprite() const noexcept { return sprite_; }
    void SetSprite(AssetRef sprite);
    Type type() const noexcept { return type_; }
    void SetType(Type t);
    FillMethod fillMethod() const noexcept { return fillMethod_; }
    void SetFillMethod(FillMethod m);
    // Clamped to [0, 1].
    float fillAmount() const noexcept { return fillAmount_; }
    void SetFillAmount(float amount);
    bool fillClockwise() const noexcept { return fillClockwise_; }
    void SetFillClockwise(bool v);
    int fillOrigin() const noexcept { return fillOrigin_; }
    void SetFillOrigin(int origin);
    bool fillCenter() const noexcept { return fillCenter_; }
    void SetFillCenter(bool v);
    bool preserveAspect() const noexcept { return preserveAspect_; }
    void SetPreserveAspect(bool v);

    // Sprite pixels per canvas unit: the sprite's pixelsPerUnit (100 without a sprite) over
    // the canvas's referencePixelsPerUnit (100 without a canvas).
    float pixelsPerUnit() const;
    // Sizes the rectangle to the sprite's own size (its pixels over pixelsPerUnit), with
    // anchorMax drawn onto anchorMin. Nothing happens without a sprite or a RectTransform.
    void SetNativeSize();
    // The sprite's own size in canvas units (its pixels over pixelsPerUnit); zero without a
    // sprite. What layout groups and fitters take as a simple or filled image's preferred size.
    Vector2 nativeSize() const;
    // True for images that fill their own mesh (polygon sprites, UI particles): the painter
    // draws them from their triangles instead of as a sprite in the rectangle.
    virtual bool FillsOwnMesh() const { return false; }

private:
    AssetRef sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    int fillOrigin_ = 0;
    bool fillCenter_ = true;
    bool preserveAspect_ = false;
};
ENGINE_ENUM_TABLE(Image::Type, ENGINE_IMAGE_TYPE_VALUES);
ENGINE_ENUM_TABLE(Image::FillMethod, ENGINE_FILL_METHOD_VALUES);

}  // namespace engine
