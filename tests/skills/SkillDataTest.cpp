// Skill data files: the records' defaults, the reader's rules (keys by name, unknown keys,
// nulls, skipped kinds never parsed), refusals with their key paths, loading by name with
// its cache, and the writer's stored form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "skills/SkillData.h"
#include "tests/support/TempDir.h"

using nlohmann::json;

namespace {

// The stored form of one definition: {"type": kind, "JsonObj": text}.
json Conv(int type, const json& record) { return json{{"type", type}, {"JsonObj", record.dump()}}; }

// The check is an EXPECT because gtest's ASSERT macros only work in functions that return void.
// After a refusal the caller therefore gets a null pointer.
std::shared_ptr<SkillData> ParseOk(const std::string& text) {
    std::string error;
    auto data = SkillData::Parse(text, error);
    EXPECT_TRUE(data) << error;
    return data;
}

std::string ParseError(const std::string& text) {
    std::string error;
    auto data = SkillData::Parse(text, error);
    EXPECT_FALSE(data) << "accepted: " << text;
    return error;
}

// Reads in binary mode so that bytes and line ends arrive unchanged. A file that cannot be opened
// gives an empty string, which the caller has to check for.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SkillDataRecords, DefaultsAsDeclared) {
    SkillData d;
    EXPECT_EQ(d.pauseMatchTime, -1);
    EXPECT_EQ(d.maxLifeTime, 0);
    BulletDefine b;
    EXPECT_EQ(b.eType, SkillElemType::Bullet);
    EXPECT_EQ(b.time, 1);
    EXPECT_EQ(b.speedStart, 10);
    EXPECT_EQ(b.maxDegreesDelta, 10);
    EXPECT_FLOAT_EQ(b.colliderSize.x, 0.1f);
    EXPECT_FLOAT_EQ(b.colliderSize.z, 0.5f);
    EXPECT_EQ(b.sourceType, TargetType::Sponsor);
    EXPECT_EQ(b.effectTarget, EffectTarget::Enermy);
    EXPECT_EQ(b.targetSelectoin, TargetSelectoin::Enemy);
    ColliderDefine c;
    EXPECT_EQ(c.maxCount, 1);
    EXPECT_TRUE(c.collideImme);
    ElementEmitterDefine e;
    EXPECT_DOUBLE_EQ(e.minRadiu, 0.1);
    EXPECT_TRUE(e.resetDegPerEmitter);
    LineCasterDefine l;
    EXPECT_DOUBLE_EQ(l.perUVLength, 3);
    EXPECT_DOUBLE_EQ(l.rollLimit, 0.5);
    AnimationDefine a;
    EXPECT_DOUBLE_EQ(a.fadeTime, 0.05);
    MoveDefine m;
    EXPECT_DOUBLE_EQ(m.moveSpeed, 5);
    EffectDefine bind;
    EXPECT_EQ(bind.scale.x, 1);
    // A rotation that was never set has w at 0, which differs from the identity rotation, where w
    // is 1.
    EXPECT_EQ(bind.rotation.w, 0);
    SCDataBase base;
    EXPECT_TRUE(base.deleteWhenBreak);
    EXPECT_EQ(SCDataEffect().eoType, SCType::Effect);
    EXPECT_EQ(SCDataAudio().eoType, SCType::Audio);
}

TEST(SkillDataRecords, EnumerationValuesAreTheFileIntegers) {
    // Files store these numbers, not the names. Renumbering a value would make existing files load
    // as something else, so a new value must not shift the others.
    EXPECT_EQ(static_cast<int>(SkillElemType::ElementEmitter), 10);
    EXPECT_EQ(static_cast<int>(TargetType::None), 100);
    EXPECT_EQ(static_cast<int>(EffectTarget::Master), 8);
    EXPECT_EQ(static_cast<int>(AnimationTriggerName::roll), 13);
    EXPECT_EQ(static_cast<int>(SCType::Audio), 16);
    EXPECT_EQ(static_cast<int>(BulletFeature::Slant), 256);
    EXPECT_EQ(static_cast<int>(TargetMode::Noraml), 0);
    EXPECT_EQ(engine::EnumName(SkillEventType::BakeMesh), "BakeMesh");
    EXPECT_EQ(engine::EnumName(TargetSelectoin::All), "All");
}

