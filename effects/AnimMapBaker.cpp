/*
 * Turns an object's animation clips into rows of vertex positions in a single texture. SetAnimData
 * must come first: it collects the animation, the skin and the scratch mesh. Bake then makes two
 * passes, one that picks clips and gives each a block of rows, and one in which BakePerAnimClip
 * poses the skin frame by frame and writes the positions. The texture's height depends on the
 * total row count, so no pixel can be written before the first pass ends.
 */
#include "effects/AnimMapBaker.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Debug.h"
#include "engine/math/Mathf.h"

AnimDataOneTex::AnimDataOneTex(engine::Animation* anim, engine::SkinnedMeshRenderer* smr, const std::string& goName)
    : name(goName), animation(anim), skin(smr) {
    const engine::Mesh* mesh = smr->sharedMesh.get();
    vertexCount = mesh ? mesh->vertexCount() : 0;
    // 500 vertices give a width of 512. The lower bound of 1 keeps the width valid when the mesh
    // is missing or empty.
    mapWidth = engine::Mathf::NextPowerOfTwo(std::max(vertexCount, 1));
    for (engine::AnimationState* s : anim->GetStates()) animClips.emplace_back(s);
}

engine::AnimationState* AnimDataOneTex::AnimationPlay(const std::string& animName) {
    engine::Animation* anim = animation.get();
    if (!anim || !anim->Play(animName)) return nullptr;
    return anim->GetState(animName);
}

void AnimDataOneTex::SampleAnim() {
    if (engine::Animation* anim = animation.get())
        anim->Sample();
    else
        engine::Debug::LogError("animation is null!!");
}

void AnimDataOneTex::BakeMesh(engine::Mesh* m) {
    if (engine::SkinnedMeshRenderer* s = skin.get())
        s->BakeMesh(m);
    else
        engine::Debug::LogError("skin is null!!");
}

void AnimDataOneTex::SampleAnimAndBakeMesh(engine::Mesh* m) {
    // The pose has to be applied before the skin is baked, or the mesh would hold the previous
    // frame's shape.
    SampleAnim();
    BakeMesh(m);
}

// Keeps the texture's bytes with the width and height needed to read them back; animMap itself
// stays null.
BakedData::BakedData(std::string n, float len, const engine::Texture2D& map)
    : name(std::move(n)), animLen(len), rawAnimMap(map.GetRawTextureData()), animMapWidth(map.width()),
      animMapHeight(map.height()) {}

void AnimMapBakerOneTex::SetAnimData(engine::GameObject* go) {
    if (!go) {
        engine::Debug::LogError("go is null!!");
        return;
    }
    auto* anim = go->GetComponent<engine::Animation>();
    auto* smr = go->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    if (!anim || !smr) {
        engine::Debug::LogError("anim or smr is null!!");
        return;
    }
    // Reached only when both components were found, so a failed call leaves the data of an earlier
    // object in place.
    bakedMesh = std::make_unique<engine::Mesh>();
    animData = std::make_shared<AnimDataOneTex>(anim, smr, go->name());
}

std::vector<BakedDataOneTex> AnimMapBakerOneTex::Bake(std::unique_ptr<engine::Texture2D>& refTexture) {
    std::vector<BakedDataOneTex> list;
    // Dropped before any check, so every early return leaves the caller without a stale texture.
    refTexture.reset();
    if (!animData) {
        engine::Debug::LogError("bake data is null!!");
        return list;
    }
    int rows = 0;
    for (const auto& stateRef : animData->animClips) {
        engine::AnimationState* state = stateRef.get();
        engine::AnimationClip* clip = state ? state->clip() : nullptr;
        if (!clip) continue;
        if (!clip->legacy) {
            engine::Debug::LogError(clip->name() + " is not legacy!!");
            continue;
        }
        const std::string clipName = clip->name();
        // The order of the names decides: a clip called "walk_to_idle" is taken as "idle", which
        // comes before "walk". The break keeps a clip from being listed twice.
        for (const char* filter : animNameFiliter) {
            if (clipName.find(filter) == std::string::npos) continue;
            BakedDataOneTex d;
            d.name = filter;
            // A clip shorter than one frame still gets one.
            d.animFrameCount = std::max(1, static_cast<int>(clip->frameRate * clip->length));
            // Clips are stacked without gaps. A first clip of 1.5 s at 30 frames per second takes
            // rows 0 to 44, and a second of 1 s takes rows 45 to 74; the 75 rows then round up to
            // a height of 128.
            d.startFrame = rows;
            d.clip = engine::Ref<engine::AnimationClip>(clip);
            rows += d.animFrameCount;
            list.push_back(std::move(d));
            break;
        }
    }
    if (list.empty()) {
        engine::Debug::LogWarning(animData->name + ": no clip matches a bake name; nothing baked");
        return list;
    }
    refTexture = engine::Texture2D::Create(animData->mapWidth, engine::Mathf::NextPowerOfTwo(rows),
                                           engine::TextureFormat::RGBAHalf, false);
    if (!refTexture) return {};
    refTexture->SetName(animData->name + "_animMap");
    for (BakedDataOneTex& d : list) BakePerAnimClip(d, *refTexture);
    // Applied once, after the last clip's pixels are set.
    refTexture->Apply();
    return list;
}

void AnimMapBakerOneTex::BakePerAnimClip(BakedDataOneTex& data, engine::Texture2D& animMap) {
    engine::AnimationClip* clip = data.clip.get();
    if (!clip || !animData) return;
    // The frame count is at least 1, so the division is defined. A 1 s clip with 4 frames is
    // sampled at 0, 0.25, 0.5 and 0.75 s; the pose at the full length is not baked.
    data.perFrameTime = clip->length / static_cast<float>(data.animFrameCount);
    data.animTime = clip->length;
    engine::AnimationState* state = animData->AnimationPlay(clip->name());
    float sampleTime = 0.0f;
    for (int k = 0; k < data.animFrameCount; ++k) {
        // The time must be set before sampling, which reads the pose at the state's current time.
        if (state) state->time = sampleTime;
        animData->SampleAnimAndBakeMesh(bakedMesh.get());
        const std::vector<engine::Vector3>& v = bakedMesh->vertices();
        for (std::size_t j = 0; j < v.size(); ++j)
            animMap.SetPixel(static_cast<int>(j), data.startFrame + k, engine::Color{v[j].x, v[j].y, v[j].z, 1.0f});
        sampleTime += data.perFrameTime;
    }
}
