// Clip and controller files: what loads, what is refused (file and JSON path in one line, a
// null asset), and StringToHash against Python's zlib.crc32 as signed 32 bits.
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "tests/support/Shell.h"

namespace {

using engine::AnimationClip;
using engine::RuntimeAnimatorController;

TEST(AnimFiles, StringToHashIsTheSignedCrc32OfTheUtf8Name) {
    // The set covers the empty name, whose CRC is 0, a full name with a layer in front, names with
    // spaces, and one whose characters take several bytes in UTF-8, where hashing characters
    // instead of bytes would differ.
    for (const std::string name : {"", "Idle", "Base Layer.Run", "Speed", "攻击", "a much longer state name 123"}) {
        int status = 0;
        // Python's crc32 is unsigned, so values from 2^31 up are moved down by 2^32 to match a
        // signed integer: 4294967295 becomes -1.
        const std::string py = "import zlib,sys\nv=zlib.crc32(sys.argv[1].encode('utf-8'))\nprint(v-(1<<32) if v>=1<<31 else v)";
        // Quoting keeps the empty name and the names with spaces as one argument each; otherwise
        // sys.argv[1] would be absent or cut short.
        const std::string out = testsupport::Shell("python3 -c " + testsupport::Quote(py) + " " + testsupport::Quote(name), &status);
        // Stops here if Python fails to run, because stoi throws on output that is not a number.
        ASSERT_EQ(status, 0);
        EXPECT_EQ(engine::StringToHash(name), std::stoi(out)) << name;
    }
}

TEST(AnimFiles, AClipLoadsWithEveryField) {
    std::string error;
    // The second curve is null, which is allowed as long as the key is present, so it still counts
    // as one of the two curves. Its empty path differs from the named child path of the first.
    auto clip = AnimationClip::Parse(R"({"name": "Walk", "length": 2, "frameRate": 24, "wrapMode": "Loop",
        "legacy": true, "curves": [
          {"path": "Hips/Spine", "property": "localPosition.x", "curve": {"keys": [{"time": 0, "value": 0}, {"time": 2, "value": 1}]}},
          {"path": "", "property": "localEulerAngles.y", "curve": null}]})",
                                     "Assets/Anim/Walk.anim", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "Walk");
    EXPECT_EQ(clip->length, 2.0f);
    EXPECT_EQ(clip->frameRate, 24.0f);
    EXPECT_EQ(clip->wrapMode, engine::WrapMode::Loop);
    EXPECT_TRUE(clip->legacy);
    ASSERT_EQ(clip->curves.size(), 2u);
    EXPECT_EQ(clip->curves[0].path, "Hips/Spine");
    // The property text is split on loading: localEulerAngles.y is stored with its group as a
    // value, not as a string.
    EXPECT_EQ(clip->curves[1].property.group, engine::AnimatedProperty::Euler);
    // Without a length the clip ends with its last key; without a name it is the file's.
    auto bare = AnimationClip::Parse(R"({"curves": [{"path": "", "property": "localScale.z",
        "curve": {"keys": [{"time": 0.5, "value": 1}, {"time": 1.5, "value": 2}]}}]})", "Assets/Anim/Bare.anim", error);
    ASSERT_TRUE(bare) << error;
    EXPECT_EQ(bare->name(), "Bare");
    EXPECT_EQ(bare->length, 1.5f);
    EXPECT_EQ(bare->wrapMode, engine::WrapMode::Default);
}

