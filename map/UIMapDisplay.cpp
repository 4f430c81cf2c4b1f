/*
 * Draws a minimap by giving each unit of the current MapInformation an icon and placing it every
 * frame. SupportCheck binds the display to the map information and subscribes to its callbacks,
 * which create, reload and remove icons. Update then passes each unit to UpdateIcon, which hides
 * the icon or converts the world position to a map position. In the mode relative to the main
 * player, that unit's icon also moves and turns the map itself. Removed icons go to a cache and
 * are reused before new ones are instantiated.
 */
#include "map/UIMapDisplay.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/math/Quaternion.h"
#include "engine/render/RectTransformUtility.h"
#include "resources/ResourceHelper.h"
#include "resources/ResourceNode.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

const engine::TypeInfo& UIMapDisplay::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<UIMapDisplay, engine::Behaviour>("UIMapDisplay")
                                              .Field("m_mapTransform", &UIMapDisplay::m_mapTransform)
                                              .Field("mapViewRt", &UIMapDisplay::mapViewRt)
                                              .Field("m_isRelativeToMainPlayer", &UIMapDisplay::m_isRelativeToMainPlayer)
                                              .Field("farPos", &UIMapDisplay::farPos)
                                              .Field("mainRolePivot", &UIMapDisplay::mainRolePivot)
                                              .Field("commonPivot", &UIMapDisplay::commonPivot);
    return type;
}

namespace {

// A missing rectangle counts as size zero, which the clamping in UpdateIcon relies on.
Vector2 SizeOf(const engine::RectTransform* rt) {
    if (!rt) return {};
    const engine::Rect r = rt->rect();
    return {r.width, r.height};
}

engine::Transform* ChildOrNew(engine::RectTransform* parent, const char* name) {
    if (engine::Transform* t = parent->Find(name)) return t;
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(name, nullptr, &engine::RectTransform::StaticType());
    go->transform()->SetParent(parent, false);
    go->transform()->SetLocalScale(Vector3::one());
    go->transform()->SetLocalPosition(Vector3::zero());
    return go->transform();
}

// The view axis: rotations of the map picture in its own plane.
Quaternion AboutViewAxis(float degrees) { return Quaternion::Euler(0, 0, degrees); }

} // namespace

void UIMapDisplay::Awake() {
    engine::Transform* child = transform()->Find("MapParent");
    auto* rect = dynamic_cast<engine::RectTransform*>(child);
    // Without a MapParent child that is a RectTransform no parent is set, so there is nowhere to
    // put icons.
    if (!rect) return;  // inert
    m_mapParent = rect;
    // Measured here and then used by both point conversions, so the rectangle must have its size
    // by the time Awake runs.
    m_mapParenSize = SizeOf(rect);
    m_mainPlayerParent = ChildOrNew(rect, "MainPlayerParent");
    // The child is looked up by this exact spelling; changing it would miss an existing child and
    // create another.
    m_othersParent = ChildOrNew(rect, "OthesParent");
}

// The handlers capture this display, so they must be removed before it goes. If the map
// information was destroyed first, there is nothing to unsubscribe from.
void UIMapDisplay::OnDestroy() {
    if (!m_mapInfo) return;
    m_mapInfo->onAddUnitCallback.Remove(addKey_);
    m_mapInfo->onRemoveUnitCallback.Remove(removeKey_);
    m_mapInfo->onUnitChangedCallback.Remove(changeKey_);
    m_mapInfo = nullptr;
}

void UIMapDisplay::SupportCheck() {
    // A destroyed map information also tests false, so the next call binds to its successor.
    if (m_mapInfo) return;
    MapInformation* info = MapInformation::Instance();
    if (!info) return;
    m_mapInfo = info;
    info->onAddUnitCallback.Add([this](MapInformation::UnitPtr u) { OnUnitAdded(u); }, addKey_);
    info->onRemoveUnitCallback.Add([this](std::string id) { OnUnitRemoved(id); }, removeKey_);
    info->onUnitChangedCallback.Add([this](MapInformation::UnitPtr u) { RefreshDisplay(u); }, changeKey_);
    // Units added before the subscription raised no callback for this display, so they are
    // replayed here; OnUnitAdded ignores ids that already have an icon.
    for (const auto& u : std::vector<MapInformation::UnitPtr>(info->m_units)) OnUnitAdded(u);
}

void UIMapDisplay::SetUnitUITemplate(engine::GameObject* tmpl) {
    // OnUnitAdded takes the Image of each copy, so a template without one is refused and the
    // previous template stays. Null is accepted and stops new icons from being made.
    if (tmpl && !tmpl->GetComponent<engine::Image>()) {
        engine::Debug::LogWarning("UIMapDisplay.SetUnitUITemplate: the icon template \"" + tmpl->name() +
                                  "\" has no Image; refused");
        return;
    }
    m_unitUITemplate = tmpl;
}

