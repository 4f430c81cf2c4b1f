#pragma once
// A Lua state with the engine and its world services bound, over the baked test level as the
// active nav mesh, in a fresh frame driver.
#include <memory>

#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/time/FrameDriver.h"
#include "script/engine/EngineBinders.h"
#include "tests/engine/nav/NavTestLevel.h"
#include "tests/script/ScriptTest.h"

namespace script::testing {

class NavScriptTest : public EngineScriptTest {
protected:
    void SetUp() override {
        engine::FrameDriver::Reset();
        EngineScriptTest::SetUp();
        engine::RegisterNavTypes();
        engine::RegisterPhysicsTypes();
        BindEngineWorld(lua.L());
        data = navtest::BakeAndPlace();
        ASSERT_TRUE(data);
    }
    void TearDown() override {
        engine::FrameDriver::Reset();
        EngineScriptTest::TearDown();
    }
    std::shared_ptr<engine::NavMeshData> data;
};

}  // namespace script::testing
