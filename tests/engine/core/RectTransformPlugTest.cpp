// The object model's hooks for interface objects: a Transform subclass taking the place of
// the Transform, and "rect" in scene-object files.
#include "TestComponents.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/ui/RectTransform.h"

namespace enginetest {

using RectPlug = Frame;

TEST_F(RectPlug, AddingATransformSubclassReplacesTheTransformKeepingHierarchyAndPlacement) {
    Ref<GameObject> parent = GameObject::Create("Parent");
    Ref<GameObject> go = GameObject::Create("Panel", parent->transform());
    Ref<GameObject> a = GameObject::Create("A", go->transform());
    Ref<GameObject> b = GameObject::Create("B", go->transform());
    go->transform()->SetLocalPosition({1, 2, 3});
    go->transform()->SetLocalScale({2, 2, 2});
    go->transform()->SetLocalEulerAngles({0, -30, 0});
    // Taken before the swap so that the test can watch the old component die. Code that holds a
    // Transform* across such an AddComponent call must fetch transform() again afterwards.
    Ref<Transform> old(go->transform());

    auto* rt = go->AddComponent<RectTransform>();
    ASSERT_NE(rt, nullptr);
    EXPECT_FALSE(old) << "the plain Transform is gone";
    EXPECT_EQ(go->transform(), rt);
    EXPECT_EQ(go->GetComponent<Transform>(), rt);
    EXPECT_EQ(go->componentCount(), 1u) << "still exactly one Transform";
    EXPECT_EQ(rt->parent(), parent->transform());
    // Links have to be redirected in both directions: the parent's child list must name the new
    // component, in the same position, and the children must name it as their parent.
    EXPECT_EQ(parent->transform()->GetChild(0), rt);
    ASSERT_EQ(rt->childCount(), 2);
    EXPECT_EQ(rt->GetChild(0)->parent(), rt);
    EXPECT_EQ(rt->GetChild(1), b->transform());
    EXPECT_EQ(rt->localPosition(), (Vector3{1, 2, 3}));
    // The angles must be carried over as they were set. Working them out again from the rotation
    // could turn -30 into the equivalent 330.
    EXPECT_EQ(rt->localEulerAngles(), (Vector3{0, -30, 0})) << "the angles as the script set them";
    // A has no scale of its own, so the 2 can only come through the replaced Transform above it.
    EXPECT_EQ(a->transform()->lossyScale(), (Vector3{2, 2, 2}));
}

TEST_F(RectPlug, RectInAFileMakesARectTransformWithItsMembers) {
    RectTransform::StaticType();
    Ref<GameObject> t = SceneObjectFile::ParseTemplate(R"({"name": "UI",
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "sizeDelta": [10, 20]},
        "children": [{"name": "Button", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                                  "sizeDelta": [160, 30]}}]})",
                                                       "ui.json");
    ASSERT_TRUE(t);
    // The "rect" key decides the class of the Transform, for the root and for nested children
    // alike; the cast gives null for a plain Transform.
    auto* rt = dynamic_cast<RectTransform*>(t->transform());
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchorMax(), (Vector2{1, 1}));
    EXPECT_EQ(rt->sizeDelta(), (Vector2{10, 20}));
    auto* button = dynamic_cast<RectTransform*>(rt->Find("Button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->sizeDelta(), (Vector2{160, 30}));

    Ref<GameObject> copy = Object::Instantiate(t);
    auto* crt = dynamic_cast<RectTransform*>(copy->transform());
    ASSERT_NE(crt, nullptr) << "Instantiate keeps the Transform's class";
    // The copy needs the subclass's own members as well as its class; without them the size would
    // fall back to a default.
    EXPECT_EQ(crt->sizeDelta(), (Vector2{10, 20}));

    std::string error;
    // The key is misspelled on purpose. An unknown member fails the whole parse instead of being
    // skipped, and the message names the object, the section, the key and the type, so the mistake
    // can be found in a large file.
    EXPECT_FALSE(SceneObjectFile::ParseTemplate(R"({"name": "UI", "rect": {"anchorMni": [0, 0]}})", "ui.json", &error));
    EXPECT_NE(error.find(R"(object "UI", "rect": unknown member "anchorMni" of type "RectTransform")"), std::string::npos)
        << error;
}

} // namespace enginetest
