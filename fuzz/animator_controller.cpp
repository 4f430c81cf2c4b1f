// Fuzzes the animator controller loader: any text loads or fails with one line, and what loads
// drives an animator through requests, parameters and frames (clips resolve to nothing, so
// states run with zero length) without leaving objects behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/framework/FrameworkSetup.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"

// One-time setup turns logging off, registers the framework types and sets the frame rate, and
// every later input shares that process-wide state. Each input is then parsed, driven through a
// temporary animated object and checked for leftover objects.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    RegisterFrameworkTypes();
    engine::FrameDriver::SetTargetFrameRate(4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The explicit size keeps zero bytes inside the text instead of ending it at the first one.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto controller = engine::RuntimeAnimatorController::Parse(text, "Assets/Anim/Fuzz.controller", error);
    if (!controller) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    // Counted after parsing, since the controller is still alive at the final check and must not
    // look like a leftover.
    const std::size_t before = engine::Lifecycle::ObjectCount();
    {
        engine::Ref<engine::GameObject> go = engine::GameObject::Create("Animated");
        auto* a = go->AddComponent<engine::Animator>();
        a->SetController(controller.get());
        engine::FrameDriver::RunFrame();
        // All four setters run on each parameter whatever its declared type, so mismatched calls
        // are covered too.
        for (const auto& p : controller->parameters()) {
            a->SetFloat(p.nameHash, 0.5f);
            a->SetInteger(p.nameHash, 1);
            a->SetBool(p.nameHash, true);
            a->SetTrigger(p.nameHash);
        }
        for (std::size_t l = 0; l < controller->layers().size(); ++l) {
            const auto& states = controller->layers()[l].states;
            // back() and front() need a layer with at least one state; with exactly one, the fade
            // and the Play below target the same state.
            a->CrossFade(states.back().nameHash, 0.5f, static_cast<int>(l));
            engine::FrameDriver::RunFrame();
            a->Play(states.front().fullPathHash, static_cast<int>(l), 0.25f);
            engine::FrameDriver::RunFrame();
            (void)a->GetCurrentAnimatorStateInfo(static_cast<int>(l));
            (void)a->GetNextAnimatorStateInfo(static_cast<int>(l));
        }
        for (int i = 0; i < 4; ++i) engine::FrameDriver::RunFrame();
        a->Rebind();
        engine::Object::DestroyImmediate(go.get());
        // go still holds its reference during this frame and drops it at the closing brace, before
        // the count is compared.
        engine::FrameDriver::RunFrame();
    }
    if (engine::Lifecycle::ObjectCount() > before) std::abort();
    return 0;
}
