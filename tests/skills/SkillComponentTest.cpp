// Effect and audio components over real bundles: effect objects loaded at their element,
// placed on bones with the bound effect's transform, tagged, timed by their life, counted
// against the live-effect cap; and the script face of Skill and SkillManager.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "skills/SkillBindings.h"
#include "skills/SkillRecordView.h"
#include "skills/SkillSceneComponents.h"
#include "tests/resources/ResourceHelperTestSupport.h"
#include "tests/skills/SkillTestSupport.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using namespace skilltest;

namespace {

// Runs skills built in memory against prefabs loaded from a bundle, and moves them on by hand.
// Cast starts a skill with Play, which makes its effects at once, and Step then calls the
// manager's fixed step, so lives can be checked to the exact step. Particle time is separate and
// is moved with ParticleWorld::Advance. The manager, the live-effect count and its cap are reached
// through static calls and outlive a test, which is why TearDown puts them back. The last test
// uses no fixture and checks that a failing Lua callback does not stop the step.
class SkillComponentTest : public bundletest::BundleTest {
protected:
    void WriteContent(const std::filesystem::path& content) override {
        // Spark holds a mesh and no particle system, so nothing in it counts as playing. Several
        // tests rely on this: once stopped, such an effect ends at the next step.
        testcontent::WriteFile(content / "Assets/Effects/Spark.prefab",
                               R"({"name": "Spark", "children": [{"name": "Glow", "components": [{"type": "MeshRenderer"}]}]})");
        // A one-shot burst: 0.5 s of particles, nothing looping.
        testcontent::WriteFile(content / "Assets/Effects/Burst.prefab",
                               R"({"name": "Burst", "components": [{"type": "ParticleSystem", "useAutoRandomSeed": false,
                                   "main": {"duration": 0.2, "loop": false, "startLifetime": {"constant": 0.5}},
                                   "emission": {"rateOverTime": {"constant": 0}, "bursts": [{"time": 0, "count": 5}]}}]})");
        testcontent::WriteFile(content / "bundles.json", R"({"bundles": {"fx": ["Assets/Effects/*.prefab"]}})");
    }
    void SetUp() override {
        // The prefabs name MeshRenderer and ParticleSystem as text, so these types must be known
        // before one of them is loaded.
        engine::RegisterRenderTypes();
        engine::RegisterParticleTypes();
        RegisterSkillTypes();
        bundletest::BundleTest::SetUp();
        // At 0.02 s a step, 50 steps make a second. The step counts in the tests below are worked
        // out from this value.
        engine::Time::SetFixedDeltaTime(0.02f);
    }
    void TearDown() override {
        // Skills go first, then the end-of-frame pass runs while the world still exists, and only
        // then are the counters set. Setting them earlier would let the clean-up of a leftover
        // effect change the count again.
        SkillManager::GetInstance()->Clear();
        engine::Lifecycle::RunEndOfFrame();
        SkillComponentEffect::curEffectCount() = 0;
        SkillComponentEffect::maxEffectCount() = 300;
        bundletest::BundleTest::TearDown();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) SkillManager::GetInstance()->FixedStep();
    }
    // The life is in seconds, and 0 means no time limit. The callback runs last, so it can replace
    // the defaults, as the particle test does with the asset path.
    static std::shared_ptr<SCDataEffect> Fx(double life, std::function<void(SCDataEffect&)> set = {}) {
        auto fx = std::make_shared<SCDataEffect>();
        fx->assetPath = "Assets/Effects/Spark.prefab";
        fx->maxLifeTime = life;
        if (set) set(*fx);
        return fx;
    }
    static std::shared_ptr<EffectDefine> Bind(std::vector<std::shared_ptr<SCDataBase>> components,
                                              std::function<void(EffectDefine&)> set = {}) {
        auto b = std::make_shared<EffectDefine>();
        b->compontentDatas = std::move(components);
        if (set) set(*b);
        return b;
    }
    // The callback runs after the source is set and before Play. Scale, speed and hideEffect have
    // to be set in that gap, because Play already creates the effects.
    std::shared_ptr<Skill> Cast(std::shared_ptr<SkillData> data, Transform* source, std::function<void(Skill&)> set = {}) {
        auto s = Skill::LoadFromData(std::move(data));
        s->SetSource(source);
        if (set) set(*s);
        s->Play();
        return s;
    }
    // The bone is a child 2 units above the hero, so a hero at (1, 0, 0) has its head at (1, 2,
    // 0).
    engine::Ref<GameObject> Hero(Vector3 at = {}) {
        auto hero = GameObject::Create("Hero");
        hero->transform()->SetPosition(at);
        auto head = GameObject::Create("Point_Head", hero->transform());
        head->transform()->SetLocalPosition(Vector3{0, 2, 0});
        return hero;
    }
};

TEST_F(SkillComponentTest, BoundEffectOnAHeadBoneWithItsTransformAndTheSkillScale) {
    auto hero = Hero({1, 0, 0});
    auto bind = Bind({Fx(0, [](SCDataEffect& f) { f.modifyRendereTag = true; })}, [](EffectDefine& b) {
        b.sourceBoneName = "Point_Head";
        b.attach = true;
        b.doTransform = true;
        b.offset = Vector3{0, 0.5f, 0};
        b.scale = Vector3{2, 2, 2};
    });
    auto s = Cast(Data({bind}), hero->transform(), [](Skill& k) { k.bindEffectScale = Vector3{1, 3, 1}; });
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 1);
    Transform* head = hero->transform()->Find("Point_Head");
    ASSERT_EQ(head->childCount(), 1);
    Transform* fx = head->GetChild(0);
    EXPECT_EQ(fx->position(), (Vector3{1, 2.5f, 0}));
    // The bind scale and the skill scale multiply per axis: 2 * 1, 2 * 3 and 2 * 1.
    EXPECT_EQ(fx->localScale(), (Vector3{2, 6, 2}));
    EXPECT_EQ(fx->Find("Glow")->gameObject()->tag(), "Effect");
    // Lives until stopped (no life time, no auto delete); stopping lets it end when nothing
    // non-looping plays, which for a plain object is the next step.
    Step(10);
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 1);
    s->Stop(false);
    Step();
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 0);
    // The skill is marked dead one step after its last effect has gone, so this second step is
    // needed.
    Step();
    EXPECT_TRUE(s->dead);
}

TEST_F(SkillComponentTest, LifeTimeEndsTheEffectAndATimeOffsetShortensIt) {
    auto hero = Hero();
    auto s = Cast(Data({Bind({Fx(2)})}), hero->transform());
    Step(99);
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 1);
    Step();
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 0);  // 2 s: destroyed in step 100
    Step();
    EXPECT_EQ(s->RunningElementCount(), 0);  // the bound effect saw no component run and finished
    EXPECT_FALSE(s->isFinish);               // the skill itself has no life time

    auto t = Cast(Data({Bind({Fx(2)})}), hero->transform());
    // Half a second counts as already played, so 1.5 s remain, which is 75 steps. The offset is
    // given after Play and still applies to the effect that is already there.
    t->SetTimeOffset(0.5);
    Step(74);
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 1);
    Step();
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 0);
}

TEST_F(SkillComponentTest, AutoDeleteEffectWithNothingPlayingGoesAtItsFirstStep) {
    auto hero = Hero();
    auto s = Cast(Data({Bind({Fx(5)})}), hero->transform());
    s->Stop(false);  // already finished: later components are told to auto delete
    auto e = s->_elementList.at(0);
    // Activating the same definition again adds a second effect to the element, this time with the
    // skill already stopped. Neither waits for its 5 s of life.
    e->ActiveComponents(*s->GetData()->defines[0]);
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 2);
    Step();
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 0);
}

TEST_F(SkillComponentTest, TheCapSkipsEffectsOnlyAboveItAndAudioStillPlays) {
    auto hero = Hero();
    // An effect is refused only when the count is already greater than the cap. With a cap of 2
    // the casts see 0, 1, 2 and 3 live effects, so three pass and the fourth is refused.
    SkillComponentEffect::maxEffectCount() = 2;
    auto audio = std::make_shared<SCDataAudio>();
    audio->audioName = "Assets/Audio/none.wav";
    std::vector<std::shared_ptr<Skill>> casts;
    for (int i = 0; i < 4; ++i) casts.push_back(Cast(Data({Bind({Fx(0), audio})}), hero->transform()));
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 3);  // 2 allowed, then one more at the cap
    for (int i = 0; i < 4; ++i) {
        const auto& e = casts[static_cast<std::size_t>(i)]->_elementList.at(0);
        // The first three elements hold an effect and an audio component, the fourth only the
        // audio one, so the last entry is audio in each.
        EXPECT_EQ(e->components.size(), i < 3 ? 2u : 1u) << i;
        EXPECT_NE(dynamic_cast<SkillComponentAudio*>(e->components.back().get()), nullptr);
    }
    // The audio component keeps its element running until it is stopped.
    Step(50);
    EXPECT_FALSE(casts[3]->_elementList.empty());
    SkillManager::GetInstance()->Clear();
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 0);
}

TEST_F(SkillComponentTest, StoppedEffectEndsWhenItsOneShotParticlesDie) {
    auto hero = Hero();
    auto s = Cast(Data({Bind({Fx(0, [](SCDataEffect& f) { f.assetPath = "Assets/Effects/Burst.prefab"; })})}), hero->transform(),
                  [](Skill& k) { k.speed = 2; });
    ASSERT_EQ(SkillComponentEffect::curEffectCount(), 1);
    auto* fx = static_cast<SkillComponentEffect*>(s->_elementList.at(0)->components.at(0).get());
    ASSERT_EQ(fx->_particles.size(), 1u);
    engine::ParticleSystem* ps = fx->_particles[0].get();
    EXPECT_EQ(ps->main.simulationSpeed, 2);  // the element's play speed
    // The burst is set at time 0 and the emission rate is 0, so this one advance brings out the
    // five particles and no more follow.
    engine::ParticleWorld::Get().Advance(0.02, 0.02);  // the burst
    ASSERT_TRUE(ps->IsAlive());
    s->Stop(false);  // stops emitting; the live particles run out
    Step();
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 1);
    // Particles with 0.5 s of life at double speed need about 0.25 s, or some 13 advances of 0.02
    // s. The bound of 20 keeps the test from hanging if they never die.
    for (int i = 0; i < 20 && ps->IsAlive(); ++i) engine::ParticleWorld::Get().Advance(0.02, 0.02);
    EXPECT_FALSE(ps->IsAlive());  // 0.5 s of life at double speed
    Step();
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 0);
}

TEST_F(SkillComponentTest, HideEffectMakesNoComponents) {
    auto hero = Hero();
    auto s = Cast(Data({Bind({Fx(1)})}), hero->transform(), [](Skill& k) { k.hideEffect = true; });
    EXPECT_EQ(SkillComponentEffect::curEffectCount(), 0);
    Step();
    EXPECT_TRUE(s->_elementList.empty() || s->_elementList[0]->finish);
}

TEST_F(SkillComponentTest, TwoEffectsFinishOneStepAfterTheLastEnds) {
    auto hero = Hero();
    // A life of 0.04 s is two steps; the second effect has no limit and ends only when told to.
    auto s = Cast(Data({Bind({Fx(0.04), Fx(0)})}), hero->transform());
    auto e = s->_elementList.at(0);
    Step(2);  // the first one's life ends in step 2
    EXPECT_TRUE(e->components[0]->finish);
    e->components[1]->Stop(false);
    Step();  // the second ends in this step, and still counts as running
    EXPECT_TRUE(e->components[1]->finish);
    EXPECT_FALSE(e->finish);
    // The element finishes only in a step where no component ran, so it takes one more step after
    // the last component ended.
    Step();
    EXPECT_TRUE(e->finish);
}

TEST_F(SkillComponentTest, ScriptFace) {
    auto hero = Hero({0, 0, 0});
    auto foe = GameObject::Create("Foe");
    foe->transform()->SetPosition(Vector3{3, 0, 0});
    helper = ResourceHelper::GetInstance();
    PathUtils::SetVersoinRoot((root / "version").string() + "/");
    testcontent::WriteFile(root / "version/Data/SkillData/Hero/slash.json",
                           R"({"name": "slash", "maxLifeTime": 0.1, "freezeTimeMin": 0.3, "converters": [
                               {"type": 0, "JsonObj": "{\"sourceBoneName\": \"Point_Head\", \"scConverters\": [{\"type\": 2, \"JsonObj\": \"{\\\"assetPath\\\": \\\"Assets/Effects/Spark.prefab\\\"}\"}]}"}]})");
    script::LuaState state;
    script::BindEngine(state.L());
    BindSkills(state.L());
    script::Stack<Transform*>::Push(state.L(), hero->transform());
    lua_setglobal(state.L(), "hero");
    script::Stack<Transform*>::Push(state.L(), foe->transform());
    lua_setglobal(state.L(), "foe");
    // A failed Lua assert surfaces as an exception from DoString, so one check covers the whole
    // script. Positions in the error text count from 1, so the 5 in {foe, 5} is reported at [2].
    // The script puts areaDrawerEnable back and clears anySkillFinishCall, because both belong to
    // Skill itself and would outlast this test; the callback would then refer to a Lua state that
    // has gone.
    EXPECT_NO_THROW(state.DoString(R"(
        local m = SkillManager.GetInstance()
        m:Init()
        assert(Skill.LoadFromName("Hero/missing") == nil)
        local s = Skill.LoadFromName("Hero/slash")
        assert(s ~= nil and s:GetData() == s:GetData() and s._data == s:GetData())
        assert(s:GetData().maxLifeTime == 0.1 and s:GetEffectTime() == 0.3 and s:GetLifeTime() == 0.1)
        assert(s.autoDelete and s.gameDataID == -1 and s.speed == 1 and not s.isFinish and s.logicGroup == -1)
        assert(Skill.areaDrawerEnable == true)
        Skill.areaDrawerEnable = false
        assert(Skill.areaDrawerEnable == false)
        Skill.areaDrawerEnable = true
        local finished, any = 0, 0
        Skill.anySkillFinishCall = function(t, id) any = any + 1; assert(t == hero and id == 9) end
        s.gameDataID = 9
        s.finishCallback = function() finished = finished + 1 end
        s:SetSource(hero)
        s:SetTarget({foe})
        s:SetTarget({Vector3.New(1, 2, 3)})
        s:SetTarget({})
        s:SetTarget(nil)
        s:SetTarget(foe)
        s:SetTarget(Vector3.New(1, 0, 0))
        local ok, err = pcall(function() s:SetTarget({foe, 5}) end)
        assert(not ok and err:find("Transform expected at %[2%]"), err)
        s:Play()
        assert(m:RunningCount() == 1 and s.RunningElementCount == 1)
        assert(SkillComponentEffect.curEffectCount == 1 and SkillComponentEffect.maxEffectCount == 300)
        assert(SkillElemType.Bind == 0 and SkillEventType.BakeMesh == 3)
        local copy = Skill.LoadFromData(s:GetData())
        assert(copy:GetData() == s:GetData())
        m:Clear()
        assert(finished == 1 and any == 1 and s.isFinish and m:RunningCount() == 0)
        assert(m:FlyingBulletCount() == 0)
        Skill.anySkillFinishCall = nil
        assert(#Skill.GetEmptyTargetList() == 0)
    )"));
    EXPECT_EQ(SkillDataFileReads(), 2);  // the missing name, then the file once
}

}  // namespace

namespace {

TEST(SkillScriptCallbacks, AScriptErrorIsLoggedWithItsTracebackAndTheStepGoesOn) {
    engine::ScopedWorld world;
    engine::Time::SetFixedDeltaTime(0.02f);
    script::LuaState state;
    script::BindEngine(state.L());
    BindSkills(state.L());
    engine::ScopedLogCapture log;
    auto data = std::make_shared<SkillData>();
    data->maxLifeTime = 0.02;
    script::Stack<std::shared_ptr<const SkillData>>::Push(state.L(), data);
    lua_setglobal(state.L(), "data");
    state.DoString(R"(
        local function explode() error("boom from a finish callback") end
        failing = Skill.LoadFromData(data)
        failing.finishCallback = function() explode() end
        failing:Play()
        other = Skill.LoadFromData(data)
        other.autoDelete = false
        other:Play()
    )");
    // The first step ends both skills and runs the failing callback; the second marks the first
    // one dead. The other has autoDelete off, so it finishes and stays, which shows that the error
    // did not cut the step short.
    SkillManager::GetInstance()->FixedStep();
    SkillManager::GetInstance()->FixedStep();
    EXPECT_NO_THROW(state.DoString(R"(assert(failing.dead and other.isFinish and not other.dead))"));
    bool traced = false;
    for (const auto& r : log->Records())
        if (r.text.find("boom from a finish callback") != std::string::npos && r.text.find("traceback") != std::string::npos)
            traced = true;
    EXPECT_TRUE(traced);
    // The second skill is not dead yet, so the manager is emptied while the Lua state and the
    // world still exist.
    SkillManager::GetInstance()->Clear();
}

}  // namespace
