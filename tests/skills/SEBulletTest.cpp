// Bullets in a real physics world on a driven fixed step: flight by time and by speed, range,
// acceleration, the running delay (plain and attached), walls, hits once per object, the hit
// side mask, tracking and the turn limit, the height curve, OnDestroy children, bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "engine/log/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/DebugDraw.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "skills/ColliderHelper.h"
#include "skills/SEBullet.h"
#include "skills/SEElementEmitter.h"
#include "skills/SkillBindings.h"
#include "tests/skills/SkillTestSupport.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using namespace skilltest;

namespace {

// Fires single bullets through a skill and checks where they are, what they reach and when they
// end, step by step. The fixture plays the skill, records each reported hit and hands back the
// newest bullet from the manager's list, so tests can read its state directly. Most expectations
// follow from a fixed step of 0.02 s and a speed of 10, which give 0.2 units of progress a step.
// The drawn line begins 0.3 behind the start, so positions are interpolated over a slightly longer
// way than the distance that sets the timing.
constexpr int kEnemyLayer = 13;
constexpr int kPlayerLayer = 12;
constexpr int kWallLayer = 16;

// The hit records belong to the fixture and add up over every bullet fired in a test. A test that
// loops over cases and counts hits has to clear them at the start of each pass.
class SEBulletTest : public SkillWorldTest {
protected:
    void SetUp() override {
        SkillWorldTest::SetUp();
        engine::RegisterPhysicsTypes();
    }

    // The defaults make a target that a bullet cast from the player's side finds: layer 13 is the
    // opposite side of layer 12. Passing the player layer gives a unit that the same bullet flies
    // past.
    Ref<GameObject> Unit(const char* name, Vector3 at, int layer = kEnemyLayer, float radius = 0.5f) {
        Ref<GameObject> go = Actor(name, at);
        go->SetLayer(layer);
        go->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        return go;
    }
    Ref<GameObject> Box(const char* name, Vector3 at, Vector3 size, int layer) {
        Ref<GameObject> go = Actor(name, at);
        go->SetLayer(layer);
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
        return go;
    }

    // Plays a skill of one bullet from `source` at `target`, cast from the player's side;
    // hits are counted per object name.
    std::shared_ptr<SEBullet> Fire(std::shared_ptr<BulletDefine> def, Transform* source, Transform* target,
                                   double speed = 1) {
        // The skill is kept in the fixture, which is one of the owners that keep it alive. A test
        // about lifetime must reset this member before it can tell who else holds the skill.
        skill_ = Played(Data({def}), [&](Skill& s) {
            s.speed = speed;
            s.SetSource(source);
            s.SetTarget(target);
            s.layer = kPlayerLayer;  // after the source, which sets it from its own layer
            s.onHitCall = Callback<Transform*, Vector3>([this](Transform* t, Vector3 p) {
                ++hits[t->gameObject()->name()];
                hitOrder.push_back(t->gameObject()->name());
                hitPoints.push_back(p);
            });
        });
        // Playing a bullet puts it in the manager's list, so the last entry is the one just fired.
        // A refused bullet gives null only when no other bullet is in the list.
        auto& list = SkillManager::GetInstance()->bulletList;
        if (list.empty()) return nullptr;
        return std::dynamic_pointer_cast<SEBullet>(list.back());
    }

    // Steps until the flight is over; the number of steps, or -1.
    int StepsUntilOver(const SEBullet& b, int limit = 500) {
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (b.hit) return i;
        }
        return -1;
    }

    // Bullets in the manager's list not returned before (finished ones leave the list).
    std::vector<std::shared_ptr<SEBullet>> NewBullets() {
        std::vector<std::shared_ptr<SEBullet>> out;
        for (const auto& e : SkillManager::GetInstance()->bulletList)
            if (seen_.insert(e).second) out.push_back(std::dynamic_pointer_cast<SEBullet>(e));
        return out;
    }

    // Held, so a later bullet never reuses the address of one seen before.
    std::set<std::shared_ptr<SEBase>> seen_;
    std::shared_ptr<Skill> skill_;
    std::map<std::string, int> hits;
    std::vector<std::string> hitOrder;
    std::vector<Vector3> hitPoints;
};

