// Bullet steps against the same sweeps done on Bullet directly:
//   BulletStep/Baseline  2,000 unit spheres in a btCollisionWorld; 1,000 all-hit box sweeps
//                        (convexSweepTest) of a bullet's box over one step's path
//   BulletStep/Manager   the same units as SphereColliders on the enemy layer; one
//                        SkillManager.FixedStep with 1,000 flying bullets (one sweep each)
//   HitShapes/Baseline   500 sphere contact tests (radius 2) among the 2,000 spheres
//   HitShapes/Circles    500 circle hit shapes of radius 2 ticking once each among the units
//   Arena/Step           one SkillManager.FixedStep of a battle: 200 playing skills (each a
//                        circle ticking every 0.1 s, a 120-degree sector every 0.2 s and an
//                        emitter whose looping volleys stay out of it) and 1,000 flying bullets
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include "bench/BulletBaseline.h"

#include <memory>
#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "skills/SEBullet.h"
#include "skills/SECollider.h"
#include "skills/SEElementEmitter.h"
#include "skills/Skill.h"
#include "skills/SkillManager.h"

namespace {

constexpr int kUnits = 2000, kBullets = 1000;
constexpr float kStep = 0.2f;  // 10 units per second at 0.02 s steps

struct Scene {
    std::vector<btVector3> units, starts;
    Scene() {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> d(-100, 100);
        for (int i = 0; i < kUnits; ++i) units.emplace_back(d(rng), 0, d(rng));
        for (int i = 0; i < kBullets; ++i) starts.emplace_back(d(rng), 0, d(rng));
    }
};

void BulletStep_Baseline(benchmark::State& state) {
    Scene scene;
    benchbullet::SphereWorld spheres(scene.units);
    btBoxShape box(btVector3(0.1f, 0.1f, 0.5f));
    int step = 0;
    for (auto _ : state) {
        int hits = 0;
        const btVector3 along(0, 0, kStep * static_cast<float>(step % 500));
        for (const auto& q : scene.starts) {
            btTransform from(btQuaternion::getIdentity(), q + along);
            btTransform to(btQuaternion::getIdentity(), q + along + btVector3(0, 0, kStep));
            benchbullet::AllHits h;
            spheres.world.convexSweepTest(&box, from, to, h);
            hits += h.n;
        }
        benchmark::DoNotOptimize(hits);
        ++step;
    }
}
BENCHMARK(BulletStep_Baseline)->Name("BulletStep/Baseline")->Unit(benchmark::kMillisecond);

// The scene's units as enemy-layer sphere colliders in a fresh engine world.
void EngineUnits(const Scene& scene) {
    engine::FrameDriver::Reset();
    engine::RegisterPhysicsTypes();
    engine::Time::SetFixedDeltaTime(0.02f);
    for (const auto& p : scene.units) {
        auto go = engine::GameObject::Create("unit");
        go->SetLayer(13);
        go->transform()->SetPosition({p.x(), p.y(), p.z()});
        go->AddComponent<engine::SphereCollider>();
    }
}

void BulletStep_Manager(benchmark::State& state) {
    const Scene scene;
    EngineUnits(scene);
    auto def = std::make_shared<BulletDefine>();
    def->range = 1e5;  // far enough that no bullet lands during the run
    auto skill = Skill::LoadFromData(std::make_shared<SkillData>());
    skill->layer = 12;
    SkillManager* manager = SkillManager::GetInstance();
    for (const auto& q : scene.starts) {
        const engine::Vector3 from{q.x(), q.y(), q.z()};
        skill->PlayElement(def, std::make_shared<PointLocation>(from),
                           std::make_shared<PointLocation>(from + engine::Vector3{0, 0, 1}));
    }
    for (auto _ : state) {
        manager->FixedStep();
        benchmark::DoNotOptimize(manager->FlyingBulletCount());
    }
    state.counters["flying"] = manager->FlyingBulletCount();
    manager->bulletList.clear();
    engine::FrameDriver::Reset();
}
BENCHMARK(BulletStep_Manager)->Name("BulletStep/Manager")->Unit(benchmark::kMillisecond);

constexpr int kShapes = 500;

void HitShapes_Baseline(benchmark::State& state) {
    Scene scene;
    benchbullet::SphereWorld spheres(scene.units);
    btSphereShape probeShape(2.0f);
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kShapes; ++i) {
            btCollisionObject probe;
            probe.setCollisionShape(&probeShape);
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), scene.starts[static_cast<std::size_t>(i)]));
            benchbullet::Contacts c;
            spheres.world.contactTest(&probe, c);
            hits += c.n;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(HitShapes_Baseline)->Name("HitShapes/Baseline")->Unit(benchmark::kMillisecond);

