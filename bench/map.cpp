// Minimap and trigger areas against plain loops doing the same sums:
//   Minimap/BaselineRawConvert    the world-to-map formula over 2,000 points, a plain loop
//   Minimap/WorldPointToMapPoint  UIMapDisplay.WorldPointToMapPoint for the same points (aim: <= 2x)
//   Minimap/FrameUpdate2000       one minimap frame with 2,000 moving units (aim: < 1 ms)
//   Trigger/BaselineBruteForce    500 moving units against 50 boxes, containment per step
//   Trigger/Areas                 the same as TriggerAreas on the physics triggers, counted in
//                                 C++ callbacks (aim: <= 3x)
//   Trigger/AreasLua              the same with the callbacks in Lua (reported)
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"
#include "map/MapInformation.h"
#include "map/TriggerArea.h"
#include "map/UIMapDisplay.h"
#include "resources/ResourceHelper.h"
#include "map/MapBindings.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "script/Stack.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

namespace {

// The two conversion benchmarks and the frame update share this count, so their times per
// iteration can be set side by side.
constexpr int kPoints = 2000;

// Draws points with y = 0 from a square reaching `extent` to each side of the origin. The
// generator is seeded afresh on each call, so the same arguments give the same points; the
// conversion benchmarks rely on this to work on identical input.
std::vector<Vector3> Points(int n, float extent, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-extent, extent);
    std::vector<Vector3> out;
    for (int i = 0; i < n; ++i) out.push_back({d(rng), 0, d(rng)});
    return out;
}

// The type passed to Create makes the new object's transform a RectTransform. The cast below is
// used without a null check and depends on that. A null parent makes a root object.
Ref<GameObject> UI(const char* name, engine::Transform* parent, Vector2 size) {
    Ref<GameObject> go = GameObject::Create(name, parent, &engine::RectTransform::StaticType());
    dynamic_cast<engine::RectTransform*>(go->transform())->SetSizeDelta(size);
    return go;
}

// A 60 by 60 map shown on a 200 by 200 panel. The two pointers are not owned here: the components
// live in the scene, which the destructor resets.
struct Minimap {
    MapInformation* info = nullptr;
    UIMapDisplay* display = nullptr;
    Minimap() {
        engine::SceneManager::Reset();
        engine::RegisterUITypes();
        RegisterMapTypes();
        Ref<GameObject> map = GameObject::Create("map");
        // Held inactive while the size is filled in, so the component is first activated with 60
        // by 60 already set.
        map->SetActive(false);
        info = map->AddComponent<MapInformation>();
        info->m_width = 60;
        info->m_height = 60;
        map->SetActive(true);
        Ref<GameObject> root = UI("Minimap", nullptr, {300, 300});
        // Added before UIMapDisplay, so the child already exists when the component arrives. Its
        // size matches `sx` and `sy` in the baseline.
        UI("MapParent", root->transform(), {200, 200});
        display = root->AddComponent<UIMapDisplay>();
        display->SetIsRelativeToMainPlayer(false);
    }
    ~Minimap() {
        engine::SceneManager::Reset();
        ResourceHelper::ResetInstance();
    }
};

