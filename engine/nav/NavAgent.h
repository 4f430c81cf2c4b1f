#pragma once
// Agents that walk the active nav mesh (DetourCrowd agents while on the mesh) and obstacles
// that carve it (DetourTileCache). Both are stepped by the navigation stage, once a frame
// after Update and before LateUpdate.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavMeshAgent : public Behaviour {
    ENGINE_OBJECT(NavMeshAgent, Behaviour)

    float speed = 3.5f;
    float angularSpeed = 120.0f;  // degrees per second; 0 never turns
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;
    int obstacleAvoidanceType = 4;  // None 0 ... High 4
    int areaMask = NavMesh::AllAreas;

    bool isStopped() const { return stopped_; }
    void SetIsStopped(bool stopped);
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }
    bool hasPath() const { return hasPath_; }
    const NavMeshPath& path() const { return path_; }
    Vector3 destination() const { return destination_; }
    // Length of the way left to the destination, along the mesh from where the agent stands
    // (0 without a path).
    float remainingDistance() const;
    Vector3 velocity() const;

    // The path is computed at the call; false (nothing changes) when there is none.
    bool SetDestination(Vector3 target);
    bool CalculatePath(Vector3 target, NavMeshPath* path) const;
    bool SetPath(const NavMeshPath& path);
    void ResetPath();
    // Slides along the surface by offset (stops at walls, follows the ground).
    void Move(Vector3 offset);
    bool Raycast(Vector3 target, NavMeshHit* hit) const;
    // Puts the agent at a point on the mesh (snapped); false when it is off the mesh.
    bool Warp(Vector3 position);

    void OnEnable() override;
    void OnDisable() override;

    // For the crowd.
    int crowdIndex_ = -1;
    std::uint64_t version_ = 0;

private:
    friend struct NavCrowd;
    bool Place(Vector3 at);
    void RequestTarget();
    bool stopped_ = false;
    bool hasPath_ = false;
    NavMeshPath path_;
    Vector3 destination_;
};

enum class NavMeshObstacleShape { Capsule = 0, Box = 1 };

class NavMeshObstacle : public Behaviour {
    ENGINE_OBJECT(NavMeshObstacle, Behaviour)

    int shape = 1;
    Vector3 center;
    Vector3 size{1.0f, 1.0f, 1.0f};
    bool carving = false;

    void OnEnable() override;
    void OnDisable() override;

    // For the crowd: the tile-cache obstacle while carving.
    unsigned int obstacleRef_ = 0;
    unsigned meshGeneration_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace engine
