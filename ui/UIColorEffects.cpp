/*
 * Recolours canvas graphics in three ways. GrayImage and GrayText tint themselves black or white
 * through SetColor and get a material on demand from GrayMaterialOf, which the image's brightness
 * is written to. SliderColor measures its image's sprite within the texture in Awake, hands those
 * rates to its material in Start, and sends them again with every new set of colours. Gradient
 * works without a material: it rewrites the vertex colours when the mesh is modified.
 */
#include "ui/UIColorEffects.h"

#include <algorithm>
#include <memory>

#include "engine/assets/CreatedAssets.h"
#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Random.h"
#include "engine/ui/VertexHelper.h"

using namespace engine;

namespace UIExpand {

// The made material is set on the graphic, so the next call returns it at the first line instead
// of making another. Each graphic that starts without a material therefore gets its own, and a
// value set on it does not reach the others.
Material* GrayMaterialOf(Graphic& graphic) {
    if (auto* m = graphic.material().As<Material>()) return m;
    const char* shader = Shader::Find("UI/GrayImage") ? "UI/GrayImage" : "UI/Default";
    Material* made = CreatedAssets::Keep(std::make_unique<Material>(shader));
    AssetRef ref;
    ref.object = Ref<Object>(made);
    graphic.SetMaterial(std::move(ref));
    return made;
}

namespace {
void AssignMaterial(Graphic& g, Material* m) {
    AssetRef ref;
    ref.object = Ref<Object>(m);
    g.SetMaterial(std::move(ref));  // marks the material for refresh
}
}  // namespace

const TypeInfo& GrayImage::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<GrayImage, Image>("UIExpand.GrayImage");
    return type;
}

void GrayImage::SetGrayMaterial(Material* m) { AssignMaterial(*this, m); }

void GrayImage::SetGray(bool gray) { SetColor(gray ? Color::black() : Color::white()); }

// The enabled state is remembered first, so a graphic that was off is still off afterwards. The
// value is written between the two switches, and grayMaterial() makes the material here if there
// is none yet.
void GrayImage::SetBrightness(float brightness) {
    const bool was = enabled();
    SetEnabled(false);
    grayMaterial()->SetFloat("_Brightness", brightness);
    SetEnabled(was);
    SetMaterialDirty();
}

const TypeInfo& GrayText::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<GrayText, Text>("UIExpand.GrayText");
    return type;
}

void GrayText::SetGrayMaterial(Material* m) { AssignMaterial(*this, m); }

void GrayText::SetGray(bool gray) { SetColor(gray ? Color::black() : Color::white()); }

const TypeInfo& SliderColor::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<SliderColor, Behaviour>("UIExpand.SliderColor")
                                      .Field("mat", &SliderColor::mat)
                                      .AssetType("Material")
                                      .Field("count", &SliderColor::count)
                                      .Field("image", &SliderColor::image)
                                      .Field("widthRate", &SliderColor::widthRate)
                                      .Field("heightRate", &SliderColor::heightRate)
                                      .Field("xOffsetRate", &SliderColor::xOffsetRate)
                                      .Field("yOffsetRate", &SliderColor::yOffsetRate);
    return type;
}

// With a 200 x 100 texture and a sprite rect at x 50, y 20 of size 100 x 30, the rates are 0.5 and
// 0.3, the x offset is 0.25 and the y offset is (100 - 50) / 100 = 0.5.
void SliderColor::ReadRates() {
    const Image* img = image.get();
    const Sprite* sprite = img ? img->sprite().As<Sprite>() : nullptr;
    const Texture2D* tex = sprite ? sprite->texture() : nullptr;
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    const Rect r = sprite->rect();
    widthRate = r.width / tw;
    heightRate = r.height / th;
    xOffsetRate = r.x / tw;
    yOffsetRate = (th - (r.y + r.height)) / th;  // from the texture's top
}

void SliderColor::SetRates(Material& m) const {
    m.SetFloat("_WidthRate", widthRate);
    m.SetFloat("_HeightRate", heightRate);
    m.SetFloat("_XOffset", xOffsetRate);
    m.SetFloat("_YOffset", yOffsetRate);
}

// Runs after Awake has read the rates, so the material gets the measured values, or the defaults
// when there was no sprite to measure.
void SliderColor::Start() {
    if (Material* m = mat.As<Material>()) SetRates(*m);
}

// The colour count comes from the list given, not from the `count` field. Rates go along each
// time, so a material assigned after Start is complete too.
void SliderColor::SetColors(const std::vector<Color>& _colors) {
    Material* m = mat.As<Material>();
    if (!m) return;
    SetRates(*m);
    m->SetInt("_ColorCount", static_cast<int>(_colors.size()));
    m->SetColorArray("_Colors", _colors);
}

// A `count` of zero or less passes an empty list on.
void SliderColor::SetColors() {
    std::vector<Color> colors;
    for (int i = 0; i < count; ++i)
        colors.push_back(i == 0 ? Color::red() : Color{Random::value(), Random::value(), Random::value(), 1.0f});
    SetColors(colors);
}

const TypeInfo& Gradient::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Gradient, BaseMeshEffect>("UIExpand.Gradient")
        // 32-bit colours, read and written as colours (rounded to bytes).
        .Property("topColor", [](const Gradient& g) { return Color(g.topColor); },
                  [](Gradient& g, Color c) { g.topColor = Color32(c); })
        .Property("bottomColor", [](const Gradient& g) { return Color(g.bottomColor); },
                  [](Gradient& g, Color c) { g.bottomColor = Color32(c); });
    return type;
}

void Gradient::ModifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled() || vh.currentVertCount() == 0) return;
    // Both bounds start from the first vertex, which the test for an empty mesh above guarantees
    // to exist.
    float lowest = vh.vertices().front().position.y, highest = lowest;
    for (const UIVertex& v : vh.vertices()) {
        lowest = std::min(lowest, v.position.y);
        highest = std::max(highest, v.position.y);
    }
    const float height = highest - lowest;
    UIVertex v;
    for (int i = 0; i < vh.currentVertCount(); ++i) {
        // The whole vertex is fetched and written back, so position and texture coordinates
        // survive and only the colour changes. With heights from 10 to 30, a vertex at 20 gets t =
        // 0.5, an even mix.
        vh.PopulateUIVertex(v, i);
        // A flat mesh has no height to blend over: bottomColor throughout.
        const float t = height > 0.0f ? (v.position.y - lowest) / height : 0.0f;
        v.color = Color32::Lerp(bottomColor, topColor, t);
        vh.SetUIVertex(v, i);
    }
}

}  // namespace UIExpand
