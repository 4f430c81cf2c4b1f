// Colliders, queries, triggers and bodies against answers worked out by hand or by formula,
// on small scenes and on seeded random ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/World.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

// Counts the trigger messages its object receives, with the other collider's name.
class TriggerLog : public Behaviour, public TriggerListener {
    ENGINE_OBJECT(TriggerLog, Behaviour)
    void OnTriggerEnter(Collider* o) override { events.push_back("Enter:" + Name(o)); }
    // Entries are appended in the order the messages arrive, so a test can compare the whole
    // vector with an expected sequence.
    void OnTriggerStay(Collider* o) override { events.push_back("Stay:" + Name(o)); }
    void OnTriggerExit(Collider* o) override { events.push_back("Exit:" + Name(o)); }
    // An exit caused by destroying the other collider arrives with a null pointer; it is logged as
    // "nil", so such an exit still leaves an entry.
    static std::string Name(Collider* o) { return o ? o->name() : "nil"; }
    // Grows over all steps of a test; nothing here empties it, so a test that looks at one step
    // alone clears it first.
    std::vector<std::string> events;
};

// Keeps its own copy of each record's text, so the lines can be read after the logging call has
// returned and the sink has been removed.
struct PhysicsLogCapture : LogSink {
    std::vector<std::string> lines;
    void Write(const LogRecord& r) override { lines.emplace_back(r.text); }
};

// Resets the frame driver on both sides of each test and registers the physics types before any
// collider is made. The helpers build one object per collider and hand back the bare component
// pointer; the tests reach the object through it.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameDriver::Reset();
        RegisterPhysicsTypes();
    }
    void TearDown() override {
        FrameDriver::Reset();
    }
    template <class C>
    static C* Make(const std::string& name, Vector3 pos, int layer = 0) {
        // Position and layer are set before the component is added, so the collider starts out in
        // its final place and on its final layer.
        Ref<GameObject> go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->SetLayer(layer);
        return go->AddComponent<C>();
    }
    // The size is the full edge length, while the box queries below take half extents: a box of
    // size 2 reaches 1 from its centre.
    static BoxCollider* Box(const std::string& name, Vector3 pos, Vector3 size, int layer = 0) {
        auto* b = Make<BoxCollider>(name, pos, layer);
        b->SetSize(size);
        return b;
    }
    static SphereCollider* Sphere(const std::string& name, Vector3 pos, float r, int layer = 0) {
        auto* s = Make<SphereCollider>(name, pos, layer);
        s->SetRadius(r);
        return s;
    }
};

const TypeInfo& RegisterTriggerLog() { return TriggerLog::StaticType(); }

}  // namespace

const TypeInfo& TriggerLog::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<TriggerLog, Behaviour>("TestTriggerLog");
    return type;
}

// Each distance is that of the centre less the shape's reach along the ray: 10 - 1 = 9 for the
// box, 10 - 1.5 = 8.5 for the sphere, 10 - 0.5 = 9.5 for the capsule's side. The capsule's height
// of 3 includes its caps, so its top lies at y = 1.5 and a ray from y = 5 travels 3.5.
TEST_F(PhysicsTest, RaycastHitsTheNearestShapeOfEachKindAtTheAnalyticDistance) {
    struct Case {
        const char* what;
        Vector3 origin, direction;
        float distance;  // expected, < 0 for a miss
        Vector3 normal;
        const char* collider;
    };
    Box("box", {0, 0, 10}, {2, 2, 2});
    Sphere("sphere", {10, 0, 0}, 1.5f);
    auto* cap = Make<CapsuleCollider>("capsule", {0, 0, -10});
    cap->SetRadius(0.5f);
    cap->SetHeight(3.0f);
    auto* flat = Box("flat", {0, -5, 0}, {4, 0, 4});  // zero height stays a flat box
    (void)flat;
    const Case cases[] = {
        {"box face", {0, 0, 0}, {0, 0, 1}, 9.0f, {0, 0, -1}, "box"},
        {"sphere", {0, 0, 0}, {1, 0, 0}, 8.5f, {-1, 0, 0}, "sphere"},
        {"capsule side", {0, 0, 0}, {0, 0, -1}, 9.5f, {0, 0, 1}, "capsule"},
        {"capsule cap", {0, 5, -10}, {0, -1, 0}, 3.5f, {0, 1, 0}, "capsule"},
        {"flat box from above", {0, 0, 0}, {0, -1, 0}, 5.0f, {0, 1, 0}, "flat"},
        {"nothing there", {0, 0, 0}, {-1, 0, 0}, -1.0f, {}, ""},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast(c.origin, c.direction, &hit);
        // A negative expected distance marks a miss. A disagreement ends the test here, before the
        // hit's collider pointer is read.
        ASSERT_EQ(got, c.distance >= 0) << c.what;
        if (!got) continue;
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f) << c.what;
        // The expected normals have length 1, so a dot product of 1 means that the reported normal
        // is a unit vector pointing the same way.
        EXPECT_NEAR(Vector3::Dot(hit.normal, c.normal), 1.0f, 1e-3f) << c.what;
        EXPECT_EQ(hit.collider->name(), c.collider) << c.what;
        EXPECT_EQ(hit.transform(), hit.collider->transform()) << c.what;
        Vector3 expectPoint = c.origin + c.direction.normalized() * c.distance;
        EXPECT_NEAR((hit.point - expectPoint).magnitude(), 0.0f, 2e-3f) << c.what;
    }
}

