#pragma once
// The battle's spatial services: feeds the crowd simulator its obstacles and time step, keeps
// one target tree per side (units on layer 12 "Player" and everyone else) rebuilt from the
// registered units every fixed step, and turns ground rectangles into colliders. One per
// world (GetInstance); main thread only.
#include <memory>
#include <vector>

#include "actors/KdTree.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMesh.h"

class BaseController;

class RVOManager {
public:
    static constexpr int kPlayerLayer = 12;

    static RVOManager* GetInstance();

    // The current trees. Each rebuild stores new tree objects, so a tree a caller holds stays
    // the snapshot of the step it was taken in; before the first rebuild both are empty.
    static std::shared_ptr<KdTree>& kdTreePlayer();
    static std::shared_ptr<KdTree>& kdTreeEnemy();
    // The nearest selectable unit's transform within radius of (point.x, point.z) in the tree
    // of `layer`'s side; null when none.
    static engine::Transform* SearchNearestAgent(engine::Vector3 point, float radius, int layer);

    std::vector<engine::Bounds> colBounds;
    engine::NavMeshHit navHit;

    // Agent defaults (neighbour distance 5, 10 neighbours, horizons 1 and 5, radius 1, speed
    // 5), then one simulator step.
    void Init();
    // One simulator step of the frame's step time.
    void Update();
    // Fresh trees from the selectable units whose transforms are alive.
    void RebuildTree(const std::vector<std::shared_ptr<BaseController>>& roles);
    // Each collider under the object "Collider" becomes four simulator edges and a kept box.
    void BuildSceneCollider();
    void AddRvoBounds(engine::Vector3 center, float width, float height);
    engine::GameObject* CreateBoundsCollider(engine::Vector3 center, float width, float height);
    void AddColliderBounds(engine::Vector3 center, float width, float height);
    // The nearest mesh point within 999 over all areas, or p itself.
    engine::Vector3 GetColliderClosestPoint(engine::Vector3 p);
    // Clears the simulator's agents and obstacles and colBounds.
    void Destroy();

private:
    std::shared_ptr<KdTree> player_ = std::make_shared<KdTree>();
    std::shared_ptr<KdTree> enemy_ = std::make_shared<KdTree>();
    // Trees nobody held any more, emptied and reused by the next rebuild.
    std::vector<std::shared_ptr<KdTree>> spare_;
    std::shared_ptr<KdTree> Fresh();
};