// With no setter the define keeps its defaults, and several step counts rely on them: an untouched
// bullet covers 10 units in 50 steps, and 5 units in 25.
std::shared_ptr<BulletDefine> Bullet(std::function<void(BulletDefine&)> set = {}) { return Def<BulletDefine>(std::move(set)); }

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(SEBulletTest, HitSideMaskTable) {
    // The masks are single layer bits: 4096 is 1 << 12 and 8192 is 1 << 13. Layer 0 is treated
    // like layer 13, so its friendly mask is 8192 and its enemy mask 4096. Selection 3 and the
    // unknown values give 8192 whichever side casts.
    const struct {
        int layer, selection, mask;
    } cases[] = {
        {12, 0, 0},    {13, 0, 0},    {0, 0, 0},                     // None
        {12, 1, 4096}, {13, 1, 8192}, {0, 1, 8192},                  // Friendly
        {12, 2, 8192}, {13, 2, 4096}, {0, 2, 4096},                  // Enemy
        {12, 3, 8192}, {13, 3, 8192}, {12, 7, 8192}, {5, -1, 8192},  // All and unknown
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColliderHelper::GetColliderMask(c.layer, c.selection), c.mask) << c.layer << " " << c.selection;
}

TEST_F(SEBulletTest, ScriptsReadTheHitSideMask) {
    script::LuaState state;
    script::BindEngine(state.L());
    BindSkills(state.L());
    // A failed Lua assert raises an error that leaves DoString as an exception, so one check
    // covers the whole script. The last two lines want a wrong argument type reported with its
    // position and function name; the true passed to find makes it match plain text, not a
    // pattern.
    EXPECT_NO_THROW(state.DoString(R"(
        assert(ColliderHelper.GetColliderMask(12, 2) == 8192)
        assert(ColliderHelper.GetColliderMask(13, 2) == 4096)
        assert(ColliderHelper.GetColliderMask(12, 3) == 8192 and ColliderHelper.GetColliderMask(0, 0) == 0)
        local ok, err = pcall(ColliderHelper.GetColliderMask, 12, "x")
        assert(not ok and err:find("bad argument #2 to 'ColliderHelper.GetColliderMask'", 1, true), err)
    )"));
}

// Steps from Play to the end of the flight, for a target straight ahead on z.
TEST_F(SEBulletTest, FlightEndsOnTheStepItsModeAndDelayGive) {
    // Progress per step is 10 * 0.02 = 0.2 units, so 5 units take 25 steps. Doubled speed needs
    // 12.5, which rounds up to 13. From rest at 100 per second squared, 0.30 s covers 4.5 and 0.32
    // s covers 5.12, so step 16 arrives. A range of 8 takes 40 steps although the target is at 3.
    // A delay of 0.1 s adds five steps, while 0.01 s is shorter than one step and adds none.
    const struct {
        const char* name;
        bool timeMode;
        double time, skillSpeed, speedStart, speedAdd, range, runningDelay, targetZ;
        int steps;
        float endZ;
    } cases[] = {
        // 5 units at 10/s: progress is distance over 5 (not over the pulled-back 5.3).
        {"speed", false, 1, 1, 10, 0, 0, 0, 5, 25, 5},
        {"speed doubled by the skill", false, 1, 2, 10, 0, 0, 0, 5, 13, 5},
        {"acceleration", false, 1, 1, 0, 100, 0, 0, 5, 16, 5},
        {"range overrides the target's distance", false, 1, 1, 10, 0, 8, 0, 3, 40, 8},
        {"time", true, 0.5, 1, 10, 0, 0, 0, 5, 25, 5},
        {"time with skill speed", true, 0.5, 2, 10, 0, 0, 0, 5, 13, 5},
        {"delay 0.01 flies at once", false, 1, 1, 10, 0, 0, 0.01, 5, 25, 5},
        {"delay 0.02 waits a step", false, 1, 1, 10, 0, 0, 0.02, 5, 26, 5},
        {"delay 0.1 waits five steps", false, 1, 1, 10, 0, 0, 0.1, 5, 30, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<GameObject> from = Actor("From", {0, 0, 0});
        Ref<GameObject> to = Actor("To", {0, 0, static_cast<float>(c.targetZ)});
        auto b = Fire(Bullet([&](BulletDefine& d) {
                          d.timeMode = c.timeMode;
                          d.time = c.time;
                          d.speedStart = c.speedStart;
                          d.speedAdd = c.speedAdd;
                          d.range = c.range;
                          d.runningDelay = c.runningDelay;
                      }),
                      from->transform(), to->transform(), c.skillSpeed);
        ASSERT_TRUE(b);
        EXPECT_EQ(StepsUntilOver(*b), c.steps);
        // The end is exact even when the last step would overshoot: 13 steps of 0.4 make 5.2, yet
        // the bullet rests at 5.
        ExpectNear(b->position, {0, 0, c.endZ}, 1e-3f);
        // Without components the bullet is finished at once and dropped in the next step.
        Step();
        EXPECT_EQ(SkillManager::GetInstance()->FlyingBulletCount(), 0);
        engine::Object::DestroyImmediate(from.get());
        engine::Object::DestroyImmediate(to.get());
    }
}

// Start and aim use their offsets differently. The start is (1, 0, 0) plus the turned offset, (2,
// 0, 0); the aim takes just the height of its offset, (1, 2, 5). The distance is measured between
// these two points, before the 0.3 pull-back, so it is the length of (-1, 2, 5), about 5.48.
TEST_F(SEBulletTest, FlightLineStartsPulledBackAndFacesTheAim) {
    Ref<GameObject> from = Actor("From", {1, 0, 0});
    from->transform()->SetRotation(Quaternion::Euler({0, 90, 0}));
    Ref<GameObject> to = Actor("To", {1, 0, 5});
    // The offset is in the start actor's frame: (0, 0, 1) turned 90 degrees points along +x.
    auto b = Fire(Bullet([](BulletDefine& d) {
                      d.offset = {0, 0, 1};
                      d.targetOffset = {7, 2, 7};
                  }),
                  from->transform(), to->transform());
    ASSERT_TRUE(b);
    const Vector3 start{2, 0, 0};
    const Vector3 aim{1, 2, 5};  // only the offset's y reaches the aim point
    const Vector3 v = aim - start;
    ExpectNear(b->targetPoint, aim);
    EXPECT_NEAR(b->targetDistance, v.magnitude(), 1e-5);
    ExpectNear(b->startPoint, start - v.normalized() * 0.3f);
    ExpectNear(b->position, b->startPoint);
    EXPECT_LT(Quaternion::Angle(b->rotation, Quaternion::LookRotation(v)), 0.01f);
    EXPECT_EQ(b->GetPosition().x, b->position.x);
}

// With the target as its source, the bullet starts at z = 4 and aims at the caster, 4 / 0.2 = 20
// steps away. The side mask still comes from the skill's layer, not from the object the bullet
// starts at.
TEST_F(SEBulletTest, NonSponsorBulletFliesFromTheTargetBackToTheCaster) {
    Ref<GameObject> caster = Unit("Caster", {0, 0, 0}, kPlayerLayer);
    Ref<GameObject> enemy = Actor("Far", {0, 0, 4});
    auto b = Fire(Bullet([](BulletDefine& d) {
                      d.sourceType = TargetType::Target;
                      d.targetSelectoin = TargetSelectoin::Friendly;
                  }),
                  caster->transform(), enemy->transform());
    ASSERT_TRUE(b);
    ExpectNear(b->_sourceRoot->GetPosition(), {0, 0, 4});
    ExpectNear(b->targetPoint, {0, 0, 0});
    EXPECT_EQ(StepsUntilOver(*b), 20);
    // Friendly from the player's side is the player's layer: the caster is reached.
    EXPECT_EQ(hits["Caster"], 1);
}

// A bullet needs both ends. The skill here has a source but no target, so passing null for the
// target leaves nothing to aim at, and a refusal must not leave an entry in the manager's list.
TEST_F(SEBulletTest, MissingEndsAreRefusedAndNeverRegistered) {
    Ref<GameObject> from = Actor("From");
    auto s = Played(Data({}), [&](Skill& sk) { sk.SetSource(from->transform()); });
    EXPECT_EQ(s->PlayElement(Bullet(), std::make_shared<TransformLocation>(from->transform()), nullptr), nullptr);
    EXPECT_EQ(SkillManager::GetInstance()->FlyingBulletCount(), 0);
    // And directly, with no source.
    auto direct = std::make_shared<SEBullet>(s.get(), Bullet());
    EXPECT_FALSE(direct->Play(nullptr, std::make_shared<PointLocation>(Vector3{0, 0, 1})));
    EXPECT_EQ(SkillManager::GetInstance()->FlyingBulletCount(), 0);
}

TEST_F(SEBulletTest, EachObjectIsHitOnceAndTheBulletPassesThrough) {
    Ref<GameObject> from = Actor("From");
    Ref<GameObject> to = Actor("To", {0, 0, 10});
    // Long enough that the swept box touches it in many steps.
    Box("Long", {0, 0, 3}, {1, 1, 3}, kEnemyLayer);
    Unit("Second", {0, 0, 7});
    Unit("Friend", {0, 0, 5}, kPlayerLayer);
    Unit("Aside", {3, 0, 5});
    auto b = Fire(Bullet(), from->transform(), to->transform());
    ASSERT_TRUE(b);
    EXPECT_EQ(StepsUntilOver(*b), 50);
    EXPECT_EQ(hits["Long"], 1);
    EXPECT_EQ(hits["Second"], 1);
    // Uses count because reading a missing name with [] would add it to the map with a zero.
    EXPECT_EQ(hits.count("Friend"), 0u);
    EXPECT_EQ(hits.count("Aside"), 0u);
    ASSERT_EQ(hitOrder.size(), 2u);
    EXPECT_EQ(hitOrder[0], "Long");
    ExpectNear(hitPoints[1], {0, 0, 7});  // the hit object's position
    // The bullet's own list holds each struck object once, so its size matches the two reported
    // hits and not the number of overlapping steps.
    ASSERT_TRUE(b->hitList);
    EXPECT_EQ(b->hitList->size(), 2u);
    // The world's tally, for reports.
    EXPECT_EQ(SkillManager::GetInstance()->PlayedCount("Bullet"), 1);
    EXPECT_EQ(SkillManager::GetInstance()->HitCount("Bullet"), 2);
    EXPECT_EQ(SkillManager::GetInstance()->HitCount("Collide/Circle"), 0);
}

TEST_F(SEBulletTest, FlyingBulletsDrawTheirBoxAndTrailAsGizmos) {
    Ref<GameObject> from = Actor("From");
    Ref<GameObject> to = Actor("To", {0, 0, 10});
    auto b = Fire(Bullet(), from->transform(), to->transform());
    ASSERT_TRUE(b);
    Step(5);
    // Segments are counted just before drawing, so the difference is what this one call adds. The
    // trail comes last, which is why it can be read from the back.
    const std::size_t before = engine::DebugDraw::Segments().size();
    SkillManager::GetInstance()->DrawSkillGizmos();
    const auto& segments = engine::DebugDraw::Segments();
    ASSERT_EQ(segments.size(), before + 13) << "twelve box edges and the trail";
    const engine::DebugSegment& trail = segments.back();
    ExpectNear(trail.from, b->position);
    // The trail runs 0.8 backward from the bullet. This bullet flies straight along +z, so its
    // tail differs in z alone.
    ExpectNear(trail.to, b->position - Vector3{0, 0, 0.8f});
    StepsUntilOver(*b);
    const std::size_t after = engine::DebugDraw::Segments().size();
    SkillManager::GetInstance()->DrawSkillGizmos();
    EXPECT_EQ(engine::DebugDraw::Segments().size(), after) << "a finished bullet draws nothing";
}

TEST_F(SEBulletTest, WallStopsAfterTheEnemyOfTheSameStepUnlessIgnored) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignoring walls" : "stopped by walls");
        hits.clear();
        Ref<GameObject> from = Actor("From");
        Ref<GameObject> to = Actor("To", {0, 0, 10});
        Ref<GameObject> enemy = Unit("Enemy", {0, 0, 3});
        Ref<GameObject> wall = Box("Wall", {0, 0, 3.6f}, {4, 4, 0.2f}, kWallLayer);
        // 2 units per step: step 2 sweeps 1.76 -> 3.82 through the enemy and the wall.
        auto b = Fire(Bullet([ignore](BulletDefine& d) {
                          d.speedStart = 100;
                          d.igroneSceneCollider = ignore;
                      }),
                      from->transform(), to->transform());
        ASSERT_TRUE(b);
        Step();
        EXPECT_FALSE(b->hit);
        Step();
        EXPECT_EQ(hits["Enemy"], 1);
        EXPECT_EQ(b->hit, !ignore);
        if (!ignore) ExpectNear(b->position, {0, 0, 3.82f}, 1e-3f);
        else EXPECT_EQ(StepsUntilOver(*b), 3);
        // The colliders must be gone before the next pass, or its bullet would meet two enemies
        // and two walls. The two steps after this let the finished bullet leave the list.
        for (GameObject* go : {from.get(), to.get(), enemy.get(), wall.get()}) engine::Object::DestroyImmediate(go);
        Step(2);
    }
}

