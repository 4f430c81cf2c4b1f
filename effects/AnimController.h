#pragma once
// Animation players of simple units. AnimController is the common face (a unit asks it to
// play a clip by name and learns the clip's length); AnimMapController plays clips baked into
// a vertex-animation texture by writing one vector into its mesh renderer's property block.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Renderer.h"

class AnimController : public engine::Behaviour {
    ENGINE_OBJECT(AnimController, engine::Behaviour)

    // Length of the clip started, in seconds; 0 when nothing was started.
    virtual float PlayAnimation(const std::string& animName);
};

class AnimMapController : public AnimController {
    ENGINE_OBJECT(AnimMapController, AnimController)

    struct AnimData {
        std::string name;
        int startFrame = 0;  // first texture row
        int frameCount = 0;  // rows
        float animLen = 0.0f;  // seconds
        static const engine::RecordInfo& StaticRecord();
    };
    std::vector<AnimData> animDataList;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    // The block of the last switch, shared by every controller and replaced at each switch.
    static inline std::shared_ptr<engine::MaterialPropertyBlock> prop;

    // The first entry named animName: "_AnimInfo" = (scene time, first row, rows, 0) on the
    // renderer, its length returned. An unknown name changes nothing and gives 0.
    float PlayAnimation(const std::string& animName) override;
    void InitRenderer();

    // The clip list of a baked map's "{name}_animData.json" (as `pennacrest-pack animmap` writes
    // it). Strict: every field present with its type, frames and length not negative, names
    // unique; on any fault nothing is returned and error says what, naming fileName.
    static std::optional<std::vector<AnimData>> ParseAnimDataList(const std::string& text, const std::string& fileName,
                                                                  std::string& error);
    // Fills animDataList from the text asset at assetPath (through ResourceHelper). A missing
    // or bad file logs an error naming it, leaves the list as it was and gives false.
    bool LoadAnimDataList(const std::string& assetPath);

    void Awake() override;
    void OnEnable() override;
};

// Every effects type (the players above, the grid and the small components), so scene files
// and scripts find them by name.
void RegisterEffectsTypes();
