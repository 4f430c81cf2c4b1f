#pragma once
// A cutscene clip that moves and turns its track's object along a cubic Bézier spline through
// authored waypoints. Path positions run from 0 to MaxPos: the integer part names the segment's
// first waypoint, the fraction is the Bézier parameter inside it.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/timeline/TimelineAsset.h"

#define PATH_ORIENT_VALUES(x) \
    x(Free, = 0) x(LookAtNextPoint, = 1) x(LookAtPath, = 2) x(LookPosition, = 3) x(LookTransform, = 4)
ENGINE_ENUM_DECLARE(PathOrient, PATH_ORIENT_VALUES);
namespace engine {
ENGINE_ENUM_TABLE(PathOrient, PATH_ORIENT_VALUES);
}

struct Waypoint {
    engine::Vector3 position;
    // The outgoing Bézier handle offset; the incoming handle is its negation.
    engine::Vector3 tangent;
    engine::Vector3 eulerAngles;
    // x: cumulative fraction of the path's time at the end of the segment starting here,
    // y: the segment's authored time, z: its length. x = -1 until the timing is prepared.
    engine::Vector3 moveParm{-1.0f, 0.0f, 0.0f};
    static const engine::RecordInfo& StaticRecord();
};

// How authors see the path; `steps` also sets how finely lengths are measured.
struct Appearance {
    engine::Color pathColor = engine::Color::green();
    engine::Color inactivePathColor = engine::Color::grey();
    engine::Color handleColor = engine::Color::yellow();
    float width = 0.2f;
    int steps = 20;
    static const engine::RecordInfo& StaticRecord();
};

// Which Euler angles authoring operations store as 0.
struct PathOrientLock {
    bool x = false;
    bool y = false;
    bool z = false;
    static const engine::RecordInfo& StaticRecord();
};

class PathAsset : public engine::PlayableAsset {
    ENGINE_OBJECT(PathAsset, engine::PlayableAsset)

    PathOrient orient = PathOrient::Free;
    engine::ExposedReference<engine::Transform> lookAtTransform;
    // Resolved from `lookAtTransform` when the clip's playable is made.
    engine::Ref<engine::Transform> _lookAtTransform;
    engine::Vector3 lookAtPosition;
    PathOrientLock orientLock;
    bool timeMode = true;      // stored only
    float defaultSpeed = 5.0f; // stored only
    // The path takes the clip's whole duration (else `pathTime` seconds).
    bool autoTime = true;
    float pathLen = 0.0f;
    float pathTime = 0.0f;
    bool m_Looped = false;
    std::vector<Waypoint> m_Waypoints;
    Appearance m_Appearance;

    static constexpr float kIndexTolerance = 0.0001f;
    static constexpr float kMinLength = 0.0001f;

    int MaxPos() const;
    float NormalizePos(float p) const;
    // The segment's waypoints around p (equal at a waypoint) and the parameter inside it.
    void BoundingIndices(float p, int& a, int& b, float& t) const;
    engine::Vector3 GetPosition(float p) const;
    engine::Vector3 GetTangent(float p) const;
    engine::Quaternion GetOrientation(float p) const;
    // Position and orientation at p in one pass (what playing does each frame).
    void Evaluate(float p, engine::Vector3& position, engine::Quaternion& rotation) const;
    // Normalised clip time (0..1, wrapping above 1) to a path position.
    float TimeToPos(float t) const;

    // Authoring operations; the results are saved with the asset.
    void CalculateMoveParm();
    void ResetOrient(PathOrient inOrient);
    float FindClosestPoint(const engine::Vector3& p, int startSegment = 0, float searchRadius = -1.0f,
                           float stepsPerSegment = 10.0f) const;
    Waypoint GetPoint(float t) const;

    engine::Playable* CreatePlayable(engine::PlayableGraph& graph, engine::GameObject* owner) override;
    engine::ClipCaps clipCaps() const override { return engine::ClipCaps::Looping; }

private:
    struct Sample {
        int a = 0, b = 0;
        float t = 0.0f;
        engine::Vector3 position, tangent;
    };
    // Needs at least one waypoint.
    Sample SampleAt(float p) const;
    engine::Quaternion OrientationOf(const Sample& s) const;
};

class PathPlayable : public engine::PlayableBehaviour {
public:
    explicit PathPlayable(PathAsset* asset) : pathAsset(asset) {}
    engine::Ref<PathAsset> pathAsset;
    void ProcessFrame(engine::Playable& playable, const engine::FrameData& info, engine::Object* playerData) override;
};

// A track's bound object as a scene object: the object itself, or a component's object.
engine::GameObject* BoundSceneObject(engine::Object* bound);
