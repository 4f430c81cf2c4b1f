// The skill runtime on a driven fixed step: delays and speed, life time, stopping and its
// callbacks, breaking, pausing, time offsets, death and its delayed calls, events, locations,
// element life (sub-elements, stopping), the manager's list rules and callbacks that change
// lists during a step.
#include <gtest/gtest.h>

#include "actors/BaseController.h"
#include "actors/ControllerManager.h"
#include "core/GameManager.h"
#include "engine/log/Debug.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "skills/SkillSceneComponents.h"
#include "tests/skills/SkillTestSupport.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using namespace skilltest;

namespace {

// Fixture for tests that advance the clock by hand. A step is 0.02 s at speed 1, so the step
// counts below are delays divided by 0.02. Callbacks, counters, registered kinds and flags that
// live on Skill, SEBase or the managers outlast a test, so tests that change them put them back
// before they end.
class SkillRuntimeTest : public SkillWorldTest {};

// Step in which a definition plays (0: at Play).
int StepOfFirstShake(double delay, double speed) {
    // Counts the shakes that play while it is in scope. The skill's shakeEnable is switched on in
    // these tests as well.
    ShakeCounter shakes;
    auto s = Skill::LoadFromData(Data({Shake(delay)}));
    s->shakeEnable = true;
    s->speed = speed;
    s->Play();
    // The count is read before stepping, so 0 means Play itself fired the shake and n means the
    // n-th step did. A shake that has not come after 200 steps gives -1.
    for (int step = 0; step <= 200; ++step) {
        if (shakes.count) return step;
        SkillManager::GetInstance()->FixedStep();
    }
    return -1;
}

TEST_F(SkillRuntimeTest, DelaysLandOnTheirStepWithSpeed) {
    const struct {
        double delay, speed;
        int step;
    } cases[] = {{0, 1, 0}, {0.0005, 1, 0}, {0.001, 1, 1}, {1.0, 1, 50}, {0.5, 2, 13}, {0.48, 2, 12}, {0.3, 1, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(StepOfFirstShake(c.delay, c.speed), c.step) << "delay " << c.delay << " speed " << c.speed;
        // The skill of this case is still listed and would go on stepping beside the next one.
        SkillManager::GetInstance()->Clear();
    }
}

// A life of 1.0 s is 50 steps: after 49 the clock is at 0.98 and the skill still runs, and the
// 50th finishes it. Finishing and dying are separate states, one step apart here, and the lists
// are gone by the time the skill is dead.
TEST_F(SkillRuntimeTest, MaxLifeTimeStopsInItsStepAndZeroNever) {
    int finished = 0;
    auto s = Played(Data({}, [](SkillData& d) { d.maxLifeTime = 1.0; }), [&](Skill& k) { k.finishCallback = [&] { ++finished; }; });
    Step(49);
    EXPECT_FALSE(s->isFinish);
    Step();
    EXPECT_TRUE(s->isFinish);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(s->dead);  // dies in the step that finds it finished
    Step();
    EXPECT_TRUE(s->dead);
    EXPECT_EQ(SkillManager::GetInstance()->RunningCount(), 0);
    EXPECT_FALSE(s->HoldsLists());

    // No maxLifeTime is set here, so 500 steps simply carry the clock to 10 s.
    auto forever = Played(Data({}));
    Step(500);
    EXPECT_FALSE(forever->isFinish);
    EXPECT_NEAR(forever->currentTime, 10.0, 1e-6);
}

// The two callbacks differ on a second Stop: finishCallback belongs to one run and stays at one
// call, while the class-wide call is made again, which gives two entries after two stops. It
// receives the source transform and gameDataID.
TEST_F(SkillRuntimeTest, StopRunsFinishOnceAndTheClassWideCallEveryTime) {
    auto hero = Actor();
    int finished = 0;
    std::vector<std::pair<Transform*, int>> any;
    Skill::anySkillFinishCall() = [&](Transform* t, int id) { any.emplace_back(t, id); };
    auto s = Played(Data({}), [&](Skill& k) {
        k.SetSource(hero->transform());
        k.gameDataID = 7;
        k.finishCallback = [&] { ++finished; };
    });
    s->Stop(false);
    s->Stop(true);
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(any.size(), 2u);
    EXPECT_EQ(any[0], std::make_pair(hero->transform(), 7));
    // Without a transform source the class-wide call gets none.
    auto p = Played(Data({}), [](Skill& k) { k.SetSource(Vector3{1, 2, 3}); });
    p->Stop(false);
    ASSERT_EQ(any.size(), 3u);
    EXPECT_EQ(any[2].first, nullptr);
    // The class-wide callback is static and holds a reference to the local vector, so it must be
    // cleared before this test returns.
    Skill::anySkillFinishCall().Clear();
}

// Unlike two stops in a row, a Stop made from inside a running Stop is swallowed whole: the
// class-wide call is counted once here, not twice. Without that guard the two callbacks would call
// each other without end.
TEST_F(SkillRuntimeTest, StopReenteredFromItsCallbacksDoesNothing) {
    int finished = 0, any = 0;
    // Declared before the callbacks so they can capture it by reference. It stays empty until
    // Played returns, so neither callback may run during Play.
    std::shared_ptr<Skill> s;
    Skill::anySkillFinishCall() = [&](Transform*, int) {
        ++any;
        s->Stop(true);
    };
    s = Played(Data({}), [&](Skill& k) {
        k.finishCallback = [&] {
            ++finished;
            s->Stop(false);
        };
    });
    s->Stop(false);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(any, 1);
    Skill::anySkillFinishCall().Clear();
}

// Three rules meet here. A skill whose clock has barely started (0.005) cannot be broken. Between
// freezeTimeMin and freezeTimeMax it cannot be broken either, but it can before and after: with
// 0.3 to 0.8, clocks of 0.1 and 0.9 pass and 0.5 does not. Inside the guide time,
// canBreakInGuideTime lifts the freeze, so the same clock of 0.5 passes with the flag and fails
// without it.
TEST_F(SkillRuntimeTest, CanBreakNowByClock) {
    const struct {
        double freezeMin, freezeMax, guideMax;
        bool guideBreak;
        double clock;
        bool can;
    } cases[] = {
        {0, 0, 0, false, 0.005, false}, {0.3, 0.8, 0, false, 0.005, false}, {0.3, 0.8, 0, false, 0.1, true},
        {0.3, 0.8, 0, false, 0.5, false}, {0.3, 0.8, 0, false, 0.9, true},  {0, 0.8, 1, true, 0.5, true},
        {0, 0.8, 1, false, 0.5, false},  {0, 0, 0, false, 0.02, true},
    };
    for (const auto& c : cases) {
        auto s = Skill::LoadFromData(Data({}, [&](SkillData& d) {
            d.freezeTimeMin = c.freezeMin;
            d.freezeTimeMax = c.freezeMax;
            d.guideTimeMax = c.guideMax;
        }));
        s->canBreakInGuideTime = c.guideBreak;
        // The clock is set directly and the skill is never played, so the answer depends on the
        // data, the flag and this value alone.
        s->currentTime = c.clock;
        EXPECT_EQ(s->CanBreakNow(), c.can) << c.freezeMin << " " << c.freezeMax << " at " << c.clock;
        // Asked after CanBreakNow because a successful TryBreak finishes the skill. A refused one
        // returns false and leaves it running.
        EXPECT_EQ(s->TryBreak(), c.can);
        EXPECT_EQ(s->isFinish, c.can);
    }
}

TEST_F(SkillRuntimeTest, PauseFreezesClockAndDelaysOnlyWhenTheDataAllows) {
    ShakeCounter shakes;
    // The data leaves pauseMatchTime at its default, and with that the pause request is dropped:
    // the skill keeps playing and five steps still add 0.1 s.
    auto ignored = Played(Data({}), [](Skill& k) { k.shakeEnable = true; });
    ignored->PauseAnimationAndEffect(0.2);
    EXPECT_TRUE(ignored->playing);
    Step(5);
    EXPECT_NEAR(ignored->currentTime, 0.1, 1e-6);

    // Setting pauseMatchTime to 0 is what lets this skill be paused.
    auto s = Played(Data({Shake(0.1)}, [](SkillData& d) { d.pauseMatchTime = 0; }), [](Skill& k) { k.shakeEnable = true; });
    s->PauseAnimationAndEffect(0.2);
    EXPECT_FALSE(s->playing);
    Step(10);  // 0.2 s frozen; the tenth step resumes it
    EXPECT_EQ(s->currentTime, 0);
    EXPECT_TRUE(s->playing);
    // The delay was frozen together with the clock, so the shake at 0.1 needs five whole steps
    // after the pause: four reach 0.08 and the fifth fires it.
    Step(4);
    EXPECT_EQ(shakes.count, 0);
    Step();
    EXPECT_EQ(shakes.count, 1);
    s->PauseAnimationAndEffect(1);
    // Resume ends a pause early, here with its whole second still to go.
    s->Resume();
    EXPECT_TRUE(s->playing);
}

// The offset moves the clock and the waiting definitions together. A delay of 1.0 with 0.4 skipped
// leaves 0.6 s, or 30 steps, so nothing plays after 29 steps at clock 0.98.
TEST_F(SkillRuntimeTest, SetTimeOffsetBringsPendingDefinitionsCloser) {
    ShakeCounter shakes;
    auto s = Played(Data({Shake(1.0)}), [](Skill& k) { k.shakeEnable = true; });
    s->SetTimeOffset(0.4);
    EXPECT_NEAR(s->currentTime, 0.4, 1e-6);
    Step(29);
    EXPECT_EQ(shakes.count, 0);
    Step();
    EXPECT_EQ(shakes.count, 1);  // at clock 1.0, its clock time
    EXPECT_NEAR(s->currentTime, 1.0, 1e-6);
}

// A skill holds its lists from Play until death. Before and after that span the methods below must
// cope with having none, and a second DoDead must be harmless. Reset clears the dead flag so that
// the skill can be played again.
TEST_F(SkillRuntimeTest, SkillWithoutListsTreatsThemAsEmpty) {
    auto never = Skill::LoadFromData(Data({Shake()}));
    EXPECT_FALSE(never->HoldsLists());
    never->SetTimeOffset(1);
    never->PauseAnimationAndEffect(1);
    never->Resume();
    never->OnDrawGizmos();
    never->Stop(false);
    never->DoDead();
    EXPECT_TRUE(never->dead);
    never->DoDead();
    never->UpdateWithTime(0.02);
    never->Reset();
    EXPECT_FALSE(never->dead);
    // And one that died: played again it takes fresh lists.
    never->Play();
    EXPECT_TRUE(never->HoldsLists());
    never->Stop(false);
    // This step finds the stopped skill finished, lets it die and takes its lists away, which
    // brings back the state the first half started from.
    Step();
    EXPECT_TRUE(never->dead);
    EXPECT_FALSE(never->HoldsLists());
    never->SetTimeOffset(1);
    EXPECT_EQ(never->PendingDefineCount(), 0);
}

// A delayed call with a positive delay runs when its time comes, while a delay of 0 means waiting
// for the skill's death, not running at once. That is why two steps run only the 0.04 call. Death
// then runs what is left in the order it was added, including the 5 s call whose time never came.
TEST_F(SkillRuntimeTest, DeathRunsWaitingCallsInOrderAndWithoutAutoDeleteWaitsForDoDead) {
    std::vector<int> ran;
    auto s = Played(Data({}), [](Skill& k) { k.autoDelete = false; });
    s->AddDelayCall(0, [&] { ran.push_back(1); });
    s->AddDelayCall(5, [&] { ran.push_back(2); });
    s->AddDelayCall(0.04, [&] { ran.push_back(3); });
    Step(2);
    EXPECT_EQ(ran, std::vector<int>{3});
    s->Stop(false);
    Step(3);
    EXPECT_FALSE(s->dead);  // no auto delete: it stays finished
    EXPECT_TRUE(s->IsFinish());
    s->DoDead();
    EXPECT_TRUE(s->dead);
    EXPECT_EQ(ran, (std::vector<int>{3, 1, 2}));
    // DoDead marks the skill but leaves it to the manager's next step to drop it from the running
    // list.
    Step();
    EXPECT_EQ(SkillManager::GetInstance()->RunningCount(), 0);
}

// The two errors fall in different steps: the delayed call throws at 0.02 and the finish callback
// at 0.04, where the life time ends. The third step must still bring the skill to its death.
TEST_F(SkillRuntimeTest, ScriptErrorsInCallbacksAreLoggedAndTheStepGoesOn) {
    engine::ScopedLogCapture log;
    auto s = Played(Data({}, [](SkillData& d) { d.maxLifeTime = 0.04; }),
                    [](Skill& k) { k.finishCallback = [] { throw std::runtime_error("boom in callback"); }; });
    auto other = Played(Data({}));
    s->AddDelayCall(0.02, [] { throw std::runtime_error("boom in delay"); });
    Step(3);
    EXPECT_TRUE(s->dead);
    // Three full steps, so neither error cost the skill played after the failing one a step.
    EXPECT_NEAR(other->currentTime, 0.06, 1e-6);
    EXPECT_TRUE(log->Contains("boom in callback"));
    EXPECT_TRUE(log->Contains("boom in delay"));
}

// ---- events ------------------------------------------------------------------------------

TEST_F(SkillRuntimeTest, HideRendererSparesEffectRenderersAndShowsAgainAfterItsTime) {
    auto hero = Actor();
    auto body = GameObject::Create("Body", hero->transform());
    auto* bodyRenderer = body->AddComponent<engine::MeshRenderer>();
    auto fx = GameObject::Create("Fx", hero->transform());
    // Both renderers hang below the same actor and are of the same type, so the tag alone sets
    // this one apart.
    fx->SetTag("Effect");
    auto* fxRenderer = fx->AddComponent<engine::MeshRenderer>();
    // Original makes the event act on the source itself, so the renderers below the actor are
    // covered. The time is how long they stay hidden.
    auto hide = [](double time) {
        return Def<EventDefine>([time](EventDefine& e) {
            e.eventType = SkillEventType::HideRenderer;
            e.boneParm = LocaltionType::Original;
            e.time = time;
        });
    };
    auto s = Played(Data({hide(0.1)}), [&](Skill& k) { k.SetSource(hero->transform()); });
    EXPECT_FALSE(bodyRenderer->enabled());
    EXPECT_TRUE(fxRenderer->enabled());
    // Four steps make 0.08 s, short of the 0.1 s the event asks for, and the fifth brings the
    // renderer back.
    Step(4);
    EXPECT_FALSE(bodyRenderer->enabled());
    Step();
    EXPECT_TRUE(bodyRenderer->enabled());

    // Time 0: hidden until the skill dies.
    auto forever = Played(Data({hide(0)}), [&](Skill& k) { k.SetSource(hero->transform()); });
    Step(20);
    EXPECT_FALSE(bodyRenderer->enabled());
    forever->Stop(false);
    // Stop alone only finishes the skill. The step after it brings the death on which the hidden
    // renderers come back.
    Step();
    EXPECT_TRUE(forever->dead);
    EXPECT_TRUE(bodyRenderer->enabled());
    // Without a transform source nothing happens.
    Played(Data({hide(0)}), [](Skill& k) { k.SetSource(Vector3{}); });
    EXPECT_TRUE(bodyRenderer->enabled());
}

// Builds a look-at event. The first value is how long the tween runs, the second how long the turn
// takes to complete within it, where 0 turns fully on the first step.
std::shared_ptr<EventDefine> LookAt(double time, double turn) {
    return Def<EventDefine>([=](EventDefine& e) {
        e.eventType = SkillEventType::LookAtTarget;
        e.time = time;
        e.floatValue = turn;
    });
}

TEST_F(SkillRuntimeTest, LookAtTurnsTheActorAtOnceWithNoTurnTime) {
    auto hero = Actor("Hero", {0, 0, 0});
    auto s = Played(Data({LookAt(0.2, 0)}), [&](Skill& k) {
        k.SetSource(hero->transform());
        k.SetTarget(Vector3{5, 3, 0});  // height is ignored
    });
    EXPECT_TRUE(s->eventTweener.IsActive());
    Step();
    const Vector3 f = hero->transform()->forward();
    EXPECT_NEAR(f.x, 1, 1e-4);
    EXPECT_NEAR(f.y, 0, 1e-4);
    // Eleven steps in all make 0.22 s, past the tween's 0.2 s, so it has ended by itself.
    Step(10);
    EXPECT_FALSE(s->eventTweener.IsActive());
}

TEST_F(SkillRuntimeTest, LookAtBlendsAnAimRootInTheActorsFrame) {
    auto hero = Actor("Hero", {0, 0, 0});
    hero->transform()->SetRotation(Quaternion::Euler(Vector3{0, 90, 0}));  // faces +x
    auto aim = GameObject::Create("Spine", hero->transform());
    // With an aim root on the skeleton, the look-at rotates that bone and leaves the actor alone.
    hero->AddComponent<RoleSkeleton>()->aimRoot = aim->transform();
    auto s = Played(Data({LookAt(0.4, 0.2)}), [&](Skill& k) {
        k.SetSource(hero->transform());
        k.SetTarget(Vector3{0, 0, 10});  // world +z: the actor's left
    });
    Step(5);  // t = 0.25 of 0.4 s: blend = 0.4 * 0.25 / 0.2 = 0.5
    const Vector3 mid = aim->transform()->localRotation() * Vector3::forward();
    // Half the blend of a quarter turn is 45 degrees, whose sine is about 0.707. The minus sign
    // means left in the actor's frame.
    EXPECT_NEAR(mid.x, -std::sqrt(0.5f), 1e-3);
    // Runs to 0.5 s, past both the 0.2 s turn and the 0.4 s tween, so the bone must have reached
    // the target direction and kept it.
    Step(20);
    const Vector3 end = aim->transform()->localRotation() * Vector3::forward();
    EXPECT_NEAR(end.x, -1, 1e-3);  // local -x is world +z
    const Vector3 heroForward = hero->transform()->forward();
    EXPECT_NEAR(heroForward.x, 1, 1e-4);  // the actor itself does not turn
    (void)s;
}

TEST_F(SkillRuntimeTest, StoppingKillsTheLookAtTween) {
    auto hero = Actor();
    auto s = Played(Data({LookAt(1, 0)}), [&](Skill& k) {
        k.SetSource(hero->transform());
        k.SetTarget(Vector3{5, 0, 0});
    });
    // The tween starts with Play but turns the actor only on a step. Stopping before the first
    // step must therefore leave the actor facing +z. With a turn time of 0, a surviving tween
    // would show at once in the step below.
    s->Stop(false);
    EXPECT_FALSE(s->eventTweener.IsActive());
    Step();
    EXPECT_NEAR(hero->transform()->forward().z, 1, 1e-4);  // never turned
}

TEST_F(SkillRuntimeTest, BakeMeshMakesAGhostThatFadesGrowsAndGoes) {
    auto hero = Actor("Hero", {1, 0, 0});
    auto body = GameObject::Create("Body", hero->transform());
    body->transform()->SetLocalScale(Vector3{2, 2, 2});
    // The test owns the mesh and the filters get a bare pointer, so it has to outlive the ghost as
    // well as the body.
    auto mesh = std::make_unique<engine::Mesh>();
    body->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh.get());
    engine::Material own("Standard");
    body->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(&own);
    // Has neither mesh nor renderer and must add no part, which is why the ghost is expected to
    // have exactly one child.
    GameObject::Create("NoRenderer", hero->transform());
    auto bake = Def<EventDefine>([](EventDefine& e) {
        e.eventType = SkillEventType::BakeMesh;
        e.time = 0.2;
        e.floatValue = 1;    // grows to twice its size
        e.floatValue2 = 0;   // fades from the start
        e.positionParm = Vector3{0, 1, 0};
        e.stringValue = "Assets/Missing/ghost.mat";  // does not load: the body's material is copied
    });
    // These counters are static and may already hold ghosts from other tests, so the checks
    // compare differences.
    const int made = Skill::ghostsMade(), gone = Skill::ghostsDestroyed();
    auto s = Played(Data({bake}), [&](Skill& k) { k.SetSource(hero->transform()); });
    EXPECT_EQ(Skill::ghostsMade(), made + 1);
    GameObject* ghost = GameObject::Find("Ghost");
    ASSERT_TRUE(ghost);
    ASSERT_EQ(ghost->transform()->childCount(), 1);
    Transform* part = ghost->transform()->GetChild(0);
    EXPECT_EQ(part->gameObject()->name(), "GhostMesh");
    auto* mr = part->gameObject()->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(mr);
    EXPECT_EQ(mr->shadowCastingMode(), engine::ShadowCastingMode::Off);
    EXPECT_FALSE(mr->receiveShadows());
    ASSERT_TRUE(mr->sharedMaterial());
    EXPECT_NE(mr->sharedMaterial(), &own);  // a copy
    EXPECT_EQ(mr->sharedMaterial()->shader(), "Standard");
    // The mesh is shared with the body. The material is the one that has to be a copy, because
    // fading it would otherwise fade the body too.
    EXPECT_EQ(part->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh(), mesh.get());
    Step(5);  // half way
    // At 0.1 of 0.2 s, alpha has gone from 1 to 0.5, the scale from 1 to 1.5 on its way to 2, and
    // half of the one unit offset in y is covered. The body's own scale of 2 does not show in the
    // part's local scale.
    EXPECT_NEAR(mr->sharedMaterial()->GetFloat("_AdjustAlpha"), 0.5f, 1e-4);
    EXPECT_NEAR(part->localScale().x, 1.5f, 1e-4);
    EXPECT_NEAR(part->position().y, 0.5f, 1e-4);
    Step(5);
    EXPECT_EQ(Skill::ghostsDestroyed(), gone + 1);
    // The count rises in the step that ends the ghost, but the object itself is removed only at
    // the end of the frame.
    engine::Lifecycle::RunEndOfFrame();
    EXPECT_EQ(GameObject::Find("Ghost"), nullptr);
    (void)s;
}

// ---- locations ---------------------------------------------------------------------------

TEST_F(SkillRuntimeTest, LocationsAnswerBonesAndSurviveTheirActors) {
    auto hero = Actor("Hero", {1, 2, 3});
    auto head = GameObject::Create("Point_Head", hero->transform());
    head->transform()->SetLocalPosition(Vector3{0, 2, 0});
    auto loc = std::make_shared<TransformLocation>(hero->transform());
    EXPECT_EQ(loc->GetBoneLocaltion(LocaltionType::Point_Head)->GetTransform(), head->transform());
    // The actor has no such bone, so the lookup falls back to the actor's own transform and does
    // not return null.
    EXPECT_EQ(loc->GetBoneLocaltion(LocaltionType::Point_LeftHand)->GetTransform(), hero->transform());
    // Compared by pointer: Original, an empty bone name and a sub-location of a single location
    // must return the very same object and not a new one.
    EXPECT_EQ(loc->GetBoneLocaltion(LocaltionType::Original).get(), loc.get());
    EXPECT_EQ(loc->GetBoneLocaltion(std::string("Point_Head"))->GetTransform(), head->transform());
    EXPECT_EQ(loc->GetBoneLocaltion(std::string()).get(), loc.get());
    EXPECT_EQ(loc->GetSubLocation(3).get(), loc.get());

    auto other = Actor("Other", {9, 0, 0});
    TransformListLocation list({hero->transform(), other->transform()});
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetSubLocation(1)->GetTransform(), other->transform());
    // An index outside the list gives null at either end, whereas a single location accepts an
    // index such as 3 and answers with itself.
    EXPECT_EQ(list.GetSubLocation(2), nullptr);
    EXPECT_EQ(list.GetSubLocation(-1), nullptr);
    EXPECT_EQ(list.GetPosition(), (Vector3{1, 2, 3}));

