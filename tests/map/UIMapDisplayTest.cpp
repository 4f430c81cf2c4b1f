// The minimap: creation (inert without "MapParent", missing children made), connecting to
// the map information, the conversions, layer masks and hidden ids, icons (reuse, units
// added before the template, refused templates) and the fixed and following updates.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Debug.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"
#include "map/TriggerArea.h"
#include "map/UIMapDisplay.h"
#include "resources/ResourceHelper.h"

using engine::GameObject;
using engine::Ref;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

// The object is made with a RectTransform as its transform, so the cast below cannot give null. A
// null parent leaves the object at the root, as with Minimap and Icon.
Ref<GameObject> UI(const char* name, engine::Transform* parent, Vector2 size) {
    Ref<GameObject> go = GameObject::Create(name, parent, &RectTransform::StaticType());
    dynamic_cast<RectTransform*>(go->transform())->SetSizeDelta(size);
    return go;
}

class UIMapDisplayTest : public ::testing::Test {
protected:
    // The order matters. The scene is reset and the types are registered before objects are made,
    // and MapParent must already hang under root when UIMapDisplay is added, because the display
    // looks for it at creation and is inert without it.
    void SetUp() override {
        engine::SceneManager::Reset();
        engine::RegisterUITypes();
        RegisterMapTypes();
        mapObject = GameObject::Create("map");
        // Kept inactive until the width, height and centre are filled in, so activation sees the
        // finished values and not the defaults.
        mapObject->SetActive(false);
        info = mapObject->AddComponent<MapInformation>();
        // A 60 x 30 map centred on (10, 0) spans x from -20 to 40 and z from -15 to 15. On the 200
        // x 100 MapParent both axes scale by 10/3, and the expected points below follow from that.
        info->m_width = 60;
        info->m_height = 30;
        info->m_center = {10, 0};
        mapObject->SetActive(true);
        root = UI("Minimap", nullptr, {300, 300});
        UI("MapParent", root->transform(), {200, 100});
        display = root->AddComponent<UIMapDisplay>();
        icon = UI("Icon", nullptr, {10, 10});
        // SetUnitUITemplate refuses a template that has no Image, so the icon needs one.
        icon->AddComponent<engine::Image>();
        hero = GameObject::Create("hero");
    }
    // Runs before the fixture's members are destroyed, so the sprite and texture are still alive
    // while the scene that uses them is cleared.
    void TearDown() override {
        engine::SceneManager::Reset();
        ResourceHelper::ResetInstance();
    }
    // Icons get a sprite from the loader; these tests have no bundles, so give one by hand.
    void GiveSprite(const std::string& id) {
        // The id must already have an icon, since the result is used without a null check. A unit
        // gets one only if it was handled after the template was set.
        auto* image = display->GetUnitUI(id)->GetComponent<engine::Image>();
        image->SetSprite(engine::AssetRef{"Icons/x", Ref<engine::Object>(sprite.get())});
    }

    Ref<GameObject> mapObject, root, icon, hero;
    MapInformation* info = nullptr;
    UIMapDisplay* display = nullptr;
    engine::Texture2D texture{16, 16};
    // Declared after the texture it points to, so it is destroyed first. The unique_ptr stays the
    // owner, and images only receive a Ref to it.
    std::unique_ptr<engine::Sprite> sprite = engine::Sprite::Create(&texture, {0, 0, 16, 16}, {0.5f, 0.5f});
};

TEST_F(UIMapDisplayTest, CreationFindsOrMakesItsParents) {
    ASSERT_FALSE(display->inert());
    EXPECT_EQ(display->m_mapParenSize, Vector2(200, 100));
    // SetUp made nothing but MapParent, so both player parents come from the display itself.
    ASSERT_TRUE(display->m_mainPlayerParent);
    EXPECT_EQ(display->m_mainPlayerParent->name(), "MainPlayerParent");
    EXPECT_EQ(display->m_othersParent->name(), "OthesParent");
    EXPECT_EQ(display->m_othersParent->parent(), display->m_mapParent.get());
    // No child named MapParent here, so the component is added but stays inert. The calls on it
    // below must return without touching the parents it lacks.
    Ref<GameObject> bare = UI("Bare", nullptr, {10, 10});
    auto* inert = bare->AddComponent<UIMapDisplay>();
    EXPECT_TRUE(inert->inert());
    inert->SetUnitUITemplate(icon.get());
    inert->Update();  // nothing to do, nothing breaks
    EXPECT_TRUE(display->m_isRelativeToMainPlayer);
    EXPECT_EQ(display->farPos, Vector3(-10000, -10000, -10000));
    EXPECT_EQ(display->mainRolePivot, Vector2(0.5f, 0.12f));
}

