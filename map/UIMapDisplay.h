#pragma once
// A minimap on the interface: one icon per unit of the map information, either over a fixed
// map (icons move) or centred on the main player (the map moves under a fixed player icon).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "map/MapInformation.h"

namespace engine {
class Camera;
}

class UIMapDisplay : public engine::Behaviour {
    ENGINE_OBJECT(UIMapDisplay, engine::Behaviour)
public:
    engine::Ref<engine::RectTransform> m_mapTransform;  // the whole map picture (layout)
    engine::Ref<engine::RectTransform> m_mapParent;     // child "MapParent"
    engine::Vector2 m_mapParenSize;
    engine::Ref<engine::RectTransform> mapViewRt;  // the visible viewport (layout)
    engine::Ref<engine::GameObject> m_unitUITemplate;
    engine::Ref<engine::Transform> m_mainPlayerParent;
    engine::Ref<engine::Transform> m_othersParent;
    engine::Ref<MapInformation> m_mapInfo;
    std::vector<engine::Ref<engine::Image>> m_unitsUICache;  // idle icons
    std::unordered_map<std::string, engine::Ref<engine::Image>> m_unitsUI;
    std::unordered_set<std::string> m_hidingUnits;
    std::uint32_t m_unitsMask = 0;  // set bits hide their layers
    bool m_isRelativeToMainPlayer = true;
    engine::Vector3 farPos{-10000, -10000, -10000};
    engine::Vector2 mainRolePivot{0.5f, 0.12f};
    engine::Vector2 commonPivot{0.5f, 0.5f};

    // Refused with a warning when the template has no Image.
    void SetUnitUITemplate(engine::GameObject* tmpl);
    void SetIsRelativeToMainPlayer(bool relative) { m_isRelativeToMainPlayer = relative; }
    void AddObjToUnitUI(const std::string& id, engine::GameObject* obj, engine::Vector3 offset);
    engine::GameObject* GetUnitUI(const std::string& id) const;
    engine::Vector2 WorldPointToMapPoint(engine::Vector3 p);
    engine::Vector3 MapPointToWorldPoint(engine::Vector2 q);
    engine::Vector2 UIPointToMapPoint(engine::Vector2 screen, engine::Camera* camera) const;

    // Layers 0..31; others are ignored.
    void AddUnitMask(int layer);     // toggles
    void RemoveUnitMask(int layer);  // sets (hides)
    bool ContainMask(int layer) const;
    void AddHidingUnit(const std::string& id) { m_hidingUnits.insert(id); }
    void RemoveHidingUnit(const std::string& id) { m_hidingUnits.erase(id); }
    void ClearHidingUnits() { m_hidingUnits.clear(); }
    bool ContainHidingUnit(const std::string& id) const { return m_hidingUnits.count(id) != 0; }

    // Connects to the map information once it exists.
    void SupportCheck();
    bool inert() const { return !m_mapParent; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnUnitAdded(const MapInformation::UnitPtr& unit);
    void OnUnitRemoved(const std::string& id);
    void RefreshDisplay(const MapInformation::UnitPtr& unit);
    void UpdateIcon(const MapInformation::UnitPtr& unit);
    engine::CallbackKey addKey_ = engine::CallbackKey::Unique();
    engine::CallbackKey removeKey_ = engine::CallbackKey::Unique();
    engine::CallbackKey changeKey_ = engine::CallbackKey::Unique();
};
