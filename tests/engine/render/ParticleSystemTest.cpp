// Particle systems run by the frame driver in simulated time (60 frames a second) in a fresh
// engine per test: state changes, bursts, rates, seeds, one-shot ends, buffers, children.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/DebugRenderer.h"
#include "engine/render/ParticlePaint.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"

namespace {

using namespace engine;

// gtest builds a new fixture object for a test, and engine_ with it, before SetUp runs, so the
// type registration and the frame rate reach a live engine. Tests get a quiet system from Make,
// switch on the modules they need, then either start it and step FrameDriver::Run or emit by hand.
// At this frame rate the counts given to Run are sixtieths of a simulated second: Run(30) is 0.5 s
// and Run(6) is 0.1 s.
class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterRenderTypes();
        FrameDriver::SetTargetFrameRate(60);
    }
    // A system that does not start by itself, seeded, with only what a test turns on.
    ParticleSystem* Make(const char* name, Transform* parent = nullptr) {
        Ref<GameObject> go = GameObject::Create(name);
        if (parent) go->transform()->SetParent(parent, false);
        auto* ps = go->AddComponent<ParticleSystem>();
        // With automatic start off, a test can finish setting the modules before it calls Play.
        // The rate of 0 below leaves bursts and Emit as the only sources until a test sets a rate,
        // so expected counts can be exact.
        ps->main.playOnAwake = false;
        ps->main.startLifetime = 1.0f;
        ps->emission.rateOverTime = 0.0f;
        // The fixed seed makes the random directions, speeds and sizes repeatable from run to run.
        ps->useAutoRandomSeed = false;
        ps->randomSeed = 7;
        // Added to a shown object it started at once (playOnAwake was still on).
        ps->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
        return ps;
    }
    ScopedEngine engine_;
};

TEST_F(Particles, TheStageRunsAfterNavigationAndBeforeLateUpdate) {
    Make("PS");
    // The -1 stays if no per-frame stage has the name, so a missing stage shows up as a mismatch
    // with stage::Particles below.
    int order = -1;
    // Stages of the fixed step are skipped, because only the per-frame order is compared here.
    for (const StageInfo& s : FrameSchedule::Stages())
        if (!s.fixed && s.name == "particles") order = s.order;
    EXPECT_EQ(order, stage::Particles);
    EXPECT_GT(stage::Particles, stage::Navigation);
    EXPECT_LT(stage::Particles, stage::LateUpdate);
}

// The fields of a burst are its time, its count, its number of cycles and the gap between cycles.
// The count after one second is the sum over the cycles that came due: 5 + 7 = 12 for two bursts,
// and 4 at 0, 0.1 and 0.2 s = 12 for three cycles.
TEST_F(Particles, BurstsEmitExactlyTheirCountsAndRepeat) {
    struct Case {
        const char* what;
        std::vector<ParticleBurst> bursts;
        int maxParticles;
        int expected;
    };
    const Case cases[] = {
        {"one burst at 0", {{0.0f, 30, 1, 0.01f}}, 1000, 30},
        {"two bursts", {{0.0f, 5, 1, 0.01f}, {0.25f, 7, 1, 0.01f}}, 1000, 12},
        {"three cycles 0.1 s apart", {{0.0f, 4, 3, 0.1f}}, 1000, 12},
        {"capped by maxParticles", {{0.0f, 30, 1, 0.01f}}, 20, 20},
        {"a burst after the lifetime window", {{0.9f, 3, 1, 0.01f}}, 1000, 3},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = Make(c.what);
        // Ten seconds of life outlast the one second run, so nothing dies and the live count
        // equals the number emitted.
        ps->main.startLifetime = 10.0f;
        // The cap limits live particles: with 20 allowed, a burst of 30 gives 20 and the other 10
        // are not made up later in the run.
        ps->main.maxParticles = c.maxParticles;
        ps->emission.bursts = c.bursts;
        ps->Play();
        FrameDriver::Run(60);  // one simulated second
        EXPECT_EQ(ps->particleCount(), c.expected) << c.what;
        // Each case destroys its system, so that it does not keep running through the frames of
        // the next case.
        Object::DestroyImmediate(ps->gameObject());
    }
}

