// Fuzzes the clip loader: any text loads or fails with one line, and what loads poses a small
// tree at a spread of times without leaving objects behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    engine::RegisterCoreTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto clip = engine::AnimationClip::Parse(text, "Assets/Anim/Fuzz.anim", error);
    if (!clip) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const std::size_t before = engine::Lifecycle::ObjectCount();
    {
        engine::Ref<engine::GameObject> root = engine::GameObject::Create("Root");
        engine::Ref<engine::GameObject> hips = engine::GameObject::Create("Hips");
        hips->transform()->SetParent(root->transform(), false);
        for (int i = -2; i <= 10; ++i) clip->SampleAnimation(root.get(), clip->length * static_cast<float>(i) / 8.0f);
        engine::Object::DestroyImmediate(root.get());
    }
    if (engine::Lifecycle::ObjectCount() > before) std::abort();
    return 0;
}
