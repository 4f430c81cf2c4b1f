/*
 * Defines the map's point records and the configuration that owns them in one list per type. Each
 * record has a static Fields template that hands every stored member, with its key, to a visitor,
 * and that one listing describes the record to generic code. Derived points pass on the base's
 * members before their own. A new stored member must therefore be declared and also listed in
 * Fields, and bound for Lua separately if scripts need it.
 */
#pragma once
// A battle map's configuration as the authoring tool saves it: the map's points (spawn,
// transmit, birth, trigger regions, NPCs) with their placement grids.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"

namespace engine {
// Every entry carries its own number, so reordering the list doesn't renumber it. A new transmit
// point starts as TransmitToNextLevel, not as Null.
#define PENNACREST_TRANSMIT_TYPE_VALUES(x) x(Null, = 0) x(TransmitToNextLevel, = 1) x(JumpToTargetPoint, = 2) x(JumpToNextLevel, = 3)
ENGINE_ENUM(TransmitType, PENNACREST_TRANSMIT_TYPE_VALUES);
// Numbering starts at 1, so 0 is not a named value and a variable of this type needs an explicit
// start value, as Map_NPCPoint gives it.
#define PENNACREST_NPC_TYPE_VALUES(x) x(Normal, = 1) x(Collection, = 2) x(Other, = 3)
ENGINE_ENUM(NPCType, PENNACREST_NPC_TYPE_VALUES);
// The kind of point the authoring tool creates.
#define PENNACREST_CREATE_TYPE_VALUES(x) x(SpawnPoint, = 0) x(BirthPoint, = 1) x(TriggerRegion, = 2) x(TransmitPoint, = 3)
ENGINE_ENUM(CreateType, PENNACREST_CREATE_TYPE_VALUES);
// A map trigger region's shape. Level events use AreaType, whose numbers are the other way round.
#define PENNACREST_TRIGGER_SHAPE_VALUES(x) x(Rect, = 0) x(Circle, = 1)
ENGINE_ENUM(TriggerShape, PENNACREST_TRIGGER_SHAPE_VALUES);
// Don't convert between the two shape types by number: TriggerShape::Rect is 0, which means Circle
// here.
#define PENNACREST_AREA_TYPE_VALUES(x) x(Circle, = 0) x(Rect, = 1)
ENGINE_ENUM(AreaType, PENNACREST_AREA_TYPE_VALUES);
} // namespace engine

using engine::AreaType;
using engine::CreateType;
using engine::NPCType;
using engine::TransmitType;
using engine::TriggerShape;

// There are no virtual members, so the static type decides what happens: comparing two spawn
// points through base references looks at the shared members alone, and copying one into a
// Map_BasePoint cuts off its own fields.
struct Map_BasePoint {
    engine::Vector3 pos{0, 0, 0};
    engine::Vector3 rot{0, 0, 1};  // the forward direction
    engine::Vector3 scale{1, 1, 1};
    int resId = 0;
    float radius = 1;
    float gridSize = 3;
    int gridCountX = 7;
    int gridCountY = 7;
    std::vector<engine::Vector2Int> monsterInfoList;
    int seqNum = 0;
    bool showChildrenInEditor = true;
    bool isUseAssist = false;
    bool isSetTarget = false;
    bool isSelected = false;
    // The authoring tool's display of the placement grid: never stored, never compared.
    engine::Ref<engine::Component> grid;

    // The default argument makes this the default constructor as well. Being explicit, it stops a
    // bare int from turning into a point by accident.
    explicit Map_BasePoint(int seq = 0) : seqNum(seq) {}

    // S is deduced as const or non-const, so the same listing serves visitors that read a record
    // and visitors that fill one. The visitor is taken by reference and can carry state from one
    // field to the next.
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("pos", s.pos);
        v("rot", s.rot);
        v("scale", s.scale);
        v("resId", s.resId);
        v("radius", s.radius);
        v("gridSize", s.gridSize);
        v("gridCountX", s.gridCountX);
        v("gridCountY", s.gridCountY);
        v("monsterInfoList", s.monsterInfoList);
        v("seqNum", s.seqNum);
        v("showChildrenInEditor", s.showChildrenInEditor);
        v("isUseAssist", s.isUseAssist);
        v("isSetTarget", s.isSetTarget);
        v("isSelected", s.isSelected);
    }
    bool operator==(const Map_BasePoint& o) const;
};

struct Map_SpawnPoint : Map_BasePoint {
    int spawnCount = 1;
    float spawnCD = 1.0f;  // seconds
    int groupIndex = 0;
    int bossID = 0;
    float bossPercent = 0;

