/*
 * Evaluates a cutscene path, a cubic Bézier curve through waypoints, and moves the bound object
 * along it. A position on the path is a float: the whole part is a waypoint index, the rest the
 * fraction of the way to the next one. Each frame PathPlayable turns playable time into a fraction
 * of the path, TimeToPos maps that to a position through the shares in moveParm, and Evaluate
 * gives place and rotation. CalculateMoveParm stores those shares, so it must run again after
 * waypoints, looping or times change.
 */
#include "timeline/PathAsset.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Mathf.h"

using engine::Quaternion;
using engine::RecordInfo;
using engine::TypeInfo;
using engine::Vector3;

namespace {

// The look rotation with world up, as Quaternion::LookRotation gives it, built from the yaw and
// pitch half-angle quaternions without trigonometry: a path asks for one per evaluated point.
inline Quaternion LookAlong(Vector3 f) {
    const float h2 = f.x * f.x + f.z * f.z;
    const float f2 = h2 + f.y * f.y;
    // Zero, or straight up or down (no yaw to take): the general form's answers.
    if (f2 < 1e-10f || h2 < 1e-12f * f2) return Quaternion::LookRotation(f);
    const float h = std::sqrt(h2), len = std::sqrt(f2);
    // Yaw: +z turned to the horizontal direction (x, 0, z) is (0, x, 0, |h| + z) unnormalised;
    // exactly backwards it is half a turn about up.
    float yy = f.x, yw = h + f.z;
    // For f = (0, 0, -1) both x and h + z are 0, which would leave a zero quaternion with nothing
    // to normalise.
    if (yw <= 1e-7f * h) {
        yy = 1.0f;
        yw = 0.0f;
    }
    // Pitch: +z turned to (0, y, |h|) is (-y, 0, 0, |f| + |h|) unnormalised.
    const float px = -f.y, pw = len + h;
    // This is yaw * pitch with the zero terms dropped, so pitch acts first and no roll appears.
    // For f = (1, 0, 0), yaw is (0, 1, 0, 1) and pitch (0, 0, 0, 2), giving (0, 2, 0, 2),
    // normalised to about (0, 0.707, 0, 0.707): a quarter turn about up.
    Quaternion q{yw * px, yy * pw, -yy * px, yw * pw};
    const float inv = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

}  // namespace

const RecordInfo& Waypoint::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<Waypoint>("Waypoint")
                                     .Field("position", &Waypoint::position)
                                     .Field("tangent", &Waypoint::tangent)
                                     .Field("eulerAngles", &Waypoint::eulerAngles)
                                     .Field("moveParm", &Waypoint::moveParm);
    return r;
}

const RecordInfo& Appearance::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<Appearance>("Appearance")
                                     .Field("pathColor", &Appearance::pathColor)
                                     .Field("inactivePathColor", &Appearance::inactivePathColor)
                                     .Field("handleColor", &Appearance::handleColor)
                                     .Field("width", &Appearance::width)
                                     .Field("steps", &Appearance::steps);
    return r;
}

const RecordInfo& PathOrientLock::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<PathOrientLock>("PathOrientLock")
                                     .Field("x", &PathOrientLock::x)
                                     .Field("y", &PathOrientLock::y)
                                     .Field("z", &PathOrientLock::z);
    return r;
}

// lookAtTransform is the saved reference; _lookAtTransform is the object it resolves to in
// CreatePlayable and is not saved.
const TypeInfo& PathAsset::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<PathAsset, engine::PlayableAsset>("PathAsset")
                                   .Field("orient", &PathAsset::orient)
                                   .Field("lookAtTransform", &PathAsset::lookAtTransform)
                                   .Field("_lookAtTransform", &PathAsset::_lookAtTransform).NotSerialized()
                                   .Field("lookAtPosition", &PathAsset::lookAtPosition)
                                   .Field("orientLock", &PathAsset::orientLock)
                                   .Field("timeMode", &PathAsset::timeMode)
                                   .Field("defaultSpeed", &PathAsset::defaultSpeed)
                                   .Field("autoTime", &PathAsset::autoTime)
                                   .Field("pathLen", &PathAsset::pathLen)
                                   .Field("pathTime", &PathAsset::pathTime)
                                   .Field("m_Looped", &PathAsset::m_Looped)
                                   .Field("m_Waypoints", &PathAsset::m_Waypoints)
                                   .Field("m_Appearance", &PathAsset::m_Appearance);
    return t;
}

// The highest position, equal to the number of segments. Four waypoints give 3 on an open path and
// 4 on a looped one, where the last waypoint also leads back to the first.
int PathAsset::MaxPos() const {
    const int n = static_cast<int>(m_Waypoints.size());
    if (n <= 1) return 0;
    return m_Looped ? n : n - 1;
}

