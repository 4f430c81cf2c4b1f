/*
 * Applies one entry of a list to a component of the same object or, for textures, to the material
 * of the assigned renderer. Each ChangeToIndex first checks the index with InList, then finds its
 * target and returns quietly if that is missing. No changer remembers the chosen index, so editing
 * a list has no visible effect until ChangeToIndex is called again.
 */
#include "ui/UIChangers.h"

#include <utility>

#include "engine/assets/Material.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace UIExpand {

const TypeInfo& ColorChanger::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<ColorChanger, Behaviour>("UIExpand.ColorChanger")
                                      .Field("graphicType", &ColorChanger::graphicType)
                                      .Field("colors", &ColorChanger::colors);
    return type;
}

void ColorChanger::ChangeToIndex(int idx) {
    if (!InList(idx, colors.size())) return;
    // Copied out of the list, so the helpers work on a value of their own. They are public and can
    // also set a colour that isn't in the list.
    const Color c = colors[static_cast<std::size_t>(idx)];
    if (graphicType == GraphicType::Image)
        ChangeColor_Image(c);
    else if (graphicType == GraphicType::Text)
        ChangeColor_Text(c);
    else
        ChangeColor_SpriteRenderer(c);
}

void ColorChanger::ChangeColor_Image(Color c) {
    // The component is looked up at each call, so one added later is found; an object without it
    // is left as it is.
    if (auto* g = GetComponent<Image>()) g->SetColor(c);
}

void ColorChanger::ChangeColor_Text(Color c) {
    if (auto* g = GetComponent<Text>()) g->SetColor(c);
}

void ColorChanger::ChangeColor_SpriteRenderer(Color c) {
    if (auto* r = GetComponent<SpriteRenderer>()) r->color = c;
}

const TypeInfo& SpriteChanger::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<SpriteChanger, Behaviour>("UIExpand.SpriteChanger")
                                      .Field("graphicType", &SpriteChanger::graphicType)
                                      .Field("sprites", &SpriteChanger::sprites)
                                      .AssetType("Sprite")
                                      .Field("autoNativeSize", &SpriteChanger::autoNativeSize);
    return type;
}

void SpriteChanger::Awake() {
    // An image assigned beforehand is kept; the lookup just fills an empty reference.
    if (!image) image = Ref<Image>(GetComponent<Image>());
}

void SpriteChanger::ChangeToIndex(int idx) {
    if (!InList(idx, sprites.size())) return;
    const AssetRef& sprite = sprites[static_cast<std::size_t>(idx)];
    // An empty entry means no change: the sprite on show stays, it isn't cleared.
    if (sprite.empty()) return;
    // The sprite renderer is looked up at each call, whereas the image below comes from the
    // reference filled in Awake. This branch returns early, so autoNativeSize has no effect on it.
    if (graphicType == GraphicType::SpriteRender) {
        if (auto* r = GetComponent<SpriteRenderer>()) r->sprite = sprite;
        return;
    }
    Image* img = image.get();
    if (!img) return;
    img->SetSprite(sprite);
    // Must follow SetSprite, because the native size is taken from the sprite the image holds at
    // that moment.
    if (autoNativeSize) img->SetNativeSize();
}

void SpriteChanger::ReplaceSprite(int index, AssetRef sprite) {
    // Changes the list and not the picture on show. An empty sprite is accepted and turns that
    // index into one that ChangeToIndex skips.
    if (InList(index, sprites.size())) sprites[static_cast<std::size_t>(index)] = std::move(sprite);
}

void SpriteChanger::ExchangeSprite(int Fdx, int Tdx) {
    // Both indices are checked before either entry is touched, so a bad one leaves the list whole.
    // The call also does nothing without an image or when either entry is empty.
    if (!InList(Fdx, sprites.size()) || !InList(Tdx, sprites.size()) || !image) return;
    AssetRef& a = sprites[static_cast<std::size_t>(Fdx)];
    AssetRef& b = sprites[static_cast<std::size_t>(Tdx)];
    if (a.empty() || b.empty()) return;
    // Swaps list entries, not what is displayed: after exchanging 0 and 2, ChangeToIndex(0) shows
    // what index 2 showed before.
    std::swap(a, b);
}

const TypeInfo& TextureChanger::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<TextureChanger, Behaviour>("UIExpand.TextureChanger")
                                      .Field("re", &TextureChanger::re)
                                      .Field("texs", &TextureChanger::texs)
                                      .AssetType("Texture2D")
                                      .Field("shaderProperty", &TextureChanger::shaderProperty);
    return type;
}

void TextureChanger::ChangeToIndex(int idx) {
    if (!InList(idx, texs.size())) return;
    const AssetRef& tex = texs[static_cast<std::size_t>(idx)];
    // The renderer isn't looked up on the object; until re is assigned, the call does nothing.
    if (tex.empty() || !re) return;
    if (Material* m = re->material()) m->SetTextureRef(shaderProperty, tex);
}

const TypeInfo& RectSizeChanger::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<RectSizeChanger, Behaviour>("UIExpand.RectSizeChanger")
                                      .Field("sizes", &RectSizeChanger::sizes);
    return type;
}

void RectSizeChanger::ChangeToIndex(int idx) {
    if (!InList(idx, sizes.size())) return;
    // Found on first use and then kept. On an object with a plain Transform the cast gives null,
    // so nothing is resized and the next call tries again.
    if (!_rt) _rt = Ref<RectTransform>(dynamic_cast<RectTransform*>(transform()));
    RectTransform* rt = _rt.get();
    if (!rt) return;
    const Vector2 size = sizes[static_cast<std::size_t>(idx)];
    // The axes are set one after the other: an entry of (200, 80) makes the rectangle 200 wide,
    // then 80 high.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
}

}  // namespace UIExpand