TEST_F(SEBulletTest, OnDestroyChildrenStartOnceWhereTheBulletStopped) {
    Ref<GameObject> from = Actor("From");
    Ref<GameObject> to = Actor("To", {0, 0, 10});
    Box("Wall", {0, 0, 3.6f}, {4, 4, 0.2f}, kWallLayer);
    auto def = Bullet([](BulletDefine& d) { d.speedStart = 100; });
    // The child is a bullet too: it starts at the point it is given, so its start is visible.
    auto splash = Bullet([](BulletDefine& d) {
        d.bornType = BornType::OnDestroy;
        // The child starts at 3.82, and its line is pulled back 0.3 to about 3.52, inside the wall
        // around z = 3.6. Ignoring walls keeps the child from being stopped by the same wall.
        d.igroneSceneCollider = true;
    });
    def->subDefine.push_back(splash);
    auto b = Fire(def, from->transform(), to->transform());
    ASSERT_TRUE(b);
    // Marks the parent as seen, so that the next call returns the child alone.
    NewBullets();
    Step(2);
    ASSERT_TRUE(b->hit);
    auto made = NewBullets();
    ASSERT_EQ(made.size(), 1u);
    // A wall stops it after it moved: the end of that step.
    ExpectNear(made[0]->_sourceRoot->GetPosition(), {0, 0, 3.82f}, 1e-3f);
    // Further stops, with either argument, must not start the children again: the flight already
    // ended at the wall and started them once.
    b->Stop(false);
    b->Stop(true);
    EXPECT_TRUE(NewBullets().empty());
}

