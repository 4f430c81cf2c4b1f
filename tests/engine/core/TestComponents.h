#pragma once
// Small components and a fixture shared by the engine core tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"

namespace enginetest {

using namespace engine;

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Records every lifecycle call as "<object>.<Callback>".
class Recorder : public Behaviour {
    ENGINE_OBJECT(Recorder, Behaviour)
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    std::function<void(Recorder&)> onUpdate;

private:
    void Note(const char* what) { Calls().push_back(name() + "." + what); }
};

// Only Update is overridden: it must be on the Update list alone.
class Counter : public Behaviour {
    ENGINE_OBJECT(Counter, Behaviour)
    void Update() override { ++updates; }
    int updates = 0;
};

// Members of every kind, for files and Instantiate.
class Holder : public Behaviour {
    ENGINE_OBJECT(Holder, Behaviour)
    int count = 0;
    float speed = 1.5f;
    bool flag = false;
    std::string label;
    Vector3 offset{};
    Color tint{1, 1, 1, 1};
    Ref<GameObject> target;
    Ref<Transform> anchor;
    std::vector<Ref<GameObject>> group;
    AssetRef sprite;
    int secret = 0;  // not a member: copied by OnClone
    void OnClone(const Component& original, const CloneContext&) override {
        secret = static_cast<const Holder&>(original).secret;
    }
    float Scaled() const { return speed * 2.0f; }
    void SetScaled(float v) { speed = v / 2.0f; }
};

class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        Calls().clear();
        RegisterCoreTypes();
        Recorder::StaticType();
        Counter::StaticType();
        Holder::StaticType();
    }
    static std::vector<std::string> TakeCalls() {
        auto c = Calls();
        Calls().clear();
        return c;
    }
    // The engine at its start, in a fresh world, for each test; declared last, so it ends
    // first, while the members its objects may still call back into are there.
    ScopedEngine engine_;
};

} // namespace enginetest