TEST(SkillDataRead, KeysByNameUnknownIgnoredNullsKeepDefaults) {
    auto d = ParseOk(R"({"converters": [], "unknown": {"deep": [1]}, "maxLifeTime": 0.3,
                        "pauseMatchTime": null, "name": "a", "canMove": true})");
    EXPECT_EQ(d->name, "a");
    // The exact comparison holds only for a double; a pass through float would give about
    // 0.30000001.
    EXPECT_EQ(d->maxLifeTime, 0.3);  // kept as the file's double
    EXPECT_EQ(d->pauseMatchTime, -1);
    EXPECT_TRUE(d->canMove);
    EXPECT_TRUE(d->defines.empty());
}

TEST(SkillDataRead, PauseMatchTimeAbsentStaysMinusOne) {
    EXPECT_EQ(ParseOk(R"({"name": "x"})")->pauseMatchTime, -1);
}

TEST(SkillDataRead, SkippedKindsAreNeverParsed) {
    // Kind 3 has no record type, nor have kinds above 10 or below 0: their text is never read,
    // so a broken JsonObj there is no error.
    const json file = {{"converters", json::array({json{{"type", 3}, {"JsonObj", "{not json"}},
                                                    json{{"type", 11}, {"JsonObj", "[1,"}},
                                                    json{{"type", -1}, {"JsonObj", "x"}},
                                                    Conv(6, {{"miscType", 1}})})}};
    auto d = ParseOk(file.dump());
    ASSERT_EQ(d->defines.size(), 1u);
    EXPECT_EQ(d->defines[0]->eType, SkillElemType::Misc);
    EXPECT_EQ(static_cast<MiscDefine&>(*d->defines[0]).miscType, MiscType::CameraFocus);
    EXPECT_TRUE(ParseOk(R"({"converters": [{"type": 3, "JsonObj": "{}"}]})")->defines.empty());
}

TEST(SkillDataRead, TheConvertersKindWinsOverTheTextsOwn) {
    // A line-caster converter whose text claims to be an event (found by the fuzzer): the
    // record is a line caster and says so, so the runtime never reads it as another kind.
    const json bind = {{"eType", 8}, {"scConverters", {Conv(2, {{"eoType", 16}, {"assetPath", "fx/a"}})}}};
    auto d = ParseOk(json{{"converters", {Conv(7, {{"eType", 8}, {"eventType", 3}}), Conv(0, bind)}}}.dump());
    ASSERT_EQ(d->defines.size(), 2u);
    // Both the class and the eType field are checked. Code that picks a static_cast by eType, as
    // these tests do, needs the two to agree.
    EXPECT_NE(dynamic_cast<LineCasterDefine*>(d->defines[0].get()), nullptr);
    EXPECT_EQ(d->defines[0]->eType, SkillElemType::LineRenderer);
    EXPECT_EQ(d->defines[1]->eType, SkillElemType::Bind);
    const auto& fx = static_cast<ElementDefine&>(*d->defines[1]).compontentDatas.at(0);
    // The same rule holds one level down: converter kind 2 makes an effect although its text says
    // 16, the audio kind.
    EXPECT_EQ(fx->eoType, SCType::Effect);
    const std::string text = d->ToText();
    EXPECT_EQ(ParseOk(text)->ToText(), text);
}

TEST(SkillDataRead, DelayMissingAndTinyBothLoad) {
    // A missing delay reads as 0, while 0.0005 is kept as it is and not rounded down to it.
    auto d = ParseOk(json{{"converters", {Conv(0, json::object()), Conv(0, {{"delay", 0.0005}})}}}.dump());
    ASSERT_EQ(d->defines.size(), 2u);
    EXPECT_EQ(d->defines[0]->delay, 0);
    EXPECT_EQ(d->defines[1]->delay, 0.0005);
}