TEST(AnimFiles, BadClipsAreRefusedWithFileAndPath) {
    // Each row pairs a bad text with what follows the file name in the error. In the paths $ is
    // the root of the document and array positions count from zero, so curves[1] is the second
    // curve.
    struct Row {
        const char* text;
        const char* message;
    } rows[] = {
        {"[]", "$: a clip must be a JSON object"},
        {R"({"length": -1})", "$.length: must be a finite number >= 0"},
        {R"({"frameRate": 0})", "$.frameRate: must be a finite number > 0"},
        {R"({"wrapMode": "Forever"})", "$.wrapMode: expected one of \"Default\", \"Once\", \"Loop\", \"PingPong\", \"ClampForever\""},
        {R"({"legacy": 1})", "$.legacy: expected true or false"},
        {R"({"loop": true})", "$: unknown key \"loop\""},
        // A line break in a quoted key is written out: the error stays one line.
        {R"({"lo\nop": true})", "$: unknown key \"lo\\nop\""},
        {R"({"curves": [{"path": "", "property": "position.x", "curve": null}]})",
         "$.curves[0].property: unknown property \"position.x\""},
        {R"({"curves": [{"path": "", "property": "localRotation.w"}]})", "$.curves[0]: missing \"curve\""},
        {R"({"curves": [{"property": "localScale.x", "curve": null}]})", "$.curves[0]: missing \"path\""},
        {R"({"curves": [{"path": "", "property": "localScale.x", "curve": {"keys": [{"time": "0", "value": 0}]}}]})",
         "$.curves[0].curve.keys[0].time: expected a number"},
        {R"({"curves": [{"path": "a", "property": "localScale.x", "curve": null}, {"path": "a", "property": "localScale.x", "curve": null}]})",
         "$.curves[1]: a second curve for \"a\" localScale.x"},
    };
    // The whole message is compared, not a part of it, so a change of wording or an extra line in
    // the parser fails here. A fresh error string for each row keeps an old message from passing
    // for a new one.
    for (const Row& r : rows) {
        std::string error;
        EXPECT_EQ(AnimationClip::Parse(r.text, "Assets/Anim/Bad.anim", error), nullptr) << r.text;
        EXPECT_EQ(error, std::string("Failed to load \"Assets/Anim/Bad.anim\": ") + r.message);
    }
    // Cut short, and a number no double holds: refused, not thrown.
    for (const char* text : {"{\"length\": ", "{\"length\": 1e999}"}) {
        std::string error;
        EXPECT_EQ(AnimationClip::Parse(text, "Assets/Anim/Cut.anim", error), nullptr);
        EXPECT_NE(error.find("Failed to load \"Assets/Anim/Cut.anim\": malformed JSON"), std::string::npos) << error;
        // The error string is reused, but the two file names differ, so finding Cut.controller in
        // it shows that this call wrote it.
        EXPECT_EQ(RuntimeAnimatorController::Parse(text, "Assets/Anim/Cut.controller", error), nullptr);
        EXPECT_NE(error.find("Failed to load \"Assets/Anim/Cut.controller\": malformed JSON"), std::string::npos) << error;
    }
}

// Run stands before Walk in the blend although its threshold is higher, and Walk is used again in
// the second layer. This lets one text check the sorting of blend children, the order of clips and
// the removal of repeats.
constexpr const char* kController = R"({
  "parameters": [{"name": "Speed", "type": "Float", "default": 0.5}, {"name": "Jump", "type": "Trigger"},
                 {"name": "Grounded", "type": "Bool", "default": true}, {"name": "Combo", "type": "Int", "default": 2}],
  "layers": [
    {"name": "Base Layer", "defaultState": "Idle", "states": [
      {"name": "Idle", "clip": "Assets/Anim/Idle.anim",
       "transitions": [{"to": "Move", "duration": 0.25, "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}]},
                       {"to": "Jump", "duration": 0, "conditions": [{"parameter": "Jump", "mode": "If"}]}]},
      {"name": "Move", "speedParameter": "Speed", "blend": {"parameter": "Speed", "children": [
        {"clip": "Assets/Anim/Run.anim", "threshold": 1}, {"clip": "Assets/Anim/Walk.anim", "threshold": 0}]}},
      {"name": "Jump", "clip": "Assets/Anim/Jump.anim", "speed": 2, "transitions": [{"to": "Idle", "duration": 0.1, "exitTime": 1}]}]},
    {"name": "Upper", "states": [{"name": "Wave", "clip": "Assets/Anim/Walk.anim"}]}]})";

