#pragma once
// Skills built in code for the runtime tests, and a world whose fixed steps the test drives.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "skills/Skill.h"
#include "skills/SkillManager.h"

namespace skilltest {

template <class D>
std::shared_ptr<D> Def(std::function<void(D&)> set = {}) {
    auto d = std::make_shared<D>();
    if (set) set(*d);
    return d;
}

inline std::shared_ptr<SkillData> Data(std::vector<std::shared_ptr<EBaseDefine>> defines, std::function<void(SkillData&)> set = {}) {
    auto d = std::make_shared<SkillData>();
    d->defines = std::move(defines);
    if (set) set(*d);
    return d;
}

// Counts the camera shakes a skill asks for: a Misc definition is the simplest observable.
struct ShakeCounter {
    ShakeCounter() {
        SkillActorHooks::Get().doShake = [this](engine::Vector2, float, int, int) { ++count; };
    }
    ~ShakeCounter() { SkillActorHooks::Get().doShake = nullptr; }
    int count = 0;
};

inline std::shared_ptr<EBaseDefine> Shake(double delay = 0) {
    return Def<MiscDefine>([delay](MiscDefine& m) { m.delay = delay; });
}

class SkillWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::SetFixedDeltaTime(0.02f);
        engine::TweenManager::Get().Clear();
    }
    void TearDown() override {
        SkillManager::GetInstance()->Clear();
        engine::TweenManager::Get().Clear();
        engine::Lifecycle::RunEndOfFrame();
    }
    // One fixed step of the skill manager (tweens move with it, as frames would).
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            SkillManager::GetInstance()->FixedStep();
            engine::TweenManager::Get().Step(0.02f, 0.02f);
        }
    }
    std::shared_ptr<Skill> Played(std::shared_ptr<SkillData> data, std::function<void(Skill&)> set = {}) {
        auto s = Skill::LoadFromData(std::move(data));
        if (set) set(*s);
        s->Play();
        return s;
    }
    engine::Ref<engine::GameObject> Actor(const char* name = "Hero", engine::Vector3 at = {}) {
        auto go = engine::GameObject::Create(name);
        go->transform()->SetPosition(at);
        return go;
    }
    engine::ScopedWorld world_;
};

}  // namespace skilltest