// All boxes lie on the +z axis, so the nearest one that passes the filters must win. The masks are
// single layer bits: 4096 is 1 << 12, 8192 is 1 << 13 and 65536 is 1 << 16. With 8192 | 65536 both
// far boxes qualify and layer 13 is nearer. The layer 16 box has its front face at 6 - 0.1 = 5.9,
// so a maximum distance of 5 misses it.
TEST_F(PhysicsTest, LayerMasksTriggersAndMaxDistanceFilterRaycasts) {
    Box("layer12", {0, 0, 2}, {1, 1, 0.2f}, 12);
    Box("layer13", {0, 0, 4}, {1, 1, 0.2f}, 13);
    Box("layer16", {0, 0, 6}, {1, 1, 0.2f}, 16);
    Box("ignored", {0, 0, 1}, {1, 1, 0.2f}, 2);  // layer 2: left out of the default mask
    // On layer 0 and nearest of all, with its front at 0.4, so it wins under the default mask as
    // long as queries accept triggers. With triggers off, the default mask falls through to layer
    // 12, while the mask of all layers finds the box on layer 2 first.
    auto* trig = Box("trigger", {0, 0, 0.5f}, {1, 1, 0.2f});
    trig->SetIsTrigger(true);
    struct Case {
        int mask;
        bool hitTriggers;
        float maxDistance;
        const char* expect;
    };
    const Case cases[] = {
        {4096, true, Physics::Infinity, "layer12"},
        {8192, true, Physics::Infinity, "layer13"},
        {65536, true, Physics::Infinity, "layer16"},
        {8192 | 65536, true, Physics::Infinity, "layer13"},
        {65536, true, 5.0f, ""},
        {Physics::DefaultRaycastLayers, true, Physics::Infinity, "trigger"},
        {Physics::DefaultRaycastLayers, false, Physics::Infinity, "layer12"},
        {Physics::AllLayers, false, Physics::Infinity, "ignored"},
        {0, true, Physics::Infinity, ""},
    };
    for (const Case& c : cases) {
        // This is a setting shared by all queries and not an argument of the ray, so it is set
        // again for every row.
        Physics::SetQueriesHitTriggers(c.hitTriggers);
        RaycastHit hit;
        bool got = Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), &hit, c.maxDistance, c.mask);
        // A miss becomes an empty name, which lets one comparison cover hits and misses.
        EXPECT_EQ(got ? hit.collider->name() : std::string(), c.expect) << c.mask << " " << c.hitTriggers;
    }
}

// Each of the three NaN calls must log exactly one line. The sink is removed before the lines are
// counted, so the later valid ray cannot add to them.
TEST_F(PhysicsTest, NaNArgumentsHitNothingWithAWarningAndInfiniteDistancesReachFarColliders) {
    auto sink = std::make_shared<PhysicsLogCapture>();
    Debug::AddSink(sink);
    Sphere("far", {0, 0, 50000}, 1.0f);
    float nan = std::nanf("");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {nan, 0, 1}));
    EXPECT_TRUE(Physics::OverlapSphere({nan, 0, 0}, 1.0f).empty());
    EXPECT_TRUE(Physics::BoxCastAll({0, 0, 0}, {1, 1, 1}, {0, 0, 1}, Quaternion::identity(), nan).empty());
    Debug::RemoveSink(sink);
    ASSERT_EQ(sink->lines.size(), 3u);
    EXPECT_EQ(sink->lines[0], "Physics.Raycast: an argument is NaN; nothing is hit");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, std::numeric_limits<float>::infinity()));
    // The sphere's near side is at 50000 - 1. Floats of this size are about 0.004 apart, hence a
    // wider tolerance than for the short rays.
    EXPECT_NEAR(hit.distance, 49999.0f, 0.1f);
}

