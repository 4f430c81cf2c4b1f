// Fuzzes the scene-object file reader (templates and scenes, the JSON object trees of bundles
// and built-in resources): any text loads or fails with a reason, leaves no object behind on
// failure, and what loads writes back to text that loads to the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/ui/UITypes.h"
#include "resources/BundleBindings.h"
#include "ui/UIModule.h"

using engine::GameObject;
using engine::Lifecycle;
using engine::SceneObjectFile;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    // Every component type a content file may name.
    engine::RegisterCoreTypes();
    engine::RegisterUITypes();
    RegisterBundleTypes();
    RegisterUIExpandTypes();
    return 0;
}

namespace {

// The tree must survive a write and a re-read unchanged.
void CheckRoundTrip(const GameObject& root) {
    const std::string text = SceneObjectFile::Write(root);
    std::string error;
    engine::Ref<GameObject> again = SceneObjectFile::ParseTemplate(text, "written.json", &error);
    if (!again) std::abort();
    if (SceneObjectFile::Write(*again) != text) std::abort();
    engine::Object::DestroyImmediate(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t before = Lifecycle::ObjectCount();
    std::string error;
    if (data[0] & 1) {
        SceneObjectFile::SceneContent scene;
        if (SceneObjectFile::ParseScene(text, "fuzz.scene", scene, error)) {
            // Roots may refer to each other, so only whole templates go round the writer.
            for (GameObject* root : scene.roots) engine::Object::DestroyImmediate(root);
        } else {
            if (error.empty() || !scene.roots.empty()) std::abort();
        }
    } else {
        engine::Ref<GameObject> root = SceneObjectFile::ParseTemplate(text, "fuzz.prefab", &error);
        if (root) {
            CheckRoundTrip(*root);
            engine::Object::DestroyImmediate(root);
        } else if (error.empty()) {
            std::abort();
        }
    }
    if (Lifecycle::ObjectCount() != before) std::abort();
    return 0;
}