void HitShapes_Circles(benchmark::State& state) {
    const Scene scene;
    EngineUnits(scene);
    auto def = std::make_shared<ColliderDefine>();
    def->colliderShape = CollideShape::Circle;
    def->radiu = 2;
    def->time = 0.02;  // a tick every step
    def->maxCount = -1;
    def->collideImme = false;
    auto skill = Skill::LoadFromData(std::make_shared<SkillData>());
    skill->layer = 12;
    std::vector<std::shared_ptr<SECollider>> shapes;
    for (int i = 0; i < kShapes; ++i) {
        const auto& q = scene.starts[static_cast<std::size_t>(i)];
        auto e = std::make_shared<SECollider>(skill.get(), def);
        e->Play(std::make_shared<PointLocation>(engine::Vector3{q.x(), q.y(), q.z()}));
        shapes.push_back(std::move(e));
    }
    for (auto _ : state) {
        for (const auto& e : shapes) e->FixedStep();
        benchmark::DoNotOptimize(shapes.front()->currentCount);
    }
    shapes.clear();
    engine::FrameDriver::Reset();
}
BENCHMARK(HitShapes_Circles)->Name("HitShapes/Circles")->Unit(benchmark::kMillisecond);

constexpr int kArenaSkills = 200;

void Arena_Step(benchmark::State& state) {
    const Scene scene;
    EngineUnits(scene);
    auto circle = std::make_shared<ColliderDefine>();
    circle->colliderShape = CollideShape::Circle;
    circle->radiu = 2;
    circle->time = 0.1;
    circle->maxCount = -1;
    auto sector = std::make_shared<ColliderDefine>();
    sector->colliderShape = CollideShape::Sector;
    sector->radiu = 4;
    sector->angle = 120;
    sector->time = 0.2;
    sector->maxCount = -1;
    // A looping emitter with nothing to fire: its timing runs every step, its volleys play nothing.
    auto emitter = std::make_shared<ElementEmitterDefine>();
    emitter->isLoop = true;
    emitter->emitterInterval = 0.1;
    emitter->emitterCount = 4;
    auto data = std::make_shared<SkillData>();
    data->defines = {circle, sector, emitter};
    SkillManager* manager = SkillManager::GetInstance();
    std::vector<std::shared_ptr<Skill>> skills;
    for (int i = 0; i < kArenaSkills; ++i) {
        const auto& q = scene.starts[static_cast<std::size_t>(i)];
        auto s = Skill::LoadFromData(data);
        s->SetSource(engine::Vector3{q.x(), q.y(), q.z()});
        s->layer = 12;
        s->Play();
        skills.push_back(std::move(s));
    }
    auto bullet = std::make_shared<BulletDefine>();
    bullet->range = 1e5;  // far enough that no bullet lands during the run
    auto shooter = Skill::LoadFromData(std::make_shared<SkillData>());
    shooter->layer = 12;
    for (const auto& q : scene.starts) {
        const engine::Vector3 from{q.x(), q.y(), q.z()};
        shooter->PlayElement(bullet, std::make_shared<PointLocation>(from),
                             std::make_shared<PointLocation>(from + engine::Vector3{0, 0, 1}));
    }
    for (auto _ : state) {
        manager->FixedStep();
        benchmark::DoNotOptimize(manager->FlyingBulletCount());
    }
    state.counters["skills"] = manager->RunningCount();
    state.counters["flying"] = manager->FlyingBulletCount();
    state.counters["hits"] = manager->HitCount("Collide/Circle") + manager->HitCount("Collide/Sector") +
                             manager->HitCount("Bullet");
    manager->Clear();
    manager->bulletList.clear();
    engine::FrameDriver::Reset();
}
BENCHMARK(Arena_Step)->Name("Arena/Step")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
