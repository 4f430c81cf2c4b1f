/*
 * Turns the JSON text of an animator controller into a checked RuntimeAnimatorController and
 * resolves its clips later, on demand. Parse hands the JSON to a reader that fills the
 * controller's own vectors: parameters first, then layers, because blends, speeds and conditions
 * are stored as indexes into the parameter list, and transitions as indexes into their layer's
 * states. A fault throws out of the reader and Parse turns it into a null result with a message,
 * so a caller gets a complete controller or none.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/OneLine.h"

namespace engine {

// Works a byte at a time through a table of single-byte remainders, built on the first call. The
// name "123456789" gives 0xCBF43926, which comes back as -873187034: ids with the top bit set are
// negative, so a negative hash is a valid id.
int StringToHash(std::string_view name) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : name) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return static_cast<int>(static_cast<std::int32_t>(crc ^ 0xFFFFFFFFu));
}

const TypeInfo& RuntimeAnimatorController::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<RuntimeAnimatorController, Object>("RuntimeAnimatorController");
    return t;
}

// Compares the hash with both ids of each state, so "Run" and "Base.Run" find the same state in a
// layer called Base. The first match in file order wins.
int AnimatorLayerDef::FindState(int hash) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
    return -1;
}

int RuntimeAnimatorController::FindParameter(int hash) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

// An index out of range gives null. The path is resolved on the first request and the result kept;
// a slot that is still empty is tried again on each call, so a clip that becomes available later
// is picked up.
AnimationClip* RuntimeAnimatorController::clip(int index) {
    if (index < 0 || index >= static_cast<int>(clipPaths_.size())) return nullptr;
    if (clips_.size() < clipPaths_.size()) clips_.resize(clipPaths_.size());
    Ref<AnimationClip>& slot = clips_[static_cast<std::size_t>(index)];
    if (!slot) slot = RefCast<AnimationClip>(Resources::ResolveAsset(clipPaths_[static_cast<std::size_t>(index)], "AnimationClip"));
    return slot.get();
}

// A clip set here fills the slot, so clip() no longer asks the resource layer for it. Setting null
// empties the slot, and the next clip() call resolves the path again.
void RuntimeAnimatorController::SetClip(int index, AnimationClip* c) {
    if (index < 0 || index >= static_cast<int>(clipPaths_.size())) return;
    if (clips_.size() < clipPaths_.size()) clips_.resize(clipPaths_.size());
    clips_[static_cast<std::size_t>(index)] = Ref<AnimationClip>(c);
}

std::vector<AnimationClip*> RuntimeAnimatorController::animationClips() {
    std::vector<AnimationClip*> out;
    for (int i = 0; i < static_cast<int>(clipPaths_.size()); ++i) out.push_back(clip(i));
    return out;
}

// Two passes: names first (states and parameters may be named before they are declared), then
// everything that refers to them.
class AnimatorControllerReader {
public:
    using json = nlohmann::json;
    // Thrown by Error to leave the nested reading calls at once. It does not derive from
    // std::exception, so Parse needs a handler of its own for it.
    struct Fail {
        std::string text;
    };

    AnimatorControllerReader(const std::string& label, RuntimeAnimatorController& c) : label_(label), c_(c) {}

    // Never returns, so the checks below need no else, and stateIndex can end in an Error call
    // without a return value.
    [[noreturn]] void Error(const std::string& at, const std::string& what) {
        // Names quoted from the file may hold line breaks: the error stays one line.
        throw Fail{engine::OneLine("Failed to load \"" + label_ + "\": " + at + ": " + what)};
    }

    // The order is fixed here and not by the file: parameters must be in the controller before a
    // layer is read, because Parameter() looks them up there. Parameters may be left out; layers
    // may not.
    void Read(const json& j) {
        if (!j.is_object()) Error("$", "a controller must be a JSON object");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "parameters" && it.key() != "layers") Error("$", "unknown key \"" + it.key() + "\"");
        if (j.contains("parameters")) ReadParameters(j["parameters"]);
        if (!j.contains("layers")) Error("$", "missing \"layers\"");
        const json& layers = j["layers"];
        if (!layers.is_array() || layers.empty()) Error("$.layers", "expected a non-empty array of layers");
        for (std::size_t i = 0; i < layers.size(); ++i) ReadLayer(layers[i], "$.layers[" + std::to_string(i) + "]");
    }

private:
    // An unknown key is an error, so a misspelt optional key such as "exittime" is reported
    // instead of quietly leaving the default. It also proves that o is an object, which the reads
    // after it rely on.
    static void CheckKeys(AnimatorControllerReader& r, const json& o, const std::string& at,
                          std::initializer_list<const char*> allowed) {
        if (!o.is_object()) r.Error(at, "expected a JSON object");
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool ok = false;
            for (const char* a : allowed) ok = ok || it.key() == a;
            if (!ok) r.Error(at, "unknown key \"" + it.key() + "\"");
        }
    }
    // A missing key, a value of another type and an empty string all fail, so the names and paths
    // stored are never empty.
    std::string String(const json& o, const char* key, const std::string& at) {
        if (!o.contains(key)) Error(at, std::string("missing \"") + key + "\"");
        const json& v = o[key];
        if (!v.is_string() || v.get<std::string>().empty()) Error(at + "." + key, "expected a non-empty string");
        return v.get<std::string>();
    }
    // Only a missing key gives the fallback; a present value of the wrong kind is an error. The
    // range is checked on the double, before the narrowing to float, so 2e9 is refused and 0.5
    // passes.
    float Number(const json& o, const char* key, const std::string& at, float fallback, bool nonNegative) {
        if (!o.contains(key)) return fallback;
        const json& v = o[key];
        if (!v.is_number()) Error(at + "." + key, "expected a number");
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::abs(d) > 1e9) Error(at + "." + key, "must be a finite number");
        if (nonNegative && d < 0.0) Error(at + "." + key, "must not be negative");
        return static_cast<float>(d);
    }
    // Gives the index into the controller's parameters, which is what the definitions store. It
    // can find only what ReadParameters has already added.
    int Parameter(const json& o, const char* key, const std::string& at) {
        const std::string name = String(o, key, at);
        const int p = c_.FindParameter(StringToHash(name));
        if (p < 0) Error(at + "." + key, "unknown parameter \"" + name + "\"");
        return p;
    }
    // Gives each distinct path one index, in order of first use. With "a" and "b" known, another
    // "b" gives 1 and a new "c" is appended as 2, so states that share a clip share its slot.
    int Clip(const json& o, const char* key, const std::string& at) {
        const std::string path = String(o, key, at);
        auto& paths = c_.clipPaths_;
        auto it = std::find(paths.begin(), paths.end(), path);
        if (it != paths.end()) return static_cast<int>(it - paths.begin());
        paths.push_back(path);
        return static_cast<int>(paths.size() - 1);
    }

    void ReadParameters(const json& ps) {
        if (!ps.is_array()) Error("$.parameters", "expected an array");
        for (std::size_t i = 0; i < ps.size(); ++i) {
            const std::string at = "$.parameters[" + std::to_string(i) + "]";
            const json& p = ps[i];
            CheckKeys(*this, p, at, {"name", "type", "default"});
            AnimatorParameterDef d;
            d.name = String(p, "name", at);
            d.nameHash = StringToHash(d.name);
            // The test is on the hash, since the hash is how a parameter is found later; two
            // different names with equal hashes are refused as well.
            if (c_.FindParameter(d.nameHash) >= 0) Error(at + ".name", "a second parameter \"" + d.name + "\"");
            auto type = ParseEnum<AnimatorControllerParameterType>(String(p, "type", at));
            if (!type) Error(at + ".type", "expected \"Float\", \"Int\", \"Bool\" or \"Trigger\"");
            d.type = *type;
            if (p.contains("default")) {
                const json& v = p["default"];
                const std::string da = at + ".default";
                switch (d.type) {
                    case AnimatorControllerParameterType::Float: d.defaultFloat = Number(p, "default", at, 0.0f, false); break;
                    case AnimatorControllerParameterType::Int:
                        // A number written as 3.0 is refused here, because the JSON library stores
                        // it as floating point and not as an integer.
                        if (!v.is_number_integer() || v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX)
                            Error(da, "expected a 32-bit integer");
                        d.defaultInt = static_cast<int>(v.get<std::int64_t>());
                        break;
                    default:
                        if (!v.is_boolean()) Error(da, "expected true or false");
                        d.defaultBool = v.get<bool>();
                }
            }
            c_.parameters_.push_back(std::move(d));
        }
    }

    // Builds the layer in a local and adds it to the controller at the end. The first loop creates
    // the states with their names and hashes, the second fills in the rest; as no state is added
    // after the first loop, indexes and references into layer.states stay valid in the second.
    void ReadLayer(const json& l, const std::string& at) {
        CheckKeys(*this, l, at, {"name", "defaultState", "states"});
        AnimatorLayerDef layer;
        layer.name = String(l, "name", at);
        for (const AnimatorLayerDef& other : c_.layers_)
            if (other.name == layer.name) Error(at + ".name", "a second layer \"" + layer.name + "\"");
        if (!l.contains("states") || !l["states"].is_array() || l["states"].empty())
            Error(at + ".states", "expected a non-empty array of states");
        const json& states = l["states"];
        // Names first: transitions may go to states listed later.
        for (std::size_t i = 0; i < states.size(); ++i) {
            const std::string sa = at + ".states[" + std::to_string(i) + "]";
            // Checked here already because CheckKeys runs on the states only in the second loop,
            // and String needs an object.
            if (!states[i].is_object()) Error(sa, "expected a JSON object");
            AnimatorStateDef s;
            s.name = String(states[i], "name", sa);
            s.nameHash = StringToHash(s.name);
            s.fullPathHash = StringToHash(layer.name + "." + s.name);
            for (const AnimatorStateDef& other : layer.states)
                if (other.name == s.name) Error(sa + ".name", "a second state \"" + s.name + "\"");
            layer.states.push_back(std::move(s));
        }
        // Turns a state name into its index in this layer, so a transition cannot lead into
        // another layer.
        auto stateIndex = [&](const std::string& name, const std::string& where) {
            for (std::size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].name == name) return static_cast<int>(i);
            Error(where, "unknown state \"" + name + "\"");
        };
        layer.defaultState = l.contains("defaultState") ? stateIndex(String(l, "defaultState", at), at + ".defaultState") : 0;
        for (std::size_t i = 0; i < states.size(); ++i) {
            const std::string sa = at + ".states[" + std::to_string(i) + "]";
            const json& sj = states[i];
            CheckKeys(*this, sj, sa, {"name", "clip", "blend", "speed", "speedParameter", "transitions"});
            AnimatorStateDef& s = layer.states[i];
            // Neither key is allowed too: the clip then stays -1 and the blend empty.
            if (sj.contains("clip") && sj.contains("blend")) Error(sa, "a state plays a \"clip\" or a \"blend\", not both");
            if (sj.contains("clip")) s.clip = Clip(sj, "clip", sa);
            if (sj.contains("blend")) {
                const std::string ba = sa + ".blend";
                const json& b = sj["blend"];
                CheckKeys(*this, b, ba, {"parameter", "children"});
                s.blendParameter = Parameter(b, "parameter", ba);
                if (c_.parameters_[static_cast<std::size_t>(s.blendParameter)].type != AnimatorControllerParameterType::Float)
                    Error(ba + ".parameter", "a blend follows a Float parameter");
                if (!b.contains("children") || !b["children"].is_array() || b["children"].empty())
                    Error(ba + ".children", "a blend needs at least one child");
                for (std::size_t k = 0; k < b["children"].size(); ++k) {
                    const std::string ca = ba + ".children[" + std::to_string(k) + "]";
                    const json& cj = b["children"][k];
                    CheckKeys(*this, cj, ca, {"clip", "threshold"});
                    AnimatorBlendChild child;
                    child.clip = Clip(cj, "clip", ca);
                    child.threshold = Number(cj, "threshold", ca, 0.0f, false);
                    s.blend.push_back(child);
                }
                // Sorted by threshold whatever the file's order, so 1, 0, 0.5 becomes 0, 0.5, 1.
                // The sort is stable, so children with equal thresholds keep the order they were
                // listed in.
                std::stable_sort(s.blend.begin(), s.blend.end(),
                                 [](const AnimatorBlendChild& a, const AnimatorBlendChild& c) { return a.threshold < c.threshold; });
            }
            s.speed = Number(sj, "speed", sa, 1.0f, false);
            if (sj.contains("speedParameter")) {
                s.speedParameter = Parameter(sj, "speedParameter", sa);
                if (c_.parameters_[static_cast<std::size_t>(s.speedParameter)].type != AnimatorControllerParameterType::Float)
                    Error(sa + ".speedParameter", "a speed parameter must be a Float");
            }
            if (sj.contains("transitions")) {
                const json& ts = sj["transitions"];
                if (!ts.is_array()) Error(sa + ".transitions", "expected an array");
                for (std::size_t k = 0; k < ts.size(); ++k) {
                    const std::string ta = sa + ".transitions[" + std::to_string(k) + "]";
                    const json& tj = ts[k];
                    CheckKeys(*this, tj, ta, {"to", "duration", "exitTime", "conditions"});
                    AnimatorTransitionDef t;
                    t.to = stateIndex(String(tj, "to", ta), ta + ".to");
                    t.duration = Number(tj, "duration", ta, 0.0f, true);
                    // Kept apart from the value because an exit time of 0 is valid: "exitTime": 0
                    // gives true and 0, a missing key false and 0.
                    t.hasExitTime = tj.contains("exitTime");
                    t.exitTime = Number(tj, "exitTime", ta, 0.0f, true);
                    if (tj.contains("conditions")) {
                        const json& cs = tj["conditions"];
                        if (!cs.is_array()) Error(ta + ".conditions", "expected an array");
                        for (std::size_t m = 0; m < cs.size(); ++m) {
                            const std::string ca = ta + ".conditions[" + std::to_string(m) + "]";
                            CheckKeys(*this, cs[m], ca, {"parameter", "mode", "threshold"});
                            AnimatorConditionDef c;
                            c.parameter = Parameter(cs[m], "parameter", ca);
                            auto mode = ParseEnum<AnimatorConditionMode>(String(cs[m], "mode", ca));
                            if (!mode) Error(ca + ".mode", "expected If, IfNot, Greater, Less, Equals or NotEqual");
                            c.mode = *mode;
                            const auto type = c_.parameters_[static_cast<std::size_t>(c.parameter)].type;
                            const bool boolish = type == AnimatorControllerParameterType::Bool ||
                                                 type == AnimatorControllerParameterType::Trigger;
                            const bool modeBool = c.mode == AnimatorConditionMode::If || c.mode == AnimatorConditionMode::IfNot;
                            // If and IfNot go with Bool and Trigger, the comparing modes with
                            // Float and Int. Greater on a Trigger gives true against false and
                            // fails; Greater on an Int gives false against false and passes.
                            if (boolish != modeBool) Error(ca + ".mode", "does not fit the parameter's type");
                            if (type == AnimatorControllerParameterType::Float &&
                                (c.mode == AnimatorConditionMode::Equals || c.mode == AnimatorConditionMode::NotEqual))
                                Error(ca + ".mode", "Float parameters compare with Greater or Less");
                            c.threshold = Number(cs[m], "threshold", ca, 0.0f, false);
                            t.conditions.push_back(c);
                        }
                    }
                    if (!t.hasExitTime && t.conditions.empty())
                        Error(ta, "a transition needs an exit time or a condition");
                    s.transitions.push_back(std::move(t));
                }
            }
        }
        c_.layers_.push_back(std::move(layer));
    }

    const std::string& label_;
    RuntimeAnimatorController& c_;
};

// Fills error only on failure. The half-read controller is owned by the local pointer, so each
// null return also frees it.
std::unique_ptr<RuntimeAnimatorController> RuntimeAnimatorController::Parse(std::string_view text,
                                                                           const std::string& label,
                                                                           std::string& error) {
    auto c = std::make_unique<RuntimeAnimatorController>();
    c->SetName(std::filesystem::path(label).stem().string());
    // The JSON handler must stand before the std::exception one, since the library's exceptions
    // derive from it and would be caught there with a less exact message.
    try {
        const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end());
        AnimatorControllerReader(label, *c).Read(j);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors and numbers out of range ("1e999") alike.
        error = "Failed to load \"" + label + "\": malformed JSON (" + e.what() + ")";
        return nullptr;
    } catch (const AnimatorControllerReader::Fail& f) {
        error = f.text;
        return nullptr;
    } catch (const std::exception& e) {
        error = "Failed to load \"" + label + "\": " + e.what();
        return nullptr;
    }
    return c;
}

} // namespace engine
