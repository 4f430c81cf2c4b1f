#pragma once
// Bakes a unit's legacy animation clips into one vertex-animation texture: rows are frames,
// columns are mesh vertices, each texel a vertex position (x, y, z, 1) in the mesh's space.
// Clips are picked by the first of nine names their own name contains, in that order.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

struct AnimDataOneTex {
    int vertexCount = 0;
    int mapWidth = 0;  // the smallest power of two >= vertexCount
    std::vector<engine::Ref<engine::AnimationState>> animClips;
    std::string name;
    engine::Ref<engine::Animation> animation;
    engine::Ref<engine::SkinnedMeshRenderer> skin;

    AnimDataOneTex(engine::Animation* anim, engine::SkinnedMeshRenderer* smr, const std::string& goName);
    // The state playing animName, or null.
    engine::AnimationState* AnimationPlay(const std::string& animName);
    void SampleAnim();
    void BakeMesh(engine::Mesh* m);
    void SampleAnimAndBakeMesh(engine::Mesh* m);
};

struct BakedDataOneTex {
    std::string name;        // the filter name that picked the clip
    int animFrameCount = 0;  // frames: truncate(frame rate * length), at least 1
    int startFrame = 0;      // first texture row
    float animTime = 0.0f;
    float perFrameTime = 0.0f;
    engine::Ref<engine::AnimationClip> clip;
};

// A baked texture as data: its raw texels and size.
struct BakedData {
    std::string name;
    float animLen = 0.0f;
    std::string rawAnimMap;
    int animMapWidth = 0;
    int animMapHeight = 0;
    engine::Texture2D* animMap = nullptr;

    BakedData(std::string name, float animLen, const engine::Texture2D& animMap);
};

class AnimMapBakerOneTex {
public:
    static constexpr std::array<const char*, 9> animNameFiliter = {"idle",   "walk",   "attack1", "attack2", "skill1",
                                                                   "skill2", "pose",   "show",    "fly"};

    std::shared_ptr<AnimDataOneTex> animData;
    std::unique_ptr<engine::Mesh> bakedMesh;

    // The legacy animation on go and the first skinned renderer under it.
    void SetAnimData(engine::GameObject* go);
    // The picked clips, baked into refTexture ("{name}_animMap", RGBAHalf); empty (and no
    // texture) when nothing is picked or there is no data.
    std::vector<BakedDataOneTex> Bake(std::unique_ptr<engine::Texture2D>& refTexture);
    void BakePerAnimClip(BakedDataOneTex& data, engine::Texture2D& animMap);
};
