// Physics queries against the same work done on Bullet directly:
//   PhysicsQuery/BaselineBullet  2,000 spheres in a btCollisionWorld; per step 500 moved, 1,000
//                                contact tests with a sphere and 1,000 all-hit box sweeps (each
//                                with its contact test at the start)
//   PhysicsQuery/Physics         the same scene as SphereColliders: 500 transforms moved, 1,000
//                                Physics.OverlapSphere and 1,000 Physics.BoxCastAll
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include "bench/BulletBaseline.h"

#include <memory>
#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/time/FrameDriver.h"

namespace {

// Times a moving crowd of sphere colliders under overlap and box sweep queries, once on Bullet
// directly and once through the engine's Physics calls. Both benchmarks take their coordinates
// from Scene, then repeat the same step: move a quarter of the colliders, run the overlaps, run
// the sweeps, and add up the hits. Shapes, distances and index formulas are written out separately
// in each, so a change to one has to be made in the other or the timings stop being comparable.
constexpr int kColliders = 2000, kMoved = 500, kQueries = 1000;

struct Scene {
    std::vector<btVector3> positions;
    std::vector<btVector3> queries, moves;
    Scene() {
        // The fixed seed makes each Scene alike. Positions, queries and moves share one generator,
        // so changing kColliders also changes the queries and moves drawn after them.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> d(-100, 100);
        for (int i = 0; i < kColliders; ++i) positions.emplace_back(d(rng), 0, d(rng));
        for (int i = 0; i < kQueries; ++i) queries.emplace_back(d(rng), 0, d(rng));
        for (int i = 0; i < kMoved; ++i) moves.emplace_back(d(rng), 0, d(rng));
    }
};

using benchbullet::AllHits;
using Count = benchbullet::Contacts;

void PhysicsQuery_BaselineBullet(benchmark::State& state) {
    Scene scene;
    benchbullet::SphereWorld spheres(scene.positions);
    btCollisionWorld& world = spheres.world;
    auto& objects = spheres.objects;
    btSphereShape probeShape(2.0f);
    // Bullet takes half extents, so this is a cube of side 1, matching the 0.5 values given to
    // BoxCastAll.
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMoved; ++i) {
            // The moved window slides by kMoved each step and wraps: step 0 moves objects 0 to
            // 499, step 3 moves 1500 to 1999, step 4 starts again at 0. The target index also
            // shifts by step, so object 0 goes to moves[0] at step 0 and to moves[4] at step 4
            // instead of staying put.
            auto& o = objects[(step * kMoved + i) % kColliders];
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), scene.moves[(i + step) % kMoved]));
            // Refreshes the object's box in the broadphase; without it the queries would look for
            // the sphere at its old place.
            world.updateSingleAabb(o.get());
        }
        int hits = 0;
        for (const auto& q : scene.queries) {
            btCollisionObject probe;
            probe.setCollisionShape(&probeShape);
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), q));
            Count c;
            world.contactTest(&probe, c);
            hits += c.n;
        }
        for (const auto& q : scene.queries) {
            // Sweeps 10 units along x, the same as direction {1, 0, 0} with distance 10 in the
            // other benchmark.
            btTransform from(btQuaternion::getIdentity(), q), to(btQuaternion::getIdentity(), q + btVector3(10, 0, 0));
            AllHits h;
            world.convexSweepTest(&box, from, to, h);
            btCollisionObject probe;
            probe.setCollisionShape(&box);
            probe.setWorldTransform(from);
            Count c;
            world.contactTest(&probe, c);
            hits += h.n + c.n;
        }
        benchmark::DoNotOptimize(hits);
        ++step;
    }
}
BENCHMARK(PhysicsQuery_BaselineBullet)->Name("PhysicsQuery/BaselineBullet")->Unit(benchmark::kMillisecond);

void PhysicsQuery_Physics(benchmark::State& state) {
    engine::FrameDriver::Reset();
    engine::RegisterPhysicsTypes();
    Scene scene;
    // The local go ends with each turn of the loop, while these raw pointers are used until the
    // Reset at the end, so nothing may destroy the objects in between.
    std::vector<engine::Transform*> transforms;
    for (const auto& p : scene.positions) {
        auto go = engine::GameObject::Create("c");
        go->transform()->SetPosition({p.x(), p.y(), p.z()});
        go->AddComponent<engine::SphereCollider>();
        transforms.push_back(go->transform());
    }
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMoved; ++i) {
            const auto& m = scene.moves[(i + step) % kMoved];
            transforms[(step * kMoved + i) % kColliders]->SetPosition({m.x(), m.y(), m.z()});
        }
        std::size_t hits = 0;
        for (const auto& q : scene.queries) hits += engine::Physics::OverlapSphere({q.x(), q.y(), q.z()}, 2.0f).size();
        for (const auto& q : scene.queries)
            hits += engine::Physics::BoxCastAll({q.x(), q.y(), q.z()}, {0.5f, 0.5f, 0.5f}, {1, 0, 0},
                                                engine::Quaternion::identity(), 10.0f)
                        .size();
        benchmark::DoNotOptimize(hits);
        ++step;
    }
    engine::FrameDriver::Reset();
}
BENCHMARK(PhysicsQuery_Physics)->Name("PhysicsQuery/Physics")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
