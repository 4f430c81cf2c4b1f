// Path clips: positions and their normalising, Bézier evaluation, timing fractions, orientation
// by each mode, the authoring operations, and never a NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/time/FrameDriver.h"
#include "timeline/PathAsset.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

// Leaves the other members at their defaults, among them moveParm, whose x of -1 stands for a
// fraction that is not set. Tests that need timing set it afterwards or call CalculateMoveParm.
Waypoint Wp(Vector3 p, Vector3 tangent = {}, Vector3 euler = {}) {
    Waypoint w;
    w.position = p;
    w.tangent = tangent;
    w.eulerAngles = euler;
    return w;
}

// Waypoints along x at 0, 10, 20, ... with no handles (straight segments, uniform speed
// in the parameter only when the handles are zero at both ends: the cubic still eases).
void Line(PathAsset& path, int n, bool looped = false) {
    // Replaces all waypoints, fractions included, so a path can be laid out again. When looped,
    // the closing segment runs from the last waypoint back to x = 0, which for three points is 20
    // long against 10 for the others.
    path.m_Waypoints.clear();
    for (int i = 0; i < n; ++i) path.m_Waypoints.push_back(Wp({10.0f * static_cast<float>(i), 0, 0}));
    path.m_Looped = looped;
}

// An independent Bernstein form of the cubic to compare the path with. The four weights add up to
// 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
Vector3 Cubic(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    const float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// Compares axis by axis. A NaN on either side fails too, since no comparison with NaN is true.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The highest position is n - 1 on an open path and n on a looped one, which has a closing
// segment; with fewer than two waypoints it is 0.
TEST(PathAsset, MaxPosAndNormalisingTable) {
    struct Case {
        int waypoints;
        bool looped;
        float p;
        int maxPos;
        float normalised;
    };
    // Open paths clamp, so 2.5 becomes 2 and -1 becomes 0. Looped ones wrap by the waypoint count:
    // with three, -0.5 becomes 2.5 and 6.25 becomes 0.25. With no segment at all the result is 0
    // whatever the input.
    const Case cases[] = {
        {0, false, 1.5f, 0, 0.0f}, {1, true, 0.7f, 0, 0.0f},   {3, false, 2.5f, 2, 2.0f},
        {3, false, -1.0f, 2, 0.0f}, {3, true, 3.5f, 3, 0.5f},   {3, true, -0.5f, 3, 2.5f},
        {3, true, 6.25f, 3, 0.25f}, {4, false, 1.75f, 3, 1.75f},
    };
    for (const Case& c : cases) {
        PathAsset path;
        Line(path, c.waypoints, c.looped);
        EXPECT_EQ(path.MaxPos(), c.maxPos) << c.waypoints << " " << c.looped;
        EXPECT_NEAR(path.NormalizePos(c.p), c.normalised, 1e-5f) << c.waypoints << " " << c.looped << " p=" << c.p;
    }
}

// The result is the pair of waypoints around a position and the share of the way between them. A
// position close enough to a waypoint gives that waypoint twice with t = 0, so callers can treat
// equal indices as standing on a waypoint.
TEST(PathAsset, BoundingIndicesTable) {
    struct Case {
        bool looped;
        float p;
        int a, b;
        float t;
    };
    // The two values just above 1 bracket the tolerance: 0.00005 away snaps, 0.0002 away does not.
    // On a loop the snap can land on n, which must come back as index 0 and not run past the last
    // waypoint.
    const Case cases[] = {
        {false, 2.5f, 2, 2, 0.0f},     // clamped to the last waypoint
        {true, 3.5f, 0, 1, 0.5f},      // wraps to the first segment
        {true, 2.5f, 2, 0, 0.5f},      // the closing segment of a loop
        {false, 1.00005f, 1, 1, 0.0f}, // within the tolerance: exactly waypoint 1
        {false, 1.0002f, 1, 2, 0.0002f},
        {true, 2.99995f, 0, 0, 0.0f},  // rounds to n, which is waypoint 0
        {false, 0.25f, 0, 1, 0.25f},
    };
    for (const Case& c : cases) {
        PathAsset path;
        Line(path, 3, c.looped);
        // Started at values no case expects, so an output that was left unwritten shows up.
        int a = -1, b = -1;
        float t = -1;
        path.BoundingIndices(c.p, a, b, t);
        EXPECT_EQ(a, c.a) << "p=" << c.p;
        EXPECT_EQ(b, c.b) << "p=" << c.p;
        EXPECT_NEAR(t, c.t, 1e-5f) << "p=" << c.p;
    }
}

TEST(PathAsset, PositionAndTangentFollowTheCubicWithMirroredHandles) {
    PathAsset path;
    path.m_Waypoints = {Wp({0, 0, 0}, {0, 0, 4}), Wp({10, 0, 0}, {2, 3, 0}), Wp({10, 5, 5}, {0, 1, 0})};
    path.m_Looped = true;
    // A waypoint's handle is used as it is when leaving and mirrored when arriving, so p1 is the
    // first position plus its tangent and p2 the second position minus its own. That keeps the
    // direction continuous through a waypoint.
    const Vector3 p0{0, 0, 0}, p1{0, 0, 4}, p2 = Vector3{10, 0, 0} - Vector3{2, 3, 0}, p3{10, 0, 0};
    ExpectNear(path.GetPosition(0.3f), Cubic(p0, p1, p2, p3, 0.3f));
    ExpectNear(path.GetPosition(3.3f), Cubic(p0, p1, p2, p3, 0.3f));  // looped: 3.3 is 0.3
    // Closing segment 2 -> 0.
    ExpectNear(path.GetPosition(2.5f),
               Cubic({10, 5, 5}, Vector3{10, 5, 5} + Vector3{0, 1, 0}, Vector3{0, 0, 0} - Vector3{0, 0, 4}, {0, 0, 0}, 0.5f));
    ExpectNear(path.GetPosition(1.0f), {10, 0, 0});
    // The tangent is the cubic's derivative (checked by a central difference) and the
    // waypoint's own handle at a waypoint.
    const float h = 1e-3f;
    // The tolerance of the check is wide because float rounding in the two positions is divided by
    // 0.002, which magnifies it.
    const Vector3 numeric = (path.GetPosition(0.6f + h) - path.GetPosition(0.6f - h)) * (1.0f / (2 * h));
    ExpectNear(path.GetTangent(0.6f), numeric, 0.05f);
    // At a waypoint the result is the handle itself, (2, 3, 0), whereas the cubic's derivative
    // there would be three times that. The direction agrees with the neighbouring values but the
    // length does not, so the length cannot be read as a speed.
    ExpectNear(path.GetTangent(1.0f), {2, 3, 0});
    PathAsset empty;
    ExpectNear(empty.GetPosition(0.5f), {});
    EXPECT_EQ(empty.GetOrientation(0.5f), Quaternion::identity());
}

// The fraction of waypoint i is the share of the clip's time at which the segment starting there
// ends, so the values are running totals.
TEST(PathAsset, TimeToPosTable) {
    struct Case {
        const char* name;
        std::initializer_list<float> fractions;  // moveParm.x per waypoint
        float t;
        float pos;
    };
    // With 0.2 and 1.0, time 0.1 is half of the first segment: 0.1 / 0.2 = 0.5. With 0.5 and 1.0,
    // time 0.75 gives 1 + 0.25 / 0.5 = 1.5. The last two cases contain a segment that takes no
    // time, where dividing by its length would give NaN or infinity.
    const Case cases[] = {
        {"unset fractions move uniformly over the positions", {-1, -1, -1}, 0.25f, 0.5f},
        {"two equal segments, half time is waypoint 1", {0.5f, 1.0f, -1}, 0.5f, 1.0f},
        {"inside the second segment", {0.5f, 1.0f, -1}, 0.75f, 1.5f},
        {"uneven segments", {0.2f, 1.0f, -1}, 0.1f, 0.5f},
        {"above 1 wraps", {0.5f, 1.0f, -1}, 1.25f, 0.5f},
        {"at a shared boundary the earlier segment ends", {0.5f, 0.5f, 1.0f}, 0.5f, 1.0f},
        {"a first segment of no time gives its start", {0.0f, 1.0f, -1}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        PathAsset path;
        Line(path, 3);
        int i = 0;
        for (float f : c.fractions) path.m_Waypoints[static_cast<std::size_t>(i++)].moveParm.x = f;
        const float pos = path.TimeToPos(c.t);
        EXPECT_TRUE(std::isfinite(pos)) << c.name;
        EXPECT_NEAR(pos, c.pos, 1e-5f) << c.name;
    }
}

// After the call moveParm holds the running fraction in x, the authored seconds in y and the
// measured length in z. autoTime decides whether x is built from the lengths or from the seconds.
TEST(PathAsset, CalculateMoveParmByLengthOrByAuthoredTime) {
    PathAsset path;
    Line(path, 3);
    path.m_Waypoints[0].moveParm.y = 1.0f;
    path.m_Waypoints[1].moveParm.y = 3.0f;
    path.CalculateMoveParm();
    // Straight segments of 10 with zero handles measure 10.
    EXPECT_NEAR(path.pathLen, 20.0f, 1e-3f);
    // The authored times, 1 + 3, are summed even while the fractions follow length.
    EXPECT_NEAR(path.pathTime, 4.0f, 1e-6f);
    EXPECT_NEAR(path.m_Waypoints[0].moveParm.z, 10.0f, 1e-3f);
    EXPECT_NEAR(path.m_Waypoints[0].moveParm.x, 0.5f, 1e-5f);
    EXPECT_NEAR(path.m_Waypoints[1].moveParm.x, 1.0f, 1e-5f);
    EXPECT_EQ(path.m_Waypoints[2].moveParm.x, -1.0f);  // no segment starts at the last one

    path.autoTime = false;
    path.CalculateMoveParm();
    // By authored time the first segment ends at 1 / 4 and the second at 4 / 4, though the two are
    // equally long.
    EXPECT_NEAR(path.m_Waypoints[0].moveParm.x, 0.25f, 1e-5f);
    EXPECT_NEAR(path.m_Waypoints[1].moveParm.x, 1.0f, 1e-5f);

    // Looped: three segments, the closing one 20 long.
    path.autoTime = true;
    // A loop gives the last waypoint a segment of its own, so it now gets a fraction too. The
    // lengths are 10 + 10 + 20, which puts the end of the first segment at 10 / 40.
    path.m_Looped = true;
    path.CalculateMoveParm();
    EXPECT_NEAR(path.pathLen, 40.0f, 1e-3f);
    EXPECT_NEAR(path.m_Waypoints[2].moveParm.x, 1.0f, 1e-5f);
    EXPECT_NEAR(path.m_Waypoints[0].moveParm.x, 0.25f, 1e-5f);
}

// When the total to divide by is 0, the fractions are set back to -1 and the path falls back to
// even movement over its positions.
TEST(PathAsset, APathOfNoLengthOrNoTimeHasNoFractionsAndNoNaN) {
    struct Case {
        const char* name;
        bool autoTime;
        float segmentTime;
        bool samePoints;
        int steps;
    };
    // The third case has real distances but takes 0 samples per segment, so nothing is measured
    // and the length comes out as 0 just as it does for coincident points.
    const Case cases[] = {
        {"all waypoints at one point", true, 0, true, 20},
        {"no time authored and no length", false, 0, true, 20},
        {"no samples", true, 0, false, 0},
    };
    for (const Case& c : cases) {
        PathAsset path;
        Line(path, 3);
        if (c.samePoints)
            for (Waypoint& w : path.m_Waypoints) w.position = {1, 2, 3};
        // Stale fractions on the two segment starts (the last waypoint starts none).
        for (int i = 0; i < 2; ++i) path.m_Waypoints[static_cast<std::size_t>(i)].moveParm = {0.3f, c.segmentTime, 0};
        path.autoTime = c.autoTime;
        path.m_Appearance.steps = c.steps;
        path.CalculateMoveParm();
        EXPECT_EQ(path.m_Waypoints[0].moveParm.x, -1.0f) << c.name;
        EXPECT_EQ(path.m_Waypoints[1].moveParm.x, -1.0f) << c.name;
        for (float t : {0.0f, 0.5f, 1.0f}) {
            const float p = path.TimeToPos(t);
            // Three open waypoints give a highest position of 2, so the even spread is 2 x t. At t
            // = 1 the result is the end of the path: the wrap applies above 1 and not at 1 itself.
            EXPECT_NEAR(p, 2.0f * t, 1e-5f) << c.name;
            EXPECT_TRUE(Finite(path.GetPosition(p))) << c.name;
        }
    }
}

// The modes share one path, whose two waypoints are turned 10 and 350 degrees about y, so a blend
// that took the long way round would be plain to see.
TEST(PathAsset, OrientationByModeTable) {
    engine::ScopedEngine scope;
    engine::Ref<engine::GameObject> target = engine::GameObject::Create("Target");
    target->transform()->SetPosition({0, 0, 50});
    struct Case {
        const char* name;
        PathOrient orient;
        bool withTarget;
        float p;
        Quaternion expected;
    };
    // The shorter arc from 10 to 350 degrees is 20 degrees back through 0: halfway is 0 and not
    // 180, and a quarter of the way is 10 - 5 = 5.
    const Case cases[] = {
        {"free blends the waypoints' rotations on the shorter arc", PathOrient::Free, false, 0.5f, Quaternion::Euler(0, 0, 0)},
        {"look at next point blends the same way", PathOrient::LookAtNextPoint, false, 0.25f, Quaternion::Euler(0, 5, 0)},
        {"free at a waypoint is its rotation", PathOrient::Free, false, 1.0f, Quaternion::Euler(0, 350, 0)},
        {"along the path looks along +x", PathOrient::LookAtPath, false, 0.5f, Quaternion::LookRotation({1, 0, 0})},
        {"towards the look position", PathOrient::LookPosition, false, 0.0f, Quaternion::LookRotation({0, 0, -1})},
        {"towards the look transform", PathOrient::LookTransform, true, 0.0f, Quaternion::LookRotation({0, 0, 1})},
        {"look transform without one acts as free", PathOrient::LookTransform, false, 0.0f, Quaternion::Euler(0, 10, 0)},
    };
    for (const Case& c : cases) {
        PathAsset path;
        path.m_Waypoints = {Wp({0, 0, 0}, {1, 0, 0}, {0, 10, 0}), Wp({10, 0, 0}, {1, 0, 0}, {0, 350, 0})};
        path.lookAtPosition = {0, 0, -5};
        path.orient = c.orient;
        if (c.withTarget) path._lookAtTransform = engine::Ref<engine::Transform>(target->transform());
        const Quaternion q = path.GetOrientation(c.p);
        EXPECT_GT(std::fabs(Quaternion::Dot(q, c.expected)), 0.9999f) << c.name;
        // The comparison above assumes a unit quaternion; a longer one could pass it while
        // pointing elsewhere.
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f) << c.name;
    }
    // A look direction of zero (the look position on the path) gives the identity.
    PathAsset path;
    // Position 0 is at the origin, where the look position also lies by default, so the direction
    // has no length and cannot be normalised.
    path.m_Waypoints = {Wp({0, 0, 0}), Wp({10, 0, 0})};
    path.orient = PathOrient::LookPosition;
    EXPECT_EQ(path.GetOrientation(0.0f), Quaternion::identity());
    path.orient = PathOrient::LookAtPath;  // zero handles: zero tangent at a waypoint
    EXPECT_EQ(path.GetOrientation(1.0f), Quaternion::identity());
}

// The directions cover each axis both ways, including straight up and down, where the up vector
// gives no sideways direction, and some that miss those cases narrowly.
TEST(PathAsset, LookingOrientationsMatchTheGeneralLookRotationInEveryDirection) {
    const Vector3 directions[] = {{0, 0, 1},   {0, 0, -1},  {1, 0, 0},       {-1, 0, 0},  {0, 1, 0},      {0, -1, 0},
                                  {3, 4, -5},  {-2, -7, 1}, {1e-4f, 1, 0},   {0, 5, -1e-3f}, {-1e-3f, 0, -1}, {0.2f, -0.1f, -30}};
    for (const Vector3& d : directions) {
        PathAsset path;
        path.m_Waypoints = {Wp({1, 2, 3}), Wp({4, 5, 6})};
        path.orient = PathOrient::LookPosition;
        // The path is sampled at its first waypoint, (1, 2, 3), so adding d there makes d itself
        // the look direction.
        path.lookAtPosition = Vector3{1, 2, 3} + d;
        const Quaternion q = path.GetOrientation(0.0f), expected = Quaternion::LookRotation(d);
        EXPECT_GT(std::fabs(Quaternion::Dot(q, expected)), 0.99999f) << d.x << " " << d.y << " " << d.z;
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
}

// ResetOrient writes the chosen mode's rotation into each waypoint's angles, so the order of the
// calls matters here: every step starts from the angles the one before left.
TEST(PathAsset, ResetOrientRewritesTheWaypointsAndHonoursTheLocks) {
    PathAsset path;
    path.m_Waypoints = {Wp({0, 0, 0}), Wp({0, 10, 10}), Wp({10, 10, 10})};
    path.ResetOrient(PathOrient::LookAtNextPoint);
    EXPECT_EQ(path.orient, PathOrient::LookAtNextPoint);
    ExpectNear(path.m_Waypoints[0].eulerAngles, Quaternion::LookRotation({0, 10, 10}).eulerAngles(), 1e-3f);
    // The next waypoint lies straight along +x, which is a yaw of 90 degrees.
    ExpectNear(path.m_Waypoints[1].eulerAngles, {0, 90, 0}, 1e-3f);
    ExpectNear(path.m_Waypoints[2].eulerAngles, {0, 90, 0}, 1e-3f);  // the last keeps the one before's

    path.orientLock.y = true;
    path.lookAtPosition = {-10, 10, 10};
    path.ResetOrient(PathOrient::LookPosition);
    // The angle was 90 before this call, so the 0 shows that a locked axis is written as zero and
    // not left at its old value.
    ExpectNear(path.m_Waypoints[2].eulerAngles, {0, 0, 0}, 1e-3f);  // 270 locked to 0
    path.m_Waypoints[0].eulerAngles = {1, 2, 3};
    path.ResetOrient(PathOrient::Free);
    // Free leaves the angles as authored. The lock on y is still set, yet the 2 stays, so locks
    // apply when a mode writes angles and not by themselves.
    ExpectNear(path.m_Waypoints[0].eulerAngles, {1, 2, 3});
    path.ResetOrient(PathOrient::LookTransform);  // no transform: nothing changes
    ExpectNear(path.m_Waypoints[0].eulerAngles, {1, 2, 3});
    EXPECT_EQ(path.orient, PathOrient::LookTransform);

    engine::ScopedEngine scope;
    engine::Ref<engine::GameObject> target = engine::GameObject::Create("Target");
    target->transform()->SetPosition({0, 10, 30});
    path._lookAtTransform = engine::Ref<engine::Transform>(target->transform());
    // The lock is cleared so that a yaw of 0 below comes from the target's direction and not from
    // the lock.
    path.orientLock = {};
    path.ResetOrient(PathOrient::LookTransform);
    ExpectNear(path.m_Waypoints[1].eulerAngles, {0, 0, 0}, 1e-3f);  // straight ahead along +z
    // Along the tangent at each waypoint: here the handles.
    path.m_Waypoints[0].tangent = {1, 0, 0};
    path.m_Waypoints[1].tangent = {0, 0, -1};
    path.ResetOrient(PathOrient::LookAtPath);
    ExpectNear(path.m_Waypoints[0].eulerAngles, {0, 90, 0}, 1e-3f);
    ExpectNear(path.m_Waypoints[1].eulerAngles, {0, 180, 0}, 1e-3f);
}

// Takes points at known positions on the path, moves them off it and checks that the search comes
// back to the same place.
TEST(PathAsset, FindClosestPointTable) {
    PathAsset path;
    path.m_Waypoints = {Wp({0, 0, 0}, {0, 0, 5}), Wp({10, 0, 0}, {5, 0, 0}), Wp({20, 0, 10}, {0, 0, 5})};
    struct Case {
        float truth;
        int start;
        float radius;
        float steps;
    };
    // A radius of -1 finds points beyond the starting segment, as the second case does from 0.
    // Start 1 with radius 0 finds 1.62, which lies in the segment that begins there. The step
    // counts run from 3 to 250, so neither a coarse nor a fine search may lose the point.
    const Case cases[] = {{0.37f, 0, -1, 10}, {1.62f, 0, -1, 10}, {1.62f, 1, 0, 10}, {0.9f, 0, -1, 250}, {1.5f, 0, -1, 3}};
    for (const Case& c : cases) {
        const Vector3 on = path.GetPosition(c.truth);
        // The whole path lies in the plane y = 0, so lifting the query by 0.5 leaves the nearest
        // point where it was. Results are compared as places and not as path positions, because
        // the parameter does not run evenly with distance.
        const float found = path.FindClosestPoint(on + Vector3{0, 0.5f, 0}, c.start, c.radius, c.steps);
        EXPECT_LT(Vector3::Distance(path.GetPosition(found), on), 0.05f) << "truth " << c.truth << " found " << found;
    }
    // One step per segment is a single coarse pass over the chords.
    const float coarse = path.FindClosestPoint(path.GetPosition(1.0f), 0, -1, 1);
    // Waypoint 1 is an end of both chords, so even a single step per segment hits it exactly.
    EXPECT_NEAR(coarse, 1.0f, 1e-4f);
    PathAsset single;
    single.m_Waypoints = {Wp({1, 1, 1})};
    // One waypoint makes no segment, and the answer is position 0 however far away the query is.
    EXPECT_EQ(single.FindClosestPoint({5, 5, 5}), 0.0f);
    const Waypoint w = path.GetPoint(0.5f);
    // Between two waypoints GetPoint gives a blank waypoint and not a blended one: its position is
    // zero although the path at 0.5 is elsewhere. GetPosition is the call that samples the curve.
    ExpectNear(w.moveParm, {-1, 0, 0});
    ExpectNear(w.position, {});
}

}  // namespace
