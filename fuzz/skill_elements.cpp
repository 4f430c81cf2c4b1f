// Fuzzes the element kinds with definitions of extreme values: bullets, hit shapes, line
// casters, emitters (with bullet features) and area indicators, nested as OnHit and OnDestroy
// children, cast both ways between real colliders in a small physics world and run 200 fixed
// steps. Nothing may crash, every bullet still in flight's position and facing (what its sweeps start
// from) stay finite, and every indicator mesh is finite.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/time/Time.h"
#include "skills/SEAreaDrawer.h"
#include "skills/SEBullet.h"
#include "skills/SELineCaster.h"
#include "skills/Skill.h"
#include "skills/SkillHits.h"
#include "skills/SkillManager.h"

using engine::Vector3;

namespace {

// With the fixed step of 0.02 set below, 200 steps simulate 4 seconds. Whatever lasts longer is
// still running when the manager is cleared, so the teardown also meets live elements.
constexpr int kSteps = 200;
// Depths 0, 1 and 2 are built, with at most two children each, so one top-level definition holds
// at most 1 + 2 + 4 = 7 elements and the largest skill 4 * 7 = 28.
constexpr int kMaxDepth = 2;

// About half the draws come from the table of signed zeros, tiny and huge magnitudes, common
// angles, infinities and NaN. The rest lie between -50 and 50, so ordinary motion and contact are
// exercised too. Non-finite values can only come from the table, because the range draw stays
// inside its bounds.
double Extreme(FuzzedDataProvider& in) {
    static const double special[] = {0,    -0.0, 1e-30, -1e-30, 1e30, -1e30, 0.01, -1, 1, 90, 180, 360,
                                     1e9, 1e300, std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(), std::nan("")};
    if (in.ConsumeBool()) return in.PickValueInArray(special);
    return in.ConsumeFloatingPointInRange<double>(-50, 50);
}

// Narrowing matters for 1e300, which is beyond float's range and turns into infinity under IEEE
// arithmetic, while 1e30 still fits.
float ExtremeF(FuzzedDataProvider& in) { return static_cast<float>(Extreme(in)); }
// Braces fix the evaluation order from left to right, so x, y and z take their bytes in that order
// whichever compiler builds the fuzzer.
Vector3 Vec(FuzzedDataProvider& in) { return {ExtremeF(in), ExtremeF(in), ExtremeF(in)}; }
// Counts stay small enough that nested volleys finish in a fuzzing run.
int Count(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange<int>(-2, 40); }

// Gives zero to three keys, so the empty curve is covered as well. Nothing sorts or filters the
// keys, and each number in them may be non-finite.
engine::AnimationCurve Curve(FuzzedDataProvider& in) {
    std::vector<engine::Keyframe> keys(in.ConsumeIntegralInRange<int>(0, 3));
    for (auto& k : keys) k = engine::Keyframe(ExtremeF(in), ExtremeF(in), ExtremeF(in), ExtremeF(in));
    return engine::AnimationCurve(std::move(keys));
}

// Fills the fields shared by all five element kinds. It runs first in each case of Define, so
// changing what it draws shifts the bytes read by every later field and alters what a saved input
// means.
void Element(FuzzedDataProvider& in, ElementDefine& d) {
    d.sourceType = in.PickValueInArray({TargetType::Target, TargetType::Sponsor, TargetType::None});
    d.attach = in.ConsumeBool();
    d.useParentLife = in.ConsumeBool();
    // Half the elements get no delay, so short runs aren't spent mostly on elements waiting out an
    // extreme one.
    d.delay = in.ConsumeBool() ? 0 : Extreme(in);
}

// Each case fills its concrete type through d and then hands it to out, so the child step below
// can treat all kinds alike through the base. Once the input is used up, the provider returns the
// lowest value of an integer range: kind 0 and no children.
std::shared_ptr<EBaseDefine> Define(FuzzedDataProvider& in, int depth) {
    std::shared_ptr<EBaseDefine> out;
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0: {
        auto d = std::make_shared<BulletDefine>();
        Element(in, *d);
        d->timeMode = in.ConsumeBool();
        d->igroneSceneCollider = in.ConsumeBool();
        d->time = Extreme(in);
        d->speedStart = Extreme(in);
        d->speedAdd = Extreme(in);
        d->range = Extreme(in);
        d->maxDegreesDelta = Extreme(in);
        d->runningDelay = in.ConsumeBool() ? 0 : Extreme(in);
        d->useYCurve = in.ConsumeBool();
        d->yCuver = Curve(in);
        d->yCuverHeight = Extreme(in);
        d->targetOffset = Vec(in);
        d->colliderSize = Vec(in);
        d->track = in.ConsumeBool();
        d->lookAtTarget = in.ConsumeBool();
        d->targetSelectoin = static_cast<TargetSelectoin>(in.ConsumeIntegralInRange<int>(0, 4));
        d->offset = Vec(in);
        out = d;
        break;
    }
    case 1: {
        auto d = std::make_shared<ColliderDefine>();
        Element(in, *d);
        d->colliderShape = static_cast<CollideShape>(in.ConsumeIntegralInRange<int>(0, 4));
        d->targetSelectoin = static_cast<TargetSelectoin>(in.ConsumeIntegralInRange<int>(0, 4));
        d->maxCount = Count(in);
        d->time = Extreme(in);
        d->radiu = Extreme(in);
        d->radiu2 = Extreme(in);
        d->angle = Extreme(in);
        d->collideImme = in.ConsumeBool();
        d->offset = Vec(in);
        out = d;
        break;
    }
    case 2: {
        auto d = std::make_shared<LineCasterDefine>();
        Element(in, *d);
        d->sourceOffset = Vec(in);
        d->targetOffset = Vec(in);
        d->linkImme = in.ConsumeBool();
        d->speedStart = Extreme(in);
        d->useRollCurve = in.ConsumeBool();
        d->rollCurve = Curve(in);
        d->rollSpeed = Extreme(in);
        d->perPointLength = Extreme(in);
        d->perUVLength = Extreme(in);
        d->uvSpeed = {ExtremeF(in), ExtremeF(in)};
        d->rollType = in.ConsumeBool() ? LineRollType::Forward : LineRollType::PingPong;
        out = d;
        break;
    }
    case 3: {
        auto d = std::make_shared<ElementEmitterDefine>();
        Element(in, *d);
        d->emitterTimes = Count(in);
        d->emitterCount = Count(in);
        d->emitterInterval = Extreme(in);
        d->randomDeg = in.ConsumeBool();
        d->minDeg = Extreme(in);
        d->maxDeg = Extreme(in);
        d->randomDist = in.ConsumeBool();
        d->minRadiu = Extreme(in);
        d->maxRadiu = Extreme(in);
        d->resetDegPerEmitter = in.ConsumeBool();
        d->isLoop = in.ConsumeBool();
        out = d;
        break;
    }
    default: {
        auto d = std::make_shared<AreaDrawerDefine>();
        Element(in, *d);
        d->warnningShape = static_cast<WarningShape>(in.ConsumeIntegralInRange<int>(0, 5));
        d->life = Extreme(in);
        d->radiu = Extreme(in);
        d->radiu2 = Extreme(in);
        d->angle = Extreme(in);
        d->offset = Vec(in);
        engine::Mesh mesh;
        // Indicator meshes are checked here, on the definition itself, because the step loop looks
        // at bullets only. A false return is accepted as a refusal and its mesh isn't examined.
        if (SEAreaDrawer::BuildMesh(*d, mesh))
            for (const Vector3& v : mesh.vertices())
                if (!skillhits::IsFinite(v)) std::abort();
        out = d;
        break;
    }
    }
    if (depth < kMaxDepth) {
        const int children = in.ConsumeIntegralInRange<int>(0, 2);
        // Checking for remaining bytes stops the tree from growing with children made purely of
        // the provider's fallback values.
        for (int i = 0; i < children && in.remaining_bytes() > 0; ++i) {
            auto child = Define(in, depth + 1);
            // Only children get a drawn bornType; a top-level definition keeps its default.
            child->bornType = in.PickValueInArray({BornType::None, BornType::OnHit, BornType::OnDestroy});
            out->subDefine.push_back(std::move(child));
        }
    }
    return out;
}