TEST(AnimFiles, AControllerLoadsStatesParametersLayersAndClipsInOrderOfFirstUse) {
    std::string error;
    auto c = RuntimeAnimatorController::Parse(kController, "Assets/Anim/Hero.controller", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->name(), "Hero");
    ASSERT_EQ(c->parameters().size(), 4u);
    EXPECT_EQ(c->parameters()[0].defaultFloat, 0.5f);
    EXPECT_EQ(c->parameters()[2].defaultBool, true);
    EXPECT_EQ(c->parameters()[3].defaultInt, 2);
    // Clips keep the order of the file, not of the sorted blend: Idle, then Run and Walk from
    // Move, then Jump. Wave's Walk is already listed and adds nothing.
    EXPECT_EQ(c->clipPaths(), (std::vector<std::string>{"Assets/Anim/Idle.anim", "Assets/Anim/Run.anim",
                                                         "Assets/Anim/Walk.anim", "Assets/Anim/Jump.anim"}));
    ASSERT_EQ(c->layers().size(), 2u);
    const auto& base = c->layers()[0];
    // The default state is held as an index into the layer's states, here 0 for Idle.
    EXPECT_EQ(base.defaultState, 0);
    // A state is found by the hash of its short name or of its full name, layer and state joined
    // by a dot; the two lookups use one form each.
    EXPECT_EQ(base.FindState(engine::StringToHash("Move")), 1);
    EXPECT_EQ(base.FindState(engine::StringToHash("Base Layer.Jump")), 2);
    EXPECT_EQ(base.states[1].blend.front().threshold, 0.0f) << "blend children sorted by threshold";
    // The flag comes from the key being present: Jump's way back to Idle gives an exitTime, while
    // Idle's way to Move has only a condition.
    EXPECT_EQ(base.states[2].transitions[0].hasExitTime, true);
    EXPECT_EQ(base.states[0].transitions[0].hasExitTime, false);
}

TEST(AnimFiles, BadControllersAreRefusedWithFileAndPath) {
    // A valid list of states to join into the rows about defaultState, so the unknown name is the
    // only thing wrong in them.
    const std::string states = R"("states": [{"name": "A", "clip": "Assets/A.anim"}])";
    // The text is a std::string here because some rows are joined from pieces. Some rows also hold
    // a second fault and so fix the order of checks: a bad parameter is reported before the empty
    // layers beside it, and a clip next to a blend before the empty blend is read.
    struct Row {
        std::string text;
        const char* message;
    } rows[] = {
        {"{}", "$: missing \"layers\""},
        {R"({"layers": []})", "$.layers: expected a non-empty array of layers"},
        {R"({"layers": [{"name": "L", "states": []}]})", "$.layers[0].states: expected a non-empty array of states"},
        {R"({"layers": [{"name": "L", "defaultState": "B", )" + states + "}]}",
         "$.layers[0].defaultState: unknown state \"B\""},
        // A line break in a quoted name is written out: the error stays one line.
        {R"({"layers": [{"name": "L", "defaultState": "B\n\t", )" + states + "}]}",
         "$.layers[0].defaultState: unknown state \"B\\n\\t\""},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "Z", "exitTime": 1}]}]}]})",
         "$.layers[0].states[0].transitions[0].to: unknown state \"Z\""},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "P", "mode": "If"}]}]}]}]})",
         "$.layers[0].states[0].transitions[0].conditions[0].parameter: unknown parameter \"P\""},
        {R"({"parameters": [{"name": "S", "type": "Float"}], "layers": [{"name": "L", "states": [{"name": "A", "blend": {"parameter": "S", "children": []}}]}]})",
         "$.layers[0].states[0].blend.children: a blend needs at least one child"},
        {R"({"parameters": [{"name": "S", "type": "Vector"}], "layers": []})",
         "$.parameters[0].type: expected \"Float\", \"Int\", \"Bool\" or \"Trigger\""},
        {R"({"parameters": [{"name": "S", "type": "Int", "default": 1.5}], "layers": []})",
         "$.parameters[0].default: expected a 32-bit integer"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "speed": 1e10}]}]})",
         "$.layers[0].states[0].speed: must be a finite number"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A"}, {"name": "A"}]}]})",
         "$.layers[0].states[1].name: a second state \"A\""},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})",
         "$.layers[0].states[0].transitions[0]: a transition needs an exit time or a condition"},
        {R"({"parameters": [{"name": "B", "type": "Bool"}], "layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "B", "mode": "Greater"}]}]}]}]})",
         "$.layers[0].states[0].transitions[0].conditions[0].mode: does not fit the parameter's type"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "clip": "Assets/A.anim", "blend": {}}]}]})",
         "$.layers[0].states[0]: a state plays a \"clip\" or a \"blend\", not both"},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_EQ(RuntimeAnimatorController::Parse(r.text, "Assets/Anim/Bad.controller", error), nullptr) << r.text;
        // Only the first fault found is reported, after the file's name and with the full path to
        // the offending value, so the match can be exact.
        EXPECT_EQ(error, std::string("Failed to load \"Assets/Anim/Bad.controller\": ") + r.message) << r.text;
    }
}

} // namespace
