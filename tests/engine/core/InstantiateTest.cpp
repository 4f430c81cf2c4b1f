/*
 * Copies object trees with Object::Instantiate and compares the copy with its template. The checks
 * follow a copy through its stages: the tree and component values are duplicated, references
 * between copied objects are redirected, the copy is placed, and its lifecycle calls run.
 * Placement depends on the overload used: the template's local values are kept under a parent by
 * default, while a true argument or an explicit position works in world space. A null original
 * yields an empty Ref and a logged error.
 */
#include "TestComponents.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Debug.h"

namespace enginetest {

using Instantiating = Frame;

TEST_F(Instantiating, CopiesTreeComponentsAndRetargetsInnerReferences) {
    Ref<GameObject> outside = GameObject::Create("Outside");
    Ref<GameObject> root = GameObject::Create("Root");
    root->SetTag("Player");
    root->SetLayer(12);
    Ref<GameObject> arm = GameObject::Create("Arm", root->transform());
    Ref<GameObject> hand = GameObject::Create("Hand", arm->transform());
    // The copy has to carry this flag over. It also shows that Transform::Find reaches inactive
    // children, which GameObject::Find does not.
    hand->SetActive(false);
    arm->transform()->SetLocalPosition({1, 2, 3});
    arm->transform()->SetLocalScale({2, 2, 2});
    auto* h = root->AddComponent<Holder>();
    h->count = 7;
    h->speed = 3.5f;
    h->label = "x";
    h->offset = {4, 5, 6};
    h->target = hand;                               // inside the tree
    h->anchor = Ref<Transform>(arm->transform());   // a component inside the tree
    // A mixed list shows that redirection is decided element by element and not for the list as a
    // whole.
    h->group = {arm, outside};                      // one inside, one outside
    h->sprite = AssetRef{"Assets/Art/a.png", nullptr};
    h->secret = 42;
    h->SetEnabled(false);
    arm->AddComponent<Counter>();

    Ref<GameObject> copy = Object::Instantiate(root);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, root);
    EXPECT_EQ(copy->name(), "Root(Clone)");
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 12);
    ASSERT_EQ(copy->transform()->childCount(), 1);
    Transform* copyArm = copy->transform()->Find("Arm");
    ASSERT_NE(copyArm, nullptr);
    EXPECT_NE(copyArm, arm->transform());
    EXPECT_EQ(copyArm->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(copyArm->localScale(), (Vector3{2, 2, 2}));
    EXPECT_NE(copyArm->GetComponent<Counter>(), nullptr);
    Transform* copyHand = copy->transform()->Find("Arm/Hand");
    ASSERT_NE(copyHand, nullptr);
    EXPECT_FALSE(copyHand->gameObject()->activeSelf());

    auto* ch = copy->GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->count, 7);
    EXPECT_FLOAT_EQ(ch->speed, 3.5f);
    EXPECT_EQ(ch->label, "x");
    EXPECT_EQ(ch->offset, (Vector3{4, 5, 6}));
    EXPECT_FALSE(ch->enabled());
    EXPECT_EQ(ch->target.get(), copyHand->gameObject()) << "reference into the tree goes to the copy";
    EXPECT_EQ(ch->anchor.get(), copyArm);
    ASSERT_EQ(ch->group.size(), 2u);
    EXPECT_EQ(ch->group[0].get(), copyArm->gameObject());
    EXPECT_EQ(ch->group[1], outside) << "reference out of the tree stays";
    EXPECT_EQ(ch->sprite.path, "Assets/Art/a.png");
    EXPECT_EQ(ch->secret, 42) << "OnClone copies non-member state";
    // The original is untouched.
    EXPECT_EQ(h->target, hand);
}

TEST_F(Instantiating, CopyGetsLifecycleAfterTheWholeTreeIsCopied) {
    Ref<GameObject> tmpl = GameObject::Create("T");
    GameObject::Create("Child", tmpl->transform())->AddComponent<Recorder>();
    tmpl->AddComponent<Recorder>();
    // Drops the calls made while the template itself was built, so that what is recorded next
    // comes from the copy alone.
    TakeCalls();
    ASSERT_TRUE(Object::Instantiate(tmpl));
    // Parents come before children, and each component gets Awake and OnEnable together before the
    // next one starts. The "(Clone)" in the first entries shows that the root was already renamed
    // when Awake ran; the child keeps its plain name.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"T(Clone).Awake", "T(Clone).OnEnable", "Child.Awake",
                                                     "Child.OnEnable"}));
}

