// Particle systems from scripts: module views write the live system, curves and colours take
// the short forms, particles and bursts travel as tables, bad arguments name the member.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "script/engine/EngineBinders.h"
#include "tests/script/ScriptTest.h"

using script::testing::ErrorOf;
using script::testing::Eval;

namespace {

// Scripts reach one live system through the global `ps` while the checks read the same system
// through the C++ pointer, so a write that stopped at a copy would show.
class ParticleScripts : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        // The base set-up resets the scene, so it runs before the object is created; the classes
        // are bound before `ps` is pushed.
        EngineScriptTest::SetUp();
        script::BindRender(lua.L());
        go = engine::GameObject::Create("Sparks");
        ps = go->AddComponent<engine::ParticleSystem>();
        ps->useAutoRandomSeed = false;
        // Leaves the system stopped and empty, so the particles a test emits are the only ones it
        // counts.
        ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        SetGlobal("ps", ps);
    }
    // Declared before `go`, so it is built first and destroyed after that handle is released.
    engine::ScopedWorld world;
    engine::Ref<engine::GameObject> go;
    engine::ParticleSystem* ps = nullptr;
};

TEST_F(ParticleScripts, ModuleViewsChangeTheSystem) {
    // Writes through the view stored in `main` must land in the system just as `ps.main.loop`
    // does. The size is set before its multiplier, and the size check depends on that order.
    lua.DoString(R"(
        ps.main.loop = false
        local main = ps.main
        main.duration = 2
        main.startSize = 0.5
        main.startSizeMultiplier = 3
        main.startLifetime = { mode = ParticleSystemCurveMode.TwoConstants, constantMin = 1, constantMax = 2 }
        main.startColor = Color.New(1, 0, 0, 1)
        main.maxParticles = 50
        ps.emission.rateOverTime = 25
        ps.emission:SetBursts({ { time = 0, count = 30 }, { time = 0.5, count = 5, cycleCount = 2, repeatInterval = 0.1 } })
        ps.shape.shapeType = ParticleSystemShapeType.Sphere
        ps.shape.radius = 0.25
    )", "=t");
    EXPECT_FALSE(ps->main.loop);
    EXPECT_FLOAT_EQ(ps->main.duration, 2.0f);
    // Scaling would give 0.5 * 3 = 1.5; setting the multiplier replaces the constant, so 3 is
    // expected.
    EXPECT_FLOAT_EQ(ps->main.startSize.constant, 3.0f) << "the multiplier of a constant is the constant";
    EXPECT_EQ(ps->main.startLifetime.mode, engine::ParticleSystemCurveMode::TwoConstants);
    EXPECT_FLOAT_EQ(ps->main.startLifetime.constantMax, 2.0f);
    EXPECT_EQ(ps->main.startColor.color, engine::Color::red());
    EXPECT_EQ(ps->main.maxParticles, 50);
    EXPECT_FLOAT_EQ(ps->emission.rateOverTime.constant, 25.0f);
    // Fatal on a mismatch, because the next lines index both bursts.
    ASSERT_EQ(ps->emission.bursts.size(), 2u);
    EXPECT_EQ(ps->emission.bursts[0].count, 30);
    EXPECT_EQ(ps->emission.bursts[0].cycleCount, 1) << "missing fields take their defaults";
    EXPECT_EQ(ps->emission.bursts[1].cycleCount, 2);
    EXPECT_EQ(ps->shape.shapeType, engine::ParticleSystemShapeType::Sphere);
    EXPECT_FLOAT_EQ(ps->shape.radius, 0.25f);
    EXPECT_EQ(Eval<int>(lua, "ps.emission.burstCount"), 2);
    // Burst indices count from 0 although the Lua list counts from 1: GetBurst(1) is the second
    // entry, with count 5.
    EXPECT_EQ(Eval<int>(lua, "ps.emission:GetBurst(1).count"), 5);
    EXPECT_FLOAT_EQ(Eval<float>(lua, "ps.main.startLifetime.constantMin"), 1.0f);
    EXPECT_FLOAT_EQ(Eval<float>(lua, "ps.main.startColor.color.r"), 1.0f);
    EXPECT_FLOAT_EQ(Eval<float>(lua, "ps.main.startSizeMultiplier"), 3.0f);
}

TEST_F(ParticleScripts, PlayStopAndParticlesAsTables) {
    // Results go into globals when they are read, because the script then changes the system:
    // `count` is 5 before SetParticles leaves two particles and the clearing Stop leaves none.
    lua.DoString(R"(
        ps.main.startLifetime = 4
        ps:Emit(5)
        count = ps.particleCount
        few = ps:GetParticles(2)
        all = ps:GetParticles()
        local p = all[1]
        p.remainingLifetime = 0.5
        p.position = Vector3.New(1, 2, 3)
        ps:SetParticles({ p, all[2] })
        alive = ps:IsAlive()
        ps:Stop(true, ParticleSystemStopBehavior.StopEmittingAndClear)
        after = ps:IsAlive(false)
        ps:Play()
        playing = ps.isPlaying
    )", "=t");
    EXPECT_EQ(Eval<int>(lua, "count"), 5);
    EXPECT_EQ(Eval<int>(lua, "#few"), 2) << "at most what was asked";
    EXPECT_EQ(Eval<int>(lua, "#all"), 5);
    // Reads the third particle because the script edited the first; 4 comes from the plain number
    // given to startLifetime.
    EXPECT_FLOAT_EQ(Eval<float>(lua, "all[3].startLifetime"), 4.0f);
    EXPECT_TRUE(Eval<bool>(lua, "alive"));
    EXPECT_FALSE(Eval<bool>(lua, "after"));
    EXPECT_TRUE(Eval<bool>(lua, "playing"));
    EXPECT_EQ(ps->particleCount(), 0);
    // What SetParticles took, before the clear.
    lua.DoString("ps:Stop(); ps:SetParticles({ { position = Vector3.New(1, 2, 3), remainingLifetime = 1 } })", "=t");
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_EQ(ps->particles()[0].position, (engine::Vector3{1, 2, 3}));
}

// ErrorOf returns an empty text when nothing is raised, and find then gives npos, so a bad value
// that was accepted fails these checks too.
TEST_F(ParticleScripts, BadValuesAreRefusedWithTheMemberNamed) {
    EXPECT_NE(ErrorOf(lua, "ps.main.loop = 3").find("loop"), std::string::npos);
    EXPECT_NE(ErrorOf(lua, "ps.main.startSize = 'big'").find("startSize"), std::string::npos);
    EXPECT_NE(ErrorOf(lua, "ps.emission:GetBurst(4)").find("out of range"), std::string::npos);
    EXPECT_NE(ErrorOf(lua, "ps:SetParticles({ { remainingLifetime = 'x' } })").find("element #1 is not a Particle"),
              std::string::npos);
    // The first burst is valid and the second is not, so the error must count from 1 and the valid
    // entry must not be stored.
    EXPECT_NE(ErrorOf(lua, "ps.emission:SetBursts({ { time = 0 }, { count = 'many' } })").find("element #2"),
              std::string::npos);
    EXPECT_EQ(ps->emission.bursts.size(), 0u) << "a refused list changes nothing";
    EXPECT_NE(ErrorOf(lua, "ps.main = {}"), "") << "modules are views, not assignable";
    lua.DoString("kept = ps.main", "=t");
    // Destroys the owner while the script still holds a view of its module. This comes last
    // because `ps` refers to a destroyed object from here on.
    engine::Object::DestroyImmediate(go.get());
    EXPECT_NE(ErrorOf(lua, "kept.loop = false").find("destroyed"), std::string::npos);
}

} // namespace
