// Map configuration records: their defaults, Clear, and the map file (stored form, round
// trips, defaults for missing keys, every kind of refusal with its field path).
#include <gtest/gtest.h>

#include "engine/log/Debug.h"
#include "map/MapConfig.h"
#include "map/MapJson.h"

namespace {

// Checks the map configuration from three sides: what a fresh record holds, what Save writes, and
// what Load and Parse accept or refuse. FullConfig fills the five lists and the plain fields with
// values that differ from the defaults, so a field lost on the way shows up as an inequality. That
// one record feeds the Clear test, the save and load round trip and the test that a refused Parse
// leaves its target untouched. The other tests start from empty records or literal JSON, so that
// each looks at one default, key or message.
MapConfig FullConfig() {
    MapConfig c;
    c.id = 12;
    c.des = "arena \xE7\x9F\xB3";
    c.isUseAssist = true;
    c.curPage = 2;
    Map_SpawnPoint s(0);
    s.pos = {1.5f, 0, -3.25f};
    s.rot = {0, 0.1f, 0.9f};
    s.monsterInfoList = {{1001, 3}, {-2, 0}};
    s.spawnCount = 4;
    s.spawnCD = 0.3f;
    s.bossID = 7;
    s.bossPercent = 0.25f;
    c.mSpawnPoint_List = {s, Map_SpawnPoint(1)};
    Map_TransmitPoint t(0);
    t.desMapId = 3;
    t.targetPoint = {10, 2, 10};
    t.jumpCurve.AddKey(0, 0);
    t.jumpCurve.AddKey(1, 2.5f);
    t.transmitType = TransmitType::JumpToNextLevel;
    c.mTransmitPoint_List = {t};
    c.mBirthPoint_List = {Map_BirthPoint(0)};
    Map_TriggerRegion r(0);
    r.shape = TriggerShape::Circle;
    r.pointList = {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}};
    r.angel = 45;
    c.mTriggerRegion_List = {r};
    Map_NPCPoint n(0);
    n.npcType = NPCType::Collection;
    n.optionalField = "shop";
    n.dialogId = 9;
    c.mNPCPoint_List = {n};
    return c;
}

// The constructor argument is the sequence number and nothing else is passed in, so each other
// value read here comes from the record's own initialisers. The loader relies on the same values
// when a key is missing.
TEST(MapConfigRecords, PointDefaults) {
    const Map_BasePoint b(5);
    EXPECT_EQ(b.pos, engine::Vector3(0, 0, 0));
    EXPECT_EQ(b.rot, engine::Vector3(0, 0, 1));
    EXPECT_EQ(b.scale, engine::Vector3(1, 1, 1));
    EXPECT_EQ(b.resId, 0);
    EXPECT_EQ(b.radius, 1.0f);
    EXPECT_EQ(b.gridSize, 3.0f);
    EXPECT_EQ(b.gridCountX, 7);
    EXPECT_EQ(b.gridCountY, 7);
    EXPECT_TRUE(b.monsterInfoList.empty());
    EXPECT_EQ(b.seqNum, 5);
    EXPECT_TRUE(b.showChildrenInEditor);
    // Joins three flags in one check; it fails if one or more of them starts as true.
    EXPECT_FALSE(b.isUseAssist || b.isSetTarget || b.isSelected);
    EXPECT_FALSE(b.grid);

    const Map_SpawnPoint s(2);
    EXPECT_EQ(s.seqNum, 2);
    EXPECT_EQ(s.spawnCount, 1);
    EXPECT_EQ(s.spawnCD, 1.0f);
    EXPECT_EQ(s.groupIndex, 0);
    const Map_TransmitPoint t(3);
    EXPECT_EQ(t.seqNum, 3);
    EXPECT_EQ(t.desMapId, 0);
    EXPECT_EQ(t.curveHeight, 5.0f);
    EXPECT_EQ(t.transmitType, TransmitType::TransmitToNextLevel);
    EXPECT_EQ(static_cast<int>(t.transmitType), 1);
    EXPECT_EQ(t.jumpCurve.length(), 0);
    const Map_TriggerRegion r(0);
    EXPECT_EQ(r.shape, TriggerShape::Rect);
    for (const engine::Vector3& p : r.pointList) EXPECT_EQ(p, engine::Vector3(0, 0, 0));
    const Map_NPCPoint n(0);
    EXPECT_EQ(n.npcType, NPCType::Normal);
    EXPECT_EQ(static_cast<int>(n.npcType), 1);
    EXPECT_TRUE(n.optionalField.empty());
    EXPECT_EQ(n.dialogId, 0);
}