// At 10 a second one frame is worth 1/6 of a particle, so the count comes out right only if
// fractions carry over from frame to frame. Only whole particles appear: 0.5 a second over one
// second leaves half a particle pending and a count of 0.
TEST_F(Particles, RateOverTimeGivesItsCountOverASimulatedSecond) {
    const float rates[] = {10.0f, 60.0f, 7.0f, 0.5f};
    const int expected[] = {10, 60, 7, 0};
    for (int i = 0; i < 4; ++i) {
        ParticleSystem* ps = Make("Rate");
        ps->main.startLifetime = 5.0f;
        ps->emission.rateOverTime = rates[i];
        ps->Play();
        FrameDriver::Run(60);
        EXPECT_EQ(ps->particleCount(), expected[i]) << "rate " << rates[i];
        Object::DestroyImmediate(ps->gameObject());
    }
}

// The two systems reach the same count by different paths. For the first, 1 s * 0.5 time scale * 2
// speed = 1 s, so 10 particles. The second ignores the time scale and also steps 1 s; if it obeyed
// the scale it would have only 5.
TEST_F(Particles, SimulationSpeedAndTimeScaleScaleTheStep) {
    ParticleSystem* fast = Make("Fast");
    fast->main.startLifetime = 5.0f;
    fast->emission.rateOverTime = 10.0f;
    fast->main.simulationSpeed = 2.0f;
    ParticleSystem* unscaled = Make("Unscaled");
    unscaled->main.startLifetime = 5.0f;
    unscaled->emission.rateOverTime = 10.0f;
    unscaled->main.useUnscaledTime = true;
    fast->Play();
    unscaled->Play();
    // The scale is set after both Play calls but before any frame, so the whole run is stepped at
    // half time.
    Time::SetTimeScale(0.5f);
    FrameDriver::Run(60);
    EXPECT_EQ(fast->particleCount(), 10) << "half time, double speed";
    EXPECT_EQ(unscaled->particleCount(), 10);
    Time::SetTimeScale(1.0f);
}

TEST_F(Particles, TheSameSeedGivesTheSameParticles) {
    // Runs one complete system for a seed and hands back its particles. Sphere directions, speeds
    // and sizes are all random here, so the seed has something to decide in each of them.
    auto run = [&](std::uint32_t seed) {
        ParticleSystem* ps = Make("Seeded");
        ps->randomSeed = seed;
        ps->shape.shapeType = ParticleSystemShapeType::Sphere;
        ps->main.startSpeed = MinMaxCurve(1.0f, 3.0f);
        ps->main.startSize = MinMaxCurve(0.5f, 1.5f);
        ps->emission.bursts = {{0.0f, 20, 1, 0.01f}};
        ps->Play();
        // Six frames are 0.1 s, well inside the 1 s lifetime from Make, so all 20 particles of the
        // burst are still there to compare.
        FrameDriver::Run(6);
        // The particles are copied out because the system that holds them is destroyed before the
        // lambda returns.
        std::vector<Particle> out(ps->particles().begin(), ps->particles().end());
        Object::DestroyImmediate(ps->gameObject());
        return out;
    };
    const std::vector<Particle> a = run(42), b = run(42), c = run(43);
    // These two are assertions, not expectations, since the loop below indexes both lists by the
    // size of the first.
    ASSERT_EQ(a.size(), 20u);
    ASSERT_EQ(b.size(), a.size());
    bool differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].velocity, b[i].velocity);
        EXPECT_EQ(a[i].startSize, b[i].startSize);
        // One particle in a different place is enough to tell the seeds apart; single particles
        // may coincide without failing the test.
        differs = differs || !(a[i].position == c[i].position);
        // Sphere: out of the ball of radius 1 along the direction, then moved by its speed.
        const float speed = a[i].velocity.magnitude();
        // The speed is the length of a direction times a number from 1 to 3, so the bounds allow a
        // little rounding in that product.
        EXPECT_GE(speed, 1.0f - 1e-4f);
        EXPECT_LE(speed, 3.0f + 1e-4f);
        EXPECT_GE(a[i].startSize, 0.5f);
        EXPECT_LE(a[i].startSize, 1.5f);
    }
    EXPECT_TRUE(differs) << "another seed, other particles";
}

