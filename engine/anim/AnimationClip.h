#pragma once
// Animation clips (".anim", JSON; docs/formats.md): curves that drive transform properties of
// the objects at paths below the animated object ("" is the object itself), with a length, a
// frame rate and a wrap mode. A pose is what sampling leaves: values per (path, property),
// weighted so that crossfades and blends mix clips that drive different properties.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/log/EnumTable.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;

#define ENGINE_WRAP_MODE_VALUES(x) x(Default, = 0) x(Once, = 1) x(Loop, = 2) x(PingPong, = 4) x(ClampForever, = 8)
ENGINE_ENUM(WrapMode, ENGINE_WRAP_MODE_VALUES);

// Clip time for a time since the start: wrapped for loops, mirrored for ping-pong, clamped
// to [0, length] otherwise.
double WrapClipTime(double time, double length, WrapMode mode);

// The transform property a curve drives: localPosition, localRotation (quaternion), local
// Euler angles or localScale, and the component (x, y, z, w).
struct AnimatedProperty {
    enum Group { Position = 0, Rotation = 1, Euler = 2, Scale = 3 };
    Group group = Position;
    int component = 0;
    // "localPosition.x", "localRotation.w", "localEulerAngles.y", "localScale.z"; false for
    // any other name.
    static bool Parse(std::string_view name, AnimatedProperty& out);
    std::string Name() const;
};

struct ClipCurve {
    std::string path;
    std::string propertyName;
    AnimatedProperty property;
    AnimationCurve curve;
};

// Weighted values per (path, group * 4 + component).
class AnimationPose {
public:
    void Add(const std::string& path, const AnimatedProperty& p, float value, float weight);
    // Every value of `other` scaled by `weight`.
    void Mix(const AnimationPose& other, float weight);
    bool empty() const { return values_.empty(); }
    // The value at a path and property, when the pose drives it.
    bool Get(const std::string& path, const AnimatedProperty& p, float& value) const;
    // Sets the driven properties on the transforms below `root`; paths that lead nowhere are
    // skipped. Rotations are normalised.
    void Apply(Transform& root) const;
    void Clear() { values_.clear(); }

private:
    struct Entry {
        double sum = 0.0;
        double weight = 0.0;
    };
    std::map<std::pair<std::string, int>, Entry> values_;
};

class AnimationClip : public Object {
    ENGINE_OBJECT(AnimationClip, Object)

    float length = 0.0f;
    float frameRate = 30.0f;
    WrapMode wrapMode = WrapMode::Default;
    bool legacy = false;
    std::vector<ClipCurve> curves;

    bool isLooping() const { return wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong; }
    // Adds the clip's values at clip time `time` (already wrapped) to the pose.
    void SampleInto(AnimationPose& pose, double time, float weight) const;
    // Poses the object's tree at `time` (wrapped by the clip's mode).
    void SampleAnimation(GameObject* root, float time) const;
    // A curve on a property; false (nothing changed) for a property name no transform has.
    bool SetCurve(const std::string& path, const std::string& property, const AnimationCurve& curve);

    // Parses a clip file; null with `error` naming the file and the JSON path on any fault.
    static std::unique_ptr<AnimationClip> Parse(std::string_view text, const std::string& label, std::string& error);
};

} // namespace engine