    // From here the locations outlive the actor they were made from. The single one must report no
    // transform and fall back to the recorded position, so the point (1, 0, 0) becomes (2, 2, 3).
    // The list moves on to its next live entry.
    engine::Object::DestroyImmediate(hero.get());
    EXPECT_EQ(loc->GetPosition(), (Vector3{1, 2, 3}));  // recorded at creation
    EXPECT_EQ(loc->GetTransform(), nullptr);
    EXPECT_EQ(loc->TransformPoint(Vector3{1, 0, 0}), (Vector3{2, 2, 3}));
    EXPECT_EQ(list.GetPosition(), (Vector3{9, 0, 0}));  // the first live entry
    EXPECT_EQ(TransformListLocation({}).GetTransform(), nullptr);
    PointLocation p(Vector3{1, 1, 1});
    p.SetOffset(Vector3{0, 1, 0});
    EXPECT_EQ(p.GetPosition(), (Vector3{1, 2, 1}));
}

// ---- elements ----------------------------------------------------------------------------

// An element kind the tests add: runs until stopped, with optional components of its own.
class TestElement : public SEBase {
public:
    using SEBase::SEBase;
    bool Play(LocationPtr source) override {
        localtion = source;
        return true;
    }
    void FixedStep() override {
        ++steps;
        SEBase::FixedStep();
    }
    int steps = 0;
};