// Checks the two start points a child can get. On a hit it is the struck object's position, z = 2,
// and not the point of contact. On arrival it is where the bullet stood after step 24: progress 24
// * 0.2 / 5 = 0.96 on the line from -0.3 to 5, so z = 4.788.
TEST_F(SEBulletTest, OnDestroyAtTheEndPointAndOnHitAtTheObjectHit) {
    Ref<GameObject> from = Actor("From");
    Ref<GameObject> to = Actor("To", {0, 0, 5});
    Unit("Enemy", {0, 0, 2});
    auto def = Bullet();
    def->subDefine.push_back(Bullet([](BulletDefine& d) { d.bornType = BornType::OnHit; }));
    def->subDefine.push_back(Bullet([](BulletDefine& d) { d.bornType = BornType::OnDestroy; }));
    auto b = Fire(def, from->transform(), to->transform());
    ASSERT_TRUE(b);
    std::vector<Vector3> starts;
    NewBullets();
    // The list is polled after each step so that the starts are stored in the order the children
    // appear. The limit of 30 leaves room for the 25 steps of the flight.
    for (int i = 0; i < 30 && !b->hit; ++i) {
        Step();
        for (const auto& made : NewBullets()) starts.push_back(made->_sourceRoot->GetPosition());
    }
    ASSERT_EQ(starts.size(), 2u);
    ExpectNear(starts[0], {0, 0, 2});  // the enemy's transform
    // The last step stops before moving: the end of the step before the last.
    ExpectNear(starts[1], Vector3::Lerp({0, 0, -0.3f}, {0, 0, 5}, 24 * 0.2f / 5), 1e-3f);
}

