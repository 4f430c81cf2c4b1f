// AnimationCurve: Evaluate against scipy's CubicHermiteSpline (one two-point spline per
// segment, so broken tangents are compared too), the edge cases around the keys, the JSON form
// with its refusals, and the curve as a member kind of scene-object files.
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/core/TypeInfo.h"
#include "engine/time/FrameDriver.h"
#include "tests/support/Shell.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

// One set of keys for the comparison with scipy; the name appears in failure messages.
struct CurveCase {
    const char* name;
    std::vector<Keyframe> keys;
};

// Each key is written as time, value, in tangent, out tangent. Where the two tangents differ, the
// curve has a corner at that key.
const std::vector<CurveCase>& Curves() {
    static const std::vector<CurveCase> cases = {
        {"flat ends", {{0, 0, 0, 0}, {1, 1, 0, 0}}},
        {"smooth three", {{0, 1, 2, 2}, {0.5f, -1, 0.5f, 0.5f}, {2, 3, -1, -1}}},
        {"broken tangents", {{-1, 0, 0, 4}, {0.25f, 2, -3, 1}, {1.5f, -0.5f, 0, 0}, {3, 1, 2, 0}}},
        {"unsorted input", {{2, 4, 0, 1}, {0, 0, 1, 1}, {1, 1, -2, 3}}},
        {"eight keys",
         {{0, 0, 1, 1}, {1, 2, 0, 0}, {2, 1, -1, -1}, {3, 3, 2, 2}, {4, 0, 0, 0}, {5, 5, 1, -1}, {6, 2, 0, 0}, {7, 1, 0, 0}}},
    };
    return cases;
}

// The peer's values at `times`, one line per time.
std::vector<double> ScipyValues(const std::vector<Keyframe>& sortedKeys, const std::vector<float>& times, int* status) {
    // Writes a small Python program with the keys and times as literals. The keys must come
    // sorted, because the program takes the last key at or before t as the start of the segment.
    // It joins the left key's out tangent to the right key's in tangent.
    std::ostringstream py;
    // Nine significant digits are enough to carry a float through text without change, so both
    // sides work on the same numbers.
    py.precision(9);
    py << "from scipy.interpolate import CubicHermiteSpline\n";
    py << "keys = [";
    for (const Keyframe& k : sortedKeys) py << "(" << k.time << "," << k.value << "," << k.inTangent << "," << k.outTangent << "),";
    py << "]\ntimes = [";
    for (float t : times) py << t << ",";
    py << "]\n"
          "for t in times:\n"
          "    if t <= keys[0][0]: print(repr(float(keys[0][1]))); continue\n"
          "    if t >= keys[-1][0]: print(repr(float(keys[-1][1]))); continue\n"
          "    i = max(j for j in range(len(keys) - 1) if keys[j][0] <= t)\n"
          "    a, b = keys[i], keys[i + 1]\n"
          "    s = CubicHermiteSpline([a[0], b[0]], [a[1], b[1]], [a[3], b[2]])\n"
          "    print(repr(float(s(t))))\n";
    // The Debian interpreter: scipy comes as its package.
    const std::string out = testsupport::Shell("/usr/bin/python3 -c " + testsupport::Quote(py.str()), status);
    // Reading stops at the first word that is not a number, so an error message yields fewer
    // values. The caller checks the exit status and the count before comparing.
    std::vector<double> values;
    std::istringstream in(out);
    for (double v; in >> v;) values.push_back(v);
    return values;
}

