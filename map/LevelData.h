#pragma once
// A level's scripted flow as the authoring tool saves it: behaviours (what the level does),
// events (what happens) and event groups, events and groups linking to the behaviours they
// start, with unique tags and the checks that find authoring errors.
#include <memory>
#include <string>
#include <vector>

#include "engine/log/EnumTable.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "map/MapConfig.h"

namespace engine {
#define PENNACREST_LEVEL_BEHAVIOR_TYPE_VALUES(x)                                                    \
    x(None, = 0) x(CreateMonster, = 1) x(RemoveMonster, = 2) x(CreateAirDoor, = 3) x(OpenAirDoor, = 4) \
    x(CloseAirDoor, = 5) x(CreateNPC, = 6) x(RemoveNPC, = 7) x(UnitWalkOnPath, = 8) x(PlayCG, = 9)       \
    x(CreateCollection, = 10) x(TalkSomething, = 11) x(SendCmdToClient, = 12)
ENGINE_ENUM(LevelBehaviorType, PENNACREST_LEVEL_BEHAVIOR_TYPE_VALUES);
#define PENNACREST_LEVEL_EVENT_TYPE_VALUES(x)                                                          \
    x(SceneInit, = 0) x(MonsterDie, = 1) x(MonsterHPLower, = 2) x(UnitEnterTrigger, = 3) x(TalkWithNPC, = 4) \
    x(PlayerHPLower, = 5) x(PlayCGOver, = 6) x(GatherCollection, = 7) x(TalkOver, = 8) x(PlayerEnterScene, = 9)
ENGINE_ENUM(LevelEventType, PENNACREST_LEVEL_EVENT_TYPE_VALUES);
#define PENNACREST_EDITOR_BOX_TYPE_VALUES(x) x(None, = 0) x(Behavior, = 1) x(Event, = 2) x(EventGroup, = 3)
ENGINE_ENUM(EditorBoxType, PENNACREST_EDITOR_BOX_TYPE_VALUES);
} // namespace engine

using engine::EditorBoxType;
using engine::LevelBehaviorType;
using engine::LevelEventType;

// Where a node's box sits in the authoring tool; its name heads the node's error messages.
struct EditorBoxData {
    std::string m_name;
    engine::Vector2 m_boxPoint;
    engine::Vector2 m_pathScroll;
    EditorBoxType m_type = EditorBoxType::None;

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("m_name", s.m_name);
        v("m_boxPoint", s.m_boxPoint);
        v("m_pathScroll", s.m_pathScroll);
        v("m_type", s.m_type);
    }
};

// A list of tags without repeats: add and remove say whether anything changed.
bool AddTag(std::vector<int>& tags, int tag);
bool RemoveTag(std::vector<int>& tags, int tag);
bool ContainsTag(const std::vector<int>& tags, int tag);

struct BehaviorData {
    EditorBoxData m_editorBoxData;
    int m_behaviorTag = 0;
    LevelBehaviorType m_type = LevelBehaviorType::None;
    engine::Vector3 m_point;
    float m_yAngle = 0;  // degrees
    float m_radius = 0;
    int m_monsterTemplateID = 0;  // resource id of the unit to create; 0 = none
    int m_monsterCount = 0;
    float m_monsterDelay = 0;  // seconds
    engine::Vector2 m_boxSize;
    std::string m_tagName;  // alias later behaviours use for what this one created
    std::string m_cgName;
    std::string m_command;
    int m_talkID = 0;
    std::vector<engine::Vector3> m_pathPoints;

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("m_editorBoxData", s.m_editorBoxData);
        v("m_behaviorTag", s.m_behaviorTag);
        v("m_type", s.m_type);
        v("m_point", s.m_point);
        v("m_yAngle", s.m_yAngle);
        v("m_radius", s.m_radius);
        v("m_monsterTemplateID", s.m_monsterTemplateID);
        v("m_monsterCount", s.m_monsterCount);
        v("m_monsterDelay", s.m_monsterDelay);
        v("m_boxSize", s.m_boxSize);
        v("m_tagName", s.m_tagName);
        v("m_cgName", s.m_cgName);
        v("m_command", s.m_command);
        v("m_talkID", s.m_talkID);
        v("m_pathPoints", s.m_pathPoints);
    }
    // "<box name>:<reason>" for the first authoring error, or empty.
    std::string CheckError() const;
};