// Makes a sphere of radius 0.5 on the given layer. The caller gets a plain pointer and does not
// destroy the object itself.
engine::GameObject* Unit(const char* name, Vector3 at, int layer) {
    engine::GameObject* go = engine::GameObject::Create(name).get();
    go->transform()->SetPosition(at);
    go->SetLayer(layer);
    go->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    return go;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);  // refusals and caps warn on purpose
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Declared before the skills and their data, so it is destroyed after them and they are
    // released while the world still exists.
    engine::ScopedWorld world;
    engine::RegisterPhysicsTypes();
    engine::Time::SetFixedDeltaTime(0.02f);
    // Reseeding for each input, together with the frozen clock on the next line, makes a run
    // depend on the input bytes alone, so a crash can be replayed.
    engine::Random::InitState(1);
    SELineCaster::RealClock() = [] { return 1.5; };
    // Blue and Red face each other 8 units apart along z. Other and Wall stand halfway, 2 units to
    // either side, so their surfaces are 1.5 units from the straight line between the casters: it
    // takes an offset, a turn or a wide shape to reach them.
    engine::GameObject* blue = Unit("Blue", {0, 0, 0}, 12);
    engine::GameObject* red = Unit("Red", {0, 0, 8}, 13);
    Unit("Other", {2, 0, 4}, 13);
    engine::GameObject* wall = Unit("Wall", {-2, 0, 4}, 16);
    (void)wall;

    auto data_ = std::make_shared<SkillData>();
    const int defines = in.ConsumeIntegralInRange<int>(1, 4);
    // The byte check also guards the first pass, so a very short input plays a skill with no
    // definitions at all.
    for (int i = 0; i < defines && in.remaining_bytes() > 0; ++i) data_->defines.push_back(Define(in, 0));
    data_->maxLifeTime = in.ConsumeBool() ? 0 : Extreme(in);
    std::shared_ptr<Skill> skills[2];
    // Both casts share one SkillData, so state written into the definitions by one side would show
    // up in the other. Source, target, layer, features and speed are all set before Play.
    for (int side = 0; side < 2; ++side) {
        skills[side] = Skill::LoadFromData(data_);
        skills[side]->SetSource((side == 0 ? blue : red)->transform());
        skills[side]->SetTarget((side == 0 ? red : blue)->transform());
        skills[side]->layer = side == 0 ? 12 : 13;
        skills[side]->bulletFeature = in.ConsumeIntegral<std::uint16_t>();
        skills[side]->speed = in.ConsumeBool() ? 1 : Extreme(in);
        skills[side]->Play();
    }
    SkillManager* manager = SkillManager::GetInstance();
    for (int step = 0; step < kSteps; ++step) {
        manager->FixedStep();
        for (const auto& b : manager->bulletList) {
            // The cast is unchecked and relies on bulletList holding nothing but SEBullet objects.
            const auto* bullet = static_cast<const SEBullet*>(b.get());
            // Finished bullets and those that have hit are skipped, since no further sweep starts
            // from them.
            if (!bullet->finish && !bullet->hit && (!skillhits::IsFinite(bullet->position) || !skillhits::IsFinite(bullet->rotation)))
                std::abort();
        }
        // Draws at steps 0, 50, 100 and 150, which covers the gizmo code at different ages of the
        // skill without paying for it on every step.
        if (step % 50 == 0) manager->DrawSkillGizmos();
    }
    manager->Clear();
    // Bullets fly on after a clear; end them here, and the manager lets go of them.
    for (const auto& b : manager->bulletList) b->_Stop(true);
    // The loop above walks bulletList while stopping its entries, so their removal is left to this
    // extra step.
    manager->FixedStep();
    // No frame driver runs in this fuzzer, so end-of-frame work has to be called by hand, before
    // the world goes away.
    engine::Lifecycle::RunEndOfFrame();
    return 0;
}
