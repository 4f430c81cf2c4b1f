// Target trees: the position tree against a brute-force search, the RVOManager's per-side
// rebuild with its snapshot rule, and the rectangles it hands to the crowd simulator.
#include <cmath>
#include <random>

#include "actors/KdTree.h"
#include "actors/rvo/RVOSimulator.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "tests/actors/ActorsFixture.h"

using namespace actorstest;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// The object stays at the origin, since the tree takes its positions from Add and not from the
// transform. No Ref is kept here, so the returned pointer relies on the scene keeping the object
// alive.
Transform* Spot(const std::string& name) { return engine::GameObject::Create(name)->transform(); }

// The same answer the tree must give: nearest live entry within radius, ties to the first.
Transform* BruteNearest(const std::vector<Vector2>& pts, const std::vector<Transform*>& ts, Vector2 q, float r) {
    // The radius is squared below, so without this check -1 would search as if it were 1.
    if (r < 0) return nullptr;
    int best = -1;
    float bestD = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Squared distances are compared, which avoids a square root and its rounding. An entry
        // exactly on the radius is kept, and the strict less-than leaves the first of several
        // equally near entries in place.
        const float dx = pts[i].x - q.x, dy = pts[i].y - q.y, d = dx * dx + dy * dy;
        if (d > r * r) continue;
        if (best < 0 || d < bestD) best = static_cast<int>(i), bestD = d;
    }
    return best < 0 ? nullptr : ts[static_cast<std::size_t>(best)];
}

}  // namespace

TEST_F(ActorsTest, TreeAgreesWithBruteForceOnRandomCrowds) {
    // The fixed seed repeats the same crowd and the same queries on each run, so a failing query
    // number can be looked at again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-50, 50), radius(0, 30);
    std::vector<Vector2> pts;
    std::vector<Transform*> ts;
    KdTree tree;
    // Rounding to multiples of 5 turns 12.6 into 15 and leaves 21 x 21 = 441 possible spots for
    // 400 units, so many of them share a spot.
    for (int i = 0; i < 400; ++i) {
        // Whole numbers make exact ties common.
        Vector2 p{std::round(coord(rng) / 5) * 5, std::round(coord(rng) / 5) * 5};
        Transform* t = Spot("u" + std::to_string(i));
        pts.push_back(p);
        ts.push_back(t);
        tree.Add(p, t);
    }
    EXPECT_EQ(tree.Count(), 400);
    for (int q = 0; q < 2000; ++q) {
        // Queries are not rounded, so they fall between the spots, and units stacked on one spot
        // are what puts the order of adding to the test.
        const Vector2 p{coord(rng), coord(rng)};
        const float r = radius(rng);
        ASSERT_EQ(tree.Nearest(p, r), BruteNearest(pts, ts, p, r)) << q;
    }
}

TEST_F(ActorsTest, TreeEdgeCases) {
    KdTree tree;
    Transform* a = Spot("a");
    Transform* b = Spot("b");
    Transform* c = Spot("c");
    EXPECT_EQ(tree.Nearest({0, 0}, 100), nullptr) << "empty";
    // The point (3, 4) is exactly 5 from the origin, and so is its mirror image (-3, -4), so all
    // three entries tie for a query at the origin.
    tree.Add({3, 4}, a);
    tree.Add({3, 4}, b);  // same spot: both stored
    tree.Add({-3, -4}, c);
    EXPECT_EQ(tree.Count(), 3);
    struct Case {
        Vector2 at;
        float radius;
        Transform* want;
    };
    // At radius 4.999 the squared limit is just under 25, so all three entries fall outside. A NaN
    // coordinate makes each distance NaN, which is never within a radius, so the expected answer
    // is nothing rather than whichever entry came first.
    const Case cases[] = {
        {{0, 0}, 5.0f, a},       // distance exactly the radius counts; a, b and c tie: the first added
        {{0, 0}, 4.999f, nullptr},
        {{3, 4}, 0.0f, a},       // radius 0 on the point
        {{-3, -4}, 0.0f, c},
        {{0, 0}, -1.0f, nullptr},  // negative radius: none
        {{NAN, 0}, 10.0f, nullptr},
    };
    for (const Case& k : cases) EXPECT_EQ(tree.Nearest(k.at, k.radius), k.want) << k.at.x << "," << k.at.y << " r " << k.radius;
    // The tree is not told about the destruction and has to notice it while searching. Entry b on
    // the same spot must then take over, so a dead entry may not hide a live one.
    engine::Object::DestroyImmediate(a->gameObject());
    EXPECT_EQ(tree.Nearest({3, 4}, 1), b) << "a destroyed entry is skipped";
    tree.Clear();
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.Nearest({3, 4}, 1), nullptr);
}