TEST_F(PhysicsTest, SeededRandomScenesAgreeWithAnalyticRaysAndOverlaps) {
    // The fixed seed gives the same scene on every run with the same library. All later draws
    // share this generator, so adding, removing or reordering one changes everything after it.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-20, 20), rad(0.3f, 2.0f), unit(-1, 1);
    struct S {
        Vector3 c;
        float r;
        SphereCollider* col;
    };
    std::vector<S> spheres;
    for (int i = 0; i < 60; ++i) {
        // Braces evaluate their elements from left to right, so x, y and z take their draws in a
        // fixed order; arguments in parentheses would not promise that.
        Vector3 c{pos(rng), pos(rng), pos(rng)};
        float r = rad(rng);
        spheres.push_back({c, r, Sphere("s" + std::to_string(i), c, r)});
    }
    int hits = 0;
    for (int q = 0; q < 300; ++q) {
        Vector3 o{pos(rng), pos(rng), pos(rng)};
        Vector3 d = Vector3{unit(rng), unit(rng), unit(rng)}.normalized();
        // Analytic nearest entry point, from outside only.
        float best = Physics::Infinity;
        const S* bestS = nullptr;
        bool inside = false;
        for (const S& s : spheres) {
            // Puts the point o + t d into the sphere's equation, which gives t * t + 2 b t + c = 0
            // because d has length 1. Five units straight in front of a sphere of radius 1, b = -5
            // and c = 24, so the discriminant is 1 and the entry is at t = 5 - 1 = 4.
            Vector3 m = o - s.c;
            float b = Vector3::Dot(m, d), c = Vector3::Dot(m, m) - s.r * s.r;
            if (c <= 0.01f && c >= -0.01f) inside = true;  // too close to call
            // A start inside any sphere drops the whole ray below, as the formula only describes
            // entries from outside.
            if (c < 0) { inside = true; continue; }
            float disc = b * b - c;
            // A negative discriminant means that the line passes the sphere by; a positive b means
            // that the sphere lies behind the start.
            if (disc < 0 || b > 0) continue;
            float t = -b - std::sqrt(disc);
            if (t < best) { best = t; bestS = &s; }
        }
        if (inside) continue;
        RaycastHit hit;
        bool got = Physics::Raycast(o, d, &hit);
        ASSERT_EQ(got, bestS != nullptr) << q;
        if (!got) continue;
        ++hits;
        EXPECT_NEAR(hit.distance, best, 5e-3f) << q;
        EXPECT_EQ(hit.collider, bestS->col) << q;
    }
    // Guards the loop itself: if nearly all rays missed or were skipped, the comparisons above
    // would prove little.
    EXPECT_GT(hits, 20);
    for (int q = 0; q < 100; ++q) {
        Vector3 c{pos(rng), pos(rng), pos(rng)};
        // Query radii run from 0.9 to 6, large enough for many queries to cover several spheres at
        // once.
        float r = rad(rng) * 3;
        std::vector<Collider*> expect;
        bool borderline = false;
        for (const S& s : spheres) {
            float gap = (s.c - c).magnitude() - (s.r + r);
            // A pair that touches within a hundredth could go either way through rounding, so the
            // whole query is skipped and not only that pair.
            if (std::fabs(gap) < 1e-2f) borderline = true;
            if (gap < 0) expect.push_back(s.col);
        }
        if (borderline) continue;
        // The comparison below is of ordered vectors, so it also requires the overlap result to
        // come in ascending instance id.
        std::sort(expect.begin(), expect.end(),
                  [](Collider* a, Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        EXPECT_EQ(Physics::OverlapSphere(c, r), expect) << q;
    }
}

// The swept box has half extents of 0.5, so its leading face starts at x = 0.5. It meets enemyA
// after 3 - 0.5 - 0.5 = 2, enemyB after 5 and the wall, whose near face is at 9.5, after 9. The
// sphere at y = 5 lies outside the swept band.
TEST_F(PhysicsTest, BoxSweepMeetsTwoEnemiesAndAWallInOrderAndOverlapBoxSeesRotation) {
    Sphere("enemyA", {3, 0, 0}, 0.5f, 8);
    Sphere("enemyB", {6, 0, 0}, 0.5f, 8);
    Box("wall", {10, 0, 0}, {1, 4, 4}, 16);
    Sphere("offPath", {5, 5, 0}, 0.5f, 8);
    auto hits = Physics::BoxCastAll({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0});
    ASSERT_EQ(hits.size(), 3u);
    const char* names[] = {"enemyA", "enemyB", "wall"};
    const float dists[] = {2.0f, 5.0f, 9.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hits[i].collider->name(), names[i]);
        EXPECT_NEAR(hits[i].distance, dists[i], 0.02f) << names[i];
    }
    // The normal faces back against the sweep, out of the wall's near face.
    EXPECT_NEAR(hits[2].normal.x, -1.0f, 1e-3f);
    // The wall's layer only.
    auto walls = Physics::BoxCastAll({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, Quaternion::identity(),
                                     Physics::Infinity, 1 << 16);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0].collider->name(), "wall");
    // A 45-degree box reaches further along its diagonal.
    Quaternion turned = Quaternion::Euler(0, 45, 0);
    // Unturned, the box ends at 1.2 + 1 = 2.2, short of enemyA's near side at 2.5. Turned by 45
    // degrees, its corner reaches 1.2 + 1.414 = 2.614 and touches the sphere.
    EXPECT_TRUE(Physics::OverlapBox({1.2f, 0, 0}, {1, 1, 1}, Quaternion::identity()).empty());
    auto seen = Physics::OverlapBox({1.2f, 0, 0}, {1, 1, 1}, turned);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->name(), "enemyA");
}