struct EventData {
    EditorBoxData m_editorBoxData;
    int m_eventTag = 0;
    LevelEventType m_type = LevelEventType::SceneInit;
    bool m_isNecessary = true;
    bool m_isInGroup = false;
    engine::Vector3 m_point;
    float m_yAngle = 0;
    int m_monsterTemplateID = 0;
    int m_monsterCount = 0;
    float m_monsterHPLower = 0;
    float m_playerHPLower = 0;
    AreaType m_triggerType = AreaType::Circle;
    float m_radius = 0;
    float m_length = 0;
    float m_width = 0;
    int m_triggerID = 0;
    int m_npcTemplateID = 0;
    std::string m_cgName;
    std::string m_tagName;
    std::vector<int> m_linkBehaviorTags;

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("m_editorBoxData", s.m_editorBoxData);
        v("m_eventTag", s.m_eventTag);
        v("m_type", s.m_type);
        v("m_isNecessary", s.m_isNecessary);
        v("m_isInGroup", s.m_isInGroup);
        v("m_point", s.m_point);
        v("m_yAngle", s.m_yAngle);
        v("m_monsterTemplateID", s.m_monsterTemplateID);
        v("m_monsterCount", s.m_monsterCount);
        v("m_monsterHPLower", s.m_monsterHPLower);
        v("m_playerHPLower", s.m_playerHPLower);
        v("m_triggerType", s.m_triggerType);
        v("m_radius", s.m_radius);
        v("m_length", s.m_length);
        v("m_width", s.m_width);
        v("m_triggerID", s.m_triggerID);
        v("m_npcTemplateID", s.m_npcTemplateID);
        v("m_cgName", s.m_cgName);
        v("m_tagName", s.m_tagName);
        v("m_linkBehaviorTags", s.m_linkBehaviorTags);
    }
    std::string CheckError() const;
    bool AddLinkBehavior(int tag) { return AddTag(m_linkBehaviorTags, tag); }
    bool RemoveLinkBehavior(int tag) { return RemoveTag(m_linkBehaviorTags, tag); }
    bool ContainLinkBehavior(int tag) const { return ContainsTag(m_linkBehaviorTags, tag); }
};

struct EventGroupData {
    EditorBoxData m_editorBoxData;
    int m_eventGroupTag = 0;
    bool m_isNecessary = true;
    std::vector<int> m_linkEventTags;
    std::vector<int> m_linkBehaviorTags;

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("m_editorBoxData", s.m_editorBoxData);
        v("m_eventGroupTag", s.m_eventGroupTag);
        v("m_isNecessary", s.m_isNecessary);
        v("m_linkEventTags", s.m_linkEventTags);
        v("m_linkBehaviorTags", s.m_linkBehaviorTags);
    }
    bool AddLinkEvent(int tag) { return AddTag(m_linkEventTags, tag); }
    bool RemoveLinkEvent(int tag) { return RemoveTag(m_linkEventTags, tag); }
    bool ContainLinkEvent(int tag) const { return ContainsTag(m_linkEventTags, tag); }
    bool AddLinkBehavior(int tag) { return AddTag(m_linkBehaviorTags, tag); }
    bool RemoveLinkBehavior(int tag) { return RemoveTag(m_linkBehaviorTags, tag); }
    bool ContainLinkBehavior(int tag) const { return ContainsTag(m_linkBehaviorTags, tag); }
};

struct LevelData {
    std::vector<BehaviorData> m_behaviors;
    std::vector<EventData> m_events;
    std::vector<EventGroupData> m_eventGroups;
    int m_sceneID = 0;
    int behaviorIDCount = 0;
    int eventIDCount = 0;
    int eventGroupIDCount = 0;

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("m_behaviors", s.m_behaviors);
        v("m_events", s.m_events);
        v("m_eventGroups", s.m_eventGroups);
        v("m_sceneID", s.m_sceneID);
        v("behaviorIDCount", s.behaviorIDCount);
        v("eventIDCount", s.eventIDCount);
        v("eventGroupIDCount", s.eventGroupIDCount);
    }

    // The counter's value, then the counter goes up by one (first tag 0). A counter at the
    // largest int stays there rather than overflow.
    int GetNewBehaviorTag() { return NextTag(behaviorIDCount); }
    int GetNewEventTag() { return NextTag(eventIDCount); }
    int GetNewEventGroupTag() { return NextTag(eventGroupIDCount); }
    static int NextTag(int& counter);
    // The first record with that tag, in list order, or null. Valid until the list changes.
    BehaviorData* GetBehaviorData(int id);
    EventData* GetEventData(int id);
    EventGroupData* GetEventGroupData(int id);
    // The first authoring error, or empty when the level is usable. Event groups are not examined.
    std::string CheckError() const;

    bool operator==(const LevelData& o) const;
    std::string Save() const;
    // The record, or null after one error line `Failed to load "<fileName>": <field path>: <reason>`.
    // A tag counter not above its highest tag is raised past it, a link tag written twice is kept
    // once; each with a warning.
    static std::shared_ptr<LevelData> Load(const std::string& text, const std::string& fileName);
    // The same without logging: false with "<field path>: <reason>"; the repairs' texts go to
    // `warnings`.
    static bool Parse(const std::string& text, LevelData& out, std::string& error, std::vector<std::string>& warnings);
};
