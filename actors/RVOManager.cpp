/*
 * Hands rectangle outlines and time steps to the simulator and answers nearest-unit queries from
 * two trees, one for the player layer and one for the rest. RebuildTree fills two trees apart from
 * the current pair and then swaps them in, so a query sees either the old pair or the complete new
 * one. Trees that nobody else holds circulate through a small spare list, which saves allocating
 * new ones in each step.
 */
#include "actors/RVOManager.h"

#include "actors/BaseController.h"
#include "actors/rvo/RVOSimulator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/time/Time.h"

using engine::Vector2;
using engine::Vector3;

RVOManager* RVOManager::GetInstance() { return &engine::World::Current().Get<RVOManager>(); }

std::shared_ptr<KdTree>& RVOManager::kdTreePlayer() { return GetInstance()->player_; }
std::shared_ptr<KdTree>& RVOManager::kdTreeEnemy() { return GetInstance()->enemy_; }

engine::Transform* RVOManager::SearchNearestAgent(Vector3 point, float radius, int layer) {
    // Any layer other than kPlayerLayer searches the enemy tree. The accessors give out the shared
    // pointers by reference, so a caller may have emptied one.
    const std::shared_ptr<KdTree>& tree = layer == kPlayerLayer ? kdTreePlayer() : kdTreeEnemy();
    return tree ? tree->Nearest({point.x, point.z}, radius) : nullptr;
}

void RVOManager::Init() {
    RVOSimulator* sim = RVOSimulator::GetInstance();
    sim->SetAgentDefaults(5.0f, 10, 1.0f, 5.0f, 1.0f, 5.0f, Vector2{0.0f, 0.0f});
    sim->DoStep();
}

void RVOManager::Update() {
    RVOSimulator* sim = RVOSimulator::GetInstance();
    sim->SetTimeStep(engine::Time::deltaTime());
    sim->DoStep();
}

std::shared_ptr<KdTree> RVOManager::Fresh() {
    if (spare_.empty()) return std::make_shared<KdTree>();
    std::shared_ptr<KdTree> t = std::move(spare_.back());
    spare_.pop_back();
    // Clearing also marks the index dirty, so the next query does not search an index built for
    // the old points.
    t->Clear();
    return t;
}

void RVOManager::RebuildTree(const std::vector<std::shared_ptr<BaseController>>& roles) {
    // Both trees are taken before the old pair goes to spare_, so the pair still in use is not the
    // one being filled.
    std::shared_ptr<KdTree> player = Fresh(), enemy = Fresh();
    for (const std::shared_ptr<BaseController>& role : roles) {
        if (!role || !role->selectable) continue;
        engine::Transform* t = role->LiveTransform();
        if (!t) continue;
        const Vector3 p = t->position();
        (role->_go->layer() == kPlayerLayer ? *player : *enemy).Add({p.x, p.z}, t);
    }
    // A tree only this manager holds is nobody's snapshot: it is reused.
    for (std::shared_ptr<KdTree>* old : {&player_, &enemy_})
        if (*old && old->use_count() == 1 && spare_.size() < 4) spare_.push_back(std::move(*old));
    // An old tree that was not moved to spare_ lives on for as long as another holder keeps it.
    player_ = std::move(player);
    enemy_ = std::move(enemy);
}

void RVOManager::BuildSceneCollider() {
    engine::GameObject* root = engine::GameObject::Find("Collider");
    if (!root) return;
    for (engine::Collider* c : root->GetComponentsInChildren<engine::Collider>()) {
        if (!c->isActiveAndEnabled()) continue;
        engine::Bounds b = c->bounds();
        const Vector3 size = b.size();
        AddRvoBounds(b.center, size.x, size.z);
        // Just the kept box grows: a height of 2 becomes 102, while the edges above were made from
        // the original x and z size.
        b.SetSize(size + Vector3{0.0f, 100.0f, 0.0f});
        colBounds.push_back(b);
    }
}

void RVOManager::AddRvoBounds(Vector3 center, float width, float height) {
    const float hw = width / 2.0f, hh = height / 2.0f, x = center.x, z = center.z;
    RVOSimulator* sim = RVOSimulator::GetInstance();
    // Center (10, 20) with width 4 and height 6 gives x from 8 to 12 and z from 17 to 23. The
    // order is left, right, bottom, top.
    const Vector2 edges[4][2] = {{{x - hw, z + hh}, {x - hw, z - hh}},
                                 {{x + hw, z + hh}, {x + hw, z - hh}},
                                 {{x + hw, z - hh}, {x - hw, z - hh}},
                                 {{x + hw, z + hh}, {x - hw, z + hh}}};
    for (const auto& e : edges) {
        // A flat rectangle has zero-length sides: they block nothing, so they are not offered.
        const Vector2 d{e[1].x - e[0].x, e[1].y - e[0].y};
        if (d.x * d.x + d.y * d.y < 1e-12f) continue;
        sim->AddObstacle({e[0], e[1]});
    }
    sim->ProcessObstacles();
}

engine::GameObject* RVOManager::CreateBoundsCollider(Vector3 center, float width, float height) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("Bounds");
    go->transform()->SetPosition(center);
    go->AddComponent<engine::BoxCollider>()->SetSize({width, 4.0f, height});
    return go.get();
}

void RVOManager::AddColliderBounds(Vector3 center, float width, float height) {
    const float x = center.x, z = center.z;
    // Each wall is centred on its side of the rectangle, so half of its 0.2 thickness lies inside.
    CreateBoundsCollider({x - width / 2.0f, 0.0f, z}, 0.2f, height);
    CreateBoundsCollider({x + width / 2.0f, 0.0f, z}, 0.2f, height);
    CreateBoundsCollider({x, 0.0f, z - height / 2.0f}, width, 0.2f);
    CreateBoundsCollider({x, 0.0f, z + height / 2.0f}, width, 0.2f);
}

Vector3 RVOManager::GetColliderClosestPoint(Vector3 p) {
    // navHit is a shared member: each call overwrites the result of the one before.
    if (engine::NavMesh::SamplePosition(p, &navHit, 999.0f, engine::NavMesh::AllAreas)) return navHit.position;
    return p;
}

void RVOManager::Destroy() {
    RVOSimulator::GetInstance()->Clear();
    colBounds.clear();
}