// Makes Animation definitions create a TestElement for as long as it is in scope. It has to exist
// before a skill with such a definition is played, and its destructor removes the entry from the
// shared registry so later tests do not see it.
struct TestKind {
    TestKind() {
        SEBase::RegisterKind(SkillElemType::Animation, [](Skill* s, const std::shared_ptr<EBaseDefine>& d) {
            return std::make_shared<TestElement>(s, d);
        });
    }
    ~TestKind() { SEBase::RegisterKind(SkillElemType::Animation, nullptr); }
};

// useParentLife ties the child to its parent: Stop on the child alone does not finish it, although
// the same element without the flag finishes at once. When the parent ends, the child follows in
// the same step and both leave the list.
TEST_F(SkillRuntimeTest, ParentLifeChildOutlivesStopUntilItsParentFinishes) {
    TestKind kind;
    auto hero = Actor();
    auto child = Def<AnimationDefine>([](AnimationDefine& a) { a.useParentLife = true; });
    auto parent = Def<EffectDefine>([&](EffectDefine& b) { b.subDefine = {child}; });
    auto s = Played(Data({parent}), [&](Skill& k) { k.SetSource(hero->transform()); });
    ASSERT_EQ(s->RunningElementCount(), 2);
    auto bind = s->_elementList[0];
    // The list holds the parent first and then its sub-element. The cast is valid because the kind
    // registered above creates nothing but TestElement.
    auto sub = std::static_pointer_cast<TestElement>(s->_elementList[1]);
    ASSERT_EQ(bind->subElements.size(), 1u);
    sub->Stop(false);
    EXPECT_FALSE(sub->finish);  // lives with its parent
    Step();                     // the bound effect has no components: it finishes in its step
    EXPECT_TRUE(bind->finish);
    EXPECT_TRUE(sub->finish);   // in the same step
    EXPECT_EQ(s->RunningElementCount(), 0);
}