// Emit works without Play, and no frame is run, so positions and velocities are still those given
// at birth. The starting points lie in a disc of radius 2 in the plane z = 0, and the cone opens
// along z.
TEST_F(Particles, ConeParticlesLeaveWithinTheAngle) {
    ParticleSystem* ps = Make("Cone");
    ps->shape.shapeType = ParticleSystemShapeType::Cone;
    ps->shape.angle = 30.0f;
    ps->shape.radius = 2.0f;
    // With speed 1 the z part of the velocity is the cosine of its lean from the axis. The 30
    // degree limit then reads as z >= cos 30, about 0.866.
    ps->main.startSpeed = 1.0f;
    ps->Emit(200);
    ASSERT_EQ(ps->particleCount(), 200);
    for (const Particle& p : ps->particles()) {
        EXPECT_LE(Vector2(p.position.x, p.position.y).magnitude(), 2.0f + 1e-4f);
        EXPECT_FLOAT_EQ(p.position.z, 0.0f);
        EXPECT_GE(p.velocity.z, std::cos(30.0f * 3.14159265f / 180.0f) - 1e-4f) << "leans at most the cone's angle";
    }
}

// Stopping has two forms here: StopEmitting lets the live particles finish first, while
// StopEmittingAndClear ends at once. IsAlive tells them apart, since it stays true for as long as
// particles remain.
TEST_F(Particles, StopEmittingKeepsTheSystemAliveWhileParticlesLive) {
    ParticleSystem* ps = Make("Stopper");
    ps->emission.rateOverTime = 30.0f;
    ps->main.startLifetime = 0.5f;
    ps->Play();
    // Half a second at 30 a second leaves particles of many ages, from new to nearly 0.5 s old.
    // That spread is why some, but not all, die in the first 6 frames after the stop.
    FrameDriver::Run(30);
    ASSERT_GT(ps->particleCount(), 0);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmitting);
    EXPECT_TRUE(ps->IsAlive()) << "live particles keep it alive";
    EXPECT_FALSE(ps->isEmitting());
    const int live = ps->particleCount();
    FrameDriver::Run(6);
    EXPECT_LT(ps->particleCount(), live) << "no new ones, the old ones die";
    EXPECT_TRUE(ps->IsAlive());
    // Now 36 frames, 0.6 s, have passed since the stop. That is more than the 0.5 s lifetime, so
    // even the youngest particle is gone and the system moves to stopped by itself.
    FrameDriver::Run(30);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_TRUE(ps->isStopped());

    // A system that ran out can be played again. No frame runs between the second Stop and its
    // checks, so the clearing has to happen inside the call.
    ps->Play();
    FrameDriver::Run(30);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_TRUE(ps->isStopped());
}

// Both systems last 0.5 s with particles of 0.25 s. The one-shot passes from emitting, to playing
// with only leftovers, to stopped; the loop starts a new cycle at 0.5 s.
TEST_F(Particles, OneShotEndsAfterItsDurationAndItsParticlesWhileALoopGoesOn) {
    ParticleSystem* once = Make("Once");
    once->main.loop = false;
    once->main.duration = 0.5f;
    once->main.startLifetime = 0.25f;
    once->emission.rateOverTime = 20.0f;
    once->emission.bursts = {{0.0f, 3, 1, 0.01f}};
    ParticleSystem* looping = Make("Loop");
    looping->main.duration = 0.5f;
    looping->main.startLifetime = 0.25f;
    // The looping system has no rate, so its live count comes from bursts alone. The first 3 die
    // at about 0.25 s, which means that 3 live ones after 0.5 s must belong to the second cycle.
    looping->emission.bursts = {{0.0f, 3, 1, 0.01f}};
    once->Play();
    looping->Play();
    // The checks sit at frames 29 and 31 rather than 30, because frame 30 falls right on 0.5 s,
    // where the rounding of summed steps could decide the result.
    FrameDriver::Run(29);  // 0.483 s
    EXPECT_TRUE(once->isEmitting());
    FrameDriver::Run(2);   // past 0.5 s
    EXPECT_FALSE(once->isEmitting());
    EXPECT_TRUE(once->isPlaying()) << "its last particles still fly";
    EXPECT_TRUE(once->IsAlive());
    EXPECT_EQ(looping->particleCount(), 3) << "the loop's second cycle bursts again";
    // By frame 61, about 1.02 s, the last one-shot particle, born no later than 0.5 s, has been
    // dead since 0.75 s or earlier.
    FrameDriver::Run(30);
    EXPECT_EQ(once->particleCount(), 0);
    EXPECT_FALSE(once->IsAlive());
    EXPECT_TRUE(once->isStopped());
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_TRUE(looping->IsAlive());
}

