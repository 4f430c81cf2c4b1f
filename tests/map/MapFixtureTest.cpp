// The arena demo's shipped map content: its map and level files load, check as usable (the
// broken one with its message) and write back to equal records; its minimap layout shows units
// where they stand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/log/Debug.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITypes.h"
#include "map/LevelData.h"
#include "map/MapConfig.h"
#include "map/TriggerArea.h"
#include "map/UIMapDisplay.h"
#include "resources/ResourceHelper.h"

namespace {

// Runs the arena demo's own data files through the loaders and the minimap, so that content which
// no longer fits the code fails here. Fixture reads a file as raw bytes, and one that can't be
// opened yields an empty string. The map and level tests load such text, look at a few known
// values and compare a second load of the saved text with the first. The minimap test builds the
// shipped prefabs, adds units through MapInformation and compares the icon positions after one
// Update. Log captures make sure that none of this reports anything.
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
    // The source name only labels messages, so "again" needs no file behind it.
    EXPECT_EQ(*MapConfig::Load(map->Save(), "again"), *map);
    EXPECT_TRUE(log->Records().empty());
}

TEST(MapFixtures, LevelsCheck) {
    engine::ScopedLogCapture log;
    auto arena = LevelData::Load(Fixture("Arena.level.json"), "Arena.level.json");
    ASSERT_TRUE(arena);
    EXPECT_EQ(arena->CheckError(), "");
    // Stops here if the event is missing, because the next line dereferences it.
    ASSERT_TRUE(arena->GetEventData(1));
    EXPECT_EQ(arena->GetEventData(1)->m_triggerType, AreaType::Rect);
    EXPECT_EQ(*LevelData::Load(arena->Save(), "again"), *arena);
    // The broken level is still well formed: loading succeeds without a log entry, and only
    // CheckError objects. Reading and checking are separate steps, and a caller that needs a
    // usable level must do both.
    auto broken = LevelData::Load(Fixture("Broken.level.json"), "Broken.level.json");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->CheckError(), "B1:单位资源ID错误");
    EXPECT_TRUE(log->Records().empty());
}

// The layout the Map act puts in the top view's right corner: its references resolve, the
// template passes, units land on their map points and the hidden layer is parked.
TEST(MapFixtures, ShippedMinimapLayoutShowsUnitsAtTheirMapPoints) {
    engine::SceneManager::Reset();
    // Both registrations come before the prefabs are loaded, since those name engine UI types as
    // well as the map's own.
    engine::RegisterUITypes();
    RegisterMapTypes();
    const auto ui = std::filesystem::path(PENNACREST_SOURCE_DIR) / "examples/arena/Content/Assets/UI/Map";
    {
        engine::ScopedLogCapture log;
        engine::Ref<engine::GameObject> layout = engine::SceneObjectFile::LoadTemplate((ui / "Minimap.prefab").string());
        engine::Ref<engine::GameObject> iconTemplate =
            engine::SceneObjectFile::LoadTemplate((ui / "MinimapIcon.prefab").string());
        ASSERT_TRUE(layout && iconTemplate);
        engine::Ref<engine::GameObject> mapObject = engine::GameObject::Create("MapInfo");
        // Kept inactive until the sizes are set, because the map works out its corner point from
        // them when it becomes active.
        mapObject->SetActive(false);
        auto* info = mapObject->AddComponent<MapInformation>();
        info->m_width = 60;
        info->m_height = 60;
        mapObject->SetActive(true);
        engine::Ref<engine::GameObject> minimap = engine::Object::Instantiate(layout);
        auto* display = minimap->GetComponent<UIMapDisplay>();
        ASSERT_TRUE(display && !display->inert());
        EXPECT_EQ(display->m_mapParenSize, engine::Vector2(120, 120));
        // The reference must point into the new instance, not back to the template it was made
        // from.
        EXPECT_EQ(display->m_mapTransform.get(), minimap->transform());
        ASSERT_TRUE(display->mapViewRt);
        EXPECT_EQ(display->mapViewRt->name(), "View");
        EXPECT_FALSE(display->m_isRelativeToMainPlayer);
        display->SetUnitUITemplate(iconTemplate.get());
        // Layer 13 is taken out here, so the "red" unit below must end up parked at farPos.
        display->RemoveUnitMask(13);
        display->SupportCheck();

        // The map is 60 units wide and the layout 120, so positions are doubled, with world x
        // going to x and world z to y. East at (15, -7.5) gives (30, -15), and the corner at (-30,
        // -30) gives (-60, -60). Red would land at (10, 10) if its layer were shown.
        struct Row {
            const char* id;
            engine::Vector3 at;
            int layer;
            engine::Vector3 icon;
        } rows[] = {
            {"corner", {-30, 0, -30}, 12, {-60, -60, 0}},
            {"centre", {0, 0, 0}, 12, {0, 0, 0}},
            {"east", {15, 0, -7.5f}, -1, {30, -15, 0}},
            {"red", {5, 0, 5}, 13, display->farPos},
        };
        std::vector<engine::Ref<engine::GameObject>> units;
        // Declared before the sprite that points to it, so it is destroyed after the sprite.
        engine::Texture2D texture{5, 5};
        auto sprite = engine::Sprite::Create(&texture, {0, 0, 5, 5}, {0.5f, 0.5f});
        for (const Row& r : rows) {
            units.push_back(engine::GameObject::Create(r.id));
            units.back()->transform()->SetPosition(r.at);
            info->AddUnit(r.id, units.back()->transform(), "", false, r.layer);
            // The icon must exist right after AddUnit, before any Update has run.
            ASSERT_TRUE(display->GetUnitUI(r.id)) << r.id;
            // No bundles here: the sprite is given by hand, as the loader would.
            display->GetUnitUI(r.id)->GetComponent<engine::Image>()->SetSprite(
                engine::AssetRef{"Assets/UI/Map/unit_blue.png", engine::Ref<engine::Object>(sprite.get())});
        }
        display->Update();
        for (const Row& r : rows)
            EXPECT_EQ(display->GetUnitUI(r.id)->transform()->localPosition(), r.icon) << r.id;
        EXPECT_EQ(display->GetUnitUI("centre")->transform()->parent()->name(), "OthesParent");
        // The message reads the first record only when the check fails, and then there is one.
        EXPECT_TRUE(log->Records().empty()) << log->Records().front().text;
        engine::Object::DestroyImmediate(layout.get());
        engine::Object::DestroyImmediate(iconTemplate.get());
    }
    engine::SceneManager::Reset();
    // Drops the shared helper so that nothing it holds carries over into later tests.
    ResourceHelper::ResetInstance();
}

} // namespace
