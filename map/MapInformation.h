#pragma once
// The world rectangle a battle map covers and the units its minimap shows. The code that owns
// the actors adds, removes and changes units; minimap displays listen to the callbacks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"

class MapInformation : public engine::Behaviour {
    ENGINE_OBJECT(MapInformation, engine::Behaviour)
public:
    struct Unit {
        std::string m_id;       // unique key
        std::string m_resPath;  // icon sprite path
        int m_mask = -1;        // layer of the unit, -1 when none
        engine::Ref<engine::Transform> m_transform;
        bool m_isMainPlayer = false;
    };
    using UnitPtr = std::shared_ptr<Unit>;

    int m_widthUI = 978;
    int m_heightUI = 622;
    int m_expendSize = 20;
    int minCamemraY = 0;
    int maxCamemraY = 0;
    float m_width = 0;   // world extent along x
    float m_height = 0;  // world extent along z
    engine::Vector2 m_center;  // world centre (x, z)
    float m_angle = 0;         // degrees
    engine::Vector2 m_minPoint;  // m_center - (m_width, m_height) / 2, computed at creation

    Callback<UnitPtr> onAddUnitCallback;
    Callback<std::string> onRemoveUnitCallback;
    Callback<UnitPtr> onUnitChangedCallback;
    std::vector<UnitPtr> m_units;

    // The live component: the cached one, else the first found in the loaded scenes (then
    // cached), else null. A destroyed one counts as none.
    static MapInformation* Instance();

    int UnitCount() const { return static_cast<int>(m_units.size()); }
    float WidthWithHeightRate() const { return static_cast<float>(m_widthUI) / static_cast<float>(m_heightUI); }
    void ComputeMinPoint() { m_minPoint = {m_center.x - m_width * 0.5f, m_center.y - m_height * 0.5f}; }

    void ClearUnits();
    UnitPtr GetUnit(const std::string& id) const;
    void AddUnit(const std::string& id, engine::Transform* tran, const std::string& resPath, bool isMainPlayer, int mask);
    void RemoveUnit(const std::string& id);
    void SetUnitType(const std::string& id, const std::string& resPath);
    void SetUnitIsMainPlayer(const std::string& id, bool isMainPlayer);
    void ForeachUnits(const std::function<void(int, const UnitPtr&)>& f) const;

    void Awake() override;
    void OnDestroy() override;
};