TEST(AnimationCurve, EvaluateMatchesScipyCubicHermiteSplineOnEverySegment) {
    for (const CurveCase& c : Curves()) {
        const AnimationCurve curve(c.keys);
        std::vector<float> times;
        // Taken from the curve and not from the case, because the constructor sorts: "unsorted
        // input" starts at 2 as written but at 0 as a curve.
        const float first = curve.keys().front().time, last = curve.keys().back().time;
        // Forty steps span the keys, and four more on each side reach a tenth of the range beyond
        // them, where the end values hold.
        for (int i = -4; i <= 44; ++i) times.push_back(first + (last - first) * static_cast<float>(i) / 40.0f);
        // The key times themselves are added because the division above may miss them, and
        // segments meet there.
        for (const Keyframe& k : curve.keys()) times.push_back(k.time);
        int status = 0;
        const std::vector<double> expected = ScipyValues(curve.keys(), times, &status);
        ASSERT_EQ(status, 0) << "python3 with scipy failed";
        ASSERT_EQ(expected.size(), times.size()) << c.name;
        // The tolerance is about 1e-4 near zero and grows with the value: for an expected 5 it is
        // 6e-4.
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(curve.Evaluate(times[i]), expected[i], 1e-4 * (1.0 + std::abs(expected[i])))
                << c.name << " at " << times[i];
    }
}

TEST(AnimationCurve, EdgeCasesAroundTheKeys) {
    const float inf = std::numeric_limits<float>::infinity();
    // Keys with two numbers have flat tangents. An infinite tangent on either side of a segment
    // holds the left key's value until the next key's time. The NaN row matters because every
    // ordering comparison with NaN is false, so a search by time could run astray.
    struct Row {
        const char* what;
        std::vector<Keyframe> keys;
        float time;
        float expected;
    } rows[] = {
        {"flat keys (0,0),(1,1) at 0.25", {{0, 0}, {1, 1}}, 0.25f, 0.15625f},
        {"no keys", {}, 3.0f, 0.0f},
        {"one key, before", {{2, 7}}, -5.0f, 7.0f},
        {"one key, after", {{2, 7}}, 9.0f, 7.0f},
        {"before the first key", {{1, 3, 5, 5}, {2, 4}}, 0.0f, 3.0f},
        {"after the last key", {{1, 3}, {2, 4, 5, 5}}, 10.0f, 4.0f},
        {"infinite out tangent steps", {{0, 1, 0, inf}, {1, 5}}, 0.999f, 1.0f},
        {"infinite in tangent steps", {{0, 1}, {1, 5, -inf, 0}}, 0.5f, 1.0f},
        {"a step reaches the next key at its time", {{0, 1, 0, inf}, {1, 5}, {2, 5}}, 1.0f, 5.0f},
        {"NaN time gives the first value", {{0, 2}, {1, 3}}, std::numeric_limits<float>::quiet_NaN(), 2.0f},
    };
    for (const Row& r : rows) EXPECT_FLOAT_EQ(AnimationCurve(r.keys).Evaluate(r.time), r.expected) << r.what;
}

TEST(AnimationCurve, KeysStaySortedAndDuplicateTimesAreRefused) {
    // Given in the wrong order on purpose; the constructor sorts them to 1 and 3.
    AnimationCurve c(std::vector<Keyframe>{Keyframe(3, 0), Keyframe(1, 0)});
    // AddKey returns the index where the key landed: 2 falls between 1 and 3, so 1.
    EXPECT_EQ(c.AddKey(2, 1), 1);
    // The refused key must not overwrite the old one either; the value at index 1 is checked below
    // to be still 1.
    EXPECT_EQ(c.AddKey(2, 5), -1) << "a second key at the same time";
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys()[0].time, 1.0f);
    EXPECT_EQ(c.keys()[1].value, 1.0f);
    EXPECT_EQ(c.keys()[2].time, 3.0f);
    c.RemoveKey(1);
    c.RemoveKey(7);  // out of range: nothing
    EXPECT_EQ(c.length(), 2);
}

