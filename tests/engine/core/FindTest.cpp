/*
 * Builds small object trees and checks lookups over them: objects by name, slash-separated path or
 * tag, and components down through children or up through parents. Two of the tests switch part of
 * a tree off, because inactive branches are left out of these searches unless a component search
 * is passed true. Where names or types repeat, the order in which roots and children were created
 * decides which match comes first.
 */
#include "TestComponents.h"
#include "engine/core/SceneManager.h"

namespace enginetest {

using Finding = Frame;

TEST_F(Finding, FindByNameAndPathActiveObjectsOnly) {
    Ref<GameObject> ui = GameObject::Create("UI");
    Ref<GameObject> canvas = GameObject::Create("Canvas", ui->transform());
    Ref<GameObject> button = GameObject::Create("Button", canvas->transform());
    Ref<GameObject> other = GameObject::Create("Canvas");  // a second root of the same name

    struct Case {
        const char* query;
        GameObject* expected;
    };
    const Case cases[] = {
        {"UI", ui.get()},
        {"Button", button.get()},
        {"UI/Canvas", canvas.get()},
        {"UI/Canvas/Button", button.get()},
        {"/UI/Canvas", canvas.get()},
        {"Canvas/Button", button.get()},  // first name need not be a root
        {"/Canvas/Button", nullptr},      // anchored: the root "Canvas" has no Button
        {"UI/Missing", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(GameObject::Find(c.query), c.expected) << c.query;
    EXPECT_EQ(GameObject::Find("Canvas"), canvas.get()) << "depth first from the first root";

    // Button goes out of reach too, although its own active flag is still set. With the first
    // "Canvas" skipped, the bare name falls through to the second root.
    canvas->SetActive(false);
    EXPECT_EQ(GameObject::Find("UI/Canvas/Button"), nullptr);
    EXPECT_EQ(GameObject::Find("Button"), nullptr);
    EXPECT_EQ(GameObject::Find("Canvas"), other.get());
}

TEST_F(Finding, FindCoversDontDestroyOnLoadAndTags) {
    Ref<GameObject> keep = GameObject::Create("EventSystem");
    keep->SetTag("Respawn");
    // This moves the object out of the active scene, so the lookups below must search the
    // DontDestroyOnLoad scene as well.
    Object::DontDestroyOnLoad(keep);
    EXPECT_EQ(GameObject::Find("EventSystem"), keep.get());
    EXPECT_EQ(GameObject::FindWithTag("Respawn"), keep.get());
    // This one stays in the active scene, so a count of 2 needs results gathered from both scenes.
    GameObject::Create("Other")->SetTag("Respawn");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Respawn").size(), 2u);
}

TEST_F(Finding, ComponentsInChildrenAndParent) {
    Ref<GameObject> root = GameObject::Create("Root");
    Ref<GameObject> a = GameObject::Create("A", root->transform());
    Ref<GameObject> b = GameObject::Create("B", a->transform());
    Ref<GameObject> c = GameObject::Create("C", root->transform());
    auto* cb = b->AddComponent<Counter>();
    auto* cc = c->AddComponent<Counter>();
    auto* cr = root->AddComponent<Holder>();
    auto* ca = a->AddComponent<Holder>();
    // Switching A off also makes B inactive in the hierarchy, which leaves Root and C as the
    // active objects.
    a->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Counter>(), cc) << "the inactive branch is skipped";
    // A was created before C, so once inactive branches count, the search meets B's Counter first.
    EXPECT_EQ(root->GetComponentInChildren<Counter>(true), cb);
    EXPECT_EQ(root->GetComponentsInChildren<Counter>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Counter>(true), (std::vector<Counter*>{cb, cc}));
    // Two Counters and two Holders derive from Behaviour; the four Transforms do not, so they add
    // nothing to the count.
    EXPECT_EQ(root->GetComponentsInChildren(Behaviour::StaticType(), true).size(), 4u);
    EXPECT_EQ(c->GetComponentInParent<Holder>(), cr);
    EXPECT_EQ(b->GetComponentInParent<Holder>(), cr) << "the inactive parent is skipped";
    EXPECT_EQ(b->GetComponentInParent<Holder>(true), ca);
    EXPECT_EQ(b->GetComponentInParent(Holder::StaticType(), true), ca);
    // By type name, as scripts ask.
    EXPECT_EQ(root->GetComponentInChildren("Counter"), cc);
    EXPECT_EQ(root->GetComponentsInChildren("Counter", true).size(), 2u);
    EXPECT_EQ(b->GetComponentInParent("Holder"), cr);
    // GetComponents looks at Root alone, so the Holder on A is not counted.
    EXPECT_EQ(root->GetComponents("Holder").size(), 1u);
    EXPECT_EQ(root->GetComponentInChildren("NoSuchType", true), nullptr);
    EXPECT_EQ(cc->GetComponent<Counter>(), cc);
    EXPECT_EQ(root->GetComponents<Behaviour>().size(), 1u);
    EXPECT_EQ(root->GetComponent<Transform>(), root->transform());
}

} // namespace enginetest