void UIMapDisplay::OnUnitAdded(const MapInformation::UnitPtr& unit) {
    // Units that arrive while there is no template get no icon, and setting one later does not
    // replay them, so the template has to be set before the display binds.
    if (!m_unitUITemplate || inert() || m_unitsUI.count(unit->m_id)) return;
    if (m_unitsUICache.empty()) {
        engine::Transform* parent = unit->m_isMainPlayer ? m_mainPlayerParent.get() : m_othersParent.get();
        engine::Ref<engine::GameObject> icon = engine::Object::Instantiate(m_unitUITemplate, parent);
        if (!icon) return;
        icon->transform()->SetLocalScale(Vector3::one());
        icon->transform()->SetRotation(Quaternion::identity());
        // A new icon passes through the cache as well, so both cases continue with the same pop
        // below.
        m_unitsUICache.emplace_back(icon->GetComponent<engine::Image>());
    }
    engine::Ref<engine::Image> image = m_unitsUICache.back();
    m_unitsUICache.pop_back();
    if (!image) return;
    // RefreshDisplay finds the icon by id, so the entry must exist before that call.
    m_unitsUI[unit->m_id] = image;
    RefreshDisplay(unit);
}

void UIMapDisplay::RefreshDisplay(const MapInformation::UnitPtr& unit) {
    auto it = m_unitsUI.find(unit->m_id);
    if (it == m_unitsUI.end() || !it->second) return;
    engine::Image* image = it->second.get();
    auto* node = image->gameObject()->GetComponent<ResourceNode>();
    // The node is added once per icon and reused for later sprites, also after the icon passes to
    // another unit.
    if (!node) node = image->gameObject()->AddComponent<ResourceNode>();
    engine::Sprite* sprite = ResourceHelper::GetInstance()->LoadSprite(unit->m_resPath, node);
    image->SetSprite(engine::AssetRef{unit->m_resPath, engine::Ref<engine::Object>(sprite)});
    // Must follow SetSprite, because the native size comes from the sprite.
    image->SetNativeSize();
}

void UIMapDisplay::OnUnitRemoved(const std::string& id) {
    auto it = m_unitsUI.find(id);
    if (it == m_unitsUI.end()) return;
    engine::Ref<engine::Image> image = it->second;
    // The local image keeps the reference after the erase, and UpdateIcon no longer finds the id,
    // so the icon stays parked at farPos until it is reused.
    m_unitsUI.erase(it);
    if (!image) return;
    image->SetSprite({});
    image->transform()->SetLocalPosition(farPos);
    m_unitsUICache.push_back(image);
}

void UIMapDisplay::AddObjToUnitUI(const std::string& id, engine::GameObject* obj, Vector3 offset) {
    auto it = m_unitsUI.find(id);
    if (it == m_unitsUI.end() || !it->second || !obj) return;
    obj->transform()->SetParent(it->second->transform(), false);
    obj->transform()->SetLocalPosition(offset);
    // This sets the world rotation, so the object starts upright even when the icon or the map is
    // turned.
    obj->transform()->SetRotation(Quaternion::identity());
}

engine::GameObject* UIMapDisplay::GetUnitUI(const std::string& id) const {
    auto it = m_unitsUI.find(id);
    return it == m_unitsUI.end() || !it->second ? nullptr : it->second->gameObject();
}

Vector2 UIMapDisplay::WorldPointToMapPoint(Vector3 p) {
    // One liveness check of the held map information per call: this runs for every icon.
    MapInformation* info = m_mapInfo.get();
    if (!info) {
        SupportCheck();
        info = m_mapInfo.get();
        // Without map information the world x and y are returned unscaled, so a caller cannot tell
        // this result from a map point.
        if (!info) return {p.x, p.y};
    }
    const MapInformation& m = *info;
    // Map points are measured from the centre of the map. With minimum point (-40, -10), extent
    // 100 by 60 and a map of 200 by 120, world x 35 and z 35 give (0.75 - 0.5) * 200 = 50 and
    // (0.75 - 0.5) * 120 = 30.
    return {((p.x - m.m_minPoint.x) / m.m_width - 0.5f) * m_mapParenSize.x,
            ((p.z - m.m_minPoint.y) / m.m_height - 0.5f) * m_mapParenSize.y};
}

