// Cost of the object model: per-frame Update dispatch over 10,000 live components,
// GameObject.Find and GetComponent, each against a plain baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/time/FrameDriver.h"

using namespace engine;

namespace {

constexpr int kObjects = 10000;

// The trivial per-object work, one real function call in both loops.
struct Work {
    float value = 1.0f;
    [[gnu::noinline]] void Tick() { value = value * 0.999f + 0.5f; }
};

class Ticker : public Behaviour {
    ENGINE_OBJECT(Ticker, Behaviour)
    void Update() override { work.Tick(); }
    Work work;
};

class Other1 : public Behaviour {
    ENGINE_OBJECT(Other1, Behaviour)
};
class Other2 : public Behaviour {
    ENGINE_OBJECT(Other2, Behaviour)
};

} // namespace

const TypeInfo& Ticker::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<Ticker, Behaviour>("BenchTicker");
    return t;
}
const TypeInfo& Other1::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<Other1, Behaviour>("BenchOther1");
    return t;
}
const TypeInfo& Other2::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<Other2, Behaviour>("BenchOther2");
    return t;
}

static void UpdateLoop_Baseline_PlainStructs(benchmark::State& state) {
    std::vector<Work> items(kObjects);
    for (auto _ : state) {
        for (Work& w : items) w.Tick();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(UpdateLoop_Baseline_PlainStructs)->Name("UpdateLoop/Baseline_PlainStructs");

// The Update phase alone: the per-phase list of 10,000 running components.
static void UpdateLoop_Components(benchmark::State& state) {
    FrameDriver::Reset();
    for (int i = 0; i < kObjects; ++i) GameObject::Create("T" + std::to_string(i))->AddComponent<Ticker>();
    FrameDriver::RunFrame();  // Start of everything
    for (auto _ : state) {
        Lifecycle::RunPhase(FramePhase::Update);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    FrameDriver::Reset();
}
BENCHMARK(UpdateLoop_Components)->Name("UpdateLoop/Components");

// A whole frame (time, fixed steps, Update, tweens, tasks, LateUpdate, end of frame) with
// the same 10,000 components.
static void UpdateLoop_WholeFrame(benchmark::State& state) {
    FrameDriver::Reset();
    for (int i = 0; i < kObjects; ++i) GameObject::Create("T" + std::to_string(i))->AddComponent<Ticker>();
    FrameDriver::RunFrame();
    for (auto _ : state) FrameDriver::RunFrame();
    state.SetItemsProcessed(state.iterations() * kObjects);
    FrameDriver::Reset();
}
BENCHMARK(UpdateLoop_WholeFrame)->Name("UpdateLoop/WholeFrame");

namespace {
// 100 roots of 100 children each; the target is the last child of the last root.
struct FindWorld {
    std::unordered_map<std::string, GameObject*> byName;
    FindWorld() {
        FrameDriver::Reset();
        for (int r = 0; r < 100; ++r) {
            Ref<GameObject> root = GameObject::Create("Root" + std::to_string(r));
            byName[root->name()] = root.get();
            for (int c = 0; c < 99; ++c) {
                Ref<GameObject> child = GameObject::Create("Child" + std::to_string(r) + "_" + std::to_string(c),
                                                           root->transform());
                byName[child->name()] = child.get();
            }
        }
    }
    ~FindWorld() { FrameDriver::Reset(); }
};
} // namespace

static void Find_Baseline_HashMapLookup(benchmark::State& state) {
    FindWorld world;
    std::string key = "Child99_98";
    for (auto _ : state) benchmark::DoNotOptimize(world.byName.find(key)->second);
}
BENCHMARK(Find_Baseline_HashMapLookup)->Name("Find/Baseline_HashMapLookup");

static void Find_ByPath(benchmark::State& state) {
    FindWorld world;
    for (auto _ : state) benchmark::DoNotOptimize(GameObject::Find("Root99/Child99_98"));
}
BENCHMARK(Find_ByPath)->Name("Find/ByPath");

// By name alone the search walks every object depth first (the engines' semantics).
static void Find_ByNameWorstCase(benchmark::State& state) {
    FindWorld world;
    for (auto _ : state) benchmark::DoNotOptimize(GameObject::Find("Child99_98"));
}
BENCHMARK(Find_ByNameWorstCase)->Name("Find/ByNameWorstCase");

static void Find_ByNameFirstRoot(benchmark::State& state) {
    FindWorld world;
    for (auto _ : state) benchmark::DoNotOptimize(GameObject::Find("Root0"));
}
BENCHMARK(Find_ByNameFirstRoot)->Name("Find/ByNameFirstRoot");

// The object every GetComponent case searches: the wanted component behind two others.
static Ref<GameObject> MakeSearched() {
    FrameDriver::Reset();
    Ref<GameObject> go = GameObject::Create("G");
    go->AddComponent<Other1>();
    go->AddComponent<Other2>();
    go->AddComponent<Ticker>();
    return go;
}

static void GetComponent_Baseline_DirectPointer(benchmark::State& state) {
    Ref<GameObject> go = MakeSearched();
    Ticker* cached = go->GetComponent<Ticker>();
    Ticker* volatile* slot = &cached;
    for (auto _ : state) benchmark::DoNotOptimize(*slot);
    FrameDriver::Reset();
}
BENCHMARK(GetComponent_Baseline_DirectPointer)->Name("GetComponent/Baseline_DirectPointer");

static void GetComponent_Typed(benchmark::State& state) {
    Ref<GameObject> go = MakeSearched();
    GameObject* g = go.get();
    for (auto _ : state) benchmark::DoNotOptimize(g->GetComponent<Ticker>());
    FrameDriver::Reset();
}
BENCHMARK(GetComponent_Typed)->Name("GetComponent/Typed");

static void GetComponent_ThroughRef(benchmark::State& state) {
    Ref<GameObject> go = MakeSearched();
    for (auto _ : state) benchmark::DoNotOptimize(go->GetComponent<Ticker>());
    FrameDriver::Reset();
}
BENCHMARK(GetComponent_ThroughRef)->Name("GetComponent/ThroughRef");

static void GetComponent_ByName(benchmark::State& state) {
    Ref<GameObject> go = MakeSearched();
    GameObject* g = go.get();
    for (auto _ : state) benchmark::DoNotOptimize(g->GetComponent("BenchTicker"));
    FrameDriver::Reset();
}
BENCHMARK(GetComponent_ByName)->Name("GetComponent/ByName");

// World scale of an object 8 levels deep, read every iteration while an ancestor moves (so
// the cached world matrix is rebuilt): the plain product of local scales up the chain
// against lossyScale, which also handles rotated children of non-uniform parents.
namespace {
Transform* MakeChain(int depth) {
    Transform* parent = nullptr;
    Transform* last = nullptr;
    for (int i = 0; i < depth; ++i) {
        Ref<GameObject> go = GameObject::Create("L" + std::to_string(i), parent);
        last = go->transform();
        last->SetLocalScale({1.01f, 0.99f, 1.0f});
        last->SetLocalRotation(Quaternion::Euler(0, 10.0f * static_cast<float>(i), 0));
        parent = last;
    }
    return last;
}
} // namespace

static void LossyScale_Baseline_ProductOfLocalScales(benchmark::State& state) {
    Transform* leaf = MakeChain(8);
    Transform* top = leaf->root();
    float x = 0.0f;
    for (auto _ : state) {
        top->SetLocalPosition({x += 0.001f, 0, 0});
        Vector3 s = leaf->localScale();
        for (Transform* p = leaf->parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale());
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(leaf->position());
    }
    FrameDriver::Reset();
}
BENCHMARK(LossyScale_Baseline_ProductOfLocalScales)->Name("LossyScale/Baseline_ProductOfLocalScales");

static void LossyScale_Matrix(benchmark::State& state) {
    Transform* leaf = MakeChain(8);
    Transform* top = leaf->root();
    float x = 0.0f;
    for (auto _ : state) {
        top->SetLocalPosition({x += 0.001f, 0, 0});
        benchmark::DoNotOptimize(leaf->lossyScale());
        benchmark::DoNotOptimize(leaf->position());
    }
    FrameDriver::Reset();
}
BENCHMARK(LossyScale_Matrix)->Name("LossyScale/Matrix");

BENCHMARK_MAIN();