TEST_F(Particles, StartDelayHoldsEmissionAndARepeatedPlayGoesOn) {
    ParticleSystem* ps = Make("Delayed");
    ps->main.startDelay = 0.5f;
    ps->main.startLifetime = 5.0f;
    ps->emission.bursts = {{0.0f, 4, 1, 0.01f}};
    ps->emission.rateOverTime = 10.0f;
    ps->Play();
    // 29 frames are 0.483 s, just short of the delay. A waiting system counts as alive even with
    // no particles, so code that drops systems once IsAlive is false will not drop it early.
    FrameDriver::Run(29);
    EXPECT_EQ(ps->particleCount(), 0) << "nothing before the delay is over";
    EXPECT_TRUE(ps->IsAlive()) << "more to come";
    // Burst and rate are both timed from the end of the delay: 4 from the burst plus 0.5 s * 10 =
    // 5 make 9.
    FrameDriver::Run(31);  // one second in all: the burst and half a second of rate
    EXPECT_EQ(ps->particleCount(), 9);
    const float t = ps->time();
    ps->Play();
    // One more frame adds only 1/6 of a particle, so the count holds at 9. A restart would have
    // put the time back below t.
    FrameDriver::Run(1);
    EXPECT_GT(ps->time(), t) << "playing a playing system does not restart it";
    EXPECT_EQ(ps->particleCount(), 9);
}

// Pausing stops both emission and motion but keeps the particles; Play then resumes. Clear does
// the opposite: it drops the particles and leaves the play state alone.
TEST_F(Particles, PauseFreezesAndClearEmpties) {
    ParticleSystem* ps = Make("Pauser");
    ps->emission.rateOverTime = 60.0f;
    ps->Play();
    FrameDriver::Run(10);
    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    const int n = ps->particleCount();
    // The position is copied by value, so the later comparison is with the place from before the
    // paused frames.
    const Vector3 at = ps->particles()[0].position;
    FrameDriver::Run(10);
    EXPECT_EQ(ps->particleCount(), n);
    EXPECT_EQ(ps->particles()[0].position, at);
    EXPECT_TRUE(ps->IsAlive());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying()) << "clearing does not stop emission";
    FrameDriver::Run(10);
    EXPECT_GT(ps->particleCount(), 0);
}

