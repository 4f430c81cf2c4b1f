/*
 * Turns clip files into curves and curves into transform values. Parse validates the JSON and
 * builds a clip; sampling evaluates its curves at an already wrapped time and adds the results to
 * an AnimationPose, which keeps weighted sums per path and component. Only Apply divides by the
 * weights and touches transforms, so several clips can be added or mixed into one pose first. The
 * group and component numbers of AnimatedProperty tie the stages together: they index the name
 * tables and form the pose keys.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/OneLine.h"

namespace engine {

const TypeInfo& AnimationClip::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<AnimationClip, Object>("AnimationClip")
                                   .Field("length", &AnimationClip::length)
                                   .Field("frameRate", &AnimationClip::frameRate)
                                   .Field("wrapMode", &AnimationClip::wrapMode)
                                   .Field("legacy", &AnimationClip::legacy);
    return t;
}

double WrapClipTime(double time, double length, WrapMode mode) {
    // Written as a negation so that a NaN length also gives 0, as do zero and negative ones; fmod
    // by zero would give NaN.
    if (!(length > 0.0)) return 0.0;
    switch (mode) {
        case WrapMode::Loop: {
            // fmod keeps the sign of time, so reverse play needs the shift: -0.5 with length 2
            // gives -0.5, then 1.5. A time of exactly length gives 0, the start.
            double t = std::fmod(time, length);
            return t < 0.0 ? t + length : t;
        }
        case WrapMode::PingPong: {
            // One period is there and back, twice the length. With length 2, time 3 lies on the
            // way back and gives 4 - 3 = 1; time 5 folds to 1 on the way out.
            double t = std::fmod(time, 2.0 * length);
            if (t < 0.0) t += 2.0 * length;
            return t > length ? 2.0 * length - t : t;
        }
        default: return std::clamp(time, 0.0, length);
    }
}

namespace {
// The order must match AnimatedProperty::Group, since a group's number is its index here.
constexpr const char* kGroupNames[] = {"localPosition", "localRotation", "localEulerAngles", "localScale"};
constexpr const char kComponents[] = {'x', 'y', 'z', 'w'};
} // namespace

bool AnimatedProperty::Parse(std::string_view name, AnimatedProperty& out) {
    const std::size_t dot = name.rfind('.');
    // Exactly one character must follow the last dot, which also makes reading name[dot + 1]
    // valid.
    if (dot == std::string_view::npos || dot + 2 != name.size()) return false;
    const std::string_view group = name.substr(0, dot);
    const char c = name[dot + 1];
    for (int g = 0; g < 4; ++g) {
        if (group != kGroupNames[g]) continue;
        // Only the quaternion has a w, so "localRotation.w" gives group 1, component 3, while
        // "localScale.w" is refused. The output is written only on a match.
        const int components = g == Rotation ? 4 : 3;
        for (int i = 0; i < components; ++i) {
            if (kComponents[i] != c) continue;
            out.group = static_cast<Group>(g);
            out.component = i;
            return true;
        }
    }
    return false;
}

std::string AnimatedProperty::Name() const {
    return std::string(kGroupNames[group]) + "." + kComponents[component];
}

void AnimationPose::Add(const std::string& path, const AnimatedProperty& p, float value, float weight) {
    // The key packs group and component into one number, four slots to a group: localEulerAngles.y
    // is 2 * 4 + 1 = 9. Apply unpacks it with / 4 and % 4. A new entry starts with sum and weight
    // 0.
    Entry& e = values_[{path, p.group * 4 + p.component}];
    // Values are stored multiplied by their weight and divided only when read, so weights need not
    // add up to 1: 2 at weight 1 and 6 at weight 3 give 20 / 4 = 5.
    e.sum += static_cast<double>(value) * weight;
    e.weight += weight;
}

void AnimationPose::Mix(const AnimationPose& other, float weight) {
    for (const auto& [key, entry] : other.values_) {
        Entry& e = values_[key];
        // Sum and weight are scaled alike, so a value does not shrink by itself: sum 6 over weight
        // 2 means 3, and mixed at 0.5 into an empty pose it is 3 over 1, still 3. The factor only
        // sets its share against other poses.
        e.sum += entry.sum * weight;
        e.weight += entry.weight * weight;
    }
}

bool AnimationPose::Get(const std::string& path, const AnimatedProperty& p, float& value) const {
    auto it = values_.find({path, p.group * 4 + p.component});
    // A total weight of zero or less counts as not driven, which avoids the division by zero;
    // value is then left as it was.
    if (it == values_.end() || !(it->second.weight > 0.0)) return false;
    value = static_cast<float>(it->second.sum / it->second.weight);
    return true;
}

// Relies on the map being sorted by path first: all entries of a path are adjacent, so each
// transform is looked up once and its components are written together.
void AnimationPose::Apply(Transform& root) const {
    auto it = values_.begin();
    while (it != values_.end()) {
        const std::string& path = it->first.first;
        // Every driven component of this path, by group.
        float v[4][4] = {};
        bool has[4][4] = {};
        for (; it != values_.end() && it->first.first == path; ++it) {
            if (!(it->second.weight > 0.0)) continue;
            const int g = it->first.second / 4, c = it->first.second % 4;
            v[g][c] = static_cast<float>(it->second.sum / it->second.weight);
            has[g][c] = true;
        }
        Transform* t = path.empty() ? &root : root.Find(path);
        // The inner loop has already moved past this path's entries, so continuing goes on with
        // the next path.
        if (!t) continue;
        auto any = [&](int g) { return has[g][0] || has[g][1] || has[g][2] || has[g][3]; };
        // Components without a curve keep the transform's current value: a clip driving only
        // localPosition.y leaves x and z alone.
        auto merge3 = [&](int g, Vector3 cur) {
            if (has[g][0]) cur.x = v[g][0];
            if (has[g][1]) cur.y = v[g][1];
            if (has[g][2]) cur.z = v[g][2];
            return cur;
        };
        if (any(AnimatedProperty::Position)) t->SetLocalPosition(merge3(AnimatedProperty::Position, t->localPosition()));
        if (any(AnimatedProperty::Scale)) t->SetLocalScale(merge3(AnimatedProperty::Scale, t->localScale()));
        if (any(AnimatedProperty::Rotation)) {
            Quaternion q = t->localRotation();
            const int g = AnimatedProperty::Rotation;
            if (has[g][0]) q.x = v[g][0];
            if (has[g][1]) q.y = v[g][1];
            if (has[g][2]) q.z = v[g][2];
            if (has[g][3]) q.w = v[g][3];
            // Separately blended components rarely make a unit quaternion, so it is normalised.
            // One of nearly zero length has no direction to normalise, and the rotation then stays
            // as it is.
            const double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
            if (n > 1e-12) t->SetLocalRotation(Quaternion::Normalize(q));
        }
        // Comes after the quaternion on purpose of order: if a path has both, the Euler angles are
        // read back from the rotation just set, and the driven ones replace theirs.
        if (any(AnimatedProperty::Euler))
            t->SetLocalEulerAngles(merge3(AnimatedProperty::Euler, t->localEulerAngles()));
    }
}

// Does no wrapping, so callers pass the time through WrapClipTime first.
void AnimationClip::SampleInto(AnimationPose& pose, double time, float weight) const {
    for (const ClipCurve& c : curves) pose.Add(c.path, c.property, c.curve.Evaluate(static_cast<float>(time)), weight);
}

void AnimationClip::SampleAnimation(GameObject* root, float time) const {
    if (!root) return;
    AnimationPose pose;
    // With a single clip at weight 1, the pose holds the curve values unchanged. A wrapMode of
    // Default clamps like Once.
    SampleInto(pose, WrapClipTime(time, length, wrapMode), 1.0f);
    pose.Apply(*root->transform());
}

bool AnimationClip::SetCurve(const std::string& path, const std::string& property, const AnimationCurve& curve) {
    AnimatedProperty p;
    if (!AnimatedProperty::Parse(property, p)) return false;
    for (ClipCurve& c : curves) {
        // Replaces the curve in place, so a path and property pair keeps a single curve. The
        // clip's length is not adjusted to the new keys.
        if (c.path == path && c.propertyName == property) {
            c.curve = curve;
            return true;
        }
    }
    curves.push_back(ClipCurve{path, property, p, curve});
    return true;
}

std::unique_ptr<AnimationClip> AnimationClip::Parse(std::string_view text, const std::string& label,
                                                   std::string& error) {
    using json = nlohmann::json;
    // Sets the error and returns null in one step. The clip under construction is owned by a
    // unique_ptr, so an early return frees it and no half-read clip gets out.
    auto fail = [&](const std::string& at, const std::string& what) -> std::unique_ptr<AnimationClip> {
        // Keys quoted from the file may hold line breaks: the error stays one line.
        error = engine::OneLine("Failed to load \"" + label + "\": " + at + ": " + what);
        return nullptr;
    };
    json j;
    try {
        j = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        // Syntax errors and numbers out of range ("1e999") alike.
        error = "Failed to load \"" + label + "\": malformed JSON (" + e.what() + ")";
        return nullptr;
    }
    if (!j.is_object()) return fail("$", "a clip must be a JSON object");
    auto clip = std::make_unique<AnimationClip>();
    // Set before the keys are read, so a "name" key overrides it wherever it stands. The label
    // "clips/run.anim" gives "run".
    clip->SetName(std::filesystem::path(label).stem().string());
    bool haveLength = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const std::string at = "$." + key;
        const json& v = *it;
        if (key == "name") {
            if (!v.is_string()) return fail(at, "expected a string");
            clip->SetName(v.get<std::string>());
        } else if (key == "length" || key == "frameRate") {
            if (!v.is_number()) return fail(at, "expected a number");
            const double d = v.get<double>();
            // A length of 0 is accepted but a frameRate of 0 is not; both stop at 1e9.
            if (!std::isfinite(d) || d < 0.0 || d > 1e9 || (key == "frameRate" && d == 0.0))
                return fail(at, key == "length" ? "must be a finite number >= 0" : "must be a finite number > 0");
            (key == "length" ? clip->length : clip->frameRate) = static_cast<float>(d);
            // An explicit length counts even when it is 0, and then the keys do not determine it
            // below.
            haveLength = haveLength || key == "length";
        } else if (key == "wrapMode") {
            std::optional<WrapMode> mode;
            if (v.is_string()) mode = ParseEnum<WrapMode>(v.get<std::string>());
            if (!mode) return fail(at, "expected one of \"Default\", \"Once\", \"Loop\", \"PingPong\", \"ClampForever\"");
            clip->wrapMode = *mode;
        } else if (key == "legacy") {
            if (!v.is_boolean()) return fail(at, "expected true or false");
            clip->legacy = v.get<bool>();
        } else if (key == "curves") {
            if (!v.is_array()) return fail(at, "expected an array");
            for (std::size_t i = 0; i < v.size(); ++i) {
                const json& c = v[i];
                const std::string ca = at + "[" + std::to_string(i) + "]";
                if (!c.is_object()) return fail(ca, "a curve binding must be a JSON object");
                ClipCurve cc;
                // JSON keys can come in any order, so presence is recorded here and checked after
                // the loop.
                bool havePath = false, haveProperty = false, haveCurve = false;
                for (auto f = c.begin(); f != c.end(); ++f) {
                    const std::string fa = ca + "." + f.key();
                    if (f.key() == "path") {
                        if (!f->is_string()) return fail(fa, "expected a string");
                        cc.path = f->get<std::string>();
                        havePath = true;
                    } else if (f.key() == "property") {
                        if (!f->is_string()) return fail(fa, "expected a string");
                        cc.propertyName = f->get<std::string>();
                        if (!AnimatedProperty::Parse(cc.propertyName, cc.property))
                            return fail(fa, "unknown property \"" + cc.propertyName + "\"");
                        haveProperty = true;
                    } else if (f.key() == "curve") {
                        // FromJson gets the label, the JSON path and the error string, so its
                        // failure is passed on without calling fail.
                        if (!AnimationCurve::FromJson(*f, label, fa, cc.curve, error)) return nullptr;
                        haveCurve = true;
                    } else {
                        return fail(ca, "unknown key \"" + f.key() + "\"");
                    }
                }
                if (!havePath) return fail(ca, "missing \"path\"");
                if (!haveProperty) return fail(ca, "missing \"property\"");
                if (!haveCurve) return fail(ca, "missing \"curve\"");
                // Two curves on one property would both be added to the pose and come out as their
                // average, so the file is refused instead.
                for (const ClipCurve& other : clip->curves)
                    if (other.path == cc.path && other.propertyName == cc.propertyName)
                        return fail(ca, "a second curve for \"" + cc.path + "\" " + cc.propertyName);
                clip->curves.push_back(std::move(cc));
            }
        } else {
            return fail("$", "unknown key \"" + key + "\"");
        }
    }
    // The latest last key over all curves wins: curves ending at 0.5 and 1.25 give 1.25. With no
    // keys at all the length stays 0, and WrapClipTime then always returns 0.
    if (!haveLength) {
        // Without a length the clip ends with its last key.
        for (const ClipCurve& c : clip->curves)
            if (!c.curve.keys().empty()) clip->length = std::max(clip->length, c.curve.keys().back().time);
    }
    return clip;
}

} // namespace engine