TEST_F(SkillRuntimeTest, StoppingAnElementWithoutComponentsFinishesItAtOnce) {
    TestKind kind;
    auto hero = Actor();
    auto s = Played(Data({Def<AnimationDefine>()}), [&](Skill& k) { k.SetSource(hero->transform()); });
    ASSERT_EQ(s->RunningElementCount(), 1);
    auto e = s->_elementList[0];
    Step(3);
    EXPECT_FALSE(e->finish);
    e->Stop(false);
    EXPECT_TRUE(e->finish);
}

TEST_F(SkillRuntimeTest, AreaDrawerChildrenNeverAttachToIt) {
    TestKind kind;
    SEBase::RegisterKind(SkillElemType::AreaDrawer, [](Skill* s, const std::shared_ptr<EBaseDefine>& d) {
        return std::make_shared<TestElement>(s, d);
    });
    auto hero = Actor();
    auto drawer = Def<AreaDrawerDefine>([](AreaDrawerDefine& a) {
        a.subDefine = {Def<AnimationDefine>([](AnimationDefine& c) { c.useParentLife = true; })};
    });
    auto s = Played(Data({drawer}), [&](Skill& k) { k.SetSource(hero->transform()); });
    ASSERT_EQ(s->RunningElementCount(), 2);  // played, listed, but reported as no element
    // The child asks for parent life, yet it was never attached, so it does not depend on the
    // drawer.
    EXPECT_TRUE(s->_elementList[0]->subElements.empty());
    // With the switch off the drawer is skipped but its sub-definitions still play.
    Skill::areaDrawerEnable() = false;
    auto off = Played(Data({drawer}), [&](Skill& k) { k.SetSource(hero->transform()); });
    EXPECT_EQ(off->RunningElementCount(), 1);  // only the child
    // The switch is static, and the drawer kind was registered by hand and is not covered by the
    // TestKind above, so both are put back here.
    Skill::areaDrawerEnable() = true;
    SEBase::RegisterKind(SkillElemType::AreaDrawer, nullptr);
}