// GetParticles fills at most the span it is given and returns how many it wrote. SetParticles
// swaps the whole live set for the first entries of its span, leaving out dead ones and stopping
// at maxParticles.
TEST_F(Particles, GetParticlesNeverWritesPastAShortBufferAndSetParticlesReplaces) {
    ParticleSystem* ps = Make("Buffer");
    ps->main.startLifetime = 5.0f;
    ps->Emit(10);
    // A guard element after the three the call may fill.
    std::array<Particle, 4> buf{};
    buf[3].remainingLifetime = -123.0f;
    EXPECT_EQ(ps->GetParticles(std::span<Particle>(buf.data(), 3)), 3);
    EXPECT_FLOAT_EQ(buf[3].remainingLifetime, -123.0f);
    // No frame has run since Emit, so the full lifetime of 5 s is still left.
    EXPECT_FLOAT_EQ(buf[0].remainingLifetime, 5.0f);
    EXPECT_EQ(ps->GetParticles({}), 0);

    buf[0].remainingLifetime = 1.0f;
    buf[0].position = {1, 2, 3};
    buf[1].remainingLifetime = 0.0f;  // dead: dropped
    // Of the two entries read, the first lives and the second is dead, so 1 particle replaces the
    // 10 emitted before.
    ps->SetParticles(std::span<const Particle>(buf.data(), 3), 2);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_EQ(ps->particles()[0].position, (Vector3{1, 2, 3}));
    // The size 99 is cut to the span's 3 entries. The first and third live, which gives 2.
    ps->SetParticles(std::span<const Particle>(buf.data(), 3), 99);
    EXPECT_EQ(ps->particleCount(), 2) << "a size past the buffer stops at its end";
    // With room for one, the entry kept is the first, with 1 s left. The 61 frames below show it:
    // the third entry, with 5 s left, would still be alive after them.
    ps->main.maxParticles = 1;
    ps->SetParticles(std::span<const Particle>(buf.data(), 3));
    EXPECT_EQ(ps->particleCount(), 1);
    // Handed particles play out in a stopped system.
    FrameDriver::Run(61);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

// Play, Stop, Clear, Pause and IsAlive reach child systems by default, and a leading false limits
// Play, Stop and IsAlive to the system itself.
TEST_F(Particles, ChildrenFollowTheParentUnlessAskedNotTo) {
    ParticleSystem* parent = Make("Parent");
    ParticleSystem* child = Make("Child", parent->transform());
    ParticleSystem* hidden = Make("Hidden", parent->transform());
    hidden->gameObject()->SetActive(false);
    for (ParticleSystem* ps : {parent, child, hidden}) ps->emission.rateOverTime = 30.0f;
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_TRUE(child->isStopped());
    // The parent is already playing from the call above, and this second call must still reach the
    // child.
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    EXPECT_TRUE(hidden->isStopped()) << "inactive systems do not play";
    FrameDriver::Run(10);
    // Only the parent is stopped and cleared, so the two IsAlive calls below differ: asked alone
    // it is dead, asked with its children it is alive.
    parent->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(parent->IsAlive()) << "the child still emits";
    parent->Stop();
    EXPECT_FALSE(child->isEmitting());
    parent->Clear();
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_FALSE(parent->IsAlive());
    parent->Play();
    parent->Pause();
    EXPECT_TRUE(child->isPaused());
}

TEST_F(Particles, PlayOnAwakeStartsWhenShownAndHidingClears) {
    // Built by hand, because Make turns playOnAwake off and this test is about the defaults.
    Ref<GameObject> go = GameObject::Create("Auto");
    auto* ps = go->AddComponent<ParticleSystem>();
    EXPECT_EQ(go->GetComponents<ParticleSystemRenderer>().size(), 1u) << "the system's renderer comes with it";
    EXPECT_TRUE(ps->isPlaying()) << "playOnAwake is on by default";
    // Half a second at the default rate gives the 5 particles.
    FrameDriver::Run(30);
    EXPECT_EQ(ps->particleCount(), 5) << "10 a second by default";
    // Hiding drops the particles at once, with no frame needed, and showing the object starts the
    // system again as at first.
    go->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive(false));
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
}

// World space stores the position where the particle was born, while local space stores it
// relative to the emitter. WorldPosition hides the difference by applying the transform only in
// the local case.
TEST_F(Particles, WorldSpaceParticlesStayBehindAMovingEmitter) {
    ParticleSystem* world = Make("World");
    world->main.simulationSpace = ParticleSystemSimulationSpace::World;
    world->main.startSpeed = 0.0f;
    ParticleSystem* local = Make("Local");
    local->main.startSpeed = 0.0f;
    for (ParticleSystem* ps : {world, local}) {
        // With no shape and no speed the particle starts exactly at the emitter and stays put, so
        // only the emitter's move to x = 5 can separate the two results.
        ps->shape.enabled = false;
        ps->Emit(1);
        ps->transform()->SetPosition({5, 0, 0});
    }
    EXPECT_EQ(world->WorldPosition(world->particles()[0]), (Vector3{0, 0, 0}));
    EXPECT_EQ(local->WorldPosition(local->particles()[0]), (Vector3{5, 0, 0}));
}

