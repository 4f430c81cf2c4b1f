// The map folder's script face: records built, read and written from Lua, files loaded and
// saved, the checks and the strict conversions (integer pairs, the 4 corners).
#include <gtest/gtest.h>

#include "engine/log/Debug.h"
#include "map/MapBindings.h"
#include "map/MapConfig.h"
#include "tests/script/ScriptTest.h"

namespace {

class MapBindingsTest : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the map types are then registered in the Lua state
        // that the fixture inherits.
        EngineScriptTest::SetUp();
        BindMap(lua.L());
    }
};

// The script builds a config, saves it, loads it back and compares the texts. It leaves text and
// pair as globals, without local, so that the C++ side can read them afterwards.
TEST_F(MapBindingsTest, MapConfigRoundTripsThroughScripts) {
    // Lua lists count from 1, so pointList[3] is the third corner, (1, 0, 1), whose z is 1.
    lua.DoString(R"(
        local c = MapConfig.New()
        c.id = 7
        local s = Map_SpawnPoint.New(3)
        assert(s.seqNum == 3 and s.spawnCount == 1 and s.rot.z == 1 and s.gridCountX == 7)
        s.monsterInfoList = {Vector2Int.New(1001, 2), Vector2Int.New(5, -1)}
        s.pos = Vector3.New(1, 0, 2)
        c.mSpawnPoint_List = {s}
        local r = Map_TriggerRegion.New()
        r.shape = TriggerShape.Circle
        r.pointList = {Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), Vector3.New(1, 0, 1), Vector3.New(0, 0, 1)}
        c.mTriggerRegion_List = {r}
        local n = Map_NPCPoint.New()
        assert(n.npcType == NPCType.Normal and NPCType.Normal == 1)
        local t = Map_TransmitPoint.New()
        assert(t.transmitType == TransmitType.TransmitToNextLevel)
        text = c:Save()
        local back = MapConfig.Load(text, "script.map.json")
        assert(back.id == 7)
        local p = back.mSpawnPoint_List[1]
        pair = p.monsterInfoList[2]
        assert(pair == Vector2Int.New(5, -1), tostring(pair))
        assert(back.mTriggerRegion_List[1].pointList[3].z == 1)
        assert(back:Save() == text)
        back:Clear()
        assert(back.id == 0 and #back.mSpawnPoint_List == 0)
        assert(CreateType.TransmitPoint == 3 and AreaType.Rect == 1 and TriggerShape.Rect == 0)
    )",
                 "=test");
    EXPECT_EQ(script::testing::Eval<engine::Vector2Int>(lua, "pair"), engine::Vector2Int(5, -1));
    // The text saved by the script must also load directly in C++, where the same spawn point sits
    // at index 0.
    auto c = MapConfig::Load(script::testing::Eval<std::string>(lua, "text"), "from script");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->mSpawnPoint_List[0].seqNum, 3);
}

TEST_F(MapBindingsTest, LevelDataFromScripts) {
    // Captures the log before the script runs, because its last statement triggers a load error
    // that is checked below.
    engine::ScopedLogCapture log;
    // The first tag from a new level is 0, so looking up event 1 yields nil. The globals first and
    // missing carry results out to the checks that follow.
    lua.DoString(R"(
        local l = LevelData.New()
        assert(l:CheckError() == "无法保存空的配置")
        local b = BehaviorData.New()
        b.m_editorBoxData.m_name = "B1"  -- a copy: the box keeps its empty name
        local box = EditorBoxData.New()
        box.m_name = "B1"
        b.m_editorBoxData = box
        b.m_type = LevelBehaviorType.CreateMonster
        b.m_behaviorTag = l:GetNewBehaviorTag()
        l.m_behaviors = {b}
        first = l:CheckError()
        local e = EventData.New()
        assert(e:AddLinkBehavior(0) and not e:AddLinkBehavior(0) and #e.m_linkBehaviorTags == 1)
        e.m_eventTag = l:GetNewEventTag()
        l.m_events = {e}
        assert(l:GetEventData(0):ContainLinkBehavior(0))
        assert(l:GetEventData(1) == nil)
        local level = LevelData.Load(l:Save(), "script.level.json")
        assert(level.behaviorIDCount == 1 and level:GetBehaviorData(0).m_type == LevelBehaviorType.CreateMonster)
        missing = LevelData.Load("{\"m_sceneID\": \"one\"}", "bad.level.json")
    )",
                 "=test");
    EXPECT_EQ(script::testing::Eval<std::string>(lua, "first"), "B1:单位资源ID错误");
    // A refused load gives the script nil and an entry in the log instead of raising a Lua error,
    // so the script runs to its end.
    EXPECT_TRUE(script::testing::Eval<bool>(lua, "missing == nil"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error,
                              "Failed to load \"bad.level.json\": m_sceneID: expected an integer, got a string"));
}

TEST_F(MapBindingsTest, StrictConversions) {
    using script::testing::ErrorOf;
    // The first element is valid and the second is not; the message counts from 1, as Lua does.
    EXPECT_NE(ErrorOf(lua, "Map_SpawnPoint.New().monsterInfoList = {Vector2Int.New(1, 2), {x = 1.5, y = 0}}")
                  .find("bad list element #2"),
              std::string::npos);
    // A Vector2Int is not widened to a Vector3, and the error names the type that was wanted.
    EXPECT_NE(ErrorOf(lua, "local p = Map_SpawnPoint.New(); p.pos = Vector2Int.New(1, 2)").find("Vector3"),
              std::string::npos);
    // The corner list must have exactly 4 points, so a shorter one is refused with its count
    // instead of being padded.
    EXPECT_NE(ErrorOf(lua, "Map_TriggerRegion.New().pointList = {Vector3.New(0, 0, 0)}")
                  .find("bad value for 'pointList' of Map_TriggerRegion (4 points expected, got 1)"),
              std::string::npos);
    // Assigning a fraction to an integer field raises an error, whereas Vector2Int.New below
    // accepts fractions: -2.7 becomes -2, where rounding down would give -3.
    EXPECT_NE(ErrorOf(lua, "MapConfig.New().id = 1.5").find("MapConfig"), std::string::npos);
    // New truncates towards zero, like a cast.
    EXPECT_EQ(script::testing::Eval<engine::Vector2Int>(lua, "Vector2Int.New(2.7, -2.7)"), engine::Vector2Int(2, -2));
    EXPECT_EQ(script::testing::Eval<std::string>(lua, "tostring(Vector2Int.New(3, 4) + Vector2Int.one)"), "(4, 5)");
    // The root of 9 + 16 is exactly 5, so comparing doubles for equality is sound here.
    EXPECT_EQ(script::testing::Eval<double>(lua, "Vector2Int.New(3, 4).magnitude"), 5.0);
}

} // namespace