TEST_F(SkillRuntimeTest, SourceByPositionKeepsTheLastTransformsLayer) {
    auto hero = Actor();
    hero->SetLayer(12);
    auto s = Skill::LoadFromData(Data({}));
    s->SetSource(hero->transform());
    EXPECT_EQ(s->layer, 12);
    EXPECT_EQ(s->sourcePoint, hero->transform()->position());
    // A point carries no layer, so layer and sourcePoint keep what the last transform gave them.
    // Only the source location itself moves.
    s->SetSource(Vector3{4, 0, 4});
    EXPECT_EQ(s->layer, 12);
    EXPECT_EQ(s->sourcePoint, hero->transform()->position());
    EXPECT_EQ(s->_source->GetPosition(), (Vector3{4, 0, 4}));
    // The cast selects the transform overload. A null transform must leave the current source in
    // place.
    s->SetSource(static_cast<Transform*>(nullptr));  // ignored
    EXPECT_EQ(s->_source->GetPosition(), (Vector3{4, 0, 4}));
}

TEST_F(SkillRuntimeTest, ElementsStartAtTheSideTheirSourceTypeNames) {
    TestKind kind;
    auto hero = Actor("Hero", {1, 0, 0});
    auto foe = Actor("Foe", {5, 0, 0});
    // An element starts at the skill's source unless its definition says otherwise, so the two
    // definitions below end up at different actors.
    auto atTarget = Def<AnimationDefine>([](AnimationDefine& a) { a.sourceType = TargetType::Target; });
    auto s = Played(Data({Def<AnimationDefine>(), atTarget}), [&](Skill& k) {
        k.SetSource(hero->transform());
        k.SetTarget(foe->transform());
    });
    ASSERT_EQ(s->RunningElementCount(), 2);
    EXPECT_EQ(s->_elementList[0]->GetPosition(), (Vector3{1, 0, 0}));
    EXPECT_EQ(s->_elementList[1]->GetPosition(), (Vector3{5, 0, 0}));
    // Without a location nothing is made; its children still play.
    ShakeCounter shakes;
    auto lost = Def<AnimationDefine>([](AnimationDefine& a) { a.sourceType = TargetType::Target; });
    lost->subDefine = {Shake()};
    // Neither a source nor a target is set, so the element has nowhere to start and is not listed,
    // while its shake still plays once.
    auto t = Played(Data({lost}), [](Skill& k) { k.shakeEnable = true; });
    EXPECT_EQ(t->RunningElementCount(), 0);
    EXPECT_EQ(shakes.count, 1);
}

