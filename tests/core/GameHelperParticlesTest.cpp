// GameHelper's particle operations, from scripts, over a small tree:
// Effect (system) -> Trail (system) -> Hidden (inactive, system); Effect -> Bare (no system).
#include <gtest/gtest.h>

#include "core/GameHelperParticles.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "script/engine/EngineBinders.h"
#include "tests/script/ScriptTest.h"

using namespace engine;

namespace {

// Sets up the Lua state with the render and particle bindings, then publishes two nodes as the
// globals root and trail. Scripts act on the game objects, while the assertions read the
// components directly in C++, so a result never depends on reading it back through Lua.
class GameHelperParticlesTest : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        EngineScriptTest::SetUp();
        script::BindRender(lua.L());
        BindGameHelperParticles(lua.L());
        root = GameObject::Create("Effect");
        effect = root->AddComponent<ParticleSystem>();
        Ref<GameObject> trailGo = GameObject::Create("Trail", root->transform());
        trail = trailGo->AddComponent<ParticleSystem>();
        // Two size constants and a colour other than white give this system values that a
        // misplaced write would disturb; the other two systems keep their defaults.
        trail->main.startSize = MinMaxCurve(0.5f, 1.0f);
        trail->main.startColor = MinMaxGradient(Color{0.2f, 0.4f, 0.6f, 1.0f});
        Ref<GameObject> hiddenGo = GameObject::Create("Hidden", trailGo->transform());
        hidden = hiddenGo->AddComponent<ParticleSystem>();
        hiddenGo->SetActive(false);
        GameObject::Create("Bare", root->transform());
        SetGlobal("root", root.get());
        SetGlobal("trail", trailGo.get());
    }
    ScopedWorld world;
    Ref<GameObject> root;
    ParticleSystem *effect = nullptr, *trail = nullptr, *hidden = nullptr;
};

} // namespace

TEST_F(GameHelperParticlesTest, SetPaticaleScaleReachesInactiveSystemsToo) {
    // The second call passes nil and is expected to return without an error.
    lua.DoString("GameHelper.SetPaticaleScale(root, 3); GameHelper.SetPaticaleScale(nil, 5)", "=t");
    EXPECT_FLOAT_EQ(effect->main.startSize.constant, 3.0f);
    EXPECT_FLOAT_EQ(trail->main.startSize.constantMax, 3.0f) << "the upper constant of a two-constant size";
    // An upper constant going from 1 to 3 fits both assignment and multiplication. The lower one
    // staying at 0.5, not 1.5, shows that it is left out altogether.
    EXPECT_FLOAT_EQ(trail->main.startSize.constantMin, 0.5f);
    EXPECT_FLOAT_EQ(hidden->main.startSize.constant, 3.0f) << "inactive systems are included";
}

TEST_F(GameHelperParticlesTest, ColourGoesToTheOwnSystemAndWithChildrenToTheActiveOnes) {
    lua.DoString("GameHelper.SetParticleSystemColor(root, Color.New(1, 0, 0, 1), false)", "=t");
    EXPECT_EQ(effect->main.startColor.color, Color::red());
    EXPECT_EQ(trail->main.startColor.color, (Color{0.2f, 0.4f, 0.6f, 1.0f}));
    lua.DoString("GameHelper.SetParticleSystemColor(root, Color.New(0, 1, 0, 1), true)", "=t");
    EXPECT_EQ(trail->main.startColor.color, Color::green());
    EXPECT_EQ(hidden->main.startColor.color, Color::white()) << "inactive systems keep theirs";

    // Gives the trail its own colour back after the green. The next call covers both active
    // systems, so two different colours must survive with only the alpha going to 0.25.
    lua.DoString("GameHelper.SetParticleSystemColor(trail, Color.New(0.2, 0.4, 0.6, 1), false)", "=t");
    lua.DoString("GameHelper.SetParticleSystemAlpha(root, 0.25, true)", "=t");
    EXPECT_EQ(effect->main.startColor.color, (Color{0, 1, 0, 0.25f}));
    EXPECT_EQ(trail->main.startColor.color, (Color{0.2f, 0.4f, 0.6f, 0.25f})) << "colour kept, alpha replaced";
    // Replacing the alpha must leave a single-colour start value in that mode.
    EXPECT_EQ(trail->main.startColor.mode, ParticleSystemGradientMode::Color);
    EXPECT_EQ(hidden->main.startColor.color, Color::white());
}
