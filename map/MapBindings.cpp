/*
 * Registers the map and level types with a Lua state, so that scripts can build, edit, check, save
 * and load maps and levels, and work with trigger areas and the map display. BindMap runs straight
 * down: enumerations first, then the shared point record and the point types based on it, then the
 * configurations holding them, and last the scene and UI objects. Plain members go through member
 * pointers, while lambdas stand where a value has to be converted, checked or copied on its way.
 * Data records get constructors here; the trigger, unit, map information and UI classes get none.
 */
#include "map/MapBindings.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "map/LevelData.h"
#include "map/MapConfig.h"
#include "map/MapInformation.h"
#include "map/TriggerArea.h"
#include "map/UIMapDisplay.h"
#include "engine/render/Camera.h"
#include "script/Binding.h"
#include "script/RecordValues.h"

namespace {

// Point records share their base's members; each adds its own.
template <class P>
script::Class<P> BindPoint(lua_State* L, const char* name) {
    // The class object is returned so that the caller can chain its own fields onto it, as the
    // spawn point does with spawnCount. P is the concrete point type, so those fields are
    // registered on that type and not on the base.
    script::Class<P> c(L, name);
    // The word template is required because the type of c depends on P; without it the compiler
    // reads the angle brackets as comparisons. Both constructor forms lead to the one C++
    // constructor with a default argument: no argument gives seqNum 0, and an int becomes seqNum.
    c.template Constructor<>().template Constructor<int>().template Base<Map_BasePoint>();
    return c;
}

// Turns a pointer into a list element into a value that stands on its own. The level's lookups
// return addresses inside a vector, which dangle once the vector reallocates, and a script may
// keep a result far longer than that.
template <class T>
std::optional<T> Copy(const T* record) {
    // A tag that matches no record arrives here as null, and must be caught before the dereference
    // below.
    if (!record) return std::nullopt;
    return *record;
}

} // namespace