TEST(SkillDataRead, ChildrenThreeLevelsDeepKeepBornTypeAndOrder) {
    // The records are built from the inside out, since each Conv call turns the finished inner
    // record into text. A bornType of 1 reads back as OnHit and 2 as OnDestroy.
    const json leafA = {{"bornType", 2}, {"eType", 8}, {"eventType", 3}};
    const json leafB = {{"bornType", 1}, {"eType", 6}};
    const json mid = {{"bornType", 1}, {"eType", 2}, {"converters", {Conv(8, leafA), Conv(6, leafB)}}};
    const json top = {{"eType", 0}, {"converters", {Conv(2, mid)}}};
    auto d = ParseOk(json{{"converters", {Conv(0, top)}}}.dump());
    ASSERT_EQ(d->defines.size(), 1u);
    const auto& m = d->defines[0]->subDefine;
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]->bornType, BornType::OnHit);
    ASSERT_EQ(m[0]->subDefine.size(), 2u);
    EXPECT_EQ(m[0]->subDefine[0]->bornType, BornType::OnDestroy);
    EXPECT_EQ(m[0]->subDefine[0]->eType, SkillElemType::Event);
    EXPECT_EQ(static_cast<EventDefine&>(*m[0]->subDefine[0]).eventType, SkillEventType::BakeMesh);
    EXPECT_EQ(m[0]->subDefine[1]->bornType, BornType::OnHit);
    EXPECT_TRUE(m[0]->converters.empty() == false);  // the stored form stays as read
}

TEST(SkillDataRead, ComponentsEffectThenAudioOthersDropped) {
    // Kinds 2 and 16 make an effect and an audio component. Kind 7 is dropped without its text
    // being read, otherwise the broken JSON would refuse the whole file.
    const json bind = {{"scConverters",
                        {Conv(2, {{"assetPath", "fx/a"}, {"maxLifeTime", 0.3}, {"modifyRendereTag", true}}),
                         Conv(16, {{"audioName", "sfx/hit"}}), json{{"type", 7}, {"JsonObj", "{broken"}}}}};
    auto d = ParseOk(json{{"converters", {Conv(0, bind)}}}.dump());
    auto& e = static_cast<ElementDefine&>(*d->defines[0]);
    ASSERT_EQ(e.compontentDatas.size(), 2u);
    // Stored components are cleared once they have been turned into records, unlike the converters
    // of child definitions, which are kept as read.
    EXPECT_TRUE(e.scConverters.empty());
    auto* fx = dynamic_cast<SCDataEffect*>(e.compontentDatas[0].get());
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->assetPath, "fx/a");
    EXPECT_EQ(fx->maxLifeTime, 0.3);
    EXPECT_TRUE(fx->modifyRendereTag);
    auto* au = dynamic_cast<SCDataAudio*>(e.compontentDatas[1].get());
    ASSERT_TRUE(au);
    EXPECT_EQ(au->audioName, "sfx/hit");
}

TEST(SkillDataRead, PythonWrittenFile) {
    // json.dumps output: shuffled keys, "\/" escapes, \u escapes with a surrogate pair.
    const std::string text = ReadFile(std::filesystem::path(PENNACREST_SOURCE_DIR) / "tests/skills/fixtures/python_skill.json");
    // Stops at a fixture that was not found, which would otherwise show up as the parser's error
    // for an empty file.
    ASSERT_FALSE(text.empty());
    auto d = ParseOk(text);
    // The literal is split after \xA9 because a hex escape takes in every hex digit that follows
    // it, and the letter c is one.
    EXPECT_EQ(d->name, "python/\xC3\xA9" "clair");
    EXPECT_EQ(d->freezeTimeMin, 0.3);
    EXPECT_EQ(d->maxLifeTime, 1.5);
    ASSERT_EQ(d->defines.size(), 1u);
    auto& bind = static_cast<EffectDefine&>(*d->defines[0]);
    EXPECT_EQ(bind.sourceBoneName, "Point_Head");
    EXPECT_TRUE(bind.attach);
    EXPECT_FLOAT_EQ(bind.offset.y, 1.25f);
    ASSERT_EQ(bind.compontentDatas.size(), 2u);
    EXPECT_EQ(static_cast<SCDataEffect&>(*bind.compontentDatas[0]).assetPath, "Assets/Effects/spark.prefab");
    ASSERT_EQ(bind.subDefine.size(), 1u);
    auto& ev = static_cast<EventDefine&>(*bind.subDefine[0]);
    // The surrogate pair has to become one character of four UTF-8 bytes, F0 9F 94 A5, and not two
    // of three bytes each. The space after it also ends the last hex escape.
    EXPECT_EQ(ev.stringValue, "\xE7\x81\xAB\xF0\x9F\x94\xA5 fire");
    EXPECT_EQ(ev.floatValue, 0.1);
}