TEST_F(UIMapDisplayTest, Conversions) {
    // The minimum corner maps to -0.5 x size, the centre to 0.
    EXPECT_EQ(display->WorldPointToMapPoint({-20, 5, -15}), Vector2(-100, -50));
    // The centre is subtracted before scaling: (10 - 10) / 60 x 200 = 0. The world's y plays no
    // part; the map's y comes from z.
    EXPECT_EQ(display->WorldPointToMapPoint({10, 0, 0}), Vector2(0, 0));
    // Two corners, a point inside and one outside the map. The last maps to (90 / 60 x 200, -60 /
    // 30 x 100) = (300, -200), so its round trip also shows that the conversions do not clamp.
    for (Vector3 p : {Vector3{-20, 0, -15}, Vector3{3.5f, 0, 7.25f}, Vector3{40, 0, 15}, Vector3{100, 0, -60}}) {
        const Vector3 back = display->MapPointToWorldPoint(display->WorldPointToMapPoint(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_EQ(back.y, 0.0f);
        EXPECT_NEAR(back.z, p.z, 1e-3f);
    }
}

TEST_F(UIMapDisplayTest, ConversionsWithoutMapInformation) {
    // Destroyed before the second display is made, so that one finds no map information. The
    // fixture's info pointer must not be used from here on.
    engine::Object::DestroyImmediate(mapObject.get());
    Ref<GameObject> other = UI("Other", nullptr, {10, 10});
    UI("MapParent", other->transform(), {200, 100});
    auto* d = other->AddComponent<UIMapDisplay>();
    // Without map information the world point's x and y are returned as they are and z is dropped,
    // unlike the normal conversion, which uses x and z.
    EXPECT_EQ(d->WorldPointToMapPoint({3, 4, 5}), Vector2(3, 4));
    engine::ScopedLogCapture log;
    EXPECT_EQ(d->MapPointToWorldPoint({1, 2}), Vector3(0, 0, 0));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "MapInformation is null"));
}

TEST_F(UIMapDisplayTest, MasksAndHiddenIds) {
    display->AddUnitMask(3);
    EXPECT_TRUE(display->ContainMask(3));
    display->AddUnitMask(3);  // a toggle
    EXPECT_FALSE(display->ContainMask(3));
    display->RemoveUnitMask(3);  // always hides
    display->RemoveUnitMask(3);
    EXPECT_TRUE(display->ContainMask(3));
    // The mask has 32 bits, so only layers 0 to 31 have one. Shifting by 32 or 40 is undefined in
    // C++ and often wraps to bit 0 or 8, so such layers must be turned away first.
    for (int layer : {-1, 32, 40}) {
        display->AddUnitMask(layer);
        display->RemoveUnitMask(layer);
        EXPECT_FALSE(display->ContainMask(layer)) << layer;
    }
    // Comparing the whole mask with 8 also shows that the refused layers left no stray bit behind.
    EXPECT_EQ(display->m_unitsMask, 1u << 3);
    display->AddHidingUnit("a");
    EXPECT_TRUE(display->ContainHidingUnit("a"));
    display->RemoveHidingUnit("a");
    EXPECT_FALSE(display->ContainHidingUnit("a"));
    display->AddHidingUnit("b");
    display->ClearHidingUnits();
    EXPECT_FALSE(display->ContainHidingUnit("b"));
}