TEST_F(SkillRuntimeTest, BoundEffectReportsItsLocationToTheHitCallback) {
    auto hero = Actor("Hero", {0, 1, 0});
    auto head = GameObject::Create("Point_Head", hero->transform());
    head->transform()->SetLocalPosition(Vector3{0, 2, 0});
    std::vector<std::pair<Transform*, Vector3>> hits;
    auto bind = Def<EffectDefine>([](EffectDefine& b) {
        b.sourceBoneName = "Point_Head";
        b.callHitCallback = true;
    });
    auto s = Played(Data({bind}), [&](Skill& k) {
        k.SetSource(hero->transform());
        k.onHitCall = [&](Transform* t, Vector3 p) { hits.emplace_back(t, p); };
    });
    // No step has run, so the report came during Play. The callback therefore has to be set before
    // the skill is played.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].first, head->transform());
    // World position: the actor at height 1 plus the bone's local 2.
    EXPECT_EQ(hits[0].second, (Vector3{0, 3, 0}));
    (void)s;
}

// ---- the manager -------------------------------------------------------------------------

TEST_F(SkillRuntimeTest, InitSubscribesOnceAndPlayListsOnce) {
    // A fresh GameManager carries no subscriptions from other tests, so the clock below reflects
    // the two Init calls alone.
    GameManager::ResetInstance();
    SkillManager* m = SkillManager::GetInstance();
    m->Init();
    m->Init();
    auto s = Played(Data({}));
    // Playing a skill that is already running must not list it again, or one step would advance it
    // twice.
    s->Play();
    EXPECT_EQ(m->RunningCount(), 1);
    // Goes through the GameManager's own step signal, since that is where Init hooks in. A second
    // subscription would show as 0.04.
    GameManager::GetInstance()->OnFixedStep();
    EXPECT_NEAR(s->currentTime, 0.02, 1e-6);  // one subscription: one step
    GameManager::ResetInstance();
}

