// Cameras and property blocks against the plain operations they stand for:
//   Project/BaselineMatrix        100,000 points through a precomputed Matrix4x4 (MultiplyPoint)
//   Project/WorldToScreenPoint    the same points through Camera::WorldToScreenPoint
//   PropertyBlock/BaselineArray   2,000 units: one Vector4 written into each unit's array slot
//   PropertyBlock/Switch          2,000 units switched as the baked-animation controller does:
//                                 a new block, the renderer's block read into it, one vector
//                                 set by property id, the block written back
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/assets/Shader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector4.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Renderer.h"
#include "engine/time/FrameDriver.h"

using namespace engine;

namespace {

// Measures two engine conveniences against the bare arithmetic or memory write beneath them. The
// projection pair runs one shared point set through a matrix computed beforehand and through the
// camera's own call. The property block pair writes the same AnimInfo values, either into a plain
// array or through a read, change and write back on a renderer. Set-up stays outside the timed
// loops, and the benchmarks that use engine objects open a ScopedEngine before creating them.
constexpr int kPoints = 100000;
constexpr int kUnits = 2000;

const std::vector<Vector3>& Points() {
    // Built on the first call and shared afterwards. Callers fetch it before their timed loop, so
    // filling it is not measured.
    static const std::vector<Vector3> points = [] {
        std::vector<Vector3> p;
        p.reserve(kPoints);
        // Coordinates cycle with periods 97, 13 and 89, giving x from -48 to 48, y from 0 to 6 and
        // z from -20 to 68; i = 100 gives (-45, 4.5, -9). The periods share no factor, so a triple
        // would repeat only after 112,229 points and all 100,000 differ.
        for (int i = 0; i < kPoints; ++i)
            p.push_back({static_cast<float>(i % 97) - 48.0f, static_cast<float>(i % 13) * 0.5f,
                         static_cast<float>(i % 89) - 20.0f});
        return p;
    }();
    return points;
}

// The arena's camera: high above, looking down at 60 degrees.
Camera* ArenaCamera() {
    // Types are registered before the object and its camera are created. The caller must already
    // hold a ScopedEngine and keep it for as long as it uses the returned raw pointer.
    RegisterRenderTypes();
    Screen::SetResolution(750, 1334, true);
    Ref<GameObject> go = GameObject::Create("Main Camera");
    go->transform()->SetPositionAndRotation({0, 30, -17}, Quaternion::Euler(60, 0, 0));
    return go->AddComponent<Camera>();
}

void Project_BaselineMatrix(benchmark::State& state) {
    ScopedEngine engine;
    const Camera* cam = ArenaCamera();
    // The world-to-camera matrix stands on the right because it applies to the point first.
    // Multiplying once here leaves only the point transform in the timed loop.
    const Matrix4x4 m = cam->projectionMatrix() * cam->worldToCameraMatrix();
    const std::vector<Vector3>& points = Points();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const Vector3& p : points) {
            const Vector3 q = m.MultiplyPoint(p);
            sum += q.x + q.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(Project_BaselineMatrix)->Name("Project/BaselineMatrix")->Unit(benchmark::kMicrosecond);

void Project_WorldToScreenPoint(benchmark::State& state) {
    ScopedEngine engine;
    const Camera* cam = ArenaCamera();
    const std::vector<Vector3>& points = Points();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const Vector3& p : points) {
            const Vector3 q = cam->WorldToScreenPoint(p);
            sum += q.x + q.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(Project_WorldToScreenPoint)->Name("Project/WorldToScreenPoint")->Unit(benchmark::kMicrosecond);

// Round 3 and unit 10 give {0.048, 90, 24, 0}, as 10 % 7 is 3. The first component changes with
// the round, so each pass writes new values.
Vector4 AnimInfo(int unit, int round) {
    return {static_cast<float>(round) * 0.016f, static_cast<float>(unit % 7) * 30.0f, 24.0f, 0.0f};
}

void PropertyBlock_BaselineArray(benchmark::State& state) {
    std::vector<Vector4> slots(kUnits);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kUnits; ++i) slots[static_cast<std::size_t>(i)] = AnimInfo(i, round);
        // Exposing the pointer and then clobbering memory forces the stores to happen; otherwise
        // the compiler could drop writes that nobody reads.
        benchmark::DoNotOptimize(slots.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(PropertyBlock_BaselineArray)->Name("PropertyBlock/BaselineArray")->Unit(benchmark::kMicrosecond);

void PropertyBlock_Switch(benchmark::State& state) {
    ScopedEngine engine;
    RegisterRenderTypes();
    // Holds the units while renderers keeps raw pointers to their components. Being declared after
    // engine, it is destroyed before it.
    std::vector<Ref<GameObject>> units;
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < kUnits; ++i) {
        units.push_back(GameObject::Create("Unit"));
        renderers.push_back(units.back()->AddComponent<MeshRenderer>());
    }
    // Resolved once, so the lookup by name is not part of the measured switch.
    const int id = Shader::PropertyToID("_AnimInfo");
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kUnits; ++i) {
            MaterialPropertyBlock block;
            // Reading first carries over whatever the renderer's block already holds; a block
            // filled from scratch would write back _AnimInfo alone.
            renderers[static_cast<std::size_t>(i)]->GetPropertyBlock(block);
            block.SetVector(id, AnimInfo(i, round));
            renderers[static_cast<std::size_t>(i)]->SetPropertyBlock(&block);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(PropertyBlock_Switch)->Name("PropertyBlock/Switch")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