// Transmit types, NPC types and trigger shapes are stored in map files as plain numbers. Inserting
// or reordering an enumerator would silently give saved maps another meaning, which is why the
// numbers are pinned here.
TEST(MapConfigRecords, EnumerationNumbers) {
    EXPECT_EQ(static_cast<int>(TransmitType::Null), 0);
    EXPECT_EQ(static_cast<int>(TransmitType::JumpToTargetPoint), 2);
    EXPECT_EQ(static_cast<int>(TransmitType::JumpToNextLevel), 3);
    EXPECT_EQ(static_cast<int>(NPCType::Other), 3);
    EXPECT_EQ(static_cast<int>(CreateType::SpawnPoint), 0);
    EXPECT_EQ(static_cast<int>(CreateType::TransmitPoint), 3);
    // The two shape lists number their values the other way round.
    EXPECT_EQ(static_cast<int>(TriggerShape::Rect), 0);
    EXPECT_EQ(static_cast<int>(TriggerShape::Circle), 1);
    // A cast between the two lists would swap the shapes: 1 is Circle in TriggerShape but Rect in
    // AreaType.
    EXPECT_EQ(static_cast<int>(AreaType::Circle), 0);
    EXPECT_EQ(static_cast<int>(AreaType::Rect), 1);
}

TEST(MapConfigRecords, ClearResetsEverything) {
    MapConfig c = FullConfig();
    c.Clear();
    EXPECT_EQ(c, MapConfig{});
    // Looks at three of the lists directly, so the result doesn't rest on the comparison operator
    // alone.
    EXPECT_TRUE(c.mSpawnPoint_List.empty() && c.mNPCPoint_List.empty() && c.mTriggerRegion_List.empty());
}

// Equality of the records shows that no compared field was lost.
TEST(MapConfigFile, SaveThenLoadGivesEqualRecords) {
    const MapConfig c = FullConfig();
    const std::string text = c.Save();
    auto back = MapConfig::Load(text, "arena.map.json");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
    // Saving again must give the same text byte for byte. This catches changes in key order or
    // number format, which the comparison of records can't see.
    EXPECT_EQ(back->Save(), text);
    EXPECT_EQ(back->mTransmitPoint_List[0].jumpCurve.Evaluate(1), 2.5f);
    EXPECT_EQ(back->mSpawnPoint_List[0].monsterInfoList[1], engine::Vector2Int(-2, 0));
    // A changed field is seen by the comparison.
    back->mTriggerRegion_List[0].pointList[3].z = 1.0001f;
    // The last corner's z went from 1 to 1.0001, so the comparison has to reach the end of a
    // nested array and must not round so small a difference away.
    EXPECT_FALSE(*back == c);
}

TEST(MapConfigFile, StoredForm) {
    MapConfig c;
    Map_SpawnPoint s(0);
    // Widened to double, 0.1f would print as 0.10000000149011612; the check on the stored text
    // below wants the short form instead.
    s.spawnCD = 0.1f;
    s.monsterInfoList = {{5, 6}};
    c.mSpawnPoint_List = {s};
    // An ordered_json keeps the keys as they stand in the text. The plain json type would sort
    // them, and the order check below would mean nothing.
    const auto j = nlohmann::ordered_json::parse(c.Save());
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "des", "mSpawnPoint_List", "mTransmitPoint_List", "mBirthPoint_List",
                                              "mTriggerRegion_List", "mNPCPoint_List", "isUseAssist", "curPage"}));
    const auto& p = j["mSpawnPoint_List"][0];
    EXPECT_EQ(p.begin().key(), "pos");
    EXPECT_EQ(p["rot"].dump(), "[0.0,0.0,1.0]");
    EXPECT_EQ(p["spawnCD"].dump(), "0.1");  // the float's shortest form
    EXPECT_EQ(p["monsterInfoList"].dump(), "[[5,6]]");
    // The loader refuses "grid" as an unknown key, so writing it would produce files that can't be
    // read back.
    EXPECT_FALSE(p.contains("grid"));
    // Curves: null without keys, the keys' form otherwise; enumerations as numbers.
    MapConfig t;
    t.mTransmitPoint_List = {Map_TransmitPoint(0)};
    // The auto here copies the element. A reference would dangle, because the parsed document is a
    // temporary that ends with this statement.
    const auto tj = nlohmann::ordered_json::parse(t.Save())["mTransmitPoint_List"][0];
    EXPECT_TRUE(tj["jumpCurve"].is_null());
    EXPECT_EQ(tj["transmitType"], 1);
}