// A bullet stand-in: flies a number of steps, then finishes.
class TestBullet : public SEBase {
public:
    // There is no skill and no definition behind it, so its step does not call the base class.
    // With a life of 3 it finishes in its third step.
    TestBullet(int life) : SEBase(nullptr, nullptr), life_(life) {}
    void FixedStep() override {
        if (--life_ <= 0) finish = true;
    }
    int life_;
};

TEST_F(SkillRuntimeTest, ClearStopsSkillsButBulletsFlyOn) {
    SkillManager* m = SkillManager::GetInstance();
    auto s = Played(Data({}));
    auto bullet = std::make_shared<TestBullet>(3);
    m->AddBullet(bullet);
    EXPECT_EQ(m->FlyingBulletCount(), 1);
    // Clear stops and unlists the skills but leaves the bullets alone. This one still flies after
    // two more steps and is removed in the third, the same step that finishes it.
    m->Clear();
    EXPECT_TRUE(s->isFinish);
    EXPECT_EQ(m->RunningCount(), 0);
    Step(2);
    EXPECT_EQ(m->FlyingBulletCount(), 1);
    Step();
    EXPECT_EQ(m->FlyingBulletCount(), 0);
}

TEST_F(SkillRuntimeTest, CallbacksThatClearOrPlayDuringTheStepAreSafe) {
    SkillManager* m = SkillManager::GetInstance();
    auto hero = Actor();
    // Lives outside the callback so the skill played there can be checked after the step.
    std::shared_ptr<Skill> late;
    // A hit callback (run when the delayed bound effect starts) clears every skill and plays
    // another; the new one steps from the next step.
    auto bind = Def<EffectDefine>([](EffectDefine& b) {
        b.callHitCallback = true;
        b.delay = 0.02;
    });
    auto first = Played(Data({bind}), [&](Skill& k) {
        k.SetSource(hero->transform());
        k.onHitCall = [&](Transform*, Vector3) {
            // Runs while the manager is in the middle of stepping its skills, so both clearing the
            // list and adding to it must not disturb that pass. The second skill is finished
            // although the first one's callback caused it.
            m->Clear();
            late = Skill::LoadFromData(Data({}));
            late->Play();
        };
    });
    auto second = Played(Data({}));
    Step();
    EXPECT_TRUE(first->isFinish);
    EXPECT_TRUE(second->isFinish);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->currentTime, 0);
    EXPECT_EQ(m->RunningCount(), 1);
    Step();
    EXPECT_NEAR(late->currentTime, 0.02, 1e-6);
    // A finish callback that plays its own skill again keeps it listed once.
    auto again = Played(Data({}, [](SkillData& d) { d.maxLifeTime = 0.02; }));
    int replays = 0;
    // Holds the skill by reference, so the skill does not keep itself alive through its own
    // callback.
    again->finishCallback = [&] {
        // Only the first finish plays the skill again. Later ones leave it finished.
        if (replays++ == 0) {
            again->Reset();
            again->Play();
        }
    };
    Step();
    EXPECT_EQ(replays, 1);
    EXPECT_FALSE(again->isFinish);
    // The skill was still listed when its callback played it again, so a careless add would leave
    // two entries and step it twice.
    EXPECT_EQ(std::count(m->skillList.begin(), m->skillList.end(), again), 1);
}

}  // namespace