TEST(AnimationCurve, JsonFormReadsKeysWeightsAndNull) {
    const std::string label = "Assets/Skills/Fire.json";
    AnimationCurve c;
    std::string error;
    // JSON has no infinity, so such a tangent is written as a string. The keys are listed
    // backwards, so the first one in the text becomes keys()[1].
    ASSERT_TRUE(AnimationCurve::FromJson(nlohmann::json::parse(R"({"keys": [
        {"time": 1, "value": 2, "inTangent": 0.5, "outTangent": "Infinity", "inWeight": 0.25},
        {"time": 0, "value": 1}]})"), label, "$.curve", c, error)) << error;
    ASSERT_EQ(c.length(), 2);
    EXPECT_EQ(c.keys()[0].time, 0.0f);
    EXPECT_FLOAT_EQ(c.keys()[1].inWeight, 0.25f);
    // A weight missing from the text gets the default of a third, while its neighbour given as
    // 0.25 is kept.
    EXPECT_FLOAT_EQ(c.keys()[1].outWeight, 1.0f / 3.0f);
    EXPECT_TRUE(std::isinf(c.keys()[1].outTangent) && c.keys()[1].outTangent > 0);
    // The target still holds two keys from above, so this also shows that null replaces a curve
    // with an empty one.
    ASSERT_TRUE(AnimationCurve::FromJson(nlohmann::json(nullptr), label, "$.curve", c, error));
    EXPECT_EQ(c.length(), 0);
}

TEST(AnimationCurve, JsonFormWrittenReadsBackEqualWithShortNumbers) {
    const float inf = std::numeric_limits<float>::infinity();
    Keyframe stepped(0.5f, -2.0f, -inf, inf);
    stepped.inWeight = 0.25f;
    const AnimationCurve curve({Keyframe(0.1f, 1.0f / 3.0f, 0.0f, 1.5f), stepped});
    // The ordered JSON type keeps members in the order they were added, which the comparison with
    // a fixed string depends on.
    const nlohmann::ordered_json j = curve.ToJson();
    // Numbers are written with the fewest digits that read back as the same float. A plain
    // widening to double would print 0.1f as 0.10000000149011612.
    EXPECT_EQ(j.dump(), R"({"keys":[{"time":0.1,"value":0.33333334,"inTangent":0.0,"outTangent":1.5,)"
                        R"("inWeight":0.33333334,"outWeight":0.33333334},)"
                        R"({"time":0.5,"value":-2.0,"inTangent":"-Infinity","outTangent":"Infinity",)"
                        R"("inWeight":0.25,"outWeight":0.33333334}]})");
    AnimationCurve back;
    std::string error;
    // Goes through the text and not the JSON object, so rounding in the printed digits would show
    // up as a difference.
    ASSERT_TRUE(AnimationCurve::FromJson(nlohmann::json::parse(j.dump()), "A.json", "$.c", back, error)) << error;
    EXPECT_TRUE(back == curve);
    // An empty curve is written as null, the form that reads back as empty.
    EXPECT_TRUE(AnimationCurve().ToJson().is_null());
}

TEST(AnimationCurve, JsonFormRefusalsNameTheFileAndPath) {
    // Every text here is valid JSON, so the refusal comes from FromJson and not from the parser.
    // The value 1e300 fits a double but lies far beyond the largest float, about 3.4e38.
    struct Row {
        const char* json;
        const char* message;
    } rows[] = {
        {"[1, 2]", "$.curve: a curve must be a JSON object {\"keys\": [...]} or null"},
        {R"({"key": []})", "$.curve: unknown key \"key\" of a curve"},
        {R"({"keys": {}})", "$.curve.keys: expected an array of keys"},
        {R"({"keys": [3]})", "$.curve.keys[0]: a key must be a JSON object"},
        {R"({"keys": [{"time": 0}]})", "$.curve.keys[0]: missing \"value\""},
        {R"({"keys": [{"time": 0, "value": "1"}]})", "$.curve.keys[0].value: expected a number"},
        {R"({"keys": [{"time": "Infinity", "value": 1}]})", "$.curve.keys[0].time: must be a finite number"},
        {R"({"keys": [{"time": 0, "value": 1, "inTangent": "Up"}]})",
         "$.curve.keys[0].inTangent: expected a number, \"Infinity\" or \"-Infinity\""},
        {R"({"keys": [{"time": 0, "value": 1e300}]})", "$.curve.keys[0].value: out of range for a float"},
        {R"({"keys": [{"time": 0, "value": 1, "slope": 1}]})", "$.curve.keys[0]: unknown field \"slope\" of a key"},
        // A key with a line break stays on one line, escaped as in JSON.
        {R"({"keys": [{"time": 0, "value": 1, "in\nWeight": 1}]})",
         "$.curve.keys[0]: unknown field \"in\\nWeight\" of a key"},
    };
    for (const Row& r : rows) {
        // Starts with one key, so a curve that was cleared or half filled before the error would
        // be noticed.
        AnimationCurve c({{0, 9}});
        std::string error;
        EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse(r.json), "Assets/A.json", "$.curve", c, error)) << r.json;
        // The whole message is compared: the file label, the path down to the faulty key or field,
        // and the reason.
        EXPECT_EQ(error, std::string("Failed to load \"Assets/A.json\": ") + r.message) << r.json;
        EXPECT_EQ(c.length(), 1) << "a refused curve leaves the target as it was";
    }
}