// A shape that already overlaps at the start has no contact found by moving, so its hit has fixed
// values: distance 0, the start as the point and the reversed direction as the normal.
TEST_F(PhysicsTest, SweepsStartingInsideReportDistanceZeroAtTheStartAndZeroLengthReturnsNothing) {
    Box("around", {0, 0, 0}, {4, 4, 4});
    Box("ahead", {0, 0, 8}, {2, 2, 2});
    Vector3 dir{0, 0, 1};
    auto hits = Physics::CapsuleCastAll({0, -0.5f, 0}, {0, 0.5f, 0}, 0.3f, dir, 20.0f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->name(), "around");
    EXPECT_EQ(hits[0].distance, 0.0f);
    // The two ends of the capsule lie half a unit below and above the origin, so the start
    // reported here is their midpoint.
    EXPECT_EQ(hits[0].point, Vector3(0, 0, 0));
    EXPECT_EQ(hits[0].normal, -dir);
    EXPECT_EQ(hits[1].collider->name(), "ahead");
    // The box ahead has its near face at z = 7, and the capsule's side leads by its radius of 0.3,
    // which leaves 6.7.
    EXPECT_NEAR(hits[1].distance, 8.0f - 1.0f - 0.3f, 0.02f);
    // A sweep of length zero returns nothing even though the capsule sits inside "around"; it does
    // not turn into an overlap test.
    EXPECT_TRUE(Physics::CapsuleCastAll({0, -0.5f, 0}, {0, 0.5f, 0}, 0.3f, dir, 0.0f).empty());
    EXPECT_TRUE(Physics::BoxCastAll({0, 0, 0}, {1, 1, 1}, dir, Quaternion::identity(), 0.0f).empty());
}

TEST_F(PhysicsTest, BoundsFollowRotationScaleAndAreEmptyWhenDisabled) {
    auto* b = Box("box", {1, 2, 3}, {2, 2, 2});
    b->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
    Bounds bb = b->bounds();
    // Bounds stay aligned to the world axes. Turned 45 degrees about y, a square of half width 1
    // reaches half its diagonal, 1.414, along x and z, while y is unchanged.
    EXPECT_NEAR(bb.extents.x, std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(bb.extents.y, 1.0f, 1e-4f);
    EXPECT_NEAR(bb.extents.z, std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR((bb.center - Vector3(1, 2, 3)).magnitude(), 0.0f, 1e-5f);
    b->transform()->SetLocalScale({1, 3, 1});
    EXPECT_NEAR(b->bounds().extents.y, 3.0f, 1e-4f);
    auto* cap = Make<CapsuleCollider>("cap", {0, 0, 0});
    // Direction 0 lays the capsule along x. A scale of 2 on that axis stretches the height alone,
    // so the extents become 2 along x and stay 0.5 across.
    cap->SetDirection(0);
    cap->transform()->SetLocalScale({2, 1, 1});  // height 2 * 2, radius 0.5
    EXPECT_NEAR(cap->bounds().extents.x, 2.0f, 1e-4f);
    EXPECT_NEAR(cap->bounds().extents.y, 0.5f, 1e-4f);
    b->SetEnabled(false);
    // A disabled collider answers with default bounds, and the ray straight down through its old
    // place finds nothing. The capsule at the origin is too far off to be hit by it.
    EXPECT_EQ(b->bounds(), Bounds());
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({1, 10, 3}, {0, -1, 0}, &hit));
}

// Simulate is never called here, so each query has to pick up transform changes by itself.
TEST_F(PhysicsTest, QueriesSeeTransformsMovedSinceTheLastStep) {
    auto* s = Sphere("mover", {0, 0, 5}, 1.0f);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 0.1f).size(), 1u);
    // The move must both clear the old place and fill the new one: the overlap turns empty and the
    // ray along x meets the sphere at 20 - 1 = 19.
    s->transform()->SetPosition({20, 0, 0});
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, 0.1f).empty());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, &hit));
    EXPECT_NEAR(hit.distance, 19.0f, 2e-3f);
    // A moved parent takes its child's collider along.
    Ref<GameObject> parent = GameObject::Create("parent");
    s->transform()->SetParent(parent->transform(), true);
    // Only the parent is moved; the child's collider must leave the ray at y = 0 and appear on the
    // one at y = 10.
    parent->transform()->SetPosition({0, 10, 0});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, &hit));
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {1, 0, 0}, &hit));
}

