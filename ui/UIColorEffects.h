#pragma once
// Colour effects of canvas graphics: images and texts that a shader can show in grey, a
// multi-colour bar, and a vertical gradient over a graphic's mesh.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/Text.h"

namespace engine {
class Material;
}

namespace UIExpand {

// The material of a grey-able graphic: made on first use from the shader "UI/GrayImage" (the
// canvas default "UI/Default" when that shader is missing) and set on the graphic.
engine::Material* GrayMaterialOf(engine::Graphic& graphic);

// The shader draws a black-tinted graphic in grey.
class GrayImage : public engine::Image {
    ENGINE_OBJECT(GrayImage, engine::Image)

    engine::Material* grayMaterial() { return GrayMaterialOf(*this); }
    void SetGrayMaterial(engine::Material* m);
    // Black when grey, white when not.
    void SetGray(bool gray);
    // Sets "_Brightness" and toggles the graphic off and on, so the material is applied again.
    void SetBrightness(float brightness);
};

class GrayText : public engine::Text {
    ENGINE_OBJECT(GrayText, engine::Text)

    engine::Material* grayMaterial() { return GrayMaterialOf(*this); }
    void SetGrayMaterial(engine::Material* m);
    void SetGray(bool gray);
};

// A bar of several colours drawn by its shader inside the image's sprite: the material gets the
// sprite's place in its texture as rates and offsets, the colour count and the colours.
class SliderColor : public engine::Behaviour {
    ENGINE_OBJECT(SliderColor, engine::Behaviour)

    engine::AssetRef mat;
    int count = 3;
    engine::Ref<engine::Image> image;
    float widthRate = 1.0f;
    float heightRate = 1.0f;
    float xOffsetRate = 0.0f;
    float yOffsetRate = 0.0f;

    // The rates of the image's sprite within its texture; kept as they are without a sprite
    // or with an empty texture.
    void ReadRates();
    void SetColors(const std::vector<engine::Color>& _colors);
    // `count` random colours, the first red.
    void SetColors();

    void Awake() override { ReadRates(); }
    void Start() override;

private:
    void SetRates(engine::Material& m) const;
};

// Replaces every vertex colour by the blend from bottomColor (lowest vertex) to topColor
// (highest); a flat mesh is all bottomColor.
class Gradient : public engine::BaseMeshEffect {
    ENGINE_OBJECT(Gradient, engine::BaseMeshEffect)

    engine::Color32 topColor{255, 255, 255, 255};
    engine::Color32 bottomColor{0, 0, 0, 255};

    void ModifyMesh(engine::VertexHelper& vh) override;
};

}  // namespace UIExpand
