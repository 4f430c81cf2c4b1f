#pragma once
// UIExpand.MixText: a label that shows pictures from a sprite sheet inside its text (quad tags)
// and clickable links (<a href=target>text</a>), and UIExpand.SpriteGraphic, the child graphic
// that draws the pictures. The markup steps live in MixTextMarkup.h.
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"
#include "ui/MixTextMarkup.h"

namespace UIExpand {

class SpriteGraphic : public engine::MaskableGraphic {
    ENGINE_OBJECT(SpriteGraphic, engine::MaskableGraphic)

    engine::AssetRef tex;
    engine::Vector2 spSize{32, 32};
    int m_aniLenght = 1;
    int aniLenght() const noexcept { return m_aniLenght; }
    void SetAniLenght(int v) { m_aniLenght = v; }

    // Stores a picture mesh for the next redraw.
    void SetMeshAndChange(engine::UIMesh mesh);
    // Redraws at once.
    void UpdateG();
    // The sheet: tex, else the material's main texture, else plain white (null here).
    engine::Object* mainTexture() const override;
    // The sheet's size in texels; a missing or empty sheet counts as a 1 x 1 white one.
    engine::Vector2 SheetSize() const;

    void OnPopulateMesh(engine::VertexHelper& vh) override;

private:
    bool pending_ = false;
    engine::UIMesh m_mesh;
    engine::UIMesh shown_;
};

class MixText : public engine::Text, public engine::IPointerClickHandler {
    ENGINE_OBJECT(MixText, engine::Text)

    using HrefClickEvent = engine::Callback<std::string>;

    std::vector<SpriteTagInfor> listTagInfor;
    std::vector<SpriteDrawInfor> listSprite;
    engine::Ref<SpriteGraphic> m_spriteGraphic;
    std::string m_OutputText;
    std::vector<HrefInfo> m_HrefInfos;
    HrefClickEvent m_OnHrefClick;
    HrefClickEvent& onHrefClick() { return m_OnHrefClick; }

    // Parses the text again and rebuilds at once.
    void SetVerticesDirtyMy();
    // Rebuilds the geometry at once and marks the sprite graphic for redraw.
    void ForceUpdate();
    void OnPointerClick(engine::PointerEventData& eventData) override;
    // The click test on a point of the label's local space: raises onHrefClick for the first
    // link box holding it. False when no box does.
    bool ClickLocal(engine::Vector2 local);

    void OnPopulateMesh(engine::VertexHelper& vh) override;

protected:
    void Awake() override;
    // With a sprite graphic the label lays out its links rewritten, so it measures that.
    std::string LaidOutText() const override;

private:
    void FindSpriteGraphic();
    std::string parsedText_;
    bool parsed_ = false;
};

}  // namespace UIExpand