float PathAsset::NormalizePos(float p) const {
    const int maxPos = MaxPos();
    if (maxPos == 0 || !std::isfinite(p)) return 0.0f;
    const float m = static_cast<float>(maxPos);
    if (!m_Looped) return std::clamp(p, 0.0f, m);
    float r = std::fmod(p, m);
    if (r < 0.0f) r += m;
    // fmod of a value just below 0 can round up to exactly m.
    return r >= m ? 0.0f : r;
}

// Gives the waypoints on both sides of p and the fraction between them; a == b means p sits on a
// waypoint. With four looped waypoints, 1.25 gives a = 1, b = 2, t = 0.25, and 3.5 gives a = 3, b
// = 0, t = 0.5.
void PathAsset::BoundingIndices(float p, int& a, int& b, float& t) const {
    const int n = static_cast<int>(m_Waypoints.size());
    // Normalised positions are at least 0, so truncation is floor (and no libm call per point).
    p = NormalizePos(p);
    const int r = static_cast<int>(p + 0.5f);
    if (std::fabs(p - static_cast<float>(r)) < kIndexTolerance) {
        // Just before a loop closes, the nearest whole number is n, which is waypoint 0 again.
        a = b = r >= n ? 0 : r;
        t = 0.0f;
        return;
    }
    a = static_cast<int>(p);
    if (a >= n) {
        a = 0;
        p -= static_cast<float>(MaxPos());
    }
    b = static_cast<float>(a) < p ? a + 1 : a;
    if (b >= n) b = 0;
    t = p - static_cast<float>(a);
}

// Needs at least one waypoint, as index a is read unchecked; the public callers test for an empty
// path first.
PathAsset::Sample PathAsset::SampleAt(float p) const {
    Sample out;
    int a = 0, b = 0;
    float t = 0.0f;
    BoundingIndices(p, a, b, t);
    out.a = a;
    out.b = b;
    out.t = t;
    const Waypoint& wa = m_Waypoints[static_cast<std::size_t>(a)];
    // The stored tangent is returned here, while the derivative below starts at three times that
    // length. The direction agrees, and the rotations use only the direction.
    if (a == b) {
        out.position = wa.position;
        out.tangent = wa.tangent;
        return out;
    }
    const Waypoint& wb = m_Waypoints[static_cast<std::size_t>(b)];
    // The second waypoint's tangent is subtracted, so the curve arrives along the same line on
    // which it leaves that waypoint for the next segment.
    const Vector3 p0 = wa.position, p1 = wa.position + wa.tangent, p3 = wb.position, p2 = wb.position - wb.tangent;
    const float u = 1.0f - t;
    out.position = p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
    // The derivative (-3P0 + 9P1 - 9P2 + 3P3)t^2 + (6P0 - 12P1 + 6P2)t + (-3P0 + 3P1), factored.
    out.tangent = (p1 - p0) * (3.0f * u * u) + (p2 - p1) * (6.0f * u * t) + (p3 - p2) * (3.0f * t * t);
    return out;
}

Vector3 PathAsset::GetPosition(float p) const {
    if (m_Waypoints.empty()) return Vector3::zero();
    return SampleAt(p).position;
}

Vector3 PathAsset::GetTangent(float p) const {
    if (m_Waypoints.empty()) return Vector3::zero();
    return SampleAt(p).tangent;
}

// Takes a finished sample so that Evaluate computes the curve point once for both results.
// LookTransform without a target falls through to the blended waypoint angles, which Free and
// LookAtNextPoint use too.
Quaternion PathAsset::OrientationOf(const Sample& s) const {
    switch (orient) {
        case PathOrient::LookAtPath: return LookAlong(s.tangent);
        case PathOrient::LookPosition: return LookAlong(lookAtPosition - s.position);
        case PathOrient::LookTransform:
            if (engine::Transform* target = _lookAtTransform.get()) return LookAlong(target->position() - s.position);
            break;
        case PathOrient::Free:
        case PathOrient::LookAtNextPoint: break;
    }
    const Quaternion qa = Quaternion::Euler(m_Waypoints[static_cast<std::size_t>(s.a)].eulerAngles);
    if (s.a == s.b) return qa;
    // Normalised and on the shorter arc: a raw blend of quaternions on opposite hemispheres
    // would swing the long way round and pass through a non-rotation.
    return Quaternion::Lerp(qa, Quaternion::Euler(m_Waypoints[static_cast<std::size_t>(s.b)].eulerAngles), s.t);
}

Quaternion PathAsset::GetOrientation(float p) const {
    if (m_Waypoints.empty()) return Quaternion::identity();
    return OrientationOf(SampleAt(p));
}

void PathAsset::Evaluate(float p, Vector3& position, Quaternion& rotation) const {
    if (m_Waypoints.empty()) {
        position = Vector3::zero();
        rotation = Quaternion::identity();
        return;
    }
    const Sample s = SampleAt(p);
    position = s.position;
    rotation = OrientationOf(s);
}

