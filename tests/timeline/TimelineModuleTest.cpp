#include "core/FrameworkModule.h"
#include "core/GameManager.h"
#include "script/Bindings.h"
#include "timeline/TimelineModule.h"

#include <gtest/gtest.h>

#include <string>

// The folder needs no start step: its types and its one binder are all it brings.
TEST(TimelineModuleTest, BringsTypesAndTheTimelineBinderAndNoSlots) {
    FrameworkModule m = TimelineModule();
    EXPECT_EQ(std::string(m.name), "timeline");
    EXPECT_TRUE(m.registerTypes);
    EXPECT_TRUE(m.startSteps.empty());
    EXPECT_TRUE(m.quitSteps.empty());
    ASSERT_EQ(m.binders.size(), 1u);
    EXPECT_EQ(std::string(m.binders[0].name), "timeline");
}
