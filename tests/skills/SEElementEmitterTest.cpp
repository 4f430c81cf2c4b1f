// Emitters: volley timing, spread and random angles, bullet-feature lanes and the volley cap.
// Their OnHit children are bullets; a probe kind in place of the bullet records where each
// one would fly from and to.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/log/Debug.h"
#include "engine/math/Random.h"
#include "skills/SEBullet.h"
#include "skills/SEElementEmitter.h"
#include "tests/skills/SkillTestSupport.h"

using engine::Quaternion;
using engine::Vector3;
using namespace skilltest;

namespace {

struct Shot {
    Vector3 from, to;
    float yaw;  // of the target location
};

// The factory hands a probe just the skill and the definition, so the fixture's list is reached
// through this pointer. It must be set before a probe plays, as Play does not check it.
std::vector<Shot>* g_shots = nullptr;

class ShotProbe : public SEBase {
public:
    using SEBase::SEBase;
    bool Play(LocationPtr source, LocationPtr target) override {
        g_shots->push_back({source->GetPosition(), target->GetPosition(), target->GetRotation().eulerAngles().y});
        // Refusing to play keeps the probe out of the running elements, so the count falls to 0 as
        // soon as the emitter itself is gone.
        return false;
    }
};

// Brings an angle from -720 up into 0 to 360, so -30 and 330 compare equal. Angles just either
// side of 0 would still land far apart; the yaws compared here, 45 to 135, stay clear of that
// seam.
float Yaw(float deg) { return std::fmod(deg + 720.0f, 360.0f); }

class SEElementEmitterTest : public SkillWorldTest {
protected:
    void SetUp() override {
        SkillWorldTest::SetUp();
        g_shots = &shots_;
        // The kind table outlives the test, so this replaces the bullet for whatever runs later as
        // well, until TearDown registers SEBullet again.
        SEBase::RegisterKind(SkillElemType::Bullet, [](Skill* s, const std::shared_ptr<EBaseDefine>& d) -> std::shared_ptr<SEBase> {
            return std::make_shared<ShotProbe>(s, d);
        });
        caster_ = Actor("Caster", {1, 0, 2});
        caster_->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
        // The foe stands along +z while the caster faces +x. A shot aimed at the target instead of
        // along the caster's yaw would land in the wrong place.
        foe_ = Actor("Foe", {1, 0, 12});
    }
    void TearDown() override {
        SEBase::RegisterKind(SkillElemType::Bullet, [](Skill* s, const std::shared_ptr<EBaseDefine>& d) -> std::shared_ptr<SEBase> {
            return std::make_shared<SEBullet>(s, d);
        });
        g_shots = nullptr;
        SkillWorldTest::TearDown();
    }
    std::shared_ptr<Skill> Cast(std::function<void(ElementEmitterDefine&)> set, int features = 0) {
        auto emitter = Def<ElementEmitterDefine>(set);
        // A single child per emitter, so the number of recorded shots is the number of bullets in
        // the volley.
        emitter->subDefine.push_back(Def<BulletDefine>([](BulletDefine& b) { b.bornType = BornType::OnHit; }));
        return Played(Data({emitter}), [&](Skill& s) {
            s.SetSource(caster_->transform());
            s.SetTarget(foe_->transform());
            s.bulletFeature = features;
        });
    }
    std::shared_ptr<SEElementEmitter> Emitter(const Skill& s) {
        return s._elementList.empty() ? nullptr : std::dynamic_pointer_cast<SEElementEmitter>(s._elementList.front());
    }

