#include "engine/anim/AnimationTypes.h"

#include <filesystem>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetKinds.h"
#include "engine/assets/BundleFile.h"

namespace engine {

namespace {
// The content tool refuses what the loader would refuse, with the same message; the loader
// gives each asset the name of its file unless the file names it.
template <class T>
void RegisterKind(const char* type, const char* extension) {
    AssetKind kind{type, {extension}, true, {}};
    kind.check = [](const std::string& bytes, const std::string& path, std::string& error) {
        return T::Parse(bytes, path, error) != nullptr;
    };
    AssetKinds::Register(std::move(kind));
    AssetBundle::RegisterLoader(type, [](const AssetLoadContext& ctx, LoadedAsset& out, std::string& error) {
        std::unique_ptr<T> asset = T::Parse(ctx.bytes, ctx.entry.path, error);
        if (!asset) return false;
        out.objects.push_back(std::move(asset));
        return true;
    });
}
} // namespace

void RegisterAnimationTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    AnimationClip::StaticType();
    AnimationState::StaticType();
    Animation::StaticType();
    RuntimeAnimatorController::StaticType();
    Animator::StaticType();
    RegisterKind<AnimationClip>("AnimationClip", ".anim");
    RegisterKind<RuntimeAnimatorController>("RuntimeAnimatorController", ".controller");
}

} // namespace engine
