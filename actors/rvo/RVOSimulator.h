#pragma once
// Reciprocal velocity-obstacle (ORCA) crowd simulator in the ground plane. Each step every
// agent takes the velocity closest to its preferred one that stays collision-free for the
// time horizon against its nearest neighbours and the nearby obstacles, then all agents move
// at once. One simulator per world (`GetInstance`); scripts drive it through the same calls.
//
// Inputs are checked: a bad agent id, a non-finite number or an obstacle of fewer than two
// distinct vertices logs an error line and changes nothing (queries then answer zero).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "actors/rvo/RvoMath.h"
#include "engine/math/Vector2.h"

namespace rvo {

class RVOSimulator {
public:
    struct Defaults {
        float neighborDist = 15.0f;
        int maxNeighbors = 10;
        float timeHorizon = 10.0f;
        float timeHorizonObst = 10.0f;
        float radius = 1.5f;
        float maxSpeed = 2.0f;
        Vec2 velocity;
    };

    // The simulator of the current world.
    static RVOSimulator* GetInstance();

    void SetAgentDefaults(float neighborDist, int maxNeighbors, float timeHorizon, float timeHorizonObst,
                          float radius, float maxSpeed, engine::Vector2 velocity);
    void SetTimeStep(float timeStep);
    float GetTimeStep() const { return timeStep_; }
    float GetGlobalTime() const { return globalTime_; }
    // Neighbours from positions at the start of the step, every new velocity before any move.
    // A time step of zero or less changes nothing.
    void DoStep();
    // Removes every agent and obstacle; the defaults and the time step stay.
    void Clear();

    // Id of the new agent, counting from 0; -1 for a non-finite position.
    int AddAgent(engine::Vector2 position);
    // Vertices counter-clockwise; two vertices make a segment blocking from both sides. Vertices
    // closer than 1e-6 to the previous one are dropped. Returns the id of the first vertex, -1
    // when fewer than two distinct vertices remain. Takes effect after ProcessObstacles.
    int AddObstacle(const std::vector<engine::Vector2>& vertices);
    void ProcessObstacles();

    int GetNumAgents() const { return static_cast<int>(agents_.size()); }
    int GetNumObstacleVertices() const { return static_cast<int>(obstacles_.size()); }
    engine::Vector2 GetAgentPosition(int id) const;
    void SetAgentPosition(int id, engine::Vector2 position);
    engine::Vector2 GetAgentVelocity(int id) const;
    void SetAgentVelocity(int id, engine::Vector2 velocity);
    engine::Vector2 GetAgentPrefVelocity(int id) const;
    void SetAgentPrefVelocity(int id, engine::Vector2 velocity);
    float GetAgentRadius(int id) const;
    void SetAgentRadius(int id, float radius);
    float GetAgentMaxSpeed(int id) const;
    void SetAgentMaxSpeed(int id, float maxSpeed);
    // Ids of the agent's neighbours of the last step, nearest first.
    std::vector<int> GetAgentNeighbors(int id) const;

    const Defaults& defaults() const { return defaults_; }

    struct Line {
        Vec2 point;
        Vec2 direction;
    };

private:
    struct Agent {
        int id = 0;
        Vec2 position;
        Vec2 velocity;
        Vec2 prefVelocity;
        Vec2 newVelocity;
        float neighborDist = 0.0f;
        int maxNeighbors = 0;
        float timeHorizon = 1.0f;
        float timeHorizonObst = 1.0f;
        float radius = 0.0f;
        float maxSpeed = 0.0f;
        std::vector<std::pair<float, int>> agentNeighbors;
        std::vector<std::pair<float, int>> obstacleNeighbors;
        std::vector<Line> lines;
    };
    struct Obstacle {
        Vec2 point;
        Vec2 unitDir;
        int next = -1;
        int prev = -1;
        bool isConvex = true;
    };
    struct AgentNode {
        int begin = 0, end = 0;
        int left = -1, right = -1;
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
    };
    struct ObstacleNode {
        int obstacle = -1;
        int left = -1, right = -1;
    };

    bool Valid(int id, const char* op) const;
    void BuildAgentTree();
    int BuildAgentNode(int begin, int end);
    void QueryAgents(Agent& agent, float& rangeSq, int node) const;
    void InsertAgentNeighbor(Agent& agent, int other, float& rangeSq) const;
    int BuildObstacleNode(const std::vector<int>& list);
    void QueryObstacles(Agent& agent, float rangeSq, int node) const;
    void ComputeNeighbors(Agent& agent) const;
    void ComputeNewVelocity(Agent& agent) const;
    void ObstacleLines(Agent& agent) const;
    void AgentLines(Agent& agent) const;

    Defaults defaults_;
    float timeStep_ = 0.25f;
    float globalTime_ = 0.0f;
    std::vector<Agent> agents_;
    std::vector<Obstacle> obstacles_;
    std::vector<int> agentOrder_;
    std::vector<AgentNode> agentTree_;
    std::vector<ObstacleNode> obstacleTree_;
    int obstacleRoot_ = -1;
};

// The 2-D linear program over half-planes `lines` (the side left of each direction allowed),
// within the speed circle of `radius`. Returns the count of lines satisfied; equal to
// lines.size() when all are, otherwise the first line that could not be met, with `result`
// the best velocity up to it.
std::size_t LinearProgram2(const std::vector<RVOSimulator::Line>& lines, float radius, const Vec2& optVelocity,
                           bool directionOpt, Vec2& result);
// When the 2-D program fails: the velocity that least violates the lines from `beginLine` on,
// the first `numObstLines` (obstacles) kept hard.
void LinearProgram3(const std::vector<RVOSimulator::Line>& lines, std::size_t numObstLines, std::size_t beginLine,
                    float radius, Vec2& result);

} // namespace rvo

using RVOSimulator = rvo::RVOSimulator;