// Finds the segment whose share contains t and interpolates inside it. With two segments ending at
// 0.75 and 1, t = 0.5 gives 0.5 / 0.75, about 0.67, and t = 0.875 gives 1 + 0.125 / 0.25 = 1.5.
float PathAsset::TimeToPos(float t) const {
    if (!std::isfinite(t)) t = 0.0f;
    // Time past the end starts the path again, 1.25 counting as 0.25, but exactly 1 stays 1 so
    // that the end is reached.
    const float u = t > 1.0f ? std::fmod(t, 1.0f) : t;
    float previous = 0.0f;
    for (std::size_t i = 0; i < m_Waypoints.size(); ++i) {
        const float end = m_Waypoints[i].moveParm.x;
        if (u <= end) {
            const float width = end - previous;
            // A segment that takes no time: its start, not a division by zero.
            if (width <= 0.0f) return static_cast<float>(i);
            return static_cast<float>(i) + (u - previous) / width;
        }
        previous = end;
    }
    // Reached when no stored share covers u. The unwrapped t is scaled evenly over the positions,
    // and NormalizePos later wraps or clamps the result.
    return static_cast<float>(MaxPos()) * t;
}

// Of each waypoint's moveParm, y is the given time of the segment that starts there, z receives
// its measured length and x the share of the whole path at which it ends.
void PathAsset::CalculateMoveParm() {
    pathLen = 0.0f;
    pathTime = 0.0f;
    const int n = static_cast<int>(m_Waypoints.size());
    const int segments = n <= 1 ? 0 : (m_Looped ? n : n - 1);
    const int steps = m_Appearance.steps;
    for (int s = 0; s < segments; ++s) {
        float length = 0.0f;
        for (int k = 1; k <= steps; ++k) {
            const float from = static_cast<float>(s) + static_cast<float>(k - 1) / static_cast<float>(steps);
            const float to = static_cast<float>(s) + static_cast<float>(k) / static_cast<float>(steps);
            // A segment's length is the sum of its straight chords, so more steps measure a bend
            // more closely. On a looped path the last end position is n, which wraps to the first
            // waypoint and closes the loop.
            length += Vector3::Distance(GetPosition(from), GetPosition(to));
        }
        Waypoint& w = m_Waypoints[static_cast<std::size_t>(s)];
        w.moveParm.z = length;
        pathLen += length;
        pathTime += w.moveParm.y;
    }
    // Without any given time, lengths set the pace even if autoTime is off. Lengths 3 and 1 give
    // shares 0.75 and 1; times 1 and 3 give 0.25 and 1.
    const bool byLength = autoTime || pathTime <= 0.0f;
    const float total = byLength ? pathLen : pathTime;
    // Waypoints at one point still measure a few millionths through rounding; that is no length.
    const float least = byLength ? kMinLength : 0.0f;
    float sum = 0.0f;
    for (int s = 0; s < segments; ++s) {
        Waypoint& w = m_Waypoints[static_cast<std::size_t>(s)];
        // A path of no length (or no time) has no fractions; playing it then moves uniformly
        // over the positions instead of dividing by zero.
        if (total <= least) {
            w.moveParm.x = -1.0f;
            continue;
        }
        sum += (byLength ? w.moveParm.z : w.moveParm.y) / total;
        w.moveParm.x = sum;
    }
}

// Writes the rotations into the waypoints' eulerAngles, replacing what was there. Free changes
// only the mode and keeps the angles.
void PathAsset::ResetOrient(PathOrient inOrient) {
    orient = inOrient;
    const int n = static_cast<int>(m_Waypoints.size());
    for (int i = 0; i < n; ++i) {
        Waypoint& w = m_Waypoints[static_cast<std::size_t>(i)];
        Vector3 dir;
        switch (inOrient) {
            case PathOrient::Free: return;
            case PathOrient::LookAtNextPoint:
                // The last waypoint has no following index, so it takes the direction of the
                // segment arriving at it, on a looped path as well.
                if (n >= 2)
                    dir = i + 1 < n ? m_Waypoints[static_cast<std::size_t>(i + 1)].position - w.position
                                    : w.position - m_Waypoints[static_cast<std::size_t>(i - 1)].position;
                break;
            case PathOrient::LookAtPath: dir = GetTangent(static_cast<float>(i)); break;
            case PathOrient::LookPosition: dir = lookAtPosition - w.position; break;
            case PathOrient::LookTransform: {
                engine::Transform* target = _lookAtTransform.get();
                // The mode has already changed here, but without a target the waypoints keep their
                // angles.
                if (!target) return;
                dir = target->position() - w.position;
                break;
            }
        }
        Vector3 e = Quaternion::LookRotation(dir, Vector3::up()).eulerAngles();
        // A locked axis is set to zero; it does not keep its former angle.
        if (orientLock.x) e.x = 0.0f;
        if (orientLock.y) e.y = 0.0f;
        if (orientLock.z) e.z = 0.0f;
        w.eulerAngles = e;
    }
}

