/*
 * Plays baked clips by handing the renderer a start time and a row range, and reads the clip list
 * that maps names to those rows. LoadAnimDataList fetches the text, ParseAnimDataList checks it
 * and builds the entries, and PlayAnimation searches them by name. Awake finds the renderer that
 * PlayAnimation writes to, so it has to run before a clip can show. No per-frame work is done
 * here: a switch writes its values once.
 */
#include "effects/AnimController.h"

#include "effects/SmallEffects.h"

#include "resources/ResourceHelper.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/math/Vector4.h"
#include "engine/time/Time.h"

const engine::TypeInfo& AnimController::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<AnimController, engine::Behaviour>("AnimController").Done();
    return type;
}

float AnimController::PlayAnimation(const std::string&) { return 0.0f; }

const engine::RecordInfo& AnimMapController::AnimData::StaticRecord() {
    static const engine::RecordInfo& r = engine::RecordInfo::Build<AnimData>("AnimMapController.AnimData")
                                             .Field("name", &AnimData::name)
                                             .Field("startFrame", &AnimData::startFrame)
                                             .Field("frameCount", &AnimData::frameCount)
                                             .Field("animLen", &AnimData::animLen);
    return r;
}

const engine::TypeInfo& AnimMapController::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<AnimMapController, AnimController>("AnimMapController")
                                              .Field("animDataList", &AnimMapController::animDataList)
                                              .Field("meshRenderer", &AnimMapController::meshRenderer)
                                              .NotSerialized();
    return type;
}

void RegisterEffectsTypes() {
    // The results are dropped on purpose: the first call of each StaticType builds the type's
    // description, and the base goes before the type derived from it.
    AnimController::StaticType();
    AnimMapController::StaticType();
    RegisterEffectComponents();
}

// The renderer is looked up only here, so call this again if the object's renderer is replaced.
void AnimMapController::InitRenderer() { meshRenderer = engine::Ref<engine::MeshRenderer>(GetComponent<engine::MeshRenderer>()); }

void AnimMapController::Awake() { InitRenderer(); }

// Each enabling restarts "idle" from the current scene time. With an empty list, or one without
// "idle", the call changes nothing.
void AnimMapController::OnEnable() { PlayAnimation("idle"); }

float AnimMapController::PlayAnimation(const std::string& animName) {
    for (const AnimData& d : animDataList) {
        if (d.name != animName) continue;
        // A new block is made instead of refilling the old one, so whoever still holds the
        // previous block keeps its values.
        prop = std::make_shared<engine::MaterialPropertyBlock>();
        if (engine::MeshRenderer* r = meshRenderer.get()) {
            // SetPropertyBlock replaces the renderer's whole block, so its current values are read
            // first; otherwise properties set by other code would be lost.
            r->GetPropertyBlock(*prop);
            // A clip with startFrame 30 and frameCount 24, started 12.5 seconds into the scene,
            // gives (12.5, 30, 24, 0).
            prop->SetVector("_AnimInfo", engine::Vector4{engine::Time::timeSinceLevelLoad(), static_cast<float>(d.startFrame),
                                                         static_cast<float>(d.frameCount), 0.0f});
            r->SetPropertyBlock(prop.get());
        }
        return d.animLen;
    }
    return 0.0f;
}

std::optional<std::vector<AnimMapController::AnimData>> AnimMapController::ParseAnimDataList(const std::string& text,
                                                                                              const std::string& fileName,
                                                                                              std::string& error) {
    // With exceptions turned off, malformed text gives a discarded value, which the first check
    // below turns into an error message.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    // Sets error and returns nullopt, which converts to the function's optional, so each check can
    // report and leave in one statement.
    auto fail = [&](const std::string& what) {
        error = fileName + ": " + what;
        return std::nullopt;
    };
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object()) return fail("expected an object");
    const auto list = doc.find("animDataList");
    if (list == doc.end() || !list->is_array()) return fail("\"animDataList\" must be an array");
    std::vector<AnimData> out;
    std::set<std::string> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& e = (*list)[i];
        const std::string at = "animDataList[" + std::to_string(i) + "]";
        if (!e.is_object()) return fail(at + " must be an object");
        // Gives null for an absent key, so the checks below treat a missing field and one of the
        // wrong type alike.
        auto field = [&](const char* key) -> const nlohmann::json* {
            auto it = e.find(key);
            return it == e.end() ? nullptr : &*it;
        };
        const nlohmann::json* name = field("name");
        const nlohmann::json* start = field("startFrame");
        const nlohmann::json* count = field("frameCount");
        const nlohmann::json* len = field("animLen");
        if (!name || !name->is_string() || name->get<std::string>().empty())
            return fail(at + ".name must be a non-empty string");
        // The type is tested before get, which would throw on a string. 3.0 is refused because
        // JSON parses it as a floating-point number, and 2147483648 because it would not fit the
        // int it is cast to below.
        if (!start || !start->is_number_integer() || start->get<long long>() < 0 || start->get<long long>() > INT32_MAX)
            return fail(at + ".startFrame must be a whole number >= 0");
        if (!count || !count->is_number_integer() || count->get<long long>() < 1 || count->get<long long>() > INT32_MAX)
            return fail(at + ".frameCount must be a whole number >= 1");
        if (!len || !len->is_number() || !std::isfinite(len->get<double>()) || len->get<double>() < 0)
            return fail(at + ".animLen must be a finite number >= 0");
        AnimData d;
        d.name = name->get<std::string>();
        d.startFrame = static_cast<int>(start->get<long long>());
        d.frameCount = static_cast<int>(count->get<long long>());
        d.animLen = static_cast<float>(len->get<double>());
        // PlayAnimation stops at the first match, so a second entry of the same name could never
        // be played. The set stores its own copy of the name, which leaves d intact for the move
        // below.
        if (!names.insert(d.name).second) return fail(at + ".name \"" + d.name + "\" is listed twice");
        out.push_back(std::move(d));
    }
    // An empty array is valid and gives an empty list, which is different from the nullopt of a
    // failure.
    return out;
}

bool AnimMapController::LoadAnimDataList(const std::string& assetPath) {
    auto* asset = ResourceHelper::GetInstance()->Load<engine::TextAsset>(assetPath);
    if (!asset) {
        engine::Debug::LogError("AnimMapController: no clip list at " + assetPath);
        return false;
    }
    std::string error;
    auto list = ParseAnimDataList(asset->text(), assetPath, error);
    if (!list) {
        engine::Debug::LogError("AnimMapController: " + error);
        return false;
    }
    // Assigned only after the whole text has passed, so a fault in a late entry cannot leave a
    // half-replaced list.
    animDataList = std::move(*list);
    return true;
}