void BindMap(lua_State* L) {
    // Each enumeration is registered under its own name, even where two look alike. TriggerShape
    // and AreaType both have Rect and Circle, but Rect is 0 in the first and 1 in the second, so a
    // script has to take the value from the enumeration that the field uses: TriggerShape for a
    // map region's shape, AreaType for an event's m_triggerType.
    script::Enum<TransmitType>(L, "TransmitType");
    script::Enum<NPCType>(L, "NPCType");
    script::Enum<CreateType>(L, "CreateType");
    script::Enum<TriggerShape>(L, "TriggerShape");
    script::Enum<AreaType>(L, "AreaType");
    script::Enum<LevelBehaviorType>(L, "LevelBehaviorType");
    script::Enum<LevelEventType>(L, "LevelEventType");
    script::Enum<EditorBoxType>(L, "EditorBoxType");

    // Registered ahead of the point types, which name it as their base and so don't list these
    // members again. The grid member is left out, since it is the authoring tool's display and not
    // part of the stored data. A new shared field needs a line here as well as in the record's
    // Fields.
    script::Class<Map_BasePoint>(L, "Map_BasePoint")
        .Constructor<>()
        .Constructor<int>()
        .Field("pos", &Map_BasePoint::pos)
        .Field("rot", &Map_BasePoint::rot)
        .Field("scale", &Map_BasePoint::scale)
        .Field("resId", &Map_BasePoint::resId)
        .Field("radius", &Map_BasePoint::radius)
        .Field("gridSize", &Map_BasePoint::gridSize)
        .Field("gridCountX", &Map_BasePoint::gridCountX)
        .Field("gridCountY", &Map_BasePoint::gridCountY)
        .Field("monsterInfoList", &Map_BasePoint::monsterInfoList)
        .Field("seqNum", &Map_BasePoint::seqNum)
        .Field("showChildrenInEditor", &Map_BasePoint::showChildrenInEditor)
        .Field("isUseAssist", &Map_BasePoint::isUseAssist)
        .Field("isSetTarget", &Map_BasePoint::isSetTarget)
        .Field("isSelected", &Map_BasePoint::isSelected);
    // Adds just the spawn settings; position, grid and the other shared members come through the
    // base named in BindPoint.
    BindPoint<Map_SpawnPoint>(L, "Map_SpawnPoint")
        .Field("spawnCount", &Map_SpawnPoint::spawnCount)
        .Field("spawnCD", &Map_SpawnPoint::spawnCD)
        .Field("groupIndex", &Map_SpawnPoint::groupIndex)
        .Field("bossID", &Map_SpawnPoint::bossID)
        .Field("bossPercent", &Map_SpawnPoint::bossPercent);
    // The target is described by desMapId, targetPoint and targetResId together, and each can be
    // set alone: nothing in these setters checks them against transmitType.
    BindPoint<Map_TransmitPoint>(L, "Map_TransmitPoint")
        .Field("desMapId", &Map_TransmitPoint::desMapId)
        .Field("targetPoint", &Map_TransmitPoint::targetPoint)
        .Field("targetResId", &Map_TransmitPoint::targetResId)
        .Field("jumpCurve", &Map_TransmitPoint::jumpCurve)
        .Field("curveHeight", &Map_TransmitPoint::curveHeight)
        .Field("transmitType", &Map_TransmitPoint::transmitType);
    // A birth point has no members beyond the shared ones, so the chain ends at once. The call is
    // still needed to give scripts the type that mBirthPoint_List holds.
    BindPoint<Map_BirthPoint>(L, "Map_BirthPoint");
    // The corners are a fixed array in C++ but a list in Lua, hence the property. Its getter
    // builds a new vector on each read, so changing one corner in a script means reading the list,
    // editing it and assigning the whole list back.
    BindPoint<Map_TriggerRegion>(L, "Map_TriggerRegion")
        .Field("shape", &Map_TriggerRegion::shape)
        .Field("index", &Map_TriggerRegion::index)
        .Field("relatedIndex", &Map_TriggerRegion::relatedIndex)
        // Always 4 corners: a list of another length is refused.
        .Property("pointList",
                  [](const Map_TriggerRegion& r) { return std::vector<engine::Vector3>(r.pointList.begin(), r.pointList.end()); },
                  [](Map_TriggerRegion& r, std::vector<engine::Vector3> points) {
                      // The length is tested before anything is written, so a refused list leaves
                      // the old corners as they were. Three points, for example, throw with "4
                      // points expected, got 3". The test follows the array's size, but the 4 in
                      // the message is plain text and has to be changed by hand with it.
                      if (points.size() != r.pointList.size())
                          throw std::invalid_argument("bad value for 'pointList' of Map_TriggerRegion (4 points expected, got " +
                                                      std::to_string(points.size()) + ")");
                      // Copies exactly as many points as the array holds; with a longer list and
                      // no test above, this would write past its end.
                      std::copy(points.begin(), points.end(), r.pointList.begin());
                  })
        .Field("angel", &Map_TriggerRegion::angel);
    // npcType takes an NPCType value, and those start at 1, so a script should use the named
    // values and not count from 0.
    BindPoint<Map_NPCPoint>(L, "Map_NPCPoint")
        .Field("npcType", &Map_NPCPoint::npcType)
        .Field("optionalField", &Map_NPCPoint::optionalField)
        .Field("dialogId", &Map_NPCPoint::dialogId);

    // Load is static and returns a shared pointer that is null on failure, so a script must test
    // the result before using it. Parse, which reports its error text and doesn't log, is not
    // offered to scripts.
    script::Class<MapConfig>(L, "MapConfig")
        .Constructor<>()
        .Field("id", &MapConfig::id)
        .Field("des", &MapConfig::des)
        .Field("mSpawnPoint_List", &MapConfig::mSpawnPoint_List)
        .Field("mTransmitPoint_List", &MapConfig::mTransmitPoint_List)
        .Field("mBirthPoint_List", &MapConfig::mBirthPoint_List)
        .Field("mTriggerRegion_List", &MapConfig::mTriggerRegion_List)
        .Field("mNPCPoint_List", &MapConfig::mNPCPoint_List)
        .Field("isUseAssist", &MapConfig::isUseAssist)
        .Field("curPage", &MapConfig::curPage)
        .Method("Clear", &MapConfig::Clear)
        .Method("Save", &MapConfig::Save)
        .StaticMethod("Load", &MapConfig::Load);

    // Nested by value in behaviours, events and event groups, so it is registered before the three
    // of them. Its m_name is what heads the text returned by their CheckError, where they have
    // one.
    script::Class<EditorBoxData>(L, "EditorBoxData")
        .Constructor<>()
        .Field("m_name", &EditorBoxData::m_name)
        .Field("m_boxPoint", &EditorBoxData::m_boxPoint)
        .Field("m_pathScroll", &EditorBoxData::m_pathScroll)
        .Field("m_type", &EditorBoxData::m_type);
    // One record serves all behaviour types, so every field is open whatever m_type says. Setting
    // a field does no validation; problems show up when CheckError is called.
    script::Class<BehaviorData>(L, "BehaviorData")
        .Constructor<>()
        .Field("m_editorBoxData", &BehaviorData::m_editorBoxData)
        .Field("m_behaviorTag", &BehaviorData::m_behaviorTag)
        .Field("m_type", &BehaviorData::m_type)
        .Field("m_point", &BehaviorData::m_point)
        .Field("m_yAngle", &BehaviorData::m_yAngle)
        .Field("m_radius", &BehaviorData::m_radius)
        .Field("m_monsterTemplateID", &BehaviorData::m_monsterTemplateID)
        .Field("m_monsterCount", &BehaviorData::m_monsterCount)
        .Field("m_monsterDelay", &BehaviorData::m_monsterDelay)
        .Field("m_boxSize", &BehaviorData::m_boxSize)
        .Field("m_tagName", &BehaviorData::m_tagName)
        .Field("m_cgName", &BehaviorData::m_cgName)
        .Field("m_command", &BehaviorData::m_command)
        .Field("m_talkID", &BehaviorData::m_talkID)
        .Field("m_pathPoints", &BehaviorData::m_pathPoints)
        .Method("CheckError", &BehaviorData::CheckError);
    // The link list can be read but not assigned. Scripts change it through AddLinkBehavior and
    // RemoveLinkBehavior, which keep tags from repeating and return whether the list changed:
    // adding tag 3 twice gives true, then false.
    script::Class<EventData>(L, "EventData")
        .Constructor<>()
        .Field("m_editorBoxData", &EventData::m_editorBoxData)
        .Field("m_eventTag", &EventData::m_eventTag)
        .Field("m_type", &EventData::m_type)
        .Field("m_isNecessary", &EventData::m_isNecessary)
        .Field("m_isInGroup", &EventData::m_isInGroup)
        .Field("m_point", &EventData::m_point)
        .Field("m_yAngle", &EventData::m_yAngle)
        .Field("m_monsterTemplateID", &EventData::m_monsterTemplateID)
        .Field("m_monsterCount", &EventData::m_monsterCount)
        .Field("m_monsterHPLower", &EventData::m_monsterHPLower)
        .Field("m_playerHPLower", &EventData::m_playerHPLower)
        .Field("m_triggerType", &EventData::m_triggerType)
        .Field("m_radius", &EventData::m_radius)
        .Field("m_length", &EventData::m_length)
        .Field("m_width", &EventData::m_width)
        .Field("m_triggerID", &EventData::m_triggerID)
        .Field("m_npcTemplateID", &EventData::m_npcTemplateID)
        .Field("m_cgName", &EventData::m_cgName)
        .Field("m_tagName", &EventData::m_tagName)
        .ReadOnlyField("m_linkBehaviorTags", &EventData::m_linkBehaviorTags)
        .Method("CheckError", &EventData::CheckError)
        .Method("AddLinkBehavior", &EventData::AddLinkBehavior)
        .Method("RemoveLinkBehavior", &EventData::RemoveLinkBehavior)
        .Method("ContainLinkBehavior", &EventData::ContainLinkBehavior);
    // Both link lists are read-only for the same reason as in EventData, each with its own add,
    // remove and contain methods. There is no CheckError to bind, because the group record doesn't
    // have one.
    script::Class<EventGroupData>(L, "EventGroupData")
        .Constructor<>()
        .Field("m_editorBoxData", &EventGroupData::m_editorBoxData)
        .Field("m_eventGroupTag", &EventGroupData::m_eventGroupTag)
        .Field("m_isNecessary", &EventGroupData::m_isNecessary)
        .ReadOnlyField("m_linkEventTags", &EventGroupData::m_linkEventTags)
        .ReadOnlyField("m_linkBehaviorTags", &EventGroupData::m_linkBehaviorTags)
        .Method("AddLinkEvent", &EventGroupData::AddLinkEvent)
        .Method("RemoveLinkEvent", &EventGroupData::RemoveLinkEvent)
        .Method("ContainLinkEvent", &EventGroupData::ContainLinkEvent)
        .Method("AddLinkBehavior", &EventGroupData::AddLinkBehavior)
        .Method("RemoveLinkBehavior", &EventGroupData::RemoveLinkBehavior)
        .Method("ContainLinkBehavior", &EventGroupData::ContainLinkBehavior);
    // The three counters are writable because the authoring tool's data includes them, but new
    // tags are drawn from them: with behaviorIDCount at 5, GetNewBehaviorTag gives 5 and leaves 6.
    // A script that lowers a counter can therefore be handed a tag already in use. The three
    // lookups pass through Copy, so editing a returned record doesn't alter the level.
    script::Class<LevelData>(L, "LevelData")
        .Constructor<>()
        .Field("m_behaviors", &LevelData::m_behaviors)
        .Field("m_events", &LevelData::m_events)
        .Field("m_eventGroups", &LevelData::m_eventGroups)
        .Field("m_sceneID", &LevelData::m_sceneID)
        .Field("behaviorIDCount", &LevelData::behaviorIDCount)
        .Field("eventIDCount", &LevelData::eventIDCount)
        .Field("eventGroupIDCount", &LevelData::eventGroupIDCount)
        .Method("GetNewBehaviorTag", &LevelData::GetNewBehaviorTag)
        .Method("GetNewEventTag", &LevelData::GetNewEventTag)
        .Method("GetNewEventGroupTag", &LevelData::GetNewEventGroupTag)
        .Method("GetBehaviorData", [](LevelData& l, int id) { return Copy(l.GetBehaviorData(id)); })
        .Method("GetEventData", [](LevelData& l, int id) { return Copy(l.GetEventData(id)); })
        .Method("GetEventGroupData", [](LevelData& l, int id) { return Copy(l.GetEventGroupData(id)); })
        .Method("CheckError", &LevelData::CheckError)
        .Method("Save", &LevelData::Save)
        .StaticMethod("Load", &LevelData::Load);

    using ObjectCallback = Callback<engine::GameObject*>;
    // The callbacks are properties holding one value each, so assigning a new callback replaces
    // the previous one and doesn't add to it. Getters return a copy of the callback. m_collider
    // has only a getter, which hands out the raw pointer from the member that holds it, so scripts
    // can't swap the collider.
    script::Class<TriggerArea>(L, "TriggerArea")
        .Method("SetTriggerBox", &TriggerArea::SetTriggerBox)
        .Method("SetTriggerSphere", &TriggerArea::SetTriggerSphere)
        .Method("SetColliderEnable", &TriggerArea::SetColliderEnable)
        .Property("onEnterDelegate", [](const TriggerArea& t) { return t.onEnterDelegate; },
                  [](TriggerArea& t, ObjectCallback cb) { t.onEnterDelegate = std::move(cb); })
        .Property("onExitDelegate", [](const TriggerArea& t) { return t.onExitDelegate; },
                  [](TriggerArea& t, ObjectCallback cb) { t.onExitDelegate = std::move(cb); })
        .Property("onStayDelegate", [](const TriggerArea& t) { return t.onStayDelegate; },
                  [](TriggerArea& t, ObjectCallback cb) { t.onStayDelegate = std::move(cb); })
        .Property("m_collider", [](const TriggerArea& t) { return t.m_collider.get(); });
    using Unit = MapInformation::Unit;
    using UnitPtr = MapInformation::UnitPtr;
    // Units reach scripts through MapInformation's methods and callbacks, and no constructor is
    // bound for them. m_transform is a property because the member is a holder: scripts read the
    // pointer inside it and assign a plain Transform pointer.
    script::Class<Unit>(L, "MapInformation.Unit")
        .Field("m_id", &Unit::m_id)
        .Field("m_resPath", &Unit::m_resPath)
        .Field("m_mask", &Unit::m_mask)
        .Property("m_transform", [](const Unit& u) { return u.m_transform.get(); },
                  [](Unit& u, engine::Transform* t) { u.m_transform = t; })
        .Field("m_isMainPlayer", &Unit::m_isMainPlayer);
    // Instance is looked up on each read and not stored at binding time, so binding doesn't itself
    // create or fetch the object. The m_units getter returns its container by value: a script that
    // adds to or removes from that copy leaves the map unchanged and has to use AddUnit and
    // RemoveUnit. UnitCount and WidthWithHeightRate are C++ methods shown to scripts as values
    // without a setter.
    script::Class<MapInformation>(L, "MapInformation")
        .StaticProperty("Instance", [] { return MapInformation::Instance(); })
        .Field("m_widthUI", &MapInformation::m_widthUI)
        .Field("m_heightUI", &MapInformation::m_heightUI)
        .Field("m_expendSize", &MapInformation::m_expendSize)
        .Field("minCamemraY", &MapInformation::minCamemraY)
        .Field("maxCamemraY", &MapInformation::maxCamemraY)
        .Field("m_width", &MapInformation::m_width)
        .Field("m_height", &MapInformation::m_height)
        .Field("m_center", &MapInformation::m_center)
        .Field("m_angle", &MapInformation::m_angle)
        .Field("m_minPoint", &MapInformation::m_minPoint)
        .Property("onAddUnitCallback", [](const MapInformation& m) { return m.onAddUnitCallback; },
                  [](MapInformation& m, Callback<UnitPtr> cb) { m.onAddUnitCallback = std::move(cb); })
        .Property("onRemoveUnitCallback", [](const MapInformation& m) { return m.onRemoveUnitCallback; },
                  [](MapInformation& m, Callback<std::string> cb) { m.onRemoveUnitCallback = std::move(cb); })
        .Property("onUnitChangedCallback", [](const MapInformation& m) { return m.onUnitChangedCallback; },
                  [](MapInformation& m, Callback<UnitPtr> cb) { m.onUnitChangedCallback = std::move(cb); })
        .Property("m_units", [](const MapInformation& m) { return m.m_units; })
        .Property("UnitCount", [](const MapInformation& m) { return m.UnitCount(); })
        .Property("WidthWithHeightRate", [](const MapInformation& m) { return m.WidthWithHeightRate(); })
        .Method("ClearUnits", &MapInformation::ClearUnits)
        .Method("GetUnit", &MapInformation::GetUnit)
        .Method("AddUnit", &MapInformation::AddUnit)
        .Method("RemoveUnit", &MapInformation::RemoveUnit)
        .Method("SetUnitType", &MapInformation::SetUnitType)
        .Method("SetUnitIsMainPlayer", &MapInformation::SetUnitIsMainPlayer)
        .Method("ForeachUnits", [](const MapInformation& m, Callback<int, UnitPtr> f) {
            // The wrapper passes the index and unit on to the script function unchanged. It
            // captures f by reference, and f is a parameter of the outer lambda, so the wrapper
            // must not be kept after ForeachUnits returns.
            m.ForeachUnits([&f](int i, const UnitPtr& u) { f(i, u); });
        });
    // Methods only, so a script can't reach the display's state except through these calls. Each
    // is passed as a bare member pointer; giving one of them an overload would make the pointer
    // ambiguous and call for a cast or a lambda.
    script::Class<UIMapDisplay>(L, "UIMapDisplay")
        .Method("SetUnitUITemplate", &UIMapDisplay::SetUnitUITemplate)
        .Method("SetIsRelativeToMainPlayer", &UIMapDisplay::SetIsRelativeToMainPlayer)
        .Method("AddObjToUnitUI", &UIMapDisplay::AddObjToUnitUI)
        .Method("GetUnitUI", &UIMapDisplay::GetUnitUI)
        .Method("WorldPointToMapPoint", &UIMapDisplay::WorldPointToMapPoint)
        .Method("MapPointToWorldPoint", &UIMapDisplay::MapPointToWorldPoint)
        .Method("UIPointToMapPoint", &UIMapDisplay::UIPointToMapPoint)
        .Method("AddUnitMask", &UIMapDisplay::AddUnitMask)
        .Method("RemoveUnitMask", &UIMapDisplay::RemoveUnitMask)
        .Method("ContainMask", &UIMapDisplay::ContainMask)
        .Method("AddHidingUnit", &UIMapDisplay::AddHidingUnit)
        .Method("RemoveHidingUnit", &UIMapDisplay::RemoveHidingUnit)
        .Method("ClearHidingUnits", &UIMapDisplay::ClearHidingUnits)
        .Method("ContainHidingUnit", &UIMapDisplay::ContainHidingUnit);
    // Just the one field is exposed, enough to read or change the order of a layer the script
    // already has.
    script::Class<BuildingLayer>(L, "BuildingLayer").Field("sortingOrder", &BuildingLayer::sortingOrder);
}