TEST_F(PhysicsTest, TriggersEnterStayExitNeedABodyAndExitWhenTheOtherGoes) {
    RegisterTriggerLog();
    auto* zone = Box("zone", {0, 0, 0}, {2, 2, 2});
    zone->SetIsTrigger(true);
    auto* zoneLog = zone->gameObject()->AddComponent<TriggerLog>();
    // A static collider inside the zone: no body on either side, no messages.
    Sphere("rock", {0.5f, 0, 0}, 0.2f);
    // A kinematic body whose collider sits on a child.
    Ref<GameObject> unit = GameObject::Create("unit");
    unit->transform()->SetPosition({5, 0, 0});
    auto* body = unit->AddComponent<Rigidbody>();
    // Kinematic, so gravity leaves the unit alone and it changes place only where the test sets
    // it.
    body->isKinematic = true;
    Ref<GameObject> part = GameObject::Create("part", unit->transform());
    part->AddComponent<SphereCollider>()->SetRadius(0.5f);
    // The collider is on the child and the listener on the object with the body; the unit must
    // still receive the messages.
    auto* unitLog = unit->AddComponent<TriggerLog>();
    auto step = [] { Physics::Simulate(0.02f); };

    step();
    // The rock already overlaps the zone in this step, so an empty log shows that a pair without a
    // body sends nothing. The unit is still away at x = 5.
    EXPECT_TRUE(zoneLog->events.empty());
    // The part now spans x from 0.3 to 1.3 and the zone ends at 1, so they overlap. Three steps
    // give one Enter and two Stays.
    unit->transform()->SetPosition({0.8f, 0, 0});
    step();
    step();
    step();
    // Two steps follow the move out: the first sends Exit, the second must send nothing.
    unit->transform()->SetPosition({5, 0, 0});
    step();
    step();
    const std::vector<std::string> expectZone = {"Enter:part", "Stay:part", "Stay:part", "Exit:part"};
    EXPECT_EQ(zoneLog->events, expectZone);
    const std::vector<std::string> expectUnit = {"Enter:zone", "Stay:zone", "Stay:zone", "Exit:zone"};
    EXPECT_EQ(unitLog->events, expectUnit);

    // Disabled: Exit at the next step; destroyed: Exit with nil.
    unit->transform()->SetPosition({0, 0, 0});
    step();
    part->GetComponent<SphereCollider>()->SetEnabled(false);
    step();
    // Disabling ends the contact, but the collider still exists, so its name is still reported.
    EXPECT_EQ(zoneLog->events.back(), "Exit:part");
    part->GetComponent<SphereCollider>()->SetEnabled(true);
    step();
    EXPECT_EQ(zoneLog->events.back(), "Enter:part");
    // Destroyed while inside the zone, so the next step owes an Exit for a collider that can no
    // longer be named.
    Object::DestroyImmediate(part.get());
    step();
    EXPECT_EQ(zoneLog->events.back(), "Exit:nil");
    // Four messages from the first visit, then Enter, Exit, Enter and Exit: eight in all, with
    // none sent twice.
    EXPECT_EQ(zoneLog->events.size(), 8u);
}

