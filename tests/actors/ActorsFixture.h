#pragma once
// A fresh engine per test with one fixed step of 0.02 s per frame, the actor types
// registered, and a log sink keeping warnings and errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/ActorsModule.h"
#include "actors/BaseController.h"
#include "actors/ControllerManager.h"
#include "actors/RVOManager.h"
#include "effects/AnimController.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Renderer.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "tests/engine/nav/NavTestLevel.h"

namespace actorstest {

struct Lines : engine::LogSink {
    std::vector<std::string> warnings, errors;
    void Write(const engine::LogRecord& r) override {
        if (r.level == engine::LogLevel::Warning) warnings.push_back(r.text);
        if (r.level == engine::LogLevel::Error) errors.push_back(r.text);
    }
};

class ActorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameDriver::Reset();
        engine::RegisterNavTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterRenderTypes();
        RegisterEffectsTypes();
        RegisterActorTypes();
        engine::FrameDriver::SetTargetFrameRate(50);
        engine::Time::SetFixedDeltaTime(0.02f);
        engine::Debug::AddSink(log);
    }
    void TearDown() override {
        engine::Debug::RemoveSink(log);
        engine::FrameDriver::Reset();
    }
    // The navigation test level: floor 0..9 x 0..20, a wall strip 9..11 open at z 14..20,
    // floor 11..20, an island at 30..35.
    void LoadNavMesh() {
        nav = navtest::BakeAndPlace();
        ASSERT_TRUE(nav);
    }
    static std::shared_ptr<BaseController> Unit(const std::string& name, engine::Vector3 at, int layer = 13) {
        engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(at);
        auto unit = std::make_shared<BaseController>();
        unit->SetSceneObject(go.get());
        return unit;
    }
    // Runs `n` frames of one fixed step each.
    static void Steps(int n) { engine::FrameDriver::Run(n); }

    std::shared_ptr<Lines> log = std::make_shared<Lines>();
    std::shared_ptr<engine::NavMeshData> nav;
};

}  // namespace actorstest