TEST_F(Instantiating, PlacementUnderParentAndAtPosition) {
    Ref<GameObject> parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    Ref<GameObject> tmpl = GameObject::Create("T");
    tmpl->transform()->SetPosition({1, 0, 0});

    // The template's local position (1, 0, 0) is reused as it is, and the parent at x = 10 shifts
    // it to 10 + 1 = 11 in world space.
    Ref<GameObject> local = Object::Instantiate(tmpl, parent->transform());
    EXPECT_EQ(local->transform()->parent(), parent->transform());
    EXPECT_EQ(local->transform()->position(), (Vector3{11, 0, 0})) << "local placement kept under the parent";

    // With true the world position is what counts, so the copy stays at x = 1, which makes its
    // local x equal to 1 - 10 = -9.
    Ref<GameObject> world = Object::Instantiate(tmpl, parent->transform(), true);
    EXPECT_EQ(world->transform()->position(), (Vector3{1, 0, 0})) << "world placement kept";

    // In world space the world scale and rotation are kept too, under a scaled, turned parent.
    parent->transform()->SetLocalScale({2, 4, 1});
    parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    tmpl->transform()->SetLocalScale({3, 3, 3});
    tmpl->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Ref<GameObject> scaled = Object::Instantiate(tmpl, parent->transform(), true);
    EXPECT_EQ(scaled->transform()->parent(), parent->transform());
    EXPECT_EQ(scaled->transform()->position(), (Vector3{1, 0, 0}));
    EXPECT_EQ(scaled->transform()->rotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(scaled->transform()->lossyScale(), (Vector3{3, 3, 3}));
    // The local scale is the world scale divided by the parent's, axis by axis: 3 / 2 = 1.5, 3 / 4
    // = 0.75 and 3 / 1 = 3. This comes out exactly because parent and copy are turned by the same
    // 90 degrees, so their axes line up.
    EXPECT_EQ(scaled->transform()->localScale(), (Vector3{1.5f, 0.75f, 3}));
    // The cases below expect an unscaled, unturned parent and template, so both are put back
    // first.
    parent->transform()->SetLocalScale({1, 1, 1});
    parent->transform()->SetRotation(Quaternion::identity());
    tmpl->transform()->SetLocalScale({1, 1, 1});
    tmpl->transform()->SetRotation(Quaternion::identity());

    // Position and rotation are world values even when a parent is given: the copy lands at (0, 5,
    // 0), not shifted by the parent's 10 along x.
    Ref<GameObject> at = Object::Instantiate(tmpl, Vector3{0, 5, 0}, Quaternion::Euler(0, 90, 0), parent->transform());
    EXPECT_EQ(at->transform()->position(), (Vector3{0, 5, 0}));
    EXPECT_EQ(at->transform()->rotation(), Quaternion::Euler(0, 90, 0));

    Ref<GameObject> free = Object::Instantiate(tmpl, Vector3{3, 3, 3}, Quaternion::identity());
    // Without a parent the copy becomes a root, and a root needs a scene: it goes to the active
    // one.
    EXPECT_EQ(free->transform()->parent(), nullptr);
    EXPECT_EQ(free->scene(), SceneManager::GetActiveScene());
}

TEST_F(Instantiating, ComponentInstantiateReturnsTheCopysComponent) {
    Ref<GameObject> tmpl = GameObject::Create("T");
    tmpl->AddComponent<Counter>();
    Ref<Holder> h(tmpl->AddComponent<Holder>());
    h->count = 3;
    // Passing a component copies its whole object, as the "(Clone)" name below shows, and the
    // result is the Holder on that copy which corresponds to h.
    Ref<Holder> copy = Object::Instantiate(h);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, h);
    EXPECT_EQ(copy->count, 3);
    EXPECT_EQ(copy->gameObject()->name(), "T(Clone)");
}

TEST_F(Instantiating, NullOriginalIsAnErrorNotACrash) {
    ScopedLogCapture log;
    Ref<GameObject> gone = GameObject::Create("G");
    // The Ref now points at a destroyed object, which is not the same as an empty Ref, yet
    // Instantiate has to treat it as null.
    Object::DestroyImmediate(gone);
    EXPECT_FALSE(Object::Instantiate(gone));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "The Object you want to instantiate is null."));
}

} // namespace enginetest