// Trigger zones (boxes turned about y, spheres) against moving units with a sphere or an upright
// box: after each step every zone's Enter messages name exactly the units the geometry puts
// inside. Sphere pairs take the short test; box against box goes through the general solver.
TEST_F(PhysicsTest, TriggerPairsFollowTheGeometryOfTurnedBoxesSpheresAndBoxPairs) {
    RegisterTriggerLog();
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-8, 8), size(0.4f, 3.0f), turn(0, 180), rad(0.2f, 1.5f);
    struct Zone {
        Vector3 c, half;  // half is (r, r, r) for a sphere
        float yaw;
        bool sphere;
        TriggerLog* log;
    };
    std::vector<Zone> zones;
    for (int i = 0; i < 12; ++i) {
        const bool sphere = i % 3 == 2;
        // The height is scaled by 0.2, to between -1.6 and 1.6, so that zones and units often
        // meet. A sphere takes no draw for its yaw.
        Zone z{{pos(rng), pos(rng) * 0.2f, pos(rng)}, {}, sphere ? 0.0f : turn(rng), sphere, nullptr};
        Collider* c = nullptr;
        if (sphere) {
            const float r = rad(rng) * 2;
            z.half = {r, r, r};
            c = Sphere("zone" + std::to_string(i), z.c, r);
        } else {
            const Vector3 full{size(rng), size(rng), size(rng)};
            z.half = full * 0.5f;
            auto* b = Box("zone" + std::to_string(i), z.c, full);
            b->transform()->SetRotation(Quaternion::Euler(0, z.yaw, 0));
            c = b;
        }
        // Zones get no body and units do, so overlapping zones add no messages and only unit names
        // are expected in the logs.
        c->SetIsTrigger(true);
        z.log = c->gameObject()->AddComponent<TriggerLog>();
        zones.push_back(z);
    }
    // Holds no yaw because units are never rotated; the gap function below depends on their boxes
    // staying in line with the world axes.
    struct Unit {
        Transform* t;
        Vector3 half;
        bool sphere;
    };
    std::vector<Unit> units;
    for (int i = 0; i < 80; ++i) {
        Ref<GameObject> go = GameObject::Create("u" + std::to_string(i));
        go->AddComponent<Rigidbody>()->isKinematic = true;
        const bool sphere = i % 4 != 0;
        Unit u{go->transform(), {}, sphere};
        if (sphere) {
            const float r = rad(rng);
            u.half = {r, r, r};
            go->AddComponent<SphereCollider>()->SetRadius(r);
        } else {
            const Vector3 full{size(rng), size(rng), size(rng)};
            u.half = full * 0.5f;
            go->AddComponent<BoxCollider>()->SetSize(full);
        }
        units.push_back(u);
    }
    // Signed gap between a zone and a unit at p (< 0: overlapping).
    auto gap = [](const Zone& z, const Unit& u, Vector3 p) {
        // Undoes the zone's turn, which puts the unit's centre in the axes where the zone is a
        // plain box about the origin.
        const Vector3 local = Quaternion::Inverse(Quaternion::Euler(0, z.yaw, 0)) * (p - z.c);
        if (u.sphere || z.sphere) {
            // The sphere's centre against the other shape, in the other shape's axes.
            const bool zoneIsSphere = z.sphere;
            const Vector3 h = zoneIsSphere ? u.half : z.half;
            // With a spherical zone the box is the unit, which is not turned, so the plain
            // difference of the centres is already in the box's axes.
            const Vector3 d = zoneIsSphere ? (z.c - p) : local;
            const float r = zoneIsSphere ? z.half.x : u.half.x;
            if (z.sphere && u.sphere) return (p - z.c).magnitude() - (z.half.x + u.half.x);
            // Measures how far the centre lies outside the box on each axis, with 0 within its
            // span. For half extents of 1, an offset of (3, 0.5, 0) and a radius of 1.5, this is
            // (2, 0, 0), so the gap is 2 - 1.5 = 0.5.
            const Vector3 out{std::max(std::fabs(d.x) - h.x, 0.0f), std::max(std::fabs(d.y) - h.y, 0.0f),
                              std::max(std::fabs(d.z) - h.z, 0.0f)};
            // The centre is inside the box, so the pair overlaps whatever the radius. The callers
            // need only the sign and a size above 0.02, which -1 satisfies.
            if (out.sqrMagnitude() == 0) return -1.0f;
            return out.magnitude() - r;
        }
        // Two boxes upright: the y spans, then the separating axes in the ground plane.
        float worst = std::fabs(p.y - z.c.y) - (z.half.y + u.half.y);
        const float a = z.yaw * 3.14159265f / 180.0f;
        // The zone's x and z axes after a turn about y; at 90 degrees x becomes (0, 0, -1). The
        // signs must match those of Quaternion::Euler, which turned the real collider.
        const Vector3 zoneAxes[2] = {{std::cos(a), 0, -std::sin(a)}, {std::sin(a), 0, std::cos(a)}};
        const Vector3 unitAxes[2] = {{1, 0, 0}, {0, 0, 1}};
        const Vector3 d = p - z.c;
        // Both boxes stand upright, so besides the y axis the side normals of the two rectangles
        // are enough to find a separation.
        for (const Vector3& axis : {zoneAxes[0], zoneAxes[1], unitAxes[0], unitAxes[1]}) {
            // Half the zone's width as seen along the axis: at 45 degrees, half extents of 1 give
            // 0.707 + 0.707 = 1.414.
            const float rz = z.half.x * std::fabs(Vector3::Dot(zoneAxes[0], axis)) +
                             z.half.z * std::fabs(Vector3::Dot(zoneAxes[1], axis));
            const float ru = u.half.x * std::fabs(axis.x) + u.half.z * std::fabs(axis.z);
            // One axis with a positive gap separates the boxes, so the largest value decides; it
            // is negative only if they overlap on every axis.
            worst = std::max(worst, std::fabs(Vector3::Dot(d, axis)) - (rz + ru));
        }
        return worst;
    };
    int inside = 0;
    for (int step = 0; step < 6; ++step) {
        std::vector<std::vector<std::string>> expect(zones.size());
        for (Unit& u : units) {
            // Away from every border by more than the solver's tolerance.
            Vector3 p;
            bool clear = false;
            // Draws positions until the unit is clear of every zone's border, either well inside
            // or well outside, so rounding cannot change the expected answer.
            while (!clear) {
                p = {pos(rng), pos(rng) * 0.2f, pos(rng)};
                clear = true;
                for (const Zone& z : zones) clear = clear && std::fabs(gap(z, u, p)) > 0.02f;
            }
            u.t->SetPosition(p);
            for (std::size_t i = 0; i < zones.size(); ++i)
                if (gap(zones[i], u, p) < 0) expect[i].push_back(u.t->gameObject()->name());
        }
        // Drops the messages of earlier steps, so what is read afterwards comes from the coming
        // step alone.
        for (Zone& z : zones) z.log->events.clear();
        Physics::Simulate(0.02f);
        for (std::size_t i = 0; i < zones.size(); ++i) {
            // A unit that was already inside in the step before sends Stay and not Enter, so both
            // count as inside; Exit messages are left out.
            std::vector<std::string> got;
            for (const std::string& e : zones[i].log->events)
                if (e.rfind("Enter:", 0) == 0 || e.rfind("Stay:", 0) == 0) got.push_back(e.substr(e.find(':') + 1));
            // The order of messages among units is not under test, so both lists are sorted before
            // they are compared.
            std::sort(got.begin(), got.end());
            std::sort(expect[i].begin(), expect[i].end());
            EXPECT_EQ(got, expect[i]) << "zone " << i << " step " << step;
            inside += static_cast<int>(expect[i].size());
        }
    }
    // Makes sure that the random layout really produced overlaps, as empty lists would match just
    // as well.
    EXPECT_GT(inside, 40);
}