TEST_F(Particles, GravityPullsParticlesDown) {
    ParticleSystem* ps = Make("Falling");
    ps->main.gravityModifier = 1.0f;
    ps->main.startSpeed = 0.0f;
    ps->main.startLifetime = 5.0f;
    ps->shape.enabled = false;
    // The system is not playing; particles emitted by hand still age and fall.
    ps->Emit(1);
    FrameDriver::Run(60);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
    // The exact fall after 1 s is 4.905. Stepping at 60 frames gives about 4.82 or 4.99, depending
    // on whether position or velocity is updated first, so the bound of 4 leaves room for either.
    EXPECT_LT(p.position.y, -4.0f);
}

TEST_F(Particles, InstantiateCarriesTheModulesAndStartsStopped) {
    ParticleSystem* ps = Make("Original");
    ps->main.loop = false;
    ps->main.startSize = 2.5f;
    ps->emission.bursts = {{0.5f, 12, 2, 0.25f}};
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    // These live particles belong to the original alone: the copy takes the settings but starts
    // with a count of 0.
    ps->Emit(3);
    Ref<GameObject> copy = Object::Instantiate(Ref<GameObject>(ps->gameObject()));
    auto* c = copy->GetComponent<ParticleSystem>();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->main.loop);
    EXPECT_FLOAT_EQ(c->main.startSize.constant, 2.5f);
    ASSERT_EQ(c->emission.bursts.size(), 1u);
    EXPECT_EQ(c->emission.bursts[0].count, 12);
    EXPECT_EQ(c->emission.bursts[0].cycleCount, 2);
    EXPECT_EQ(c->shape.shapeType, ParticleSystemShapeType::Sphere);
    EXPECT_EQ(c->particleCount(), 0);
    EXPECT_FALSE(c->isPlaying());
    // Adding a particle system brings a renderer with it, so a copy that also clones the
    // original's renderer could easily end up with two.
    EXPECT_EQ(copy->GetComponents<ParticleSystemRenderer>().size(), 1u) << "the copied renderer, no second one";
}

// Simulate moves the system on without the frame driver: 1 s at 10 a second gives 10 particles at
// once.
TEST_F(Particles, SimulateAdvancesAndLeavesThePreviewPaused) {
    ParticleSystem* ps = Make("Preview");
    ps->emission.rateOverTime = 10.0f;
    ps->main.startLifetime = 5.0f;
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->particleCount(), 10);
    EXPECT_TRUE(ps->isPaused());
    // The last argument, false, continues from the 1 s already simulated, so 5 more join the 10. A
    // fresh start would give only 5.
    ps->Simulate(0.5f, true, false);
    EXPECT_EQ(ps->particleCount(), 15);
}

TEST_F(Particles, ThePainterDotsLiveParticlesOfShownSystemsOnly) {
    ParticleSystem* ps = Make("Dots");
    ps->shape.enabled = false;
    ps->main.startSpeed = 0.0f;
    ps->main.startColor = Color::red();
    ps->main.startLifetime = 5.0f;
    ps->transform()->SetPosition({10, 0, 20});
    ps->Emit(1);
    // The mapping looks down the y axis, so the particle at (10, 0, 20) lands on pixel (10, 20).
    auto above = [](const Vector3& p) { return Vector2{p.x, p.z}; };
    RenderImage image(40, 40, Color::black());
    // The return value is the number of dots painted, which lets the disabled renderer be checked
    // below without reading pixels.
    EXPECT_EQ(PaintParticleDots(image, above, 4.0f), 1);
    EXPECT_EQ(image.GetPixel(10, 20), (Color32{255, 0, 0, 255})) << "at the particle's world x/z";
    EXPECT_EQ(image.GetPixel(30, 30), (Color32{0, 0, 0, 255}));
    ps->GetComponent<ParticleSystemRenderer>()->SetEnabled(false);
    EXPECT_EQ(PaintParticleDots(image, above, 4.0f), 0) << "a hidden renderer hides its particles";
}