// After five steps the target jumps from straight ahead to the side, a turn of nearly 90 degrees.
// At 10 degrees a step that takes about nine steps, so twenty show both the limit being reached
// and the turn ending. Without looking at the target the bullet still flies to the new aim but
// keeps its first rotation.
TEST_F(SEBulletTest, TrackingReaimsAndTheTurnIsLimitedPerStep) {
    for (bool look : {true, false}) {
        SCOPED_TRACE(look ? "looking" : "not looking");
        Ref<GameObject> from = Actor("From");
        Ref<GameObject> to = Actor("To", {0, 0, 10});
        auto b = Fire(Bullet([look](BulletDefine& d) {
                          d.track = true;
                          d.lookAtTarget = look;
                          d.speedStart = 5;
                          d.maxDegreesDelta = 10;
                      }),
                      from->transform(), to->transform());
        ASSERT_TRUE(b);
        const Quaternion initial = b->rotation;
        Step(5);
        to->transform()->SetPosition({10, 0, 0});
        Quaternion prev = b->rotation;
        float largest = 0;
        for (int i = 0; i < 20; ++i) {
            Step();
            largest = std::max(largest, Quaternion::Angle(prev, b->rotation));
            EXPECT_LE(Quaternion::Angle(prev, b->rotation), 10.01f);
            prev = b->rotation;
        }
        ExpectNear(b->targetPoint, {10, 0, 0});
        // Re-aiming measures the distance from the pulled-back start point, unlike the launch,
        // which measures from the point before the pull-back.
        EXPECT_NEAR(b->targetDistance, Vector3::Distance({10, 0, 0}, b->startPoint), 1e-4);
        EXPECT_GT(b->position.x, 1.0f);  // heading for the moved target
        if (look) EXPECT_NEAR(largest, 10.0f, 0.01f);
        else EXPECT_LT(Quaternion::Angle(initial, b->rotation), 1e-3f);
        engine::Object::DestroyImmediate(from.get());
        engine::Object::DestroyImmediate(to.get());
        // The flight is not over: 25 steps of 0.1 cover 2.5 of 10 units. Emptying the list keeps
        // this bullet out of the next pass.
        SkillManager::GetInstance()->bulletList.clear();
    }
}

