/*
 * Casts out-of-range integers to the axis and edge enumerations, passes them to the two sizing
 * calls of a child rectangle, and checks that each call logs its warning and leaves the rectangle
 * as it was. Valid calls on the same child follow, to show that a refusal leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"

using namespace engine;

namespace {

RectTransform* MakeRect(const std::string& name, Transform* parent = nullptr) {
    Ref<GameObject> go = GameObject::Create(name, parent, &RectTransform::StaticType());
    return dynamic_cast<RectTransform*>(go->transform());
}

}  // namespace

// Scripts hand over plain integers for the axis and the edge: values outside the
// enumerations must not index past the two axes or pass for an edge.
TEST(RectTransformArguments, UnknownAxisOrEdgeIsAWarningAndChangesNothing) {
    RegisterUITypes();
    RectTransform* panel = MakeRect("Panel");
    panel->SetSizeDelta({400, 200});
    RectTransform* r = MakeRect("Child", panel);
    r->SetSizeDelta({50, 20});
    r->SetAnchoredPosition({5, 6});

    struct Case {
        int value;
        bool edge;
        const char* warning;
    };
    const Case cases[] = {
        {2, false, "RectTransform.SetSizeWithCurrentAnchors: 2 is not a valid axis"},
        {-1, false, "RectTransform.SetSizeWithCurrentAnchors: -1 is not a valid axis"},
        {4, true, "RectTransform.SetInsetAndSizeFromParentEdge: 4 is not a valid edge"},
        {-1, true, "RectTransform.SetInsetAndSizeFromParentEdge: -1 is not a valid edge"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an earlier warning from satisfying a later check.
        ScopedLogCapture log;
        if (c.edge)
            r->SetInsetAndSizeFromParentEdge(static_cast<RectTransform::Edge>(c.value), 10, 30);
        else
            r->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(c.value), 300);
        EXPECT_TRUE(log->Contains(LogLevel::Warning, c.warning)) << c.warning;
        // The refused calls ask for sizes of 300 and 30, so a partial write would show against 50
        // x 20. anchorMin is compared as well because a valid edge call moves the anchors.
        EXPECT_EQ(r->sizeDelta(), (Vector2{50, 20}));
        EXPECT_EQ(r->anchoredPosition(), (Vector2{5, 6}));
        EXPECT_EQ(r->anchorMin(), (Vector2{0.5f, 0.5f}));
    }

    // The valid values still work after the refusals.
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 70);
    EXPECT_EQ(r->rect().height, 70.0f);
    r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10, 30);
    // Left pins the anchor to the parent's left side, so x goes from 0.5 to 0.
    EXPECT_EQ(r->anchorMin().x, 0.0f);
    EXPECT_EQ(r->rect().width, 30.0f);
    Object::DestroyImmediate(panel->gameObject());
}