// The three bytes EF BB BF at the front are passed over, so a file saved with a byte order mark
// reads like one without.
TEST(SkillDataRead, BomIsAccepted) { EXPECT_EQ(ParseOk("\xEF\xBB\xBF{\"name\": \"b\"}")->name, "b"); }

// Each refused input and the start of the one error line it gives.
TEST(SkillDataRead, BadInputIsRefusedWithTheKeyPath) {
    const json deepBad = {{"converters", {Conv(0, {{"converters", {json{{"type", 8}, {"JsonObj", "{\"time\": \"x\"}"}}}}})}}};
    // Only the start of each message is listed, since the rest of a syntax error is the JSON
    // library's own wording. The large numbers sit just outside what is accepted: 1e39 fits a
    // double but not a float, whose largest value is about 3.4e38, and is refused although the
    // field is kept as a double. 4294967296 is 2 to the power 32, which would turn into kind 0 if
    // it were cut to 32 bits, and 3000000000 is above the int limit of 2147483647.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "empty file"},
        {"  \n", "empty file"},
        {"[1, 2]", "top level: expected a JSON object"},
        {"{\"maxLifeTime\": 1e999}", "number overflow"},  // found by the fuzzer: thrown, not refused
        {"{\"name\": ", "parse error at line 1"},
        {R"({"name": 3})", "name: expected a string"},
        {R"({"canMove": 1})", "canMove: expected true or false"},
        {R"({"maxLifeTime": "1"})", "maxLifeTime: expected a finite float"},
        {R"({"maxLifeTime": 1e39})", "maxLifeTime: expected a finite float"},
        {R"({"converters": {}})", "converters: expected an array"},
        {R"({"converters": [3]})", "converters[0]: expected an object"},
        {R"({"converters": [{"type": 1.5}]})", "converters[0].type: expected an int"},
        {R"({"converters": [{"type": 4294967296}]})", "converters[0].type: expected an int"},
        {R"({"converters": [{"type": 0, "JsonObj": 5}]})", "converters[0].JsonObj: expected a string"},
        {R"({"converters": [{"type": 1, "JsonObj": "{}"}, {"type": 0, "JsonObj": "{bad"}]})", "converters[1].JsonObj: "},
        {R"({"converters": [{"type": 0, "JsonObj": "[]"}]})", "converters[0].JsonObj: expected a JSON object"},
        {R"({"converters": [{"type": 1, "JsonObj": "{\"maxCount\": 3000000000}"}]})", "converters[0].JsonObj.maxCount: expected an int"},
        {R"({"converters": [{"type": 0, "JsonObj": "{\"offset\": {\"x\": \"1\"}}"}]})", "converters[0].JsonObj.offset: x: expected a finite float"},
        {R"({"converters": [{"type": 0, "JsonObj": "{\"scConverters\": [{\"type\": 2, \"JsonObj\": \"{\\\"maxLifeTime\\\": true}\"}]}"}]})",
         "converters[0].JsonObj.scConverters[0].JsonObj.maxLifeTime: expected a finite float"},
        {deepBad.dump(), "converters[0].JsonObj.converters[0].JsonObj.time: expected a finite float"},
    };
    for (const auto& c : cases) {
        const std::string error = ParseError(c.text);
        // Searching backwards from position 0 can match only at the very start, so comparing the
        // result with 0 makes this a starts-with test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "input: " << c.text << "\nerror: " << error;
    }
}

TEST(SkillDataRead, DeepNestingLoads) {
    // Each level escapes the one inside it again, so the text doubles per level: twelve levels
    // are a large but real file.
    auto nest = [](int levels) {
        // The innermost record carries the number of levels, so that the walk below can prove it
        // reached the end. For 12 levels the loop wraps it 11 times, and the last Conv puts the
        // outermost record into the file.
        json d = {{"miscFloat", levels}};
        for (int i = 1; i < levels; ++i) d = json{{"bornType", 1}, {"converters", {Conv(6, d)}}};
        return json{{"converters", {Conv(6, d)}}}.dump();
    };
    auto d = ParseOk(nest(12));
    const EBaseDefine* at = d->defines.at(0).get();
    int depth = 1;
    while (!at->subDefine.empty()) {
        at = at->subDefine[0].get();
        ++depth;
    }
    EXPECT_EQ(depth, 12);
    EXPECT_EQ(static_cast<const MiscDefine*>(at)->miscFloat, 12);
}