TEST(MapConfigFile, MissingKeysTakeDefaults) {
    // Three spawn points cover the cases: nothing given, one field given, and an explicit sequence
    // number that differs from the place in the list.
    auto c = MapConfig::Load(R"({"id": 4, "mSpawnPoint_List": [{}, {"spawnCount": 3}, {"seqNum": 40}],
                                  "mTriggerRegion_List": [{"shape": 1}]})",
                             "partial");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id, 4);
    ASSERT_EQ(c->mSpawnPoint_List.size(), 3u);
    EXPECT_EQ(c->mSpawnPoint_List[0], Map_SpawnPoint(0));
    // A point without its own sequence number takes its place in the list.
    EXPECT_EQ(c->mSpawnPoint_List[1].seqNum, 1);
    EXPECT_EQ(c->mSpawnPoint_List[1].spawnCount, 3);
    // The default direction is not all zeros, so this tells a real default from a zeroed field in
    // a point that was only partly given.
    EXPECT_EQ(c->mSpawnPoint_List[1].rot, engine::Vector3(0, 0, 1));
    // The stored 40 wins over the list place, which would be 2.
    EXPECT_EQ(c->mSpawnPoint_List[2].seqNum, 40);
    EXPECT_EQ(c->mTriggerRegion_List[0].shape, TriggerShape::Circle);
    // An empty object is a valid map, unlike an empty text; it loads as the default record.
    EXPECT_EQ(*MapConfig::Load("{}", "empty"), MapConfig{});
}