namespace {

// ---- scene components --------------------------------------------------------------------

TEST_F(SkillRuntimeTest, EffectPreviewStartsItsParticlesAfterItsDelay) {
    engine::RegisterParticleTypes();
    RegisterSkillTypes();
    auto go = GameObject::Create("Preview");
    auto ps = GameObject::Create("Sparks", go->transform());
    auto* system = ps->AddComponent<engine::ParticleSystem>();
    // Keeps the particles from starting on their own, so that playing can only come from the
    // preview.
    system->main.playOnAwake = false;
    auto* preview = go->AddComponent<EffectPreview>();
    // Called by hand. It gathers the particle systems below the object, so the child has to exist
    // before this line.
    preview->Awake();
    ASSERT_EQ(preview->_particles.size(), 1u);
    preview->effectDelay = 0.05f;
    system->Stop(false, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    // Two updates reach 0.04 s, still short of the 0.05 s delay.
    preview->FixedUpdate();
    preview->FixedUpdate();
    EXPECT_FALSE(preview->played);
    EXPECT_FALSE(system->isPlaying());
    preview->FixedUpdate();  // 0.06 s: past the delay
    EXPECT_TRUE(preview->played);
    EXPECT_TRUE(system->isPlaying());
    preview->Pause();
    EXPECT_TRUE(system->isPaused());
    // While paused the clock has to stand still exactly, so the delay does not run on behind a
    // pause.
    const float at = preview->currentTime;
    preview->FixedUpdate();
    EXPECT_EQ(preview->currentTime, at);
    preview->Resume();
    EXPECT_TRUE(system->isPlaying());
    // Starting over puts the clock back to 0 and clears played, so the delay has to pass again.
    preview->Play(false);
    EXPECT_FALSE(preview->played);
    EXPECT_EQ(preview->currentTime, 0);
    EXPECT_FALSE(preview->IsRootAnimationPlaying());  // no root animator
}

TEST_F(SkillRuntimeTest, SkillEditorHelperStepsTheSkillsAndClearsThemAtTheEnd) {
    RegisterSkillTypes();
    auto go = GameObject::Create("Editor");
    auto* helper = go->AddComponent<SkillEditorHelper>();
    auto s = Played(Data({}));
    // The helper drives the manager itself: two updates advance the skill by two steps of 0.02 s.
    helper->FixedUpdate();
    helper->FixedUpdate();
    EXPECT_NEAR(s->currentTime, 0.04, 1e-6);
    helper->Update();
    EXPECT_EQ(helper->numOfRunningSkill, 1);
    // Destroying the helper must leave no skill running, so it finishes them and empties the list.
    helper->OnDestroy();
    EXPECT_TRUE(s->isFinish);
    EXPECT_EQ(SkillManager::GetInstance()->RunningCount(), 0);
}

}  // namespace

namespace {

TEST_F(SkillRuntimeTest, PlayMoveSendsTheCastersUnitTowardTheTarget) {
    auto hero = Actor("Hero", {0, 0, 0});
    auto foe = Actor("Foe", {10, 0, 0});
    auto unit = std::make_shared<BaseController>();
    unit->SetSceneObject(hero.get());
    // PlayMove has to get from the source transform to the unit that moves it. The registered
    // controller, tied to the same scene object, makes that possible.
    ControllerManager::GetInstance()->Add("hero", unit);
    auto s = Skill::LoadFromData(Data({}));
    s->SetSource(hero->transform());
    s->SetTarget(foe->transform());
    // The z offset is how far to go toward the target: with 10 units between them, 2 gives a move
    // of (2, 0, 0), while a value near zero such as 0.005 means the full distance. A blink does
    // not start a walking move.
    const struct {
        MoveOffset type;
        float z;
        bool moves;
        Vector3 amount;
    } cases[] = {{MoveOffset::MoveToTarget, 2, true, {2, 0, 0}},
                 {MoveOffset::MoveToTarget, 0.005f, true, {10, 0, 0}},  // all the way
                 {MoveOffset::BlinkToTarget, 2, false, {}}};
    for (const auto& c : cases) {
        // The same unit serves all cases, so the previous move is wiped. Otherwise the blink case
        // would still see the unit moving.
        unit->moveState = BaseController::MoveState::None;
        unit->moveAmount = Vector3{};
        auto move = Def<MoveDefine>([&](MoveDefine& m) {
            m.moveType = c.type;
            m.offset = Vector3{0, 0, c.z};
            m.moveSpeed = 7;
        });
        s->PlayMove(*move);
        EXPECT_EQ(unit->IsMoving(), c.moves);
        if (c.moves) {
            EXPECT_NEAR(unit->moveAmount.x, c.amount.x, 1e-5);
            EXPECT_EQ(unit->currentMoveSpeed, 7);
        }
    }
    // A point target has no transform: no move.
    unit->moveState = BaseController::MoveState::None;
    s->SetTarget(Vector3{5, 0, 0});
    s->PlayMove(*Def<MoveDefine>());
    EXPECT_FALSE(unit->IsMoving());
    // The controller manager is shared, and this unit points at an actor that belongs to this
    // test.
    ControllerManager::GetInstance()->Remove("hero");
}

}  // namespace