// The curve is multiplied by the given height if that is positive, and otherwise by the flight
// distance. The distance used is 5, from start to target, not the 5.3 of the drawn line, so
// heights 0 and -1 both peak at 5.
TEST_F(SEBulletTest, HeightCurveScalesByItsHeightOrTheFlightDistance) {
    const struct {
        double height;
        float peak;
    } cases[] = {{3, 3}, {0, 5}, {-1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Ref<GameObject> from = Actor("From");
        Ref<GameObject> to = Actor("To", {0, 0, 5});
        auto b = Fire(Bullet([&](BulletDefine& d) {
                          d.timeMode = true;
                          d.time = 1;
                          d.useYCurve = true;
                          d.yCuverHeight = c.height;
                          d.yCuver = engine::AnimationCurve({{0, 0}, {0.5f, 1}, {1, 0}});
                      }),
                      from->transform(), to->transform());
        ASSERT_TRUE(b);
        // 25 steps are 0.5 s of a 1 s flight, exactly where the curve has its top key of 1. Height
        // is added to y alone; z still follows the line, -0.3 + 5.3 * 0.5 = 2.35.
        Step(25);  // progress 0.5
        EXPECT_NEAR(b->trackPercent, 0.5, 1e-5);
        EXPECT_NEAR(b->position.y, c.peak, 1e-3f);
        EXPECT_NEAR(b->position.z, -0.3f + 5.3f * 0.5f, 1e-3f);
        engine::Object::DestroyImmediate(from.get());
        engine::Object::DestroyImmediate(to.get());
        SkillManager::GetInstance()->bulletList.clear();
    }
}

// While it waits, an attached bullet's visual is a child of the start actor, so it moves with the
// actor. When the wait ends the visual is detached and the flight line is worked out anew from
// where the actor is by then, not from where it was at launch.
TEST_F(SEBulletTest, AttachedWaitKeepsTheVisualOnTheBoneThenFliesFromIt) {
    Ref<GameObject> from = Actor("From");
    Ref<GameObject> to = Actor("To", {0, 1, 10});
    Ref<GameObject> visual = Actor("Visual", {50, 50, 50});
    auto b = Fire(Bullet([](BulletDefine& d) {
                      d.attach = true;
                      d.runningDelay = 0.1;
                      d.offset = {0, 1, 0};
                  }),
                  from->transform(), to->transform());
    ASSERT_TRUE(b);
    ExpectNear(b->position, {0, 1, 0});  // where a visual loaded now appears
    // The visual is handed over after launch, as when loading takes time. It begins far away, so
    // the checks below can pass only if the bullet itself moves it to the bone.
    b->OnRendererLoaded(visual->transform());
    Step();
    EXPECT_EQ(visual->transform()->parent(), from->transform());
    ExpectNear(visual->transform()->localPosition(), {0, 1, 0});
    from->transform()->SetPosition({2, 0, 0});
    Step();
    ExpectNear(visual->transform()->position(), {2, 1, 0});
    Step(3);  // the wait ends in its fifth step
    EXPECT_EQ(visual->transform()->parent(), nullptr);
    EXPECT_FALSE(b->attach);
    // The actor now stands at (2, 0, 0), so with the offset the start is (2, 1, 0). The step that
    // ends the wait only sets up this line; the visual sits on its start point, and progress
    // begins with the next step.
    const Vector3 v = Vector3{0, 1, 10} - Vector3{2, 1, 0};
    ExpectNear(b->startPoint, Vector3{2, 1, 0} - v.normalized() * 0.3f);
    EXPECT_NEAR(b->targetDistance, v.magnitude(), 1e-4);
    ExpectNear(visual->transform()->position(), b->startPoint);
    Step();
    ExpectNear(visual->transform()->position(), b->position);
    EXPECT_GT(b->trackPercent, 0);
}

TEST_F(SEBulletTest, UnattachedWaitPlacesOnceAtTheBone) {
    Ref<GameObject> from = Actor("From");
    Ref<GameObject> to = Actor("To", {0, 0, 10});
    Ref<GameObject> visual = Actor("Visual", {0, 1, 0});
    auto b = Fire(Bullet([](BulletDefine& d) {
                      d.runningDelay = 0.1;
                      d.offset = {0, 1, 0};
                  }),
                  from->transform(), to->transform());
    ASSERT_TRUE(b);
    b->OnRendererLoaded(visual->transform());
    from->transform()->SetPosition({2, 0, 0});
    // Four steps are still inside the wait of five. The actor has moved by now, but a visual that
    // is not attached must stay where it was placed.
    Step(4);
    ExpectNear(visual->transform()->position(), {0, 1, 0});
    EXPECT_EQ(visual->transform()->parent(), nullptr);
    Step();
    // The flight starts from the bone where it is now.
    ExpectNear(b->startPoint + (Vector3{0, 0, 10} - Vector3{2, 1, 0}).normalized() * 0.3f, {2, 1, 0});
}

// Zero time at zero skill speed makes progress 0 / 0, which is NaN. NaN compares false with every
// number, so a plain test for progress reaching 1 would never end such a flight; it has to be
// caught in the first step.
TEST_F(SEBulletTest, NonFiniteFlightStopsWithAWarning) {
    engine::ScopedLogCapture log;
    Ref<GameObject> from = Actor("From");
    Ref<GameObject> to = Actor("To", {0, 0, 5});
    // No time at no speed: progress would be 0 / 0.
    auto b = Fire(Bullet([](BulletDefine& d) {
                      d.timeMode = true;
                      d.time = 0;
                  }),
                  from->transform(), to->transform(), 0);
    ASSERT_TRUE(b);
    Step();
    EXPECT_TRUE(b->hit);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Skill bullet stopped: its flight is not finite"));
    Step();
    EXPECT_EQ(SkillManager::GetInstance()->FlyingBulletCount(), 0);
}

// Each coordinate is finite as a float, whose limit is about 3.4e38, but a sum or difference of
// two of them, 6e38, is not. The first bullet overflows at its start and is refused before it is
// listed. The second is valid when fired and overflows only once its line is built after the wait.
TEST_F(SEBulletTest, AFlightLineThatIsNotFiniteIsRefusedOrStoppedAtOnce) {
    engine::ScopedLogCapture log;
    Ref<GameObject> from = Actor("From", {3e38f, 0, 0});
    Ref<GameObject> to = Actor("To", {0, 0, 5});
    // The start overflows: bone at 3e38 plus an offset of 3e38.
    EXPECT_FALSE(Fire(Bullet([](BulletDefine& d) { d.offset = {3e38f, 0, 0}; }), from->transform(), to->transform()));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Skill bullet refused: its start is not a finite point"));
    EXPECT_EQ(SkillManager::GetInstance()->FlyingBulletCount(), 0);
    // A waiting bullet whose target runs off to where the line overflows stops as it starts.
    from->transform()->SetPosition({0, 0, 0});
    auto b = Fire(Bullet([](BulletDefine& d) { d.runningDelay = 0.1; }), from->transform(), to->transform());
    ASSERT_TRUE(b);
    to->transform()->SetPosition({-3e38f, 0, 0});
    from->transform()->SetPosition({3e38f, 0, 0});
    // The wait of 0.1 s ends in the fifth step, which is also when the line between the two far
    // ends is first worked out and found infinite.
    Step(5);
    EXPECT_TRUE(b->hit);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Skill bullet stopped: its flight is not finite"));
}

TEST_F(SEBulletTest, ABulletLivingWithItsParentGoesWithItsSkillWhenCleared) {
    Ref<GameObject> from = Actor("From");
    Ref<GameObject> to = Actor("To", {0, 0, 50});
    // A looping emitter never ends by itself; its bullet child lives as long as it does.
    auto emitter = Def<ElementEmitterDefine>([](ElementEmitterDefine& d) { d.isLoop = true; });
    emitter->subDefine.push_back(Bullet([](BulletDefine& b) { b.useParentLife = true; }));
    std::weak_ptr<Skill> skill;
    {
        auto s = Played(Data({emitter}), [&](Skill& k) {
            k.SetSource(from->transform());
            k.SetTarget(to->transform());
        });
        skill = s;
        ASSERT_EQ(SkillManager::GetInstance()->FlyingBulletCount(), 1);
        Step(3);
        SkillManager::GetInstance()->Clear();
    }
    // An ended bullet stays in the list until the next step removes it, so the count is checked
    // after one more step.
    Step();
    EXPECT_EQ(SkillManager::GetInstance()->FlyingBulletCount(), 0);
    EXPECT_TRUE(skill.expired()) << "no bullet and skill keeping each other";
    // A bullet child that lives with its parent in a skill kept running: it flies on after
    // the skill is cleared, and once it lands neither keeps the other.
    auto loop = Def<ElementEmitterDefine>([](ElementEmitterDefine& d) {
        d.isLoop = true;
        d.useParentLife = true;  // a stop does not end it
    });
    loop->subDefine.push_back(Bullet([](BulletDefine& b) { b.useParentLife = true; }));
    {
        auto s = Played(Data({loop}), [&](Skill& k) {
            k.SetSource(from->transform());
            k.SetTarget(to->transform());
        });
        skill = s;
        SkillManager::GetInstance()->Clear();
    }
    ASSERT_EQ(SkillManager::GetInstance()->FlyingBulletCount(), 1);
    // The flight of 50 units takes 250 steps at 0.2 each, so 300 are enough to land and be removed
    // from the list.
    Step(300);
    EXPECT_EQ(SkillManager::GetInstance()->FlyingBulletCount(), 0);
    EXPECT_TRUE(skill.expired()) << "a landed bullet lets go of its skill";
}

// A size of zero is still a valid box, a point that can lie inside the enemy, so it hits. A
// negative size finds nothing, yet the flight itself is unaffected and takes the usual 25 steps.
TEST_F(SEBulletTest, NegativeSizeFindsNothingAndTinySizeStillHits) {
    for (float side : {-0.1f, 0.0f}) {
        SCOPED_TRACE(side);
        hits.clear();
        Ref<GameObject> from = Actor("From");
        Ref<GameObject> to = Actor("To", {0, 0, 5});
        Ref<GameObject> enemy = Unit("Enemy", {0, 0, 2});
        auto b = Fire(Bullet([side](BulletDefine& d) { d.colliderSize = {side, side, side}; }), from->transform(),
                      to->transform());
        ASSERT_TRUE(b);
        EXPECT_EQ(StepsUntilOver(*b), 25);
        EXPECT_EQ(hits["Enemy"], side < 0 ? 0 : 1);
        for (GameObject* go : {from.get(), to.get(), enemy.get()}) engine::Object::DestroyImmediate(go);
    }
}

// The list is filled by adding one bullet again and again, since the cap counts entries and not
// distinct bullets. Three refused plays of one skill must log a single warning, so that a skill
// firing at the cap does not flood the log.
TEST_F(SEBulletTest, FlyingBulletCapRefusesWithOneWarningPerSkill) {
    engine::ScopedLogCapture log;
    Ref<GameObject> from = Actor("From");
    Ref<GameObject> to = Actor("To", {0, 0, 5});
    SkillManager* m = SkillManager::GetInstance();
    auto filler = Fire(Bullet(), from->transform(), to->transform());
    ASSERT_TRUE(filler);
    while (m->FlyingBulletCount() < SEBullet::kMaxFlyingBullets) m->AddBullet(filler);
    auto s = Played(Data({}), [&](Skill& sk) {
        sk.SetSource(from->transform());
        sk.SetTarget(to->transform());
    });
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->PlayElement(Bullet(), nullptr, nullptr), nullptr);
    EXPECT_EQ(m->FlyingBulletCount(), SEBullet::kMaxFlyingBullets);
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 1u);
    // Shrinking the list makes room again, which shows that a skill refused earlier is not barred
    // for good.
    m->bulletList.resize(1);
    EXPECT_NE(s->PlayElement(Bullet(), nullptr, nullptr), nullptr);
}

