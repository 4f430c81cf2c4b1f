// The arena demo's map and level files (shipped in its bundles): they load, check as usable (the broken one with its
// message) and write back to equal records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log/Debug.h"
#include "map/LevelData.h"
#include "map/MapConfig.h"

namespace {

std::string Fixture(const char* name) {
    const auto folder = std::filesystem::path(PENNACREST_SOURCE_DIR) / "examples/arena/Content/Assets/Data/Maps";
    std::ifstream in(folder / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MapFixtures, ArenaMapLoadsAndRoundTrips) {
    engine::ScopedLogCapture log;
    auto map = MapConfig::Load(Fixture("Arena.map.json"), "Arena.map.json");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->mSpawnPoint_List.size(), 2u);
    EXPECT_EQ(map->mTransmitPoint_List[0].transmitType, TransmitType::JumpToTargetPoint);
    EXPECT_EQ(map->mTransmitPoint_List[0].jumpCurve.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(map->mTriggerRegion_List[1].shape, TriggerShape::Circle);
    EXPECT_EQ(map->mNPCPoint_List[0].npcType, NPCType::Collection);
    EXPECT_EQ(*MapConfig::Load(map->Save(), "again"), *map);
    EXPECT_TRUE(log->Records().empty());
}

TEST(MapFixtures, LevelsCheck) {
    engine::ScopedLogCapture log;
    auto arena = LevelData::Load(Fixture("Arena.level.json"), "Arena.level.json");
    ASSERT_TRUE(arena);
    EXPECT_EQ(arena->CheckError(), "");
    ASSERT_TRUE(arena->GetEventData(1));
    EXPECT_EQ(arena->GetEventData(1)->m_triggerType, AreaType::Rect);
    EXPECT_EQ(*LevelData::Load(arena->Save(), "again"), *arena);
    auto broken = LevelData::Load(Fixture("Broken.level.json"), "Broken.level.json");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->CheckError(), "B1:单位资源ID错误");
    EXPECT_TRUE(log->Records().empty());
}

} // namespace