// Searches coarsely, then twice more around the best hit. With 10 steps per segment, the first
// pass uses steps of 0.1, the second 0.01 within 0.1 of the best, the third 0.001 within 0.01.
float PathAsset::FindClosestPoint(const Vector3& p, int startSegment, float searchRadius, float stepsPerSegment) const {
    const int maxPos = MaxPos();
    if (maxPos == 0 || !std::isfinite(stepsPerSegment)) return 0.0f;
    float from = 0.0f, to = static_cast<float>(maxPos);
    // A negative radius searches the whole path. Otherwise the window is the start segment plus
    // the radius on both sides: segment 2 with radius 1 covers 1 to 4. Positions outside the path
    // are wrapped or clamped by GetPosition.
    if (searchRadius >= 0.0f) {
        const float r = std::min(searchRadius, static_cast<float>(maxPos) / 2.0f);
        from = static_cast<float>(startSegment) - r;
        to = static_cast<float>(startSegment) + r + 1.0f;
    }
    const float s = std::round(std::clamp(stepsPerSegment, 1.0f, 100.0f));
    // With one step per segment, dividing by s never shrinks the step, so further passes would
    // refine nothing.
    const int passes = s == 1.0f ? 1 : 3;
    float step = 1.0f;
    float best = from;
    float bestDist = std::numeric_limits<float>::infinity();
    for (int pass = 0; pass < passes; ++pass) {
        step /= s;
        if (pass > 0) {
            from = best - step * s;
            to = best + step * s;
        }
        // The small subtraction keeps rounding from adding an empty extra step when the range
        // divides evenly.
        const int count = std::max(1, static_cast<int>(std::ceil((to - from) / step - 1e-4f)));
        Vector3 a = GetPosition(from);
        for (int k = 1; k <= count; ++k) {
            const float end = std::min(from + step * static_cast<float>(k), to);
            const float width = end - (from + step * static_cast<float>(k - 1));
            const Vector3 b = GetPosition(end);
            const Vector3 chord = b - a;
            const float len2 = chord.sqrMagnitude();
            float u = 0.0f;
            // For chords shorter than 0.01 u stays 0 and the chord's start is measured, which
            // avoids dividing by almost nothing.
            if (len2 >= 0.01f * 0.01f) u = std::clamp(Vector3::Dot(p - a, chord) / len2, 0.0f, 1.0f);
            const Vector3 q = a + chord * u;
            const float d = (q - p).sqrMagnitude();
            if (d < bestDist) {
                bestDist = d;
                // Turns the fraction along the chord back into a path position: u = 0 is the
                // chord's start, u = 1 its end. The last chord may be narrower than step, hence
                // width.
                best = end - width * (1.0f - u);
            }
            a = b;
        }
    }
    return NormalizePos(best);
}

Waypoint PathAsset::GetPoint(float) const { return Waypoint{}; }

engine::Playable* PathAsset::CreatePlayable(engine::PlayableGraph& graph, engine::GameObject*) {
    // The saved reference can be resolved only against a graph's exposed table, so the target is
    // looked up again at each build.
    _lookAtTransform = engine::Ref<engine::Transform>(lookAtTransform.Resolve(graph.GetExposedTable()));
    if (m_Waypoints.empty()) return nullptr;
    return graph.Create<PathPlayable>(this);
}

engine::GameObject* BoundSceneObject(engine::Object* bound) {
    if (auto* go = dynamic_cast<engine::GameObject*>(bound)) return go;
    if (auto* c = dynamic_cast<engine::Component*>(bound)) return c->gameObject();
    return nullptr;
}

void PathPlayable::ProcessFrame(engine::Playable& playable, const engine::FrameData&, engine::Object* playerData) {
    PathAsset* asset = pathAsset.get();
    engine::GameObject* go = BoundSceneObject(playerData);
    if (!asset || !go) return;
    // With autoTime the path fills the clip. Otherwise it takes pathTime: with pathTime 2, a
    // playable time of 3 gives t = 1.5, which TimeToPos treats as halfway through a second run.
    const double d = asset->autoTime ? playable.GetDuration() : asset->pathTime;
    // No length to spread the path over: it sits at its end.
    const float t = d > 0.0 ? static_cast<float>(playable.GetTime() / d) : 1.0f;
    Vector3 position;
    Quaternion rotation;
    asset->Evaluate(asset->TimeToPos(t), position, rotation);
    go->transform()->SetPositionAndRotation(position, rotation);
}
