/*
 * Lays out a label with picture tags and links, and has a separate child graphic draw the
 * pictures. Parse turns the text into m_OutputText, link records, tags and picture draws;
 * OnPopulateMesh then builds the glyphs, blanks the placeholders, places the pictures over them
 * and measures the link boxes that clicks are tested against. Tags and links index into
 * m_OutputText, so a changed text must be parsed again before its geometry is used. Without a
 * sprite graphic the label is laid out as plain Text and nothing is parsed.
 */
#include "ui/MixText.h"

#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/render/Camera.h"
#include "engine/render/RectTransformUtility.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace UIExpand {

using namespace engine;

const TypeInfo& SpriteGraphic::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<SpriteGraphic, MaskableGraphic>("UIExpand.SpriteGraphic")
            .Field("tex", &SpriteGraphic::tex)
            .AssetType("Texture2D")
            .Field("spSize", &SpriteGraphic::spSize)
            .Property("aniLenght", &SpriteGraphic::aniLenght, &SpriteGraphic::SetAniLenght);
    return type;
}

// The mesh only waits here; OnPopulateMesh takes it over at the next rebuild. Two calls before
// that leave just the later mesh.
void SpriteGraphic::SetMeshAndChange(UIMesh mesh) {
    m_mesh = std::move(mesh);
    pending_ = true;
    SetVerticesDirty();
}

void SpriteGraphic::UpdateG() { Rebuild(); }

Object* SpriteGraphic::mainTexture() const {
    if (auto* t = tex.As<Texture2D>(); t && t->width() > 0 && t->height() > 0) return t;
    return nullptr;  // white
}

Vector2 SpriteGraphic::SheetSize() const {
    if (const auto* t = dynamic_cast<const Texture2D*>(mainTexture()))
        return {static_cast<float>(t->width()), static_cast<float>(t->height())};
    // One by one rather than zero, so the texture coordinates can be divided by the size.
    return {1, 1};
}

void SpriteGraphic::OnPopulateMesh(VertexHelper& vh) {
    // Without a new mesh the last one stays (a redraw for a new size draws the same pictures).
    if (pending_) {
        // Moved into shown_, which outlives this call and serves later redraws that bring no new
        // mesh.
        shown_ = std::move(m_mesh);
        m_mesh = {};
        pending_ = false;
    }
    vh.Clear();
    vh.AddUIVertexStream(shown_.vertices, shown_.indices);
}

const TypeInfo& MixText::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<MixText, Text>("UIExpand.MixText")
                                      .Field("m_spriteGraphic", &MixText::m_spriteGraphic);
    return type;
}

void MixText::Awake() {
    SetAlignByGeometry(true);
    // Every character keeps its vertices, so no quad tag is cut off.
    SetVerticalOverflow(VerticalWrapMode::Overflow);
    FindSpriteGraphic();
    SetVerticesDirtyMy();
}

std::string MixText::LaidOutText() const {
    // This method is const and cannot store the child it finds, so it searches again instead of
    // calling FindSpriteGraphic.
    const bool sprites = m_spriteGraphic || (gameObject() && gameObject()->GetComponentInChildren<SpriteGraphic>(true));
    if (!sprites) return text();
    std::vector<HrefInfo> hrefs;
    return GetOutputText(text(), hrefs);
}

void MixText::FindSpriteGraphic() {
    if (!m_spriteGraphic && gameObject()) m_spriteGraphic = Ref<SpriteGraphic>(gameObject()->GetComponentInChildren<SpriteGraphic>(true));
}

namespace {
// Links are rewritten first because the tag positions must refer to the rewritten text, the one
// that is laid out. listSprite gets one entry per tag in the same order, and CalcQuadTag pairs
// them by index.
void Parse(MixText& label, SpriteGraphic& sprites) {
    label.m_OutputText = GetOutputText(label.text(), label.m_HrefInfos);
    std::vector<std::string> errors;
    label.listTagInfor = ParseSpriteTags(label.m_OutputText, &errors);
    for (const std::string& e : errors) Debug::LogError(e);
    label.listSprite.clear();
    const Vector2 sheet = sprites.SheetSize();
    for (const SpriteTagInfor& tag : label.listTagInfor) label.listSprite.push_back(MakeSpriteDraw(tag, sheet, sprites.spSize));
    sprites.SetAniLenght(AnimationLength(label.listTagInfor, sprites.aniLenght()));
}
}  // namespace

void MixText::SetVerticesDirtyMy() {
    FindSpriteGraphic();
    if (!m_spriteGraphic) return;
    Parse(*this, *m_spriteGraphic);
    // Recorded before ForceUpdate, so the rebuild it triggers does not parse the same text a
    // second time.
    parsedText_ = text();
    parsed_ = true;
    ForceUpdate();
}

void MixText::ForceUpdate() {
    SetVerticesDirty();
    Rebuild();
    if (m_spriteGraphic) m_spriteGraphic->SetVerticesDirty();
}

void MixText::OnPopulateMesh(VertexHelper& vh) {
    FindSpriteGraphic();
    if (!m_spriteGraphic) {
        Text::OnPopulateMesh(vh);
        return;
    }
    // A text set since the last parse (through the plain text property) is parsed here.
    if (!parsed_ || parsedText_ != text()) {
        Parse(*this, *m_spriteGraphic);
        parsedText_ = text();
        parsed_ = true;
    }
    // Each character owns four vertices in m_OutputText order, which is what lets a tag or link
    // find its glyphs by index.
    PopulateQuads(vh, m_OutputText);
    // The placeholder glyphs are hidden: the pictures go over them.
    for (const SpriteTagInfor& tag : listTagInfor)
        for (int c = 0; c < 4; ++c) {
            UIVertex v;
            // A tag at character 5 owns vertices 20 to 23. The loop stops when the mesh ends
            // before them.
            if (!vh.PopulateUIVertex(v, tag.strIndex * 4 + c)) break;
            // Only the texture coordinates change; the positions stay, since CalcQuadTag reads
            // them next.
            v.uv0 = {0, 0};
            vh.SetUIVertex(v, tag.strIndex * 4 + c);
        }
    CalcQuadTag(vh.vertices(), listTagInfor, listSprite);
    m_spriteGraphic->SetMeshAndChange(BuildPictureMesh(listSprite));
    CalcHrefBoxes(vh.vertices(), m_HrefInfos);
}

bool MixText::ClickLocal(Vector2 local) {
    mesh();  // the boxes of the current layout
    const HrefInfo* hit = HitHref(m_HrefInfos, local);
    if (!hit) return false;
    // Copied because a listener may change the text, and a new parse clears the list that hit
    // points into.
    const std::string name = hit->name;
    m_OnHrefClick.Invoke(name);
    return true;
}

void MixText::OnPointerClick(PointerEventData& eventData) {
    const Canvas* c = canvas();
    // An overlay canvas, or a label without a canvas, converts the point with a null camera.
    const auto* camera = c && c->renderMode() != RenderMode::ScreenSpaceOverlay
                             ? dynamic_cast<const Camera*>(c->worldCamera())
                             : nullptr;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), eventData.position, camera, local)) return;
    ClickLocal(local);
}

}  // namespace UIExpand
