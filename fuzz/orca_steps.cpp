// Fuzzes the crowd simulator with call sequences: duplicate and coincident agents, degenerate
// obstacles, zero and negative time steps, bad ids. Whatever the calls, every position and
// velocity must stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "actors/rvo/RVOSimulator.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    // Coordinates on a coarse grid so that duplicates and collinear points are common.
    float coord() { return (static_cast<float>(byte()) - 128.0f) * 0.25f; }
    float positive() { return static_cast<float>(byte()) * 0.05f; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);  // bad ids log on purpose
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::ScopedWorld world;
    RVOSimulator& sim = *RVOSimulator::GetInstance();
    Reader in{data, size};
    int calls = 0;
    while (in.more() && calls++ < 400) {
        switch (in.byte() % 9) {
        case 0:
            sim.AddAgent({in.coord(), in.coord()});
            break;
        case 1: {
            std::vector<engine::Vector2> vertices(in.byte() % 6);
            for (auto& v : vertices) v = {in.coord(), in.coord()};
            sim.AddObstacle(vertices);
            break;
        }
        case 2:
            sim.ProcessObstacles();
            break;
        case 3:
            sim.SetTimeStep((static_cast<float>(in.byte()) - 64.0f) * 0.01f);
            break;
        case 4:
            sim.SetAgentPrefVelocity(static_cast<int>(in.byte()) - 2, {in.coord(), in.coord()});
            break;
        case 5:
            sim.SetAgentPosition(static_cast<int>(in.byte()) - 2, {in.coord(), in.coord()});
            break;
        case 6:
            sim.SetAgentDefaults(in.positive(), in.byte() % 12, in.positive(), in.positive(), in.positive(),
                                 in.positive(), {in.coord(), in.coord()});
            break;
        case 7:
            sim.Clear();
            break;
        default:
            sim.DoStep();
            break;
        }
    }
    sim.DoStep();
    for (int i = 0; i < sim.GetNumAgents(); ++i) {
        const engine::Vector2 p = sim.GetAgentPosition(i);
        const engine::Vector2 v = sim.GetAgentVelocity(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(v.x) || !std::isfinite(v.y)) std::abort();
    }
    return 0;
}