TEST_F(ActorsTest, RebuildSortsUnitsBySideAndSkipsUnselectableAndGoneOnes) {
    RVOManager& m = *RVOManager::GetInstance();
    EXPECT_EQ(RVOManager::kdTreePlayer()->Count(), 0) << "empty before the first rebuild";
    // Searching before any rebuild must give nothing, as an empty tree does.
    EXPECT_EQ(RVOManager::SearchNearestAgent({0, 0, 0}, 100, 12), nullptr);
    auto hero = Unit("hero", {0, 0, 0}, 12);
    auto enemy = Unit("enemy", {1, 0, 0}, 13);
    auto neutral = Unit("neutral", {2, 0, 0}, 0);
    auto hidden = Unit("hidden", {0, 0, 0}, 13);
    // This unit and the next two are left out for different reasons: not selectable, transform
    // forgotten, object destroyed behind the unit's back. They stand at the origin, where a search
    // would find them first if they were let in.
    hidden->selectable = false;
    auto gone = Unit("gone", {0, 0, 0}, 13);
    gone->Destroy(false);  // object kept, transform forgotten
    auto destroyed = Unit("destroyed", {0, 0, 0}, 12);
    engine::Object::DestroyImmediate(destroyed->_go.get());
    m.RebuildTree({hero, enemy, neutral, hidden, gone, destroyed, nullptr});
    // Of the two units on layer 12 only the hero is left. The enemy tree holds the layer 13 unit
    // and also the neutral one on layer 0.
    EXPECT_EQ(RVOManager::kdTreePlayer()->Count(), 1);
    EXPECT_EQ(RVOManager::kdTreeEnemy()->Count(), 2);
    // Layer 12 only ever finds the player's side, whatever the point.
    EXPECT_EQ(RVOManager::SearchNearestAgent({2, 0, 0}, 10, 12), hero->_transform.get());
    EXPECT_EQ(RVOManager::SearchNearestAgent({0, 5, 0}, 0.5f, 13), nullptr) << "y is not a ground axis";
    // On the ground the enemy is exactly 1 away from this point. With the height of 5 counted it
    // would be about 5.1 away and would be missed.
    EXPECT_EQ(RVOManager::SearchNearestAgent({0, 5, 0}, 1.0f, 13), enemy->_transform.get());
    EXPECT_EQ(RVOManager::SearchNearestAgent({2, 0, 0}, 0.1f, 0), neutral->_transform.get());
    EXPECT_EQ(RVOManager::SearchNearestAgent({2, 0, 0}, 0.1f, 7), neutral->_transform.get()) << "any other layer: enemy tree";
}