    explicit Map_SpawnPoint(int seq = 0) : Map_BasePoint(seq) {}
    template <class S, class V>
    static void Fields(S& s, V& v) {
        // This Fields hides the base's, so the base has to be called by name; without the call the
        // fourteen shared members would be skipped. It comes first, which puts pos to isSelected
        // ahead of spawnCount.
        Map_BasePoint::Fields(s, v);
        v("spawnCount", s.spawnCount);
        v("spawnCD", s.spawnCD);
        v("groupIndex", s.groupIndex);
        v("bossID", s.bossID);
        v("bossPercent", s.bossPercent);
    }
    // Without its own operator, two spawn points would be compared by the base's, and a different
    // spawnCount would go unnoticed. The other point types declare theirs for the same reason.
    bool operator==(const Map_SpawnPoint& o) const;
};

struct Map_TransmitPoint : Map_BasePoint {
    int desMapId = 0;
    engine::Vector3 targetPoint{0, 0, 0};
    int targetResId = 0;
    engine::AnimationCurve jumpCurve;
    float curveHeight = 5;
    // The targets above are kept whatever this type is; the record doesn't clear the ones a type
    // has no use for.
    TransmitType transmitType = TransmitType::TransmitToNextLevel;

    explicit Map_TransmitPoint(int seq = 0) : Map_BasePoint(seq) {}
    template <class S, class V>
    static void Fields(S& s, V& v) {
        Map_BasePoint::Fields(s, v);
        v("desMapId", s.desMapId);
        v("targetPoint", s.targetPoint);
        v("targetResId", s.targetResId);
        v("jumpCurve", s.jumpCurve);
        v("curveHeight", s.curveHeight);
        v("transmitType", s.transmitType);
    }
    bool operator==(const Map_TransmitPoint& o) const;
};

struct Map_BirthPoint : Map_BasePoint {
    explicit Map_BirthPoint(int seq = 0) : Map_BasePoint(seq) {}
    // Adds nothing to the base, but the separate type keeps birth points in their own list and
    // under their own Lua class.
    template <class S, class V>
    static void Fields(S& s, V& v) { Map_BasePoint::Fields(s, v); }
    bool operator==(const Map_BirthPoint& o) const;
};

struct Map_TriggerRegion : Map_BasePoint {
    TriggerShape shape = TriggerShape::Rect;
    int index = 0;
    int relatedIndex = 0;
    // The array type fixes the number of corners, and the Lua setter measures incoming lists
    // against its size.
    std::array<engine::Vector3, 4> pointList{};
    // The spelling is also the key in Fields and the name scripts use, so renaming it affects
    // saved data and scripts alike.
    float angel = 0;

    explicit Map_TriggerRegion(int seq = 0) : Map_BasePoint(seq) {}
    template <class S, class V>
    static void Fields(S& s, V& v) {
        Map_BasePoint::Fields(s, v);
        v("shape", s.shape);
        v("index", s.index);
        v("relatedIndex", s.relatedIndex);
        v("pointList", s.pointList);
        v("angel", s.angel);
    }
    bool operator==(const Map_TriggerRegion& o) const;
};

struct Map_NPCPoint : Map_BasePoint {
    NPCType npcType = NPCType::Normal;
    std::string optionalField;
    int dialogId = 0;

    explicit Map_NPCPoint(int seq = 0) : Map_BasePoint(seq) {}
    template <class S, class V>
    static void Fields(S& s, V& v) {
        Map_BasePoint::Fields(s, v);
        v("npcType", s.npcType);
        v("optionalField", s.optionalField);
        v("dialogId", s.dialogId);
    }
    bool operator==(const Map_NPCPoint& o) const;
};

// Points are held by value, so a pointer or reference to one is good only until its list grows or
// is cleared.
struct MapConfig {
    int id = 0;
    std::string des;
    std::vector<Map_SpawnPoint> mSpawnPoint_List;
    std::vector<Map_TransmitPoint> mTransmitPoint_List;
    std::vector<Map_BirthPoint> mBirthPoint_List;
    std::vector<Map_TriggerRegion> mTriggerRegion_List;
    std::vector<Map_NPCPoint> mNPCPoint_List;
    // Separate from the member of the same name on each point; setting one doesn't touch the
    // other.
    bool isUseAssist = false;
    int curPage = 0;  // the authoring tool's page

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("id", s.id);
        v("des", s.des);
        v("mSpawnPoint_List", s.mSpawnPoint_List);
        v("mTransmitPoint_List", s.mTransmitPoint_List);
        v("mBirthPoint_List", s.mBirthPoint_List);
        v("mTriggerRegion_List", s.mTriggerRegion_List);
        v("mNPCPoint_List", s.mNPCPoint_List);
        v("isUseAssist", s.isUseAssist);
        v("curPage", s.curPage);
    }

    void Clear();
    bool operator==(const MapConfig& o) const;

    // The file's text: every field, in declaration order.
    std::string Save() const;
    // The record, or null after one error line `Failed to load "<fileName>": <field path>: <reason>`.
    static std::shared_ptr<MapConfig> Load(const std::string& text, const std::string& fileName);
    // The same without logging: false with "<field path>: <reason>".
    static bool Parse(const std::string& text, MapConfig& out, std::string& error);
};
