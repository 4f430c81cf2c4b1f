#pragma once
// Animator controllers (".controller", JSON; docs/formats.md): parameters, and layers of
// states that play a clip or a 1-D blend of clips by a float parameter, with transitions on
// conditions and exit times. Clips are named by resource path and resolved when an animator
// first needs them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/log/EnumTable.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// Signed CRC-32 (the zip polynomial) of the UTF-8 name: the id of states and parameters.
int StringToHash(std::string_view name);

#define ENGINE_ANIMATOR_PARAMETER_TYPE_VALUES(x) x(Float, = 1) x(Int, = 3) x(Bool, = 4) x(Trigger, = 9)
ENGINE_ENUM(AnimatorControllerParameterType, ENGINE_ANIMATOR_PARAMETER_TYPE_VALUES);

#define ENGINE_ANIMATOR_CONDITION_MODE_VALUES(x) \
    x(If, = 1) x(IfNot, = 2) x(Greater, = 3) x(Less, = 4) x(Equals, = 6) x(NotEqual, = 7)
ENGINE_ENUM(AnimatorConditionMode, ENGINE_ANIMATOR_CONDITION_MODE_VALUES);

struct AnimatorParameterDef {
    std::string name;
    int nameHash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorConditionDef {
    int parameter = -1;  // index into parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransitionDef {
    int to = -1;              // state index in the layer
    float duration = 0.0f;    // seconds
    bool hasExitTime = false;
    float exitTime = 0.0f;    // normalized time of the source state
    std::vector<AnimatorConditionDef> conditions;
};

struct AnimatorBlendChild {
    int clip = -1;  // index into the controller's clips
    float threshold = 0.0f;
};

struct AnimatorStateDef {
    std::string name;
    int nameHash = 0;      // of the name
    int fullPathHash = 0;  // of "<layer>.<name>"
    int clip = -1;         // a single clip, or -1
    int blendParameter = -1;
    std::vector<AnimatorBlendChild> blend;  // sorted by threshold
    float speed = 1.0f;
    int speedParameter = -1;
    std::vector<AnimatorTransitionDef> transitions;
};

struct AnimatorLayerDef {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorStateDef> states;
    // State index by short or full hash; -1 when none.
    int FindState(int hash) const;
};

class RuntimeAnimatorController : public Object {
    ENGINE_OBJECT(RuntimeAnimatorController, Object)

    const std::vector<AnimatorParameterDef>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayerDef>& layers() const { return layers_; }
    // Clip resource paths in order of first use, each once.
    const std::vector<std::string>& clipPaths() const { return clipPaths_; }
    // The clips, resolved through the asset layer on first need (null where a path resolves to
    // nothing).
    std::vector<AnimationClip*> animationClips();
    AnimationClip* clip(int index);
    // Supplies a clip directly (tests, tools): it wins over the asset layer.
    void SetClip(int index, AnimationClip* clip);
    int FindParameter(int hash) const;

    // Parses a controller file; null with `error` naming the file and JSON path on any fault
    // (unknown states or parameters, empty blends, bad numbers).
    static std::unique_ptr<RuntimeAnimatorController> Parse(std::string_view text, const std::string& label,
                                                           std::string& error);

private:
    friend class AnimatorControllerReader;
    std::vector<AnimatorParameterDef> parameters_;
    std::vector<AnimatorLayerDef> layers_;
    std::vector<std::string> clipPaths_;
    std::vector<Ref<AnimationClip>> clips_;
};

} // namespace engine
