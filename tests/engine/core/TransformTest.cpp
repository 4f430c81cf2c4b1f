#include <cmath>

#include "TestComponents.h"
#include "engine/log/Debug.h"

namespace enginetest {

using Transforms = Frame;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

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
    ExpectNear(tc->position(), {12, 0, -2});
    ExpectNear(tc->lossyScale(), {2, 2, 2});
    ExpectSameRotation(tc->rotation(), Quaternion::Euler(0, 90, 0));
    ExpectNear(tc->forward(), {1, 0, 0});
    ExpectNear(ta->TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(ta->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    ExpectNear(ta->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(ta->TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(ta->InverseTransformVector({2, 0, 0}), {0, 0, 1});
    ExpectNear(ta->InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(tc->localToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), tc->position());
    ExpectNear(tc->worldToLocalMatrix().MultiplyPoint3x4(tc->position()), {0, 0, 0});

    // A change of an ancestor reaches cached descendants.
    ta->SetPosition({0, 5, 0});
    ExpectNear(tc->position(), {2, 5, -2});
    tc->SetPosition({0, 0, 0});
    ExpectNear(tc->position(), {0, 0, 0});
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
        kid->transform()->SetParent(nullptr);
        kid->transform()->SetPosition({1, 2, 3});
        kid->transform()->SetRotation(Quaternion::Euler(10, 20, 30));
        kid->transform()->SetLocalScale({1, 1, 1});
        Vector3 worldBefore = kid->transform()->position();
        Vector3 localBefore = kid->transform()->localPosition();
        kid->transform()->SetParent(p->transform(), k.worldStays);
        EXPECT_EQ(kid->transform()->parent(), p->transform());
        if (k.worldStays) {
            ExpectNear(kid->transform()->position(), worldBefore);
            ExpectSameRotation(kid->transform()->rotation(), Quaternion::Euler(10, 20, 30));
        } else {
            ExpectNear(kid->transform()->localPosition(), localBefore);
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
    a->transform()->SetParent(b->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    a->transform()->SetParent(a->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Error), 2u);
}

TEST_F(Transforms, SiblingOrderAndPathFind) {
    Ref<GameObject> root = GameObject::Create("Root");
    Transform* r = root->transform();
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
    r->Find("c")->SetSiblingIndex(99);
    EXPECT_EQ(names(), "abc");
    r->Find("a")->SetAsLastSibling();
    EXPECT_EQ(names(), "bca");
    EXPECT_EQ(r->Find("a")->GetSiblingIndex(), 2);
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
    t->SetRotation(Quaternion::identity());
    t->Rotate(0, 90, 0);
    ExpectNear(t->forward(), {1, 0, 0});
    t->Translate(Vector3{0, 0, 2});  // along its own forward
    ExpectNear(t->position(), {2, 0, 0});
    t->Translate(Vector3{0, 0, 2}, Space::World);
    ExpectNear(t->position(), {2, 0, 2});
    t->SetForward({0, 0, -1});
    ExpectNear(t->forward(), {0, 0, -1});
    t->SetLocalEulerAngles({0, 45, 0});
    ExpectNear(t->localEulerAngles(), {0, 45, 0});
}

} // namespace enginetest