// A component with curves, as skill and effect configurations hold them.
class CurveHolder : public engine::Behaviour {
    ENGINE_OBJECT(CurveHolder, engine::Behaviour)
    AnimationCurve curve;
    // A list as well as a single curve, because each is a separate kind of member to read and
    // write.
    std::vector<AnimationCurve> curves;
};

} // namespace

// Defined outside the unnamed namespace that declares the class. The field names given here are
// the ones the scene-object text uses.
const engine::TypeInfo& CurveHolder::StaticType() {
    static const engine::TypeInfo& t = engine::TypeInfo::Build<CurveHolder, engine::Behaviour>("AnimTestCurveHolder")
                                           .Field("curve", &CurveHolder::curve)
                                           .Field("curves", &CurveHolder::curves);
    return t;
}

namespace {

TEST(AnimationCurve, IsAMemberKindOfSceneObjectFilesWithNullForNone) {
    engine::ScopedEngine engine;
    engine::RegisterCoreTypes();
    // Called for its effect: the type has to be built before the parser meets the name
    // "AnimTestCurveHolder" in the text.
    CurveHolder::StaticType();
    std::string error;
    engine::Ref<engine::GameObject> root = engine::SceneObjectFile::ParseTemplate(R"({"name": "Fx", "components": [
        {"type": "AnimTestCurveHolder", "curve": {"keys": [{"time": 1, "value": 1}, {"time": 0, "value": 0}]},
         "curves": [null, {"keys": [{"time": 0, "value": 4, "outWeight": 0.5}]}]}]})",
                                                                               "Assets/Fx.prefab", &error);
    ASSERT_TRUE(root) << error;
    auto* h = root->GetComponent<CurveHolder>();
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(h->curve.Evaluate(0.25f), 0.15625f) << "keys sorted on load";
    ASSERT_EQ(h->curves.size(), 2u);
    // The null in the list keeps its place as an empty curve, so the second curve stays at index
    // 1.
    EXPECT_EQ(h->curves[0].length(), 0);
    EXPECT_FLOAT_EQ(h->curves[1].keys()[0].outWeight, 0.5f);
    // Written back and read again: the same curves.
    const std::string text = engine::SceneObjectFile::Write(*root);
    // A separate object is parsed from the written text, so the comparisons below are between two
    // independent sets of curves.
    engine::Ref<engine::GameObject> again = engine::SceneObjectFile::ParseTemplate(text, "Assets/Fx2.prefab", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(again->GetComponent<CurveHolder>()->curve == h->curve);
    EXPECT_TRUE(again->GetComponent<CurveHolder>()->curves[1] == h->curves[1]);
    // Both templates are destroyed by hand while the engine still exists; the scope ends only
    // after these lines.
    engine::Object::DestroyImmediate(again);
    engine::Object::DestroyImmediate(root);
}

} // namespace