void Minimap_BaselineRawConvert(benchmark::State& state) {
    const auto points = Points(kPoints, 30, 1);
    // The same map as the Minimap fixture, centred on the origin. For example, x = 15 gives (15 +
    // 30) / 60 - 0.5 = 0.25, and 0.25 * 200 puts it 50 right of the panel's centre.
    const float minX = -30, minZ = -30, w = 60, h = 60, sx = 200, sy = 200;
    for (auto _ : state) {
        float sum = 0;
        for (const Vector3& p : points) {
            const Vector2 q{((p.x - minX) / w - 0.5f) * sx, ((p.z - minZ) / h - 0.5f) * sy};
            sum += q.x + q.y;
        }
        // Using the sum keeps the optimizer from dropping the conversions.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(Minimap_BaselineRawConvert)->Name("Minimap/BaselineRawConvert")->Unit(benchmark::kMicrosecond);

void Minimap_WorldPointToMapPoint(benchmark::State& state) {
    Minimap m;
    const auto points = Points(kPoints, 30, 1);
    for (auto _ : state) {
        float sum = 0;
        for (const Vector3& p : points) {
            const Vector2 q = m.display->WorldPointToMapPoint(p);
            sum += q.x + q.y;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(Minimap_WorldPointToMapPoint)->Name("Minimap/WorldPointToMapPoint")->Unit(benchmark::kMicrosecond);

void Minimap_FrameUpdate2000(benchmark::State& state) {
    Minimap m;
    Ref<GameObject> icon = UI("Icon", nullptr, {8, 8});
    icon->AddComponent<engine::Image>();
    engine::Texture2D texture{8, 8};
    auto sprite = engine::Sprite::Create(&texture, {0, 0, 8, 8}, {0.5f, 0.5f});
    m.display->SetUnitUITemplate(icon.get());
    m.display->SupportCheck();
    const auto points = Points(kPoints, 30, 2);
    std::vector<engine::Transform*> units;
    for (int i = 0; i < kPoints; ++i) {
        Ref<GameObject> u = GameObject::Create("u");
        u->transform()->SetPosition(points[static_cast<std::size_t>(i)]);
        units.push_back(u->transform());
        const std::string id = "u" + std::to_string(i);
        // Only the first unit gets true, and the last argument cycles through 0 to 7, so each
        // value goes to 250 units. The icon is fetched on the next line without a check, so it
        // must exist as soon as AddUnit returns; hence the template is set before this loop.
        m.info->AddUnit(id, u->transform(), "", i == 0, i % 8);
        m.display->GetUnitUI(id)->GetComponent<engine::Image>()->SetSprite(
            engine::AssetRef{"x", Ref<engine::Object>(sprite.get())});
    }
    m.display->RemoveUnitMask(7);
    int step = 0;
    for (auto _ : state) {
        // One unit is moved per iteration: step 3 puts unit 3 on point 21. As 7 and 2000 share no
        // factor, 2000 steps in a row use each point once.
        units[static_cast<std::size_t>(step % kPoints)]->SetPosition(points[static_cast<std::size_t>((step * 7) % kPoints)]);
        m.display->Update();
        ++step;
    }
}
BENCHMARK(Minimap_FrameUpdate2000)->Name("Minimap/FrameUpdate2000")->Unit(benchmark::kMicrosecond);

constexpr int kUnits = 500, kBoxes = 50;

// Fixed seeds give the plain loop and both trigger runs the same boxes and the same walks.
struct Walk {
    std::vector<Vector3> start, velocity, boxes;
    Walk() {
        start = Points(kUnits, 50, 3);
        velocity = Points(kUnits, 0.2f, 4);
        boxes = Points(kBoxes, 45, 5);
    }
    // The position is computed from the start rather than accumulated, so it depends only on the
    // unit and the step. Time wraps every 200 steps: at step 199 a unit is at most 39.8 from its
    // start on each axis, and at step 200 it jumps back. This bounds the walk however many
    // iterations run.
    Vector3 At(int unit, int step) const {
        const Vector3 s = start[static_cast<std::size_t>(unit)], v = velocity[static_cast<std::size_t>(unit)];
        const float t = static_cast<float>(step % 200);
        return {s.x + v.x * t, 0, s.z + v.z * t};
    }
};

void Trigger_BaselineBruteForce(benchmark::State& state) {
    Walk walk;
    // One flag per unit and box, 25,000 in all, stored unit by unit. Elements are char because
    // vector<bool> could not give the plain reference taken below.
    std::vector<char> inside(kUnits * kBoxes, 0);
    int step = 0;
    long events = 0;
    for (auto _ : state) {
        for (int u = 0; u < kUnits; ++u) {
            const Vector3 p = walk.At(u, step);
            for (int b = 0; b < kBoxes; ++b) {
                const Vector3 c = walk.boxes[static_cast<std::size_t>(b)];
                // The limits are half the box plus the sphere's radius: 4 / 2 + 0.25 and 2 / 2 +
                // 0.25. Corners stay square, so an offset of 2.2 on both x and z counts as inside,
                // though the box's corner is about 0.28 away, beyond the radius.
                const bool in = std::abs(p.x - c.x) < 2.25f && std::abs(p.z - c.z) < 2.25f && std::abs(p.y - c.y) < 1.25f;
                char& was = inside[static_cast<std::size_t>(u * kBoxes + b)];
                // Must read `was` before it is overwritten. A pair adds one event when inside now,
                // before or both, and none otherwise.
                events += in || was;  // Enter, Stay or Exit
                was = in;
            }
        }
        benchmark::DoNotOptimize(events);
        ++step;
    }
}
BENCHMARK(Trigger_BaselineBruteForce)->Name("Trigger/BaselineBruteForce")->Unit(benchmark::kMillisecond);

// The gates and walkers of both trigger runs; `setup` gives each area its callbacks.
template <class Setup>
void RunAreas(benchmark::State& state, Setup setup) {
    Walk walk;
    for (const Vector3& c : walk.boxes) {
        Ref<GameObject> gate = GameObject::Create("gate");
        gate->transform()->SetPosition(c);
        auto* area = gate->AddComponent<TriggerArea>();
        area->SetTriggerBox(4, 4, 2);
        setup(area);
    }
    std::vector<engine::Transform*> units;
    for (int u = 0; u < kUnits; ++u) {
        Ref<GameObject> go = GameObject::Create("unit");
        // Kinematic, because the loop below places the units itself.
        go->AddComponent<engine::Rigidbody>()->isKinematic = true;
        go->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
        units.push_back(go->transform());
    }
    int step = 0;
    for (auto _ : state) {
        // All units are placed before the single simulation step. Computing the walk is timed here
        // just as it is in the baseline.
        for (int u = 0; u < kUnits; ++u) units[static_cast<std::size_t>(u)]->SetPosition(walk.At(u, step));
        engine::Physics::Simulate(0.02f);
        ++step;
    }
}

void Trigger_Areas(benchmark::State& state) {
    engine::FrameDriver::Reset();
    engine::RegisterPhysicsTypes();
    RegisterMapTypes();
    long events = 0;
    // The callbacks hold a reference to the local `events`, so it has to outlive the areas; the
    // reset at the end clears them while it is still in scope.
    RunAreas(state, [&events](TriggerArea* area) {
        area->onEnterDelegate = [&events](GameObject*) { ++events; };
        area->onStayDelegate = [&events](GameObject*) { ++events; };
        area->onExitDelegate = [&events](GameObject*) { ++events; };
    });
    state.counters["events"] = static_cast<double>(events);
    engine::FrameDriver::Reset();
}
BENCHMARK(Trigger_Areas)->Name("Trigger/Areas")->Unit(benchmark::kMillisecond);

void Trigger_AreasLua(benchmark::State& state) {
    engine::FrameDriver::Reset();
    engine::RegisterPhysicsTypes();
    RegisterMapTypes();
    {
        // The inner block keeps the Lua state alive until after the reset, since the areas hold
        // Lua functions until then.
        script::LuaState lua;
        script::BindEngine(lua.L());
        BindMap(lua.L());
        // Each Hook call makes one closure and shares it among the three delegates. `events` is a
        // global, so every callback includes a global read and write. The "=" in the chunk name
        // makes Lua show the rest unchanged in messages.
        lua.DoString(R"(
            events = 0
            function Hook(area)
                local count = function(o) events = events + 1 end
                area.onEnterDelegate = count
                area.onStayDelegate = count
                area.onExitDelegate = count
            end
        )",
                     "=bench");
        RunAreas(state, [&lua](TriggerArea* area) {
            // Function first, then its argument; the call consumes both and returns nothing,
            // leaving the stack as it was.
            lua_getglobal(lua.L(), "Hook");
            script::Stack<TriggerArea*>::Push(lua.L(), area);
            lua_call(lua.L(), 1, 0);
        });
        lua_getglobal(lua.L(), "events");
        state.counters["events"] = lua_tonumber(lua.L(), -1);
        lua_pop(lua.L(), 1);
        engine::FrameDriver::Reset();
    }
}
BENCHMARK(Trigger_AreasLua)->Name("Trigger/AreasLua")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