TEST_F(Particles, TheTopViewShowsTheDots) {
    Screen::SetResolution(100, 100, true);
    GameObject::Create("West");
    // The two plain objects stand at x = 0 and x = 10, and the emitter sits between them at x = 5.
    GameObject::Create("East")->transform()->SetPosition({10, 0, 0});
    ParticleSystem* ps = Make("Dots");
    ps->shape.enabled = false;
    ps->main.startSpeed = 0.0f;
    ps->main.startColor = Color::blue();
    ps->transform()->SetPosition({5, 0, 4});
    // Counts pixels of exactly pure blue, so a blended or shaded pixel does not count.
    auto blue = [](const RenderImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const Color32 c = img.GetPixel(x, y);
                n += c.r == 0 && c.g == 0 && c.b == 255 ? 1 : 0;
            }
        return n;
    };
    DebugRenderSettings settings;
    settings.maxLabels = 0;
    settings.drawCanvases = false;
    // The picture taken before the emission proves that nothing else in the view is pure blue;
    // without it the count after Emit would show little. The size of the dot is not fixed here,
    // only that it is there.
    EXPECT_EQ(blue(DebugRenderer::Paint(settings)), 0);
    ps->Emit(1);
    EXPECT_GT(blue(DebugRenderer::Paint(settings)), 0);
}

// The text gives enums as numbers, and the checks tie them to their names: mode 3 is TwoConstants
// and shape type 0 is Sphere.
TEST_F(Particles, SceneObjectFilesCarryTheModulesBothWays) {
    constexpr const char* kTemplate = R"({"name": "Sparks", "components": [{"type": "ParticleSystem",
        "useAutoRandomSeed": false, "randomSeed": 5,
        "main": {"loop": false, "duration": 1.5, "startLifetime": {"mode": 3, "constantMin": 0.5, "constantMax": 1},
                 "startColor": {"color": [1, 0, 0, 1]}, "maxParticles": 40},
        "emission": {"rateOverTime": {"constant": 0}, "bursts": [{"time": 0, "count": 12}]},
        "shape": {"shapeType": 0, "radius": 0.25}}]})";
    std::string error;
    Ref<GameObject> t = SceneObjectFile::ParseTemplate(kTemplate, "Sparks.json", &error);
    ASSERT_TRUE(t) << error;
    auto* ps = t->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->main.loop);
    EXPECT_EQ(ps->main.startLifetime.mode, ParticleSystemCurveMode::TwoConstants);
    EXPECT_FLOAT_EQ(ps->main.startLifetime.constantMax, 1.0f);
    EXPECT_EQ(ps->main.startColor.color, Color::red());
    EXPECT_FLOAT_EQ(ps->main.startSize.constant, 1.0f) << "missing fields keep their defaults";
    ASSERT_EQ(ps->emission.bursts.size(), 1u);
    EXPECT_EQ(ps->emission.bursts[0].count, 12);
    EXPECT_EQ(ps->shape.shapeType, ParticleSystemShapeType::Sphere);

    // Writing the object and parsing the result again shows that the writer emits what the parser
    // accepts, with the count, duration and seed intact.
    Ref<GameObject> back = SceneObjectFile::ParseTemplate(SceneObjectFile::Write(*t), "written", &error);
    ASSERT_TRUE(back) << error;
    auto* again = back->GetComponent<ParticleSystem>();
    EXPECT_EQ(again->emission.bursts[0].count, 12);
    EXPECT_FLOAT_EQ(again->main.duration, 1.5f);
    EXPECT_EQ(again->randomSeed, 5u);

    // A key the module does not know, here loops instead of loop, refuses the whole file and is
    // named in the error, so a misspelt setting cannot silently fall back to its default.
    EXPECT_FALSE(SceneObjectFile::ParseTemplate(
        R"({"components": [{"type": "ParticleSystem", "main": {"loops": true}}]})", "Bad.json", &error));
    EXPECT_NE(error.find("loops"), std::string::npos) << error;
}

} // namespace
