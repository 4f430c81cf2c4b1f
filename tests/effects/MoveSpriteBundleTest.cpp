// Flying sprites instantiated from real bundles: each coin arrives with a resource node, flies
// from one screen element to another, lands and gives its bundle back; a path the resource map
// does not know is refused instead of waiting for ever.
#include "effects/AnimController.h"
#include "effects/MoveSpriteEmitter.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"
#include "tests/resources/ResourceHelperTestSupport.h"

namespace bundletest {
namespace {

using engine::GameObject;
using engine::Ref;

// Sets up what a burst needs: a coin prefab in a bundle, a main camera, two canvases, and two
// screen elements to fly between.
class MoveSpriteBundleTest : public BundleTest {
protected:
    void WriteContent(const fs::path& content) override {
        WriteFile(content / "Assets/Effects/Coin.prefab", R"({"name": "Coin", "rect": {"sizeDelta": [12, 12]}})");
        WriteFile(content / "bundles.json", R"({"bundles": {"effects": ["Assets/Effects/*.prefab"]}})");
    }
    void SetUp() override {
        BundleTest::SetUp();
        engine::RegisterUITypes();
        engine::RegisterRenderTypes();
        RegisterEffectsTypes();
        engine::Screen::SetResolution(800, 600, false);
        Ref<GameObject> camera = GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform()->SetPosition({0, 0, -10});
        camera->AddComponent<engine::Camera>();
        Ref<GameObject> ui = GameObject::Create("UI");
        // The chest and counter live on "Canvas", while the flying coins are parented to
        // "CanvasForward", so both must exist under "UI" by these names.
        for (const char* name : {"Canvas", "CanvasForward"}) {
            Ref<GameObject> c = GameObject::Create(name, ui->transform(), &engine::RectTransform::StaticType());
            c->AddComponent<engine::Canvas>();
        }
        // Brings the canvases up to date before the two end points are placed on them.
        engine::Canvas::ForceUpdateCanvases();
        engine::Transform* screen = GameObject::Find("UI/Canvas")->transform();
        from = GameObject::Create("Chest", screen, &engine::RectTransform::StaticType());
        from->transform()->SetPosition({100, 100, 0});
        to = GameObject::Create("Counter", screen, &engine::RectTransform::StaticType());
        to->transform()->SetPosition({700, 500, 0});
    }
    void TearDown() override {
        // Goes before the base tear-down, because an emitter still in flight can hold coins, and
        // each coin holds a reference to its bundle.
        MoveSpriteEmitter::ResetInstance();
        BundleTest::TearDown();
    }
    // Starts a burst between the two elements with everything but the path and count fixed. The
    // result is 1 for an accepted burst and 0 for a refused one, not the number of coins.
    int Burst(MoveSpriteEmitter& e, const std::string& path, int count) {
        // Keys (0, 0) and (1, 1) with tangents of 1 make a straight line, so progress is even.
        const engine::AnimationCurve linear({{0, 0, 1, 1}, {1, 1, 1, 1}});
        return e.EmitterUI2UI(from->transform(), true, to->transform(), path, count, "", linear, linear, 0.1f, 0.2f, 20, 40,
                              false, 0, 0);
    }

    Ref<GameObject> from, to;
};

TEST_F(MoveSpriteBundleTest, CoinsFromTheirBundleLandAndGiveTheBundleBack) {
    auto e = MoveSpriteEmitter::GetInstance();
    ASSERT_EQ(Burst(*e, "Assets/Effects/Coin.prefab", 5), 1);
    // Released while the coins are still to come: the emitter has to stay until the last one lands
    // and then go by itself.
    e->Release();
    // Coins arrive over several frames as their bundle loads, so the test waits for the launch
    // count.
    ASSERT_TRUE(FramesUntil([&] { return e->launchedCount == 5; }));
    ASSERT_EQ(e->spriteGroup.size(), 1u);
    for (const auto& sprite : e->spriteGroup[0].sprites) {
        ASSERT_TRUE(sprite->_go);
        EXPECT_TRUE(sprite->_go->GetComponent<ResourceNode>()) << "each instance holds its bundle";
        EXPECT_EQ(sprite->_transform->parent(), GameObject::Find("UI/CanvasForward")->transform());
    }
    // One reference per coin, not one for the burst, so each landing gives back its own.
    EXPECT_EQ(Count("effects"), 5);
    ASSERT_TRUE(FramesUntil([] { return !MoveSpriteEmitter::instance(); }));
    // The local handle still reaches the emitter after the shared instance is gone, so its final
    // count can be read.
    EXPECT_EQ(e->landedCount, 5);
    EXPECT_EQ(Count("effects"), 0) << "the landed coins gave their references back";
}

TEST_F(MoveSpriteBundleTest, APathTheResourceMapDoesNotKnowIsRefused) {
    auto e = MoveSpriteEmitter::GetInstance();
    engine::ScopedLogCapture log;
    // Only Coin.prefab was written as content, so no bundle lists this path. The burst is turned
    // down at the call and leaves no group behind.
    EXPECT_EQ(Burst(*e, "Assets/Effects/Gem.prefab", 3), 0);
    EXPECT_TRUE(e->spriteGroup.empty());
    EXPECT_TRUE(LogHas(*log, engine::LogLevel::Warning,
                       "MoveSpriteEmitter: burst of \"Assets/Effects/Gem.prefab\" refused: not in the resource map"));
    // With no sprites pending, a single frame after the release is enough for the instance to go.
    e->Release();
    Frame();
    EXPECT_EQ(MoveSpriteEmitter::instance(), nullptr) << "nothing to wait for";
}

}  // namespace
}  // namespace bundletest