TEST_F(SEBulletTest, BulletOutlivesItsSkillAndClear) {
    Ref<GameObject> from = Actor("From");
    Ref<GameObject> to = Actor("To", {0, 0, 5});
    Unit("Enemy", {0, 0, 4});
    auto def = Bullet();
    def->subDefine.push_back(Bullet([](BulletDefine& d) { d.bornType = BornType::OnHit; }));
    auto b = Fire(def, from->transform(), to->transform());
    ASSERT_TRUE(b);
    // Once the fixture's reference is reset and the manager cleared, the bullet is what keeps the
    // skill alive. The weak pointer shows this without adding an owner of its own.
    std::weak_ptr<Skill> weak = skill_;
    skill_.reset();
    SkillManager::GetInstance()->Clear();
    // The bullet keeps its skill, so its hit children still play.
    int steps = 0;
    for (; steps < 30 && hits["Enemy"] == 0; ++steps) Step();
    EXPECT_EQ(hits["Enemy"], 1);
    EXPECT_FALSE(weak.expired());
    // The two entries are the bullet, which flies on after its hit, and the child that the hit
    // started.
    EXPECT_EQ(SkillManager::GetInstance()->FlyingBulletCount(), 2);
    // Steps before and after the hit add up to 5 / 0.2 = 25, so neither the hit nor the cleared
    // skill changes the length of the flight.
    EXPECT_EQ(steps + StepsUntilOver(*b), 25);
}

}  // namespace
