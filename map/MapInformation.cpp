/*
 * Holds the units a minimap shows and announces each addition, removal and icon change through
 * callbacks. Every unit lives in one list searched by id, and the methods that take an id of no
 * listed unit do nothing. The units are shared pointers, so a listener that keeps one sees later
 * changes to it. One component per world serves as the instance: Awake claims the slot, Instance
 * searches the scenes if the slot is empty, and OnDestroy gives it up.
 */
#include "map/MapInformation.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

using engine::TypeInfo;

namespace {
// The component the world's minimaps read.
struct MapInformationSlot {
    // A destroyed component makes this reference test false, so Instance then searches again
    // instead of returning a dead pointer.
    engine::Ref<MapInformation> instance;
};
} // namespace

// m_minPoint is not registered because it is derived from m_center, m_width and m_height in Awake.
const TypeInfo& MapInformation::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<MapInformation, engine::Behaviour>("MapInformation")
                                      .Field("m_widthUI", &MapInformation::m_widthUI)
                                      .Field("m_heightUI", &MapInformation::m_heightUI)
                                      .Field("m_expendSize", &MapInformation::m_expendSize)
                                      .Field("minCamemraY", &MapInformation::minCamemraY)
                                      .Field("maxCamemraY", &MapInformation::maxCamemraY)
                                      .Field("m_width", &MapInformation::m_width)
                                      .Field("m_height", &MapInformation::m_height)
                                      .Field("m_center", &MapInformation::m_center)
                                      .Field("m_angle", &MapInformation::m_angle);
    return type;
}

MapInformation* MapInformation::Instance() {
    auto& slot = engine::World::Current().Get<MapInformationSlot>();
    if (slot.instance) return slot.instance.get();
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
        for (engine::GameObject* root : engine::SceneManager::GetSceneAt(i).GetRootGameObjects()) {
            if (auto* found = root->GetComponentInChildren<MapInformation>(true)) {
                slot.instance = found;
                return found;
            }
        }
    }
    return nullptr;
}

// With centre (10, 20), width 100 and height 60 the minimum point is (-40, -10). Changing any of
// the three later requires another ComputeMinPoint call, since nothing here repeats it.
void MapInformation::Awake() {
    ComputeMinPoint();
    // The first one created is the instance without a search of the scenes.
    auto& slot = engine::World::Current().Get<MapInformationSlot>();
    if (!slot.instance) slot.instance = this;
}

void MapInformation::OnDestroy() {
    // Only the component that holds the slot clears it, so destroying a second one leaves the
    // current instance in place.
    if (auto* slot = engine::World::Current().Find<MapInformationSlot>(); slot && slot->instance.get() == this)
        slot->instance = nullptr;
}

// Handlers run before the list is emptied, so they can still look the unit up with GetUnit;
// RemoveUnit works the other way round and erases first.
void MapInformation::ClearUnits() {
    if (!onRemoveUnitCallback.empty()) {
        // A copy: a handler may change the list.
        const auto units = m_units;
        for (const UnitPtr& u : units) onRemoveUnitCallback(u->m_id);
    }
    m_units.clear();
}

MapInformation::UnitPtr MapInformation::GetUnit(const std::string& id) const {
    for (const UnitPtr& u : m_units)
        if (u->m_id == id) return u;
    return nullptr;
}

void MapInformation::AddUnit(const std::string& id, engine::Transform* tran, const std::string& resPath, bool isMainPlayer,
                             int mask) {
    // A duplicate id keeps the existing unit unchanged and raises no callback.
    if (GetUnit(id)) return;
    auto u = std::make_shared<Unit>();
    u->m_id = id;
    u->m_resPath = resPath;
    u->m_mask = mask;
    u->m_transform = tran;
    u->m_isMainPlayer = isMainPlayer;
    // The unit is listed before the callback, so a handler already finds it by id.
    m_units.push_back(u);
    if (!onAddUnitCallback.empty()) onAddUnitCallback(u);
}

void MapInformation::RemoveUnit(const std::string& id) {
    for (auto it = m_units.begin(); it != m_units.end(); ++it) {
        if ((*it)->m_id != id) continue;
        // Erasing invalidates the iterator, so the method must return without another loop step;
        // ids are unique, so one match is enough.
        m_units.erase(it);
        if (!onRemoveUnitCallback.empty()) onRemoveUnitCallback(id);
        return;
    }
}

// The callback fires even when the path is the same as before, and displays then reload the icon.
void MapInformation::SetUnitType(const std::string& id, const std::string& resPath) {
    if (UnitPtr u = GetUnit(id)) {
        u->m_resPath = resPath;
        if (!onUnitChangedCallback.empty()) onUnitChangedCallback(u);
    }
}

// No callback is raised: UIMapDisplay reads this flag afresh on each update of the icon.
void MapInformation::SetUnitIsMainPlayer(const std::string& id, bool isMainPlayer) {
    if (UnitPtr u = GetUnit(id)) u->m_isMainPlayer = isMainPlayer;
}

// The indices are positions in a snapshot, so f may add or remove units; one removed during the
// walk is still visited.
void MapInformation::ForeachUnits(const std::function<void(int, const UnitPtr&)>& f) const {
    const auto units = m_units;
    for (std::size_t i = 0; i < units.size(); ++i) f(static_cast<int>(i), units[i]);
}
