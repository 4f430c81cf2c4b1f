/*
 * Checks how transforms combine local values into world values, and what reparenting, ordering,
 * rotation setters and invalid input do to them. Most tests build a small hierarchy, change one
 * transform and read the result back through another, so stale cached values would show. World
 * results are compared with a tolerance, because they come out of float matrix and quaternion
 * arithmetic. Exact comparison is kept for values that must be stored and returned unchanged.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TestComponents.h"
#include "engine/log/Debug.h"

namespace enginetest {

using Transforms = Frame;

// The default tolerance suits positions and scales of the sizes used here; angles worked out from
// a quaternion are given a wider one by the callers.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// q and -q are the same rotation, hence the absolute value. The dot product is the cosine of half
// the angle between the two, so this limit lets through a difference of about 0.5 degrees.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    EXPECT_GT(std::fabs(Quaternion::Dot(a, b)), 1.0f - 1e-5f);
}

TEST_F(Transforms, WorldValuesComposeThroughTheHierarchy) {
    Ref<GameObject> a = GameObject::Create("A");
    Ref<GameObject> b = GameObject::Create("B", a->transform());
    Ref<GameObject> c = GameObject::Create("C", b->transform());
    Transform* ta = a->transform();
    Transform* tb = b->transform();
    Transform* tc = c->transform();
    ta->SetLocalPosition({10, 0, 0});
    ta->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    ta->SetLocalScale({2, 2, 2});
    tb->SetLocalPosition({0, 0, 1});
    tc->SetLocalPosition({1, 0, 0});

    // Rotating +z by 90 degrees about y gives +x; scale 2 doubles it.
    ExpectNear(tb->position(), {12, 0, 0});
    // In A's space C is at (1, 0, 1). Scaled by 2 that is (2, 0, 2), the quarter turn makes it (2,
    // 0, -2), and A's position adds 10 to x.
    ExpectNear(tc->position(), {12, 0, -2});
    ExpectNear(tc->lossyScale(), {2, 2, 2});
    ExpectSameRotation(tc->rotation(), Quaternion::Euler(0, 90, 0));
    ExpectNear(tc->forward(), {1, 0, 0});
    // Points take scale, rotation and position: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then
    // (12, 0, 0).
    ExpectNear(ta->TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(ta->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // Directions are only rotated and keep their length of 1. Vectors are also scaled, hence the 2
    // in the next line, but neither is moved by the position.
    ExpectNear(ta->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(ta->TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(ta->InverseTransformVector({2, 0, 0}), {0, 0, 1});
    ExpectNear(ta->InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(tc->localToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), tc->position());
    ExpectNear(tc->worldToLocalMatrix().MultiplyPoint3x4(tc->position()), {0, 0, 0});

    // A change of an ancestor reaches cached descendants.
    ta->SetPosition({0, 5, 0});
    // C was read before A moved, so a cached world position would still say (12, 0, -2). The
    // offset from A, (2, 0, -2), is unchanged.
    ExpectNear(tc->position(), {2, 5, -2});
    tc->SetPosition({0, 0, 0});
    ExpectNear(tc->position(), {0, 0, 0});
    // Setting a world position has to work out a matching local one; putting it through the parent
    // must lead back to the origin.
    ExpectNear(tb->TransformPoint(tc->localPosition()), {0, 0, 0});
    EXPECT_EQ(tc->root(), ta);
    EXPECT_TRUE(tc->IsChildOf(ta));
    EXPECT_FALSE(ta->IsChildOf(tc));
}

TEST_F(Transforms, ReparentingKeepsWorldPlacementOrLocalValues) {
    Ref<GameObject> p = GameObject::Create("P");
    p->transform()->SetPosition({5, 0, 0});
    p->transform()->SetRotation(Quaternion::Euler(0, 0, 90));
    p->transform()->SetLocalScale({2, 1, 1});
    Ref<GameObject> kid = GameObject::Create("Kid");
    kid->transform()->SetPosition({1, 2, 3});
    kid->transform()->SetRotation(Quaternion::Euler(10, 20, 30));

    struct Case {
        bool worldStays;
    };
    for (Case k : {Case{true}, Case{false}}) {
        SCOPED_TRACE(k.worldStays ? "worldPositionStays" : "keep local");
        // In the second pass Kid still hangs under P from the first. It is detached before its
        // values are set, so both passes start from the same root placement.
        kid->transform()->SetParent(nullptr);
        kid->transform()->SetPosition({1, 2, 3});
        kid->transform()->SetRotation(Quaternion::Euler(10, 20, 30));
        // Keeping the world placement under the scaled P may have changed the local scale, so it
        // is reset as well.
        kid->transform()->SetLocalScale({1, 1, 1});
        Vector3 worldBefore = kid->transform()->position();
        Vector3 localBefore = kid->transform()->localPosition();
        kid->transform()->SetParent(p->transform(), k.worldStays);
        EXPECT_EQ(kid->transform()->parent(), p->transform());
        if (k.worldStays) {
            ExpectNear(kid->transform()->position(), worldBefore);
            // Scale is not compared. Under a parent that is scaled unevenly and turned
            // differently, no local scale reproduces the old shape exactly.
            ExpectSameRotation(kid->transform()->rotation(), Quaternion::Euler(10, 20, 30));
        } else {
            ExpectNear(kid->transform()->localPosition(), localBefore);
            // The local (1, 2, 3) now counts in P's space: scaled to (2, 2, 3), turned to (-2, 2,
            // 3) and moved by 5, it ends at (3, 2, 3).
            ExpectNear(kid->transform()->position(), p->transform()->TransformPoint(localBefore));
            ExpectNear(kid->transform()->localScale(), {1, 1, 1});
        }
    }
    // Back to a root with world placement kept.
    Vector3 w = kid->transform()->position();
    kid->transform()->SetParent(nullptr, true);
    ExpectNear(kid->transform()->position(), w);
    EXPECT_EQ(kid->transform()->parent(), nullptr);
}

TEST_F(Transforms, CyclesAreRefused) {
    ScopedLogCapture log;
    Ref<GameObject> a = GameObject::Create("A");
    Ref<GameObject> b = GameObject::Create("B", a->transform());
    // B is already a child of A, so this would close a loop. The refusal leaves A a root and logs
    // one error, as does making A its own parent.
    a->transform()->SetParent(b->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    a->transform()->SetParent(a->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Error), 2u);
}

TEST_F(Transforms, SiblingOrderAndPathFind) {
    Ref<GameObject> root = GameObject::Create("Root");
    Transform* r = root->transform();
    // The returned references are dropped at once, yet the children stay: a Ref does not keep an
    // object alive or end its life.
    for (const char* n : {"a", "b", "c"}) GameObject::Create(n, r);
    Ref<GameObject> deep = GameObject::Create("deep", r->Find("b"));
    auto names = [&] {
        std::string s;
        for (int i = 0; i < r->childCount(); ++i) s += r->GetChild(i)->name();
        return s;
    };
    EXPECT_EQ(names(), "abc");
    r->Find("c")->SetAsFirstSibling();
    EXPECT_EQ(names(), "cab");
    // An index past the end is clamped to the last place, so "cab" becomes "abc".
    r->Find("c")->SetSiblingIndex(99);
    EXPECT_EQ(names(), "abc");
    r->Find("a")->SetAsLastSibling();
    EXPECT_EQ(names(), "bca");
    EXPECT_EQ(r->Find("a")->GetSiblingIndex(), 2);
    // Unlike SetSiblingIndex, GetChild does not clamp: an index outside 0 to 2 gives null.
    EXPECT_EQ(r->GetChild(3), nullptr);
    EXPECT_EQ(r->GetChild(-1), nullptr);
    EXPECT_EQ(r->Find("b/deep"), deep->transform());
    EXPECT_EQ(r->Find("b/missing"), nullptr);
    deep->SetActive(false);
    EXPECT_EQ(r->Find("b/deep"), deep->transform()) << "Transform.Find sees inactive objects";
}

TEST_F(Transforms, LookAtRotateTranslate) {
    Ref<GameObject> go = GameObject::Create("Eye");
    Transform* t = go->transform();
    t->LookAt(Vector3{10, 0, 0});
    ExpectNear(t->forward(), {1, 0, 0});
    // Back to no rotation, as Rotate adds to what is there; otherwise the 90 degrees would come on
    // top of the LookAt.
    t->SetRotation(Quaternion::identity());
    t->Rotate(0, 90, 0);
    ExpectNear(t->forward(), {1, 0, 0});
    t->Translate(Vector3{0, 0, 2});  // along its own forward
    ExpectNear(t->position(), {2, 0, 0});
    // In world space the same vector moves along z whatever the rotation, so x stays at 2.
    t->Translate(Vector3{0, 0, 2}, Space::World);
    ExpectNear(t->position(), {2, 0, 2});
    // Turns the object halfway round from its default forward, +z.
    t->SetForward({0, 0, -1});
    ExpectNear(t->forward(), {0, 0, -1});
    t->SetLocalEulerAngles({0, 45, 0});
    ExpectNear(t->localEulerAngles(), {0, 45, 0});
}

TEST_F(Transforms, LocalEulerAnglesReadBackAsSetUntilTheRotationChangesAnotherWay) {
    Transform* t = GameObject::Create("T")->transform();
    struct Case { Vector3 set, normalised; };
    // Each normalised set describes the same rotation with angles from 0 to 360: 370 - 360 = 10,
    // -10 + 360 = 350, and 720 is two full turns, so 0.
    const Case cases[] = {{{0, 370, 0}, {0, 10, 0}}, {{-10, 0, 0}, {350, 0, 0}}, {{0, -90, 720}, {0, 270, 0}},
                          {{30, 45, 60}, {30, 45, 60}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.set.x << "," << c.set.y << "," << c.set.z);
        t->SetLocalEulerAngles(c.set);
        // Exact equality is possible only if the angles are stored as given. A quaternion cannot
        // tell 370 degrees from 10.
        EXPECT_EQ(t->localEulerAngles(), c.set);
        ExpectSameRotation(t->localRotation(), Quaternion::Euler(c.set));
        // Instantiate carries the angles over with the rotation.
        Ref<GameObject> copy = Object::Instantiate(Ref<GameObject>(t->gameObject()));
        EXPECT_EQ(copy->transform()->localEulerAngles(), c.set);
        Object::DestroyImmediate(copy.get());
        // Any other change of the rotation drops them: the rotation's own angles come back.
        t->Rotate(0, 0, 0);
        // Even a turn by zero counts as a change and drops the stored angles. The tolerance is
        // wider because these angles are worked out from the float quaternion.
        ExpectNear(t->localEulerAngles(), c.normalised, 2e-3f);
        t->SetLocalEulerAngles(c.set);
        // Writing a rotation equal to the current one drops them too.
        t->SetLocalRotation(Quaternion::Euler(c.set));
        ExpectNear(t->localEulerAngles(), c.normalised, 2e-3f);
    }
    t->SetLocalEulerAngles({0, 400, 0});
    // Setting the world rotation must also drop the 400 set just before; a value left behind would
    // be read back instead of 10.
    t->SetRotation(Quaternion::Euler(0, 10, 0));
    ExpectNear(t->localEulerAngles(), {0, 10, 0}, 2e-3f);
    // World angles are always the normalised ones.
    t->SetLocalEulerAngles({0, -30, 0});
    ExpectNear(t->eulerAngles(), {0, 330, 0}, 2e-3f);
}

TEST_F(Transforms, LossyScaleUnderARotatedChildOfANonUniformParentFollowsTheChildsAxes) {
    Ref<GameObject> p = GameObject::Create("P");
    p->transform()->SetLocalScale({2, 1, 3});
    Ref<GameObject> c = GameObject::Create("C", p->transform());
    Transform* tc = c->transform();
    // scale is the child's local scale under P's (2, 1, 3), and lossy the world scale expected.
    // After 90 degrees about y the child's x lies along P's z and its z along P's x: (1 * 3, 2 *
    // 1, 1 * 2) = (3, 2, 2).
    struct Case { Quaternion local; Vector3 scale, lossy; };
    // The child's x axis lies along the parent's y after a quarter turn about z, and so on.
    const Case cases[] = {{Quaternion::identity(), {1, 1, 1}, {2, 1, 3}},
                          {Quaternion::Euler(0, 0, 90), {1, 1, 1}, {1, 2, 3}},
                          {Quaternion::Euler(0, 90, 0), {1, 2, 1}, {3, 2, 2}},
                          {Quaternion::Euler(0, 0, 90), {-1, 1, 1}, {-1, 2, 3}}};
    for (const Case& k : cases) {
        tc->SetLocalRotation(k.local);
        tc->SetLocalScale(k.scale);
        // The sign of a mirrored axis has to survive here, as in (-1, 2, 3). The length check
        // after it cannot see signs and therefore compares absolute values.
        ExpectNear(tc->lossyScale(), k.lossy);
        // Where the result is exact, it is the length of each world axis of the child.
        ExpectNear(Vector3{tc->TransformVector(Vector3::right()).magnitude(), tc->TransformVector(Vector3::up()).magnitude(),
                           tc->TransformVector(Vector3::forward()).magnitude()},
                   Vector3{std::fabs(k.lossy.x), std::fabs(k.lossy.y), std::fabs(k.lossy.z)});
    }
    // Skewed (45 degrees under a non-uniform parent): the usual approximation, the diagonal
    // of inverse(rotation) * world matrix; for a turn about z that is (1.5, 1.5, 3).
    tc->SetLocalScale({1, 1, 1});
    // At 45 degrees the child's x and y each take half of P's x and half of its y: 0.5 * 2 + 0.5 *
    // 1 = 1.5. z is not affected by the turn and stays 3.
    tc->SetLocalRotation(Quaternion::Euler(0, 0, 45));
    ExpectNear(tc->lossyScale(), {1.5f, 1.5f, 3});
    // A root reports its local scale exactly, sign included.
    p->transform()->SetLocalScale({-2, 0.5f, 1});
    ExpectNear(p->transform()->lossyScale(), {-2, 0.5f, 1});
}

TEST_F(Transforms, ReparentingWithWorldPlacementUnderRotatedNonUniformParentsKeepsTheWorldMatrix) {
    Ref<GameObject> from = GameObject::Create("From");
    from->transform()->SetLocalScale({1, 3, 1});
    Ref<GameObject> to = GameObject::Create("To");
    to->transform()->SetPosition({4, -1, 2});
    to->transform()->SetLocalScale({2, 1, 0.5f});
    Ref<GameObject> kid = GameObject::Create("Kid", from->transform());
    Transform* t = kid->transform();
    t->SetLocalPosition({1, 2, 3});
    t->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    t->SetLocalScale({1, 2, 1});
    // Three axis points and one general point, mapped to world space before and after. Together
    // they reveal a wrong position, rotation, scale or sign, which comparing single properties
    // could miss.
    const Vector3 probes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, -2, 0.5f}};
    std::vector<Vector3> before;
    for (Vector3 v : probes) before.push_back(t->TransformPoint(v));
    // Both parents are scaled unevenly, so the local scale has to be worked out again along the
    // child's turned axes and not simply divided component by component.
    t->SetParent(to->transform(), true);
    // Axis-aligned quarter turns leave no skew: every point lands where it was.
    for (std::size_t i = 0; i < before.size(); ++i) ExpectNear(t->TransformPoint(probes[i]), before[i], 1e-3f);
    // In the world Kid's axes have lengths 3, 2 and 1. Its x lies along the new parent's y and its
    // y along the parent's x, so the local scale is (3 / 1, 2 / 2, 1 / 0.5).
    ExpectNear(t->localScale(), {3, 1, 2});
    // And back out to the root.
    t->SetParent(nullptr, true);
    for (std::size_t i = 0; i < before.size(); ++i) ExpectNear(t->TransformPoint(probes[i]), before[i], 1e-3f);
    // A parent scaled to zero cannot be inverted: placement still kept, nothing NaN.
    Ref<GameObject> flat = GameObject::Create("Flat");
    // The zero in y would mean a division by zero when the local values are derived.
    flat->transform()->SetLocalScale({1, 0, 1});
    t->SetParent(flat->transform(), true);
    EXPECT_FALSE(std::isnan(t->localScale().x));
    EXPECT_FALSE(std::isnan(t->localScale().y));
}

TEST_F(Transforms, NonFiniteValuesAreRefusedWithAnErrorAndChangeNothing) {
    ScopedLogCapture log;
    Ref<GameObject> p = GameObject::Create("Holder");
    Ref<GameObject> c = GameObject::Create("Kid", p->transform());
    Transform* t = p->transform();
    t->SetLocalPosition({1, 2, 3});
    // 400 lies outside 0 to 360, so it also shows whether a refused write drops the stored angles:
    // they would then read back as 40.
    t->SetLocalEulerAngles({0, 400, 0});
    t->SetLocalScale({2, 2, 2});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* member; std::function<void()> write; };
    // member is the name expected in the error, which is not always that of the setter:
    // SetEulerAngles reports rotation and Translate reports position. The combined setters report
    // the part that is invalid.
    const Case cases[] = {
        {"localPosition", [&] { t->SetLocalPosition({nan, 0, 0}); }},
        {"position", [&] { t->SetPosition({0, inf, 0}); }},
        {"localRotation", [&] { t->SetLocalRotation({0, nan, 0, 1}); }},
        {"rotation", [&] { t->SetRotation({0, 0, 0, inf}); }},
        {"rotation", [&] { t->SetEulerAngles({nan, 0, 0}); }},
        {"localEulerAngles", [&] { t->SetLocalEulerAngles({0, 0, -inf}); }},
        {"localScale", [&] { t->SetLocalScale({1, nan, 1}); }},
        {"localPosition", [&] { t->SetLocalPositionAndRotation({inf, 0, 0}, Quaternion::identity()); }},
        {"rotation", [&] { t->SetPositionAndRotation({0, 0, 0}, {nan, nan, nan, nan}); }},
        {"position", [&] { t->Translate({nan, 0, 0}); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.member);
        // Keeps the count below to the errors of this one write.
        log->Clear();
        k.write();
        EXPECT_EQ(log->Count(LogLevel::Error), 1u);
        std::vector<std::string> errors = log->Texts(LogLevel::Error);
        // errors[0] is read next, so an empty list has to end the test here.
        ASSERT_FALSE(errors.empty());
        // rfind with start 0 can match only at the beginning, which makes this a test for a
        // prefix; the rest of the message depends on the input.
        EXPECT_EQ(errors[0].rfind(std::string("transform.") + k.member + " assign attempt for 'Holder' is not valid.", 0), 0u)
            << errors[0];
        // Also covers SetPositionAndRotation, whose position is valid while its rotation is not:
        // neither part may be applied.
        EXPECT_EQ(t->localPosition(), (Vector3{1, 2, 3}));
        EXPECT_EQ(t->localEulerAngles(), (Vector3{0, 400, 0}));
        EXPECT_EQ(t->localScale(), (Vector3{2, 2, 2}));
        // The child's world position is computed through the parent, so a bad value that got into
        // the parent's matrix would appear here.
        Vector3 kid = c->transform()->position();
        EXPECT_FALSE(std::isnan(kid.x) || std::isnan(kid.y) || std::isnan(kid.z));
    }
    log->Clear();
    // The message prints the whole input, including the valid 0 between the two bad components.
    t->SetLocalPosition({nan, 0, inf});
    EXPECT_TRUE(log->Contains(LogLevel::Error, "transform.localPosition assign attempt for 'Holder' is not valid. Input localPosition is { nan, 0, inf }."));
}

} // namespace enginetest