Vector3 UIMapDisplay::MapPointToWorldPoint(Vector2 q) {
    SupportCheck();
    if (!m_mapInfo) {
        engine::Debug::LogError("MapInformation is null");
        return Vector3::zero();
    }
    const MapInformation& m = *m_mapInfo;
    // Reverses WorldPointToMapPoint by counting from the corner again. With the same map and
    // centre (10, 20), the point (50, 30) becomes (150, 90), then x = 10 + 75 - 50 = 35 and z = 20
    // + 45 - 30 = 35. The world height is lost and returned as 0.
    const Vector2 v{q.x + 0.5f * m_mapParenSize.x, q.y + 0.5f * m_mapParenSize.y};
    return {m.m_center.x + v.x / m_mapParenSize.x * m.m_width - 0.5f * m.m_width, 0,
            m.m_center.y + v.y / m_mapParenSize.y * m.m_height - 0.5f * m.m_height};
}

Vector2 UIMapDisplay::UIPointToMapPoint(Vector2 screen, engine::Camera* camera) const {
    Vector2 local;
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_mapParent.get(), screen, camera, local);
    return local;
}

// Shifting by 32 or more, or by a negative count, is undefined: such layers are ignored.
void UIMapDisplay::AddUnitMask(int layer) {
    if (layer >= 0 && layer < 32) m_unitsMask ^= 1u << layer;
}
void UIMapDisplay::RemoveUnitMask(int layer) {
    if (layer >= 0 && layer < 32) m_unitsMask |= 1u << layer;
}
// The range test also answers false for -1, the mask of a unit without a layer.
bool UIMapDisplay::ContainMask(int layer) const { return layer >= 0 && layer < 32 && (m_unitsMask & (1u << layer)); }

void UIMapDisplay::Update() {
    // Repeated every frame because the map information may appear after this display or be
    // replaced.
    SupportCheck();
    if (!m_mapInfo || !m_unitUITemplate || inert()) return;
    // In the relative mode UpdateIcon sets this rotation together with the map's position.
    if (!m_isRelativeToMainPlayer) m_mapParent->SetLocalRotation(AboutViewAxis(m_mapInfo->m_angle));
    for (const auto& u : std::vector<MapInformation::UnitPtr>(m_mapInfo->m_units)) UpdateIcon(u);
}

void UIMapDisplay::UpdateIcon(const MapInformation::UnitPtr& unit) {
    if (!unit->m_transform) return;
    auto it = m_unitsUI.find(unit->m_id);
    if (it == m_unitsUI.end() || !it->second) return;
    engine::Image* icon = it->second.get();
    engine::Transform* t = icon->transform();
    // Hidden icons are moved away, not deactivated. Returning here for the main player also leaves
    // the map where it was.
    if (ContainMask(unit->m_mask) || ContainHidingUnit(unit->m_id) || !icon->sprite().object) {
        t->SetLocalPosition(farPos);
        return;
    }
    const Vector2 at = WorldPointToMapPoint(unit->m_transform->position());
    t->SetLocalPosition({at.x, at.y, 0});
    auto* rt = dynamic_cast<engine::RectTransform*>(t);
    const float angle = m_mapInfo->m_angle;
    if (!unit->m_isMainPlayer) {
        if (rt) rt->SetPivot(commonPivot);
        // World rotation, not local, keeps these icons upright while their parent is turned by the
        // map angle.
        t->SetRotation(Quaternion::identity());
        return;
    }
    if (rt) rt->SetPivot(mainRolePivot);
    // Towards the viewer is -z on the interface.
    t->SetLocalRotation(Quaternion::AngleAxis(unit->m_transform->eulerAngles().y - angle, Vector3::back()));
    if (!m_isRelativeToMainPlayer) return;
    // The map is shifted opposite to the player so that the player lands on the origin. The offset
    // is turned by the same angle as the map: at (50, 0) with an angle of 90 the shift is (0,
    // -50).
    const Vector3 v = AboutViewAxis(angle) * Vector3{-at.x, -at.y, 0};
    const Vector2 mapSize = SizeOf(m_mapTransform.get()), iconSize = SizeOf(rt), viewSize = SizeOf(mapViewRt.get());
    // std::clamp requires its lower bound not to exceed the upper one, so a negative limit, from a
    // map smaller than the view plus the icon, gives 0 and keeps the map centred.
    auto clampAxis = [](float value, float limit) { return limit < 0 ? 0.0f : std::clamp(value, -limit, limit); };
    // For a map 1000 wide, an icon of 40 and a view of 400 the limit is 280, so a shift of -300
    // stops at -280 and the view does not run past the edge.
    const Vector3 placed{clampAxis(v.x, 0.5f * (mapSize.x - iconSize.x - viewSize.x)),
                         clampAxis(v.y, 0.5f * (mapSize.y - iconSize.y - viewSize.y)), v.z};
    m_mapParent->SetLocalPosition(placed);
    // The picture and the icon parent get the same position so that icons stay over their places.
    // Without m_mapTransform the map size is zero, so the shift is 0 on both axes.
    if (m_mapTransform) m_mapTransform->SetLocalPosition(placed);
    m_mapParent->SetLocalRotation(AboutViewAxis(angle));
}