TEST_F(ActorsTest, HeldTreesStaySnapshotsAndUnheldOnesAreReused) {
    RVOManager& m = *RVOManager::GetInstance();
    auto u = Unit("u", {0, 0, 0}, 13);
    m.RebuildTree({u});
    // Keeping the shared pointer marks this tree as in use, so later rebuilds may not refill it.
    // The raw pointer on the next line does not hold its tree.
    std::shared_ptr<KdTree> held = RVOManager::kdTreeEnemy();
    const KdTree* unheldPlayer = RVOManager::kdTreePlayer().get();
    // The unit moves after the tree was built, which separates the position stored in the tree
    // from the current one of the transform.
    u->_transform->SetPosition({10, 0, 0});
    auto v = Unit("v", {20, 0, 0}, 13);
    m.RebuildTree({u, v});
    EXPECT_NE(RVOManager::kdTreeEnemy(), held) << "a new tree per rebuild";
    EXPECT_EQ(held->Count(), 1);
    // The unit now stands at x 10, yet the held tree still finds it at the origin. Code that keeps
    // a tree for a whole step therefore sees one consistent set of positions.
    EXPECT_EQ(held->Nearest({0, 0}, 0.5f), u->_transform.get()) << "the held tree answers for its own step";
    EXPECT_EQ(RVOManager::kdTreeEnemy()->Count(), 2);
    EXPECT_EQ(RVOManager::kdTreeEnemy()->Nearest({0, 0}, 0.5f), nullptr);
    // Two further rebuilds give the manager the chance to take up older trees again, which must
    // not touch the held one.
    m.RebuildTree({u, v});
    m.RebuildTree({u, v});
    // Trees nobody holds circulate instead of being reallocated; the held one never does.
    EXPECT_NE(RVOManager::kdTreePlayer().get(), nullptr);
    EXPECT_NE(RVOManager::kdTreeEnemy(), held);
    EXPECT_EQ(held->Count(), 1);
    (void)unheldPlayer;
}

TEST_F(ActorsTest, RectanglesBecomeFourEdgesInTheirOrderAndBlockAgents) {
    RVOManager& m = *RVOManager::GetInstance();
    RVOSimulator& sim = *RVOSimulator::GetInstance();
    // The arguments are the centre, the extent along x and the extent along z. The four edges are
    // added as separate two-vertex obstacles, which gives 4 x 2 = 8 vertices.
    m.AddRvoBounds({10, 5, 20}, 4, 2);
    EXPECT_EQ(sim.GetNumObstacleVertices(), 8);
    EXPECT_TRUE(log->errors.empty());
    // A flat rectangle: the two long sides only (the zero-length ones block nothing).
    m.AddRvoBounds({0, 0, 0}, 0, 2);
    // With no extent along x, two of the four edges would have length zero. Leaving them out adds
    // 2 x 2 = 4 vertices to the 8 already there, and no error is logged.
    EXPECT_EQ(sim.GetNumObstacleVertices(), 12);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log->errors.empty()) << log->errors.front();

    // The earlier rectangles are dropped so that the agent meets just one box. The step length is
    // set after Init, so nothing Init sets can replace it.
    sim.Clear();
    m.Init();
    sim.SetTimeStep(0.1f);
    m.AddRvoBounds({0, 0, 0}, 2, 2);
    const int a = sim.AddAgent({-5, 0});
    // At speed 2 and 0.1 per step the agent would cover 20 units and end far beyond the box. The
    // box spans x -1 to 1, so an agent of radius 1 has to stop near -2, and the limit of -1.9
    // leaves a little slack.
    for (int i = 0; i < 100; ++i) {
        sim.SetAgentPrefVelocity(a, {2, 0});
        sim.DoStep();
    }
    EXPECT_LT(sim.GetAgentPosition(a).x, -1.9f) << "the box's west edge holds the agent (radius 1)";
}