TEST_F(PhysicsTest, VelocityChangeThenFallFollowsTheStepFormulaAndConstraintsHold) {
    struct Case {
        Vector3 kick;
        ForceMode mode;
        float mass;
        int constraints;
    };
    const Case cases[] = {
        {{2, 5, 0}, ForceMode::VelocityChange, 1.0f, RigidbodyConstraints::None},
        {{2, 5, 0}, ForceMode::VelocityChange, 4.0f, RigidbodyConstraints::None},  // mass does not matter
        {{4, 10, 0}, ForceMode::Impulse, 2.0f, RigidbodyConstraints::None},          // = (2, 5, 0) change
        {{2, 5, 0}, ForceMode::VelocityChange, 1.0f, RigidbodyConstraints::FreezePositionY},
    };
    const float dt = 0.02f;
    const int n = 50;
    for (const Case& c : cases) {
        // Each row starts from a reset driver, so the ball of the row before cannot collide with
        // this one at the same start.
        FrameDriver::Reset();
        Ref<GameObject> go = GameObject::Create("ball");
        go->transform()->SetPosition({0, 100, 0});
        go->AddComponent<SphereCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(c.mass);
        rb->constraints = c.constraints;
        // Applied before the first step, so the whole kick is in the starting velocity. The
        // impulse row divides by the mass: (4, 10, 0) / 2 = (2, 5, 0).
        rb->AddForce(c.kick, c.mode);
        for (int i = 0; i < n; ++i) Physics::Simulate(dt);
        const float g = -9.81f;
        // Only the last row has constraints, and it freezes y, so both the kick and gravity drop
        // out of the expected height.
        float vy = c.constraints ? 0.0f : 5.0f;
        float gy = c.constraints ? 0.0f : g;
        // Semi-implicit Euler: v_k = v0 + g k dt, y_n = y0 + sum v_k dt.
        float y = 100.0f + n * dt * vy + gy * dt * dt * n * (n + 1) / 2.0f;
        // For the free rows the formula gives 100 + 5 - 9.81 * 0.0004 * 1275 = 99.997. The exact
        // parabola would give 100.095, so the tolerance of 0.002 tells the two apart.
        Vector3 p = go->transform()->position();
        EXPECT_NEAR(p.x, 2.0f * n * dt, 1e-3f);
        EXPECT_NEAR(p.y, y, 2e-3f);
        EXPECT_NEAR(rb->velocity().y, vy + gy * n * dt, 1e-3f);
    }
}