TEST(SkillDataWrite, StoredFormInDeclarationOrderAndRoundTrip) {
    SkillData d;
    d.name = "w";
    d.maxLifeTime = 0.3;
    auto bind = std::make_shared<EffectDefine>();
    bind->sourceBoneName = "Point_Head";
    auto fx = std::make_shared<SCDataEffect>();
    fx->assetPath = "fx/a";
    bind->compontentDatas.push_back(fx);
    auto ev = std::make_shared<EventDefine>();
    ev->bornType = BornType::OnHit;
    bind->subDefine.push_back(ev);
    d.defines.push_back(bind);
    // The ordered_json type keeps keys in the order they were written, while plain json sorts
    // them, so only this form can show the declaration order.
    const nlohmann::ordered_json out = d.ToJson();
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "freezeTimeMin", "freezeTimeMax", "canMove", "lookAtTarget",
                                              "breakWhenLostTarget", "maxLifeTime", "autoHitAudio", "pauseMatchTime",
                                              "guideTimeMin", "guideTimeMax", "converters"}));
    const std::string text = d.ToText();
    EXPECT_NE(text.find("\"maxLifeTime\":0.3"), std::string::npos);
    // JsonObj holds text, not an object, so it needs a parse of its own.
    const auto inner = nlohmann::ordered_json::parse(out["converters"][0]["JsonObj"].get<std::string>());
    EXPECT_EQ(inner.begin().key(), "bornType");
    EXPECT_TRUE(inner.contains("compontentDatas"));
    // Child definitions are not written under subDefine, and yet the read below finds one there,
    // because they travel as converters.
    EXPECT_FALSE(inner.contains("subDefine"));
    EXPECT_EQ(inner["compontentDatas"][0].size(), 2u);  // only the base fields
    // Reading the text back and writing it again gives the same bytes.
    auto back = ParseOk(text);
    ASSERT_EQ(back->defines.size(), 1u);
    EXPECT_EQ(back->defines[0]->subDefine.size(), 1u);
    EXPECT_EQ(back->ToText(), text);
}

// Points the application's data path at a temporary folder for each test, so names resolve to
// files that WriteSkill puts there. The old path is saved first and put back in TearDown, before
// the folder member is destroyed. The tests expect exact numbers of file reads, so the cache and
// the read counter have to start empty for each one.
class SkillDataLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataPath_ = engine::Application::dataPath();
        engine::Application::SetDataPath(dir_.path().string());
    }
    void TearDown() override { engine::Application::SetDataPath(dataPath_); }
    void WriteSkill(const std::string& name, const std::string& text) { dir_.Write("Data/SkillData/" + name + ".json", text); }
    engine::ScopedWorld world_;
    testsupport::TempDir dir_{"pennacrest-skills-"};
    std::string dataPath_;
};

TEST_F(SkillDataLoadTest, ReadOnceSharedByName) {
    WriteSkill("Hero/slash", R"({"name": "slash", "maxLifeTime": 1})");
    auto a = LoadSkillData("Hero/slash");
    auto b = LoadSkillData("Hero/slash");
    ASSERT_TRUE(a);
    // Comparing addresses shows that the second call returned the same record; two equal copies
    // would fail here.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(SkillDataFileReads(), 1);
}