TEST_F(UIMapDisplayTest, IconsFollowUnitsAndAreReused) {
    // Added before the template: no icon, and its removal is ignored.
    info->AddUnit("early", hero->transform(), "Icons/early", false, -1);
    // This update connects the display to the map information, which hands it the unit already
    // there.
    display->Update();
    EXPECT_FALSE(display->GetUnitUI("early"));
    engine::ScopedLogCapture log;
    Ref<GameObject> noImage = UI("NoImage", nullptr, {1, 1});
    display->SetUnitUITemplate(noImage.get());
    EXPECT_FALSE(display->m_unitUITemplate);
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 1u);
    display->SetUnitUITemplate(icon.get());
    info->RemoveUnit("early");
    EXPECT_TRUE(display->m_unitsUI.empty());

    info->AddUnit("hero", hero->transform(), "Icons/hero", true, -1);
    Ref<GameObject> coin = GameObject::Create("coin");
    // The map's minimum corner, so a visible coin icon belongs at (-100, -50).
    coin->transform()->SetPosition({-20, 0, -15});
    // Layer 2 lets the mask hide the coin. The hero's layer of -1 has no bit and so can never be
    // masked.
    info->AddUnit("coin", coin->transform(), "Icons/coin", false, 2);
    GameObject* coinIcon = display->GetUnitUI("coin");
    ASSERT_TRUE(coinIcon);
    EXPECT_EQ(coinIcon->transform()->parent(), display->m_othersParent.get());
    EXPECT_EQ(display->GetUnitUI("hero")->transform()->parent(), display->m_mainPlayerParent.get());
    // Without a sprite an icon is parked far away.
    display->SetIsRelativeToMainPlayer(false);
    display->Update();
    EXPECT_EQ(coinIcon->transform()->localPosition(), display->farPos);
    GiveSprite("coin");
    GiveSprite("hero");
    display->Update();
    EXPECT_EQ(coinIcon->transform()->localPosition(), Vector3(-100, -50, 0));
    display->RemoveUnitMask(2);
    display->Update();
    EXPECT_EQ(coinIcon->transform()->localPosition(), display->farPos);
    // The toggle shows layer 2 again, so the icon can now be parked only because its id is hidden.
    display->AddUnitMask(2);
    display->AddHidingUnit("coin");
    display->Update();
    EXPECT_EQ(coinIcon->transform()->localPosition(), display->farPos);
    // A removed unit's icon goes back to the stack and serves the next unit, under its first parent.
    info->RemoveUnit("coin");
    EXPECT_FALSE(display->GetUnitUI("coin"));
    info->AddUnit("coin2", coin->transform(), "Icons/coin", true, -1);
    EXPECT_EQ(display->GetUnitUI("coin2"), coinIcon);
    EXPECT_EQ(coinIcon->transform()->parent(), display->m_othersParent.get());
    // Destroyed: the display's handlers leave the map information.
    engine::Object::DestroyImmediate(root.get());
    EXPECT_TRUE(info->onAddUnitCallback.empty());
    EXPECT_TRUE(info->onRemoveUnitCallback.empty());
    EXPECT_TRUE(info->onUnitChangedCallback.empty());
    // With the display gone, a handler left behind would run on a destroyed object here.
    info->AddUnit("late", hero->transform(), "x", false, -1);
    info->RemoveUnit("late");
}

TEST_F(UIMapDisplayTest, FollowingMapIsClamped) {
    // The moving map and the view that limits it are both set by hand here, as the fixture leaves
    // them unset.
    display->m_mapTransform = dynamic_cast<RectTransform*>(display->m_mapParent.get());
    Ref<GameObject> view = UI("View", root->transform(), {100, 50});
    display->mapViewRt = dynamic_cast<RectTransform*>(view->transform());
    display->SetUnitUITemplate(icon.get());
    info->AddUnit("hero", hero->transform(), "Icons/hero", true, -1);
    display->SupportCheck();  // connecting handles the units already there
    GiveSprite("hero");
    // The hero at the world's far corner: the map would move by (-100, -50); limits are
    // 0.5 x (200 - 10 - 100) = 45 and 0.5 x (100 - 10 - 50) = 20.
    hero->transform()->SetPosition({40, 0, 15});
    display->Update();
    EXPECT_EQ(display->m_mapParent->localPosition(), Vector3(-45, -20, 0));
    // Two units right of the centre and one up. The map shifts the opposite way, by about -6.67
    // and -3.33, well inside the limits of 45 and 20, so nothing is clamped.
    hero->transform()->SetPosition({12, 0, 1});
    display->Update();
    const Vector3 p = display->m_mapParent->localPosition();
    EXPECT_NEAR(p.x, -200.0f * 2 / 60, 1e-3f);
    EXPECT_NEAR(p.y, -100.0f * 1 / 30, 1e-3f);
    // The player's icon turns with its yaw less the map's angle, about the axis towards the viewer.
    info->m_angle = 30;
    // A yaw of 120 less the map's 30 gives the 90 degrees expected below.
    hero->transform()->SetEulerAngles({0, 120, 0});
    display->Update();
    EXPECT_LT(engine::Quaternion::Angle(display->GetUnitUI("hero")->transform()->localRotation(),
                                        engine::Quaternion::AngleAxis(90, Vector3::back())),
              0.1f);
    info->m_angle = 0;
    // A view larger than the map: that axis stays 0.
    dynamic_cast<RectTransform*>(view->transform())->SetSizeDelta({500, 50});
    // The x limit would be 0.5 x (200 - 10 - 500) = -155. A negative limit leaves no room to move,
    // so x must be exactly 0 and not the hero's -6.67.
    display->Update();
    EXPECT_EQ(display->m_mapParent->localPosition().x, 0.0f);
}

} // namespace
