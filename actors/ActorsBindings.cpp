#include "actors/ActorsBindings.h"

#include "actors/rvo/RVOSimulator.h"
#include "script/Binding.h"

void BindRVOSimulator(lua_State* L) {
    using engine::Vector2;
    script::Class<RVOSimulator>(L, "RVOSimulator")
        .StaticMethod("GetInstance", &RVOSimulator::GetInstance)
        .Method("SetAgentDefaults", &RVOSimulator::SetAgentDefaults)
        .Method("SetAgentDefaults",
                [](RVOSimulator& s, float neighborDist, int maxNeighbors, float timeHorizon, float timeHorizonObst,
                   float radius, float maxSpeed) {
                    s.SetAgentDefaults(neighborDist, maxNeighbors, timeHorizon, timeHorizonObst, radius, maxSpeed, Vector2{});
                })
        .Method("SetTimeStep", &RVOSimulator::SetTimeStep)
        .Method("GetTimeStep", &RVOSimulator::GetTimeStep)
        .Method("GetGlobalTime", &RVOSimulator::GetGlobalTime)
        .Method("DoStep", &RVOSimulator::DoStep)
        .Method("Clear", &RVOSimulator::Clear)
        .Method("AddAgent", &RVOSimulator::AddAgent)
        .Method("AddObstacle", &RVOSimulator::AddObstacle)
        .Method("ProcessObstacles", &RVOSimulator::ProcessObstacles)
        .Method("GetNumAgents", &RVOSimulator::GetNumAgents)
        .Method("GetAgentPosition", &RVOSimulator::GetAgentPosition)
        .Method("SetAgentPosition", &RVOSimulator::SetAgentPosition)
        .Method("GetAgentVelocity", &RVOSimulator::GetAgentVelocity)
        .Method("SetAgentVelocity", &RVOSimulator::SetAgentVelocity)
        .Method("GetAgentPrefVelocity", &RVOSimulator::GetAgentPrefVelocity)
        .Method("SetAgentPrefVelocity", &RVOSimulator::SetAgentPrefVelocity)
        .Method("GetAgentRadius", &RVOSimulator::GetAgentRadius)
        .Method("SetAgentRadius", &RVOSimulator::SetAgentRadius)
        .Method("GetAgentMaxSpeed", &RVOSimulator::GetAgentMaxSpeed)
        .Method("SetAgentMaxSpeed", &RVOSimulator::SetAgentMaxSpeed)
        .Method("GetAgentNeighbors", &RVOSimulator::GetAgentNeighbors);
}