    std::vector<Shot> shots_;
    engine::Ref<engine::GameObject> caster_, foe_;
};

// The level is how many of a group's bits are set, not which ones: 2 | 4 is level 2 without bit 1.
// 17 | 256 holds one bit of each group, and 8, 128 and 2048 belong to none of the three.
TEST(BulletFeatureLevelTest, CountsTheBitsOfEachGroup) {
    const struct {
        int flags;
        int repeat, forward, slant;
    } cases[] = {{0, 0, 0, 0},     {1, 1, 0, 0},     {2 | 4, 2, 0, 0}, {1 | 2 | 4, 3, 0, 0},
                 {16 | 32, 0, 2, 0}, {256, 0, 0, 1},   {256 | 512 | 1024, 0, 0, 3},
                 {17 | 256, 1, 1, 1}, {8 | 128 | 2048, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(BulletFeatureLevel(c.flags, BulletFeature::Repeat), c.repeat);
        EXPECT_EQ(BulletFeatureLevel(c.flags, BulletFeature::Forward), c.forward);
        EXPECT_EQ(BulletFeatureLevel(c.flags, BulletFeature::Slant), c.slant);
    }
}

// The first volley comes on step 2, not at Play. With 0.5 s at 0.02 s a step the next ones follow
// 25 steps apart, at 27 and 52, and the emitter leaves the list one step after the last. With no
// volleys to fire it is gone after step 1.
TEST_F(SEElementEmitterTest, VolleysFireOnTheirStepsAndTheEmitterEndsAfterTheLast) {
    const struct {
        int times;
        double interval;
        int features;
        std::vector<int> volleySteps;
        int endStep;  // the step after which the emitter is gone
    } cases[] = {
        {2, 0.5, 1, {2, 27, 52}, 53},  // Repeat adds a third volley, 25 steps apart
        {1, 0, 0, {2}, 3},
        {3, 0, 0, {2, 3, 4}, 5},  // no interval: one volley a step
        {0, 0.1, 0, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        shots_.clear();
        auto s = Cast(
            [&](ElementEmitterDefine& d) {
                d.emitterTimes = c.times;
                d.emitterInterval = c.interval;
                d.emitterCount = 1;
            },
            c.features);
        ASSERT_TRUE(Emitter(*s));
        EXPECT_TRUE(shots_.empty()) << "nothing fires at the start";
        std::vector<int> steps;
        int end = 0;
        // Runs until the emitter leaves the list. If it never does, end stays 0 after 80 steps and
        // the comparison below fails.
        for (int step = 1; step <= 80 && end == 0; ++step) {
            const std::size_t before = shots_.size();
            Step();
            if (shots_.size() > before) steps.push_back(step);
            if (s->RunningElementCount() == 0) end = step;
        }
        EXPECT_EQ(steps, c.volleySteps);
        EXPECT_EQ(end, c.endStep);
        s->Stop(true);
    }
}

// The range of 60 degrees is split into one gap fewer than there are shots: three shots give 60 /
// 2 = 30 degrees a gap, so -30, 0 and 30. Per volley the shot's place in the volley picks the
// angle; otherwise it is the volley's place in the run.
TEST_F(SEElementEmitterTest, AnglesSpreadOverAVolleyOrTurnFromVolleyToVolley) {
    const struct {
        bool perVolley;  // resetDegPerEmitter
        int times, count;
        std::vector<float> angles;
    } cases[] = {
        {true, 1, 3, {-30, 0, 30}},
        {false, 3, 1, {-30, 0, 30}},
        {true, 1, 1, {-30}},  // a divisor of 0 counts as 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perVolley);
        shots_.clear();
        auto s = Cast([&](ElementEmitterDefine& d) {
            d.emitterTimes = c.times;
            d.emitterCount = c.count;
            d.minDeg = -30;
            d.maxDeg = 30;
            d.minRadiu = 2;
            d.resetDegPerEmitter = c.perVolley;
        });
        Step(10);
        ASSERT_EQ(shots_.size(), c.angles.size());
        for (std::size_t i = 0; i < c.angles.size(); ++i) {
            const float yaw = 90 + c.angles[i];  // relative to the caster's yaw
            // The target lies minRadiu = 2 from the caster along the shot's yaw. For -30 the yaw
            // is 60, giving (1.732, 0, 1) from the caster, so about (2.732, 0, 3).
            const Vector3 expected = Vector3{1, 0, 2} + Quaternion::Euler(0, yaw, 0) * Vector3{0, 0, 2};
            EXPECT_LT(Vector3::Distance(shots_[i].to, expected), 1e-4f) << i;
            EXPECT_NEAR(Yaw(shots_[i].yaw), Yaw(yaw), 1e-3f) << i;
            EXPECT_LT(Vector3::Distance(shots_[i].from, Vector3{1, 0, 2}), 1e-5f) << "from the skill's source";
        }
        s->Stop(true);
    }
}

TEST_F(SEElementEmitterTest, RandomAnglesAndDistancesStayInTheirRanges) {
    // A fixed seed makes the 200 draws the same on each run, so the spread checks at the end
    // cannot fail by chance.
    engine::Random::InitState(7);
    auto s = Cast([](ElementEmitterDefine& d) {
        d.emitterCount = 200;
        d.randomDeg = true;
        d.minDeg = -45;
        d.maxDeg = 45;
        d.randomDist = true;
        d.minRadiu = 1;
        d.maxRadiu = 4;
    });
    Step(3);
    ASSERT_EQ(shots_.size(), 200u);
    float lowDeg = 1e9f, highDeg = -1e9f, lowDist = 1e9f, highDist = -1e9f;
    for (const Shot& shot : shots_) {
        const Vector3 v = shot.to - Vector3{1, 0, 2};
        const float dist = v.magnitude();
        // Yaw is measured from +z toward +x, hence x before z. Taking off the caster's 90 leaves
        // the angle within the emitter's own range.
        const float rel = std::atan2(v.x, v.z) * engine::Mathf::Rad2Deg - 90;
        lowDeg = std::min(lowDeg, rel), highDeg = std::max(highDeg, rel);
        lowDist = std::min(lowDist, dist), highDist = std::max(highDist, dist);
    }
    EXPECT_GE(lowDeg, -45.01f);
    EXPECT_LE(highDeg, 45.01f);
    EXPECT_GE(lowDist, 0.999f);
    EXPECT_LE(highDist, 4.001f);
    // Spread over the range, not one value.
    EXPECT_LT(lowDeg, -30);
    EXPECT_GT(highDeg, 30);
    EXPECT_LT(lowDist, 1.5f);
    EXPECT_GT(highDist, 3.5f);
}

// Straight lanes are 0.25 apart and centred: two sit at -0.125 and 0.125, three at -0.25, 0 and
// 0.25. Each slant level adds a lane at -45 and one at 45 degrees. These start at the first
// straight lane's offset and move out by 0.25 a level, so three levels alone give 0, 0.25 and 0.5.
TEST_F(SEElementEmitterTest, BulletFeaturesFireStraightAndSlantedLanes) {
    // The caster faces +x: its side axis is -z. A lane: side offset along its own side axis,
    // and its yaw relative to the caster's.
    struct Lane {
        float side, turn;
    };
    const struct {
        int features;
        std::vector<Lane> lanes;
    } cases[] = {
        {16 | 256, {{-0.125f, 0}, {0.125f, 0}, {-0.125f, -45}, {-0.125f, 45}}},
        {16 | 32, {{-0.25f, 0}, {0, 0}, {0.25f, 0}}},
        {256 | 512 | 1024, {{0, 0}, {0, -45}, {0.25f, -45}, {0.5f, -45}, {0, 45}, {0.25f, 45}, {0.5f, 45}}},
        {1, {{0, 0}}},  // Repeat alone: one straight lane (and an extra volley)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.features);
        shots_.clear();
        auto s = Cast([](ElementEmitterDefine& d) { d.minRadiu = 3; }, c.features);
        // Two steps reach the first volley and no further, so the extra volley from Repeat is not
        // in the count.
        Step(2);
        ASSERT_EQ(shots_.size(), c.lanes.size());
        const Vector3 source{1, 0, 2};
        for (std::size_t i = 0; i < c.lanes.size(); ++i) {
            // The side offset turns with the lane's own yaw. For a straight lane a side of 0.125
            // runs along -z, so the shot starts at (1, 0, 1.875).
            const Quaternion yaw = Quaternion::Euler(0, 90 + c.lanes[i].turn, 0);
            const Vector3 from = source + yaw * Vector3{c.lanes[i].side, 0, 0};
            const Vector3 aim = c.lanes[i].turn == 0 ? Vector3{3, 0, 0} : yaw * Vector3{0, 0, 3};
            EXPECT_LT(Vector3::Distance(shots_[i].from, from), 1e-4f) << i;
            EXPECT_LT(Vector3::Distance(shots_[i].to, from + aim), 1e-4f) << i;
            EXPECT_NEAR(Yaw(shots_[i].yaw), Yaw(90 + c.lanes[i].turn), 1e-3f) << i;
        }
        s->Stop(true);
    }
}

TEST_F(SEElementEmitterTest, LoopingEmitterFiresUntilItsSkillStops) {
    auto s = Cast([](ElementEmitterDefine& d) {
        d.isLoop = true;
        d.emitterTimes = 1;
        d.emitterInterval = 0;
    });
    // The first volley is on step 2, so 50 steps give 49 shots. Looping sets aside the limit of
    // one volley.
    Step(50);
    EXPECT_EQ(shots_.size(), 49u);
    auto e = Emitter(*s);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->finish);
    s->Stop(true);
    EXPECT_TRUE(e->finish);
    Step(10);
    EXPECT_EQ(shots_.size(), 49u);
}

// The cap of 1024 counts shots over all lanes of a volley. Three Forward levels give 4 straight
// lanes and three Slant levels 6 slanted ones, so 300 bullets would make 3000 shots. Exactly 1024
// still fits and brings no warning.
TEST_F(SEElementEmitterTest, AVolleyPlaysAtMostTheCapWithOneWarning) {
    engine::ScopedLogCapture log;
    const struct {
        int count, features;
        std::size_t shots, warnings;
    } cases[] = {{5000, 0, 1024, 1}, {300, 16 | 32 | 64 | 256 | 512 | 1024, 1024, 1}, {1024, 0, 1024, 0}, {100, 0, 100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        shots_.clear();
        // The capture spans the whole table, so just the warnings added by this case are counted.
        const std::size_t warnings = log->Texts(engine::LogLevel::Warning).size();
        auto s = Cast(
            [&](ElementEmitterDefine& d) {
                d.emitterCount = c.count;
                d.emitterTimes = 2;
            },
            c.features);
        // Reaches both volleys, on steps 2 and 3.
        Step(3);
        EXPECT_EQ(shots_.size(), c.shots * 2);
        const std::size_t added = log->Texts(engine::LogLevel::Warning).size() - warnings;
        EXPECT_EQ(added, c.warnings) << "one warning per emitter, not per volley";
        s->Stop(true);
    }
}

}  // namespace

namespace {

TEST_F(SEElementEmitterTest, ASkillKeepsAtMostItsCapOfRunningElements) {
    engine::ScopedLogCapture log;
    // Every step a volley of 200 hit shapes that never end.
    auto emitter = Def<ElementEmitterDefine>([](ElementEmitterDefine& d) {
        d.isLoop = true;
        // Well below the cap on a single volley, so the one warning expected below comes from the
        // skill's own limit.
        d.emitterCount = 200;
    });
    emitter->subDefine.push_back(Def<ColliderDefine>([](ColliderDefine& c) {
        c.bornType = BornType::OnHit;
        // Without a limit the shapes never end by themselves, and the running count can only grow
        // from volley to volley.
        c.maxCount = -1;
        c.targetSelectoin = TargetSelectoin::None;
    }));
    auto s = Played(Data({emitter}), [&](Skill& k) { k.SetSource(caster_->transform()); });
    // With the first volley on step 2, 39 volleys offer 7800 shapes, and the list must stop at its
    // cap.
    Step(40);
    EXPECT_EQ(s->RunningElementCount(), static_cast<int>(Skill::kMaxRunningElements));
    EXPECT_EQ(log->Texts(engine::LogLevel::Warning).size(), 1u);
    s->Stop(true);
    Step();
    EXPECT_EQ(s->RunningElementCount(), 0);
}

}  // namespace
