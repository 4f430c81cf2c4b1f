#pragma once
// Components that switch something on their object to the n-th entry of an authored list:
// a colour, a sprite, a texture of the renderer's material, or the rectangle's size. An index
// outside the list does nothing.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {
class Image;
class Renderer;
class RectTransform;
}  // namespace engine

namespace UIExpand {

class ColorChanger : public engine::Behaviour {
    ENGINE_OBJECT(ColorChanger, engine::Behaviour)

#define UI_COLOR_CHANGER_TYPE_VALUES(x) x(Image, = 0) x(SpriteRender, = 1) x(Text, = 2)
    ENGINE_ENUM_DECLARE(GraphicType, UI_COLOR_CHANGER_TYPE_VALUES);

    GraphicType graphicType = GraphicType::Image;
    std::vector<engine::Color> colors;

    // Image for Image, Text for Text, the sprite renderer for any other value.
    void ChangeToIndex(int idx);
    void ChangeColor_Image(engine::Color c);
    void ChangeColor_Text(engine::Color c);
    void ChangeColor_SpriteRenderer(engine::Color c);
};

class SpriteChanger : public engine::Behaviour {
    ENGINE_OBJECT(SpriteChanger, engine::Behaviour)

#define UI_SPRITE_CHANGER_TYPE_VALUES(x) x(Image, = 0) x(SpriteRender, = 1)
    ENGINE_ENUM_DECLARE(GraphicType, UI_SPRITE_CHANGER_TYPE_VALUES);

    GraphicType graphicType = GraphicType::Image;
    std::vector<engine::AssetRef> sprites;
    bool autoNativeSize = false;
    // The image on this object (found when the component wakes).
    engine::Ref<engine::Image> image;

    void ChangeToIndex(int idx);
    void ReplaceSprite(int index, engine::AssetRef sprite);
    void ExchangeSprite(int Fdx, int Tdx);

    void Awake() override;
};

class TextureChanger : public engine::Behaviour {
    ENGINE_OBJECT(TextureChanger, engine::Behaviour)

    engine::Ref<engine::Renderer> re;
    std::vector<engine::AssetRef> texs;
    std::string shaderProperty = "_MainTex";

    // Into the renderer's own material instance, so objects sharing its material keep theirs.
    void ChangeToIndex(int idx);
};

class RectSizeChanger : public engine::Behaviour {
    ENGINE_OBJECT(RectSizeChanger, engine::Behaviour)

    std::vector<engine::Vector2> sizes;

    // Width and height, keeping the anchors.
    void ChangeToIndex(int idx);

private:
    engine::Ref<engine::RectTransform> _rt;
};

// Whether idx is an index of a list of `size` entries.
inline bool InList(int idx, std::size_t size) { return idx >= 0 && static_cast<std::size_t>(idx) < size; }

}  // namespace UIExpand

namespace engine {
ENGINE_ENUM_TABLE(UIExpand::ColorChanger::GraphicType, UI_COLOR_CHANGER_TYPE_VALUES);
ENGINE_ENUM_TABLE(UIExpand::SpriteChanger::GraphicType, UI_SPRITE_CHANGER_TYPE_VALUES);
}  // namespace engine