TEST(MapConfigFile, RefusalsNameTheFieldAndLogOneLine) {
    // A null error marks the curve cases, where only the start of the message up to the curve's
    // path is compared.
    struct Case {
        const char* text;
        const char* error;  // after `Failed to load "bad.json": `
    };
    // Paths join keys with dots and put list places in brackets, counted from 0. The first text
    // has nine bytes, so byte 10 is the place just past its end, where another key was due. The id
    // 3000000000 is a whole number but exceeds the 32-bit limit of 2147483647, and 1e300 fits a
    // double but not a float; both must be refused rather than wrapped or turned into infinity.
    const Case cases[] = {
        {R"({"id": 1,)", "(document): malformed JSON at byte 10"},
        {R"([1, 2])", "(document): expected an object, got an array of 2"},
        {R"({"idd": 1})", "idd: unknown key"},
        {"{\"i\\nd\": 1}", "\"i\\nd\": unknown key"},  // a control character in a key stays escaped
        {R"({"mSpawnPoint_List": [{"spawnCount": 1, "colour": 2}]})", "mSpawnPoint_List[0].colour: unknown key"},
        {R"({"id": "7"})", "id: expected an integer, got a string"},
        {R"({"id": 1.5})", "id: expected an integer, got a fractional number"},
        {R"({"id": 3000000000})", "id: integer out of range"},
        {R"({"des": null})", "des: expected a string, got null"},
        {R"({"isUseAssist": 1})", "isUseAssist: expected true or false, got an integer"},
        {R"({"mBirthPoint_List": {}})", "mBirthPoint_List: expected an array, got an object"},
        {R"({"mBirthPoint_List": [3]})", "mBirthPoint_List[0]: expected an object, got an integer"},
        {R"({"mBirthPoint_List": [{"pos": [1, 2]}]})", "mBirthPoint_List[0].pos: expected an array of 3 numbers, got an array of 2"},
        {R"({"mBirthPoint_List": [{"pos": [1, "a", 2]}]})", "mBirthPoint_List[0].pos: [1]: expected a number, got a string"},
        {R"({"mBirthPoint_List": [{"radius": 1e300}]})", "mBirthPoint_List[0].radius: number out of range"},
        {R"({"mSpawnPoint_List": [{"monsterInfoList": [[1, 2, 3]]}]})",
         "mSpawnPoint_List[0].monsterInfoList[0]: expected an integer pair [a, b], got an array of 3"},
        {R"({"mSpawnPoint_List": [{"monsterInfoList": [[1, 0.5]]}]})",
         "mSpawnPoint_List[0].monsterInfoList[0][1]: expected an integer, got a fractional number"},
        {R"({"mTriggerRegion_List": [{"pointList": [[0,0,0], [0,0,0], [0,0,0]]}]})",
         "mTriggerRegion_List[0].pointList: expected 4 entries, got an array of 3"},
        {R"({"mTriggerRegion_List": [{"pointList": [[0,0,0], [0,0,0], [0,0,0], [0,0]]}]})",
         "mTriggerRegion_List[0].pointList[3]: expected an array of 3 numbers, got an array of 2"},
        {R"({"mTriggerRegion_List": [{"shape": 2}]})", "mTriggerRegion_List[0].shape: 2 is not one of 0 (Rect) 1 (Circle)"},
        {R"({"mNPCPoint_List": [{"npcType": 0}]})",
         "mNPCPoint_List[0].npcType: 0 is not one of 1 (Normal) 2 (Collection) 3 (Other)"},
        {R"({"mTransmitPoint_List": [{"transmitType": -1}]})",
         "mTransmitPoint_List[0].transmitType: -1 is not one of 0 (Null) 1 (TransmitToNextLevel) 2 (JumpToTargetPoint) 3 (JumpToNextLevel)"},
        {R"({"mTransmitPoint_List": [{"jumpCurve": 5}]})", nullptr},
        {R"({"mTransmitPoint_List": [{"grid": null}]})", "mTransmitPoint_List[0].grid: unknown key"},
        {"{\"mTransmitPoint_List\": [{\"jumpCurve\": {\"keys\": [], \"a\\nb\": 1}}]}", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new capture for each case keeps the count below from including an earlier case's
        // errors.
        engine::ScopedLogCapture log;
        EXPECT_FALSE(MapConfig::Load(c.text, "bad.json"));
        const auto errors = log->Texts(engine::LogLevel::Error);
        // This must be an ASSERT, since errors[0] is read next. A failure ends the whole test, not
        // just this case.
        ASSERT_EQ(errors.size(), 1u);
        // In the second branch, rfind with start 0 can match only at the beginning, which makes it
        // a prefix test.
        if (c.error)
            EXPECT_EQ(errors[0], std::string("Failed to load \"bad.json\": ") + c.error);
        else
            EXPECT_EQ(errors[0].rfind("Failed to load \"bad.json\": mTransmitPoint_List[0].jumpCurve", 0), 0u) << errors[0];
        // Some keys above hold a JSON \n escape, which parses to a real line break; printed raw,
        // it would split the log entry in two.
        EXPECT_EQ(errors[0].find('\n'), std::string::npos);
    }
}

TEST(MapConfigFile, ParseLeavesTheTargetAloneOnRefusal) {
    MapConfig c = FullConfig();
    std::string error;
    // The id is valid and only curPage is wrong. A parser that wrote straight into the target
    // could leave 99 where 12 was.
    EXPECT_FALSE(MapConfig::Parse(R"({"id": 99, "curPage": "x"})", c, error));
    // Parse hands back the bare field message; the "Failed to load" prefix and the log entry
    // belong to Load.
    EXPECT_EQ(error, "curPage: expected an integer, got a string");
    EXPECT_EQ(c, FullConfig());
}

TEST(MapConfigFile, FloatsKeepTheirValue) {
    // The values include some with no exact binary form, one below the smallest normal float
    // (1e-38f) and the largest finite float, where a careless conversion would give zero or
    // infinity.
    const float values[] = {0.1f, 1e-38f, 3.4028235e38f, -0.0f, 123456.789f, 1.0f / 3.0f};
    for (float v : values) {
        MapConfig c;
        Map_BirthPoint b(0);
        b.radius = v;
        c.mBirthPoint_List = {b};
        auto back = MapConfig::Load(c.Save(), "floats");
        ASSERT_TRUE(back);
        // Compares exactly, without a tolerance: the stored decimal must lead back to the very
        // same float.
        EXPECT_EQ(back->mBirthPoint_List[0].radius, v);
    }
}

} // namespace