TEST_F(PhysicsTest, AFallingBodyRestsOnTheFloorThroughTheFrameDriver) {
    // The floor is 1 thick and centred at -0.5, so its top is at y = 0 and the unit crate comes to
    // rest with its centre at 0.5.
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    Ref<GameObject> go = GameObject::Create("crate");
    go->transform()->SetPosition({0, 3, 0});
    go->AddComponent<BoxCollider>();
    go->AddComponent<Rigidbody>();
    FrameDriver::Run(120);
    EXPECT_NEAR(go->transform()->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(go->GetComponent<Rigidbody>()->velocity().y, 0.0f, 0.5f);
    // Falling 2.5 units takes about 0.71 seconds, so more than one second of fixed time leaves
    // room to land and settle.
    EXPECT_GT(Time::fixedTime(), 1.0f);
}

TEST_F(PhysicsTest, Physics2DRaycastSeesOnly2DColliders) {
    auto* box = Make<BoxCollider2D>("box2d", {5, 0, 3});  // z is ignored in the plane
    box->SetSize({2, 2});
    auto* circle = Make<CircleCollider2D>("circle", {0, 4, 0});
    circle->SetRadius(1.0f);
    Box("box3d", {2, 0, 0}, {1, 1, 1});
    // The 3D box stands nearer on the same line but must not be seen; the 2D box has its near edge
    // at 5 - 1 = 4.
    RaycastHit2D h = Physics2D::Raycast({0, 0}, {1, 0});
    ASSERT_NE(h.collider, nullptr);
    EXPECT_EQ(h.collider->name(), "box2d");
    EXPECT_NEAR(h.distance, 4.0f, 2e-3f);
    EXPECT_NEAR(h.normal.x, -1.0f, 1e-3f);
    RaycastHit2D c = Physics2D::Raycast({0, 0}, {0, 1}, 10.0f);
    ASSERT_NE(c.collider, nullptr);
    EXPECT_NEAR(c.distance, 3.0f, 2e-3f);
    // The fraction is the distance over the maximum length given: 3 / 10.
    EXPECT_NEAR(c.fraction, 0.3f, 1e-3f);
    // The 2D query returns its hit by value, so a miss shows as a null collider.
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {-1, 0}).collider, nullptr);
    RaycastHit hit3;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, &hit3));
    EXPECT_EQ(hit3.collider->name(), "box3d");
}

TEST_F(PhysicsTest, PhysicsIsAWorldServiceWithItsStagesAfterTheFixedStepHooks) {
    Sphere("outer", {0, 0, 0}, 1.0f);
    std::vector<std::string> fixed;
    // Collects the fixed stages in schedule order; the comparison fails if one is added, dropped
    // or moved.
    for (const StageInfo& s : FrameSchedule::Stages())
        if (s.fixed) fixed.push_back(s.name);
    const std::vector<std::string> expect = {"FixedUpdate", "FixedStepChain", "physics", "triggers"};
    EXPECT_EQ(fixed, expect);
    {
        // Objects made inside this block belong to the inner world. Once it closes, the query must
        // find "outer" again and no trace of "inner".
        ScopedWorld scope;
        EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.5f).empty()) << "a fresh world has no colliders";
        Sphere("inner", {0, 0, 0}, 1.0f);
        EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.5f).size(), 1u);
    }
    auto seen = Physics::OverlapSphere({0, 0, 0}, 0.5f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->name(), "outer");
}