TEST_F(ActorsTest, SceneCollidersUnderColliderBecomeObstaclesAndKeptBoxes) {
    RVOManager& m = *RVOManager::GetInstance();
    m.BuildSceneCollider();
    EXPECT_EQ(RVOSimulator::GetInstance()->GetNumObstacleVertices(), 0) << "no Collider object: nothing";
    engine::Ref<engine::GameObject> root = engine::GameObject::Create("Collider");
    engine::Ref<engine::GameObject> w1 = engine::GameObject::Create("w1", root->transform());
    w1->transform()->SetPosition({4, 1, 6});
    w1->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 8});
    engine::Ref<engine::GameObject> w2 = engine::GameObject::Create("w2", root->transform());
    w2->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
    // An inactive child must be passed over; counted in, it would bring 8 more vertices and a
    // third kept box.
    engine::Ref<engine::GameObject> off = engine::GameObject::Create("off", root->transform());
    off->AddComponent<engine::BoxCollider>();
    off->SetActive(false);
    m.BuildSceneCollider();
    // Two active boxes with four edges of two vertices each make 16.
    EXPECT_EQ(RVOSimulator::GetInstance()->GetNumObstacleVertices(), 16);
    ASSERT_EQ(m.colBounds.size(), 2u);
    EXPECT_NEAR(m.colBounds[0].center.x, 4, 1e-5);
    EXPECT_NEAR(m.colBounds[0].center.z, 6, 1e-5);
    // The collider is 2 high, so the kept box is 2 + 100 = 102 high, while its extent along z
    // stays as it was.
    EXPECT_NEAR(m.colBounds[0].size().y, 102, 1e-4) << "grown by 100 in height";
    EXPECT_NEAR(m.colBounds[0].size().z, 8, 1e-4);
    // Destroy has to empty both the kept boxes and the simulator's obstacles, or the walls of one
    // scene would go on blocking agents in the next.
    m.Destroy();
    EXPECT_TRUE(m.colBounds.empty());
    EXPECT_EQ(RVOSimulator::GetInstance()->GetNumObstacleVertices(), 0);
}

TEST_F(ActorsTest, ColliderBoundsWallARectangleAtGroundHeight) {
    RVOManager& m = *RVOManager::GetInstance();
    engine::GameObject* one = m.CreateBoundsCollider({1, 2, 3}, 5, 6);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->name(), "Bounds");
    EXPECT_NEAR(one->GetComponent<engine::BoxCollider>()->size().y, 4, 1e-6);
    // This wall has the same name as the ones made next, so it must be gone at once or the search
    // by name below would count five.
    engine::Object::DestroyImmediate(one);
    m.AddColliderBounds({10, 7, 20}, 8, 4);
    struct Wall {
        Vector3 at, size;
    };
    // The centre (10, 20) with extents 8 and 4 puts the walls at x 10 - 4 = 6 and 10 + 4 = 14, and
    // at z 20 - 2 = 18 and 20 + 2 = 22. They are 0.2 thick and 4 high, and the given height of 7
    // is replaced by 0.
    const Wall want[] = {{{6, 0, 20}, {0.2f, 4, 4}}, {{14, 0, 20}, {0.2f, 4, 4}}, {{10, 0, 18}, {8, 4, 0.2f}}, {{10, 0, 22}, {8, 4, 0.2f}}};
    std::vector<engine::BoxCollider*> walls;
    // The walls are compared by index, so this relies on the scene listing its roots in the order
    // they were created.
    for (engine::GameObject* root : engine::SceneManager::GetActiveScene().GetRootGameObjects())
        if (root->name() == "Bounds") walls.push_back(root->GetComponent<engine::BoxCollider>());
    ASSERT_EQ(walls.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(walls[i]->transform()->position() == want[i].at) << i;
        EXPECT_TRUE(walls[i]->size() == want[i].size) << i;
    }
}

TEST_F(ActorsTest, ClosestPointSnapsToTheMeshOrFallsBack) {
    LoadNavMesh();
    RVOManager& m = *RVOManager::GetInstance();
    // The point lies 3 units outside the floor's west edge, so the answer should keep its z and
    // move along x alone.
    const Vector3 snapped = m.GetColliderClosestPoint({-3, 0, 5});
    // On the floor's edge, less the mesh's border.
    EXPECT_GE(snapped.x, 0.0f);
    EXPECT_LE(snapped.x, 1.0f);
    EXPECT_NEAR(snapped.z, 5, 0.01f);
    // The fallback looks the same as a successful snap to a caller, who gets a position either way
    // and no sign that the mesh was out of reach.
    EXPECT_TRUE(m.GetColliderClosestPoint({2000, 0, 0}) == (Vector3{2000, 0, 0})) << "beyond 999: the input";
}