TEST_F(SkillDataLoadTest, RefusalsLogAndCacheNothing) {
    engine::ScopedLogCapture log;
    EXPECT_FALSE(LoadSkillData("missing"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Can not find skill data by name:missing"));
    WriteSkill("bad", R"({"converters": [{"type": 0, "JsonObj": "{oops"}]})");
    EXPECT_FALSE(LoadSkillData("bad"));
    const auto errors = log->Texts(engine::LogLevel::Error);
    // One refused file logs two error lines, and the second names the file and the key path. The
    // ASSERT guards the index used next.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("bad.json"), std::string::npos);
    EXPECT_NE(errors[1].find("converters[0].JsonObj: "), std::string::npos);
    // Mended on disk: the next call reads again.
    WriteSkill("bad", R"({"name": "fixed"})");
    auto d = LoadSkillData("bad");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "fixed");
    // The missing name, the broken file and the mended one each count as a read. A cached refusal
    // would leave the count at 2.
    EXPECT_EQ(SkillDataFileReads(), 3);
}

TEST_F(SkillDataLoadTest, NamesNeverLeaveTheFolder) {
    // From Data/SkillData, the name ../../secret would lead exactly to this file, so its refusal
    // cannot be put down to the file being absent.
    dir_.Write("secret.json", R"({"name": "secret"})");
    WriteSkill("ok", "{}");
    engine::ScopedLogCapture log;
    for (const char* name : {"../../secret", "/etc/passwd", "\\x", "a/../../secret", ""}) {
        EXPECT_FALSE(LoadSkillData(name)) << name;
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, std::string("Can not find skill data by name:") + name));
    }
    // A name that is merely missing counts as a read in the test above, so 0 shows that these were
    // turned down before a file was tried.
    EXPECT_EQ(SkillDataFileReads(), 0);
    EXPECT_TRUE(LoadSkillData("ok"));
}

}  // namespace

#include "script/LuaState.h"
#include "script/Bindings.h"
#include "skills/SkillBindings.h"
#include "skills/SkillRecordView.h"

namespace {

TEST(SkillDataView, ScriptsReadTheFileValuesAndCannotWrite) {
    const json bind = {{"sourceBoneName", "Point_Head"}, {"offset", {{"x", 0.5}}},
                       {"scConverters", {Conv(2, {{"assetPath", "fx/a"}, {"maxLifeTime", 0.3}})}},
                       {"converters", {Conv(6, {{"bornType", 1}, {"miscFloat", 0.3}})}}};
    std::string error;
    std::shared_ptr<const SkillData> data =
        SkillData::Parse(json{{"name", "v"}, {"maxLifeTime", 0.3}, {"converters", {Conv(0, bind)}}}.dump(), error);
    ASSERT_TRUE(data) << error;
    script::LuaState state;
    script::BindEngine(state.L());
    BindSkills(state.L());
    // The same record is pushed twice so that the script can check that both globals are one
    // object.
    PushSkillDataView(state.L(), data);
    lua_setglobal(state.L(), "d1");
    PushSkillDataView(state.L(), data);
    lua_setglobal(state.L(), "d2");
    // Lists count from 1 in Lua, so defines[1] is defines[0] in C++. Reading an unknown field
    // gives nil, but writing a known one raises an error with the record and field name; pcall
    // catches it so that its text can be checked. The % in the search pattern makes the hyphen of
    // read-only a plain character.
    EXPECT_NO_THROW(state.DoString(R"(
        assert(d1 == d2, "one object per record")
        assert(d1.name == "v" and d1.maxLifeTime == 0.3 and d1.pauseMatchTime == -1)
        assert(#d1.converters == 1 and d1.converters[1].type == SkillElemType.Bind)
        local b = d1.defines[1]
        assert(b == d1.defines[1])
        assert(tostring(b):find("EffectDefine"))
        assert(b.eType == SkillElemType.Bind and b.sourceType == TargetType.Sponsor)
        assert(b.sourceBoneName == "Point_Head" and math.abs(b.offset.x - 0.5) < 1e-6 and b.scale.y == 1)
        assert(#b.compontentDatas == 1 and b.compontentDatas[1].assetPath == "fx/a")
        assert(b.compontentDatas[1].maxLifeTime == 0.3 and b.compontentDatas[1].eoType == SCType.Effect)
        assert(#b.scConverters == 0)
        local m = b.subDefine[1]
        assert(m.bornType == BornType.OnHit and m.miscFloat == 0.3 and m.miscType == MiscType.CameraShake)
        assert(m.notAField == nil)
        assert(TargetSelectoin.All == 3 and EffectTarget.Enermy == 1 and LineRollType.Forward == 1)
        local ok, err = pcall(function() b.delay = 1 end)
        assert(not ok and err:find("EffectDefine.delay is read%-only"), err)
    )"));
    // Checked from C++ as well, since an error in the script does not by itself prove that the
    // record was left alone.
    EXPECT_EQ(data->defines[0]->delay, 0);
}

}  // namespace
