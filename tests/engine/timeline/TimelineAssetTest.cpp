// Timeline files: what loads, what is refused and with which line, the content tool's check,
// and directors described in scene-object files.
#include <filesystem>

#include "TimelineTestTypes.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/log/Debug.h"
#include "tests/support/Files.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

namespace timelinetest {

namespace {

namespace fs = std::filesystem;

class TimelineFiles : public TimelineFixture {};

// The label merely stands in for a file name in error lines. Parse works on the text it is given,
// so no such file has to exist.
constexpr const char* kLabel = "Assets/Timeline/X.timeline";

// The extra text goes in between the version and the tracks, so it must be empty or begin with a
// comma, as in , "duration": 6.
std::string File(const std::string& tracks, const std::string& extra = "") {
    return R"({"format": "pennacrest-timeline", "version": 1)" + extra + R"(, "tracks": )" + tracks + "}";
}

// The clip starting at 2 is written before the one starting at 0, and the authored length of 6 is
// longer than the last clip's end, so neither file order nor a computed length could pass for the
// right result.
TEST_F(TimelineFiles, AWholeFileLoadsWithEveryClipField) {
    std::string error;
    auto a = TimelineAsset::Parse(File(R"([{"type": "GroupTrack", "name": "Props", "children": [
        {"type": "ActivationTrack", "name": "Near", "muted": true, "postPlaybackState": 1, "clips": [
          {"start": 2, "duration": 1.5, "clipIn": 0.5, "timeScale": 2, "easeIn": 0.25, "easeOut": 0.5,
           "preExtrapolation": "Hold", "postExtrapolation": "PingPong", "displayName": "On",
           "asset": {"type": "ActivationPlayableAsset"}},
          {"start": 0, "duration": 1, "asset": {"type": "ActivationPlayableAsset"}}]}]}])",
                                       R"(, "duration": 6)"),
                                  kLabel, error);
    ASSERT_TRUE(a) << error;
    EXPECT_DOUBLE_EQ(a->duration(), 6.0);
    auto* near = dynamic_cast<ActivationTrack*>(a->FindTrack("Props/Near"));
    ASSERT_NE(near, nullptr);
    EXPECT_TRUE(near->muted);
    // The file gives this state as the number 1, so the enum's numeric values are part of the file
    // format and can't be reordered freely.
    EXPECT_EQ(near->postPlaybackState, ActivationTrack::PostPlaybackState::Inactive);
    ASSERT_EQ(near->GetClips().size(), 2u);
    EXPECT_DOUBLE_EQ(near->GetClips()[0]->start, 0.0) << "clips are kept in start order";
    const TimelineClip& c = *near->GetClips()[1];
    // The end is 2 + 1.5 = 3.5. The clip's clipIn of 0.5 and timeScale of 2 affect what it plays,
    // not how long it lies on the timeline.
    EXPECT_DOUBLE_EQ(c.end(), 3.5);
    EXPECT_DOUBLE_EQ(c.clipIn, 0.5);
    EXPECT_DOUBLE_EQ(c.timeScale, 2.0);
    EXPECT_DOUBLE_EQ(c.easeIn, 0.25);
    EXPECT_DOUBLE_EQ(c.easeOut, 0.5);
    EXPECT_EQ(c.preExtrapolation, ClipExtrapolation::Hold);
    EXPECT_EQ(c.postExtrapolation, ClipExtrapolation::PingPong);
    EXPECT_EQ(c.displayName, "On");
    // The back pointer must name the track inside the group, the same object that FindTrack
    // returned.
    EXPECT_EQ(c.parentTrack, near);
    EXPECT_NE(dynamic_cast<ActivationPlayableAsset*>(c.asset.get()), nullptr);
    // Without "duration" the last clip's end is the length.
    auto b = TimelineAsset::Parse(File(R"([{"type": "LogTrack", "name": "T", "clips": [
        {"start": 1, "duration": 2.5, "asset": {"type": "LogClip"}}]}])"),
                                  kLabel, error);
    ASSERT_TRUE(b) << error;
    // Without an authored length it is 1 + 2.5 = 3.5, the end of the clip and not just its
    // duration.
    EXPECT_DOUBLE_EQ(b->duration(), 3.5);
}

// These messages are meant to lead an author to the spot: track path, clip number, asset type,
// then member or field, as deep as the fault lies. A change to the wording or to the order of the
// loader's checks shows up here.
TEST_F(TimelineFiles, BadFilesGiveOneLineNamingTrackClipAndMember) {
    struct Case {
        std::string text;
        const char* expected;  // the whole line after the file name
    };
    // This opens a group, a track and a first good clip and leaves the brackets open for the row
    // to finish. The bad clip is therefore reported as clip 2, which shows that clips are counted
    // from 1, and the track appears with its group as "Props/Near".
    const std::string clipOf = R"([{"type": "GroupTrack", "name": "Props", "children": [{"type": "LogTrack", "name": "Near", "clips": [
        {"start": 0, "duration": 1, "asset": {"type": "LogClip"}}, )";
    // The number 1e999 is too large for a double and is refused as malformed JSON before the range
    // check on "duration" could see it. An asset that is null gives the same message as one left
    // out. A track type used as a clip asset is reported as unknown, while a real asset type on
    // the wrong track is reported as not accepted.
    const Case cases[] = {
        {File(clipOf + R"({"start": 1, "duration": 1, "asset": {"type": "LogClip", "textId": 3}}]}]}])"),
         R"(track "Props/Near", clip 2, asset "LogClip": unknown member "textId" of type "LogClip")"},
        {"{\"format\": ", "malformed JSON"},
        {File(R"([{"type": "Imaginary", "name": "T"}])"), R"(track "T": unknown track type "Imaginary")"},
        {File(R"([{"type": "AnimationTrack", "name": "Walk"}])"),
         R"(track "Walk": track type "AnimationTrack" is not supported by this engine)"},
        {File(R"([{"type": "AudioTrack", "name": "Music"}])"), R"(track type "AudioTrack" is not supported by this engine)"},
        {File(R"([{"type": "SignalTrack", "name": "Cues"}])"), R"(track type "SignalTrack" is not supported by this engine)"},
        {File(R"([{"type": "ActivationTrack", "name": "A", "clips": [{"duration": 1, "asset": {"type": "LogClip"}}]}])"),
         R"(track "A", clip 1, asset "LogClip": track type "ActivationTrack" does not accept clips of type "LogClip")"},
        {File(R"([{"type": "LogTrack", "name": "T", "clips": [{"duration": 1, "asset": {"type": "ActivationTrack"}}]}])"),
         R"(track "T", clip 1, asset "ActivationTrack": unknown clip asset type "ActivationTrack")"},
        {File(R"([{"type": "LogTrack", "name": "T", "clips": [{"start": -1, "duration": 1, "asset": {"type": "LogClip"}}]}])"),
         R"(track "T", clip 1: "start" must be a finite number of at least 0)"},
        {File(R"([{"type": "LogTrack", "name": "T", "clips": [{"duration": 1e999, "asset": {"type": "LogClip"}}]}])"),
         "malformed JSON"},
        {File(R"([{"type": "LogTrack", "name": "T", "clips": [{"duration": 1, "timeScale": -2, "asset": {"type": "LogClip"}}]}])"),
         R"(track "T", clip 1: "timeScale" must be a finite number of at least 0)"},
        {File(R"([{"type": "LogTrack", "name": "T", "clips": [{"duration": "long", "asset": {"type": "LogClip"}}]}])"),
         R"(track "T", clip 1: "duration" must be a number)"},
        {File(R"([{"type": "LogTrack", "name": "T", "clips": [{"duration": 1, "asset": null}]}])"),
         R"(track "T", clip 1: a clip needs an "asset")"},
        {File(R"([{"type": "LogTrack", "name": "T", "clips": [{"duration": 1}]}])"), R"(track "T", clip 1: a clip needs an "asset")"},
        {File(R"([{"type": "LogTrack", "name": "T", "children": []}])"),
         R"(track "T": "children" are only allowed in a GroupTrack)"},
        {File(R"([{"type": "LogTrack", "name": "T", "clips": [{"duration": 1, "preExtrapolation": "Sideways", "asset": {"type": "LogClip"}}]}])"),
         R"(track "T", clip 1: "preExtrapolation" must be one of None, Hold, Loop, PingPong, Continue)"},
        {File(R"([{"type": "LogTrack", "name": "T", "clips": [{"duration": 1, "asset": {"type": "LogClip", "caps": "all"}}]}])"),
         R"(track "T", clip 1, asset "LogClip", member "caps": expected an integer)"},
        {File(R"([{"type": "LogTrack", "name": "T", "clips": [{"duration": 1, "asset": {"type": "LogClip", "target": {"exposedName": "x"}}}]}])"),
         R"(asset "LogClip", member "target", field "exposedName": expected an integer)"},
        {File("[]", R"(, "duration": -3)"), R"("duration" must be a finite number of at least 0)"},
        {R"({"format": "other", "tracks": []})", R"("format" must be "pennacrest-timeline")"},
        {R"({"tracks": []})", R"("format" is missing)"},
        {File("[]", R"(, "loop": true)"), R"(unknown key "loop" (expected format, version, duration, tracks))"},
        // Line breaks in quoted names are written out, so the error stays one line.
        {File(R"([{"type": "Ev\ntTrack", "name": "T\r\u0001"}])"), R"(track "T\r\x01": unknown track type "Ev\ntTrack")"},
        {File(R"([{"type": "LogTrack", "name": "T", "clips": [{"duration": 1, "asset": {"type": "LogClip", "te\nxt": 1}}]}])"),
         R"(unknown member "te\nxt" of type "LogClip")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(TimelineAsset::Parse(c.text, kLabel, error));
        // A result of 0 from rfind with position 0 means that the error begins with this text, so
        // the file name must come first.
        EXPECT_EQ(error.rfind(std::string("Failed to load \"") + kLabel + "\": ", 0), 0u) << error;
        // The expected text may be any part of the line, which is why some rows leave out the
        // leading track name.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // JSON turns the \n in a quoted name into a real line break, and the loader has to write
        // it out again as two characters. One that slipped through would split the message in two.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

// Runs the packing tool as a separate process in three rounds: good content, content with one bad
// file, and content whose prefab is missing. The first result is read back through the engine's
// own loader, so both sides must agree on the format.
TEST_F(TimelineFiles, TheContentToolPacksGoodFilesAndRefusesBadOnesWithTheLoadersLine) {
    testsupport::TempDir tmp("pennacrest-timeline-");
    const fs::path content = tmp.path() / "content";
    const std::string good = File(R"([{"type": "ActivationTrack", "name": "Beacon", "clips": [
        {"start": 1, "duration": 2, "asset": {"type": "ActivationPlayableAsset"}}]},
        {"type": "ControlTrack", "name": "Spawn", "clips": [
        {"start": 0, "duration": 1, "asset": {"type": "ControlPlayableAsset", "prefabGameObject": "Assets/Prefabs/Spark.prefab"}}]}])");
    testsupport::WriteFile(content / "Assets/Timeline/Beacons.timeline", good);
    testsupport::WriteFile(content / "Assets/Prefabs/Spark.prefab", R"({"name": "Spark"})");
    // Timeline and prefab go into separate bundles, so the reference between them has to be
    // resolved across bundles.
    testsupport::WriteFile(content / "bundles.json",
                           R"({"bundles": {"timeline": ["Assets/Timeline/**"], "prefabs": ["Assets/Prefabs/**"]}})");
    // The macro must be a string literal, because it is joined to the path by placing the two next
    // to each other.
    const std::string pack = PENNACREST_BINARY_DIR "/bin/pennacrest-pack";
    int status = 0;
    // Standard error is merged into the output, so a failing run shows its message in the
    // assertion and the later comparisons see the complete text.
    std::string out = testsupport::Shell(pack + " bundles " + testsupport::Quote(content.string()) + " " +
                                             testsupport::Quote((tmp.path() / "out").string()) + " 2>&1",
                                         &status);
    ASSERT_EQ(status, 0) << out;

    // The real loader reads it back from the bundle, named by its file.
    AssetBundle* prefabs = AssetBundle::LoadFromFile((tmp.path() / "out/prefabs").string());
    // The prefab bundle is loaded ahead of this one, so the template is already there when the
    // timeline's reference to it is checked below.
    AssetBundle* bundle = AssetBundle::LoadFromFile((tmp.path() / "out/timeline").string());
    ASSERT_NE(bundle, nullptr);
    ASSERT_NE(prefabs, nullptr);
    auto* asset = bundle->LoadAsset<TimelineAsset>("Beacons");
    ASSERT_NE(asset, nullptr);
    // The asset gets its name from the file, Beacons.timeline without the extension; the JSON has
    // no name of its own.
    EXPECT_EQ(asset->name(), "Beacons");
    ASSERT_EQ(asset->outputs().size(), 2u);
    EXPECT_EQ(asset->outputs()[0].streamName, "Beacon");
    // The two clips end at 1 + 2 = 3 and 0 + 1 = 1, and the later end gives the length.
    EXPECT_DOUBLE_EQ(asset->duration(), 3.0);
    auto* control = dynamic_cast<ControlPlayableAsset*>(asset->FindTrack("Spawn")->GetClips()[0]->asset.get());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->prefabGameObject.path, "Assets/Prefabs/Spark.prefab");
    EXPECT_NE(control->prefabGameObject.As<GameObject>(), nullptr) << "the reference resolves to the loaded template";
    // Both bundles are unloaded before the next rounds. The bundle, asset and control pointers
    // from above are not used after this line.
    AssetBundle::UnloadAllAssetBundles(true);

    // A bad file: the tool prints the loader's line and writes nothing.
    const std::string bad = File(R"([{"type": "ActivationTrack", "name": "Beacon", "clips": [
        {"start": 1, "duration": 2, "asset": {"type": "ActivationPlayableAsset", "colour": 1}}]}])");
    // The good timeline stays in place beside the broken one, so this round also shows that a
    // single bad file makes the whole run fail.
    testsupport::WriteFile(content / "Assets/Timeline/Broken.timeline", bad);
    std::string expected;
    // The expected line comes from the loader itself, given the same path relative to the content
    // folder. The test thus holds the tool to the loader's message without repeating its wording.
    EXPECT_FALSE(TimelineAsset::Parse(bad, "Assets/Timeline/Broken.timeline", expected));
    // A new output folder is used, since the first one exists already and could not show that
    // nothing was written.
    const fs::path out2 = tmp.path() / "out2";
    out = testsupport::Shell(pack + " bundles " + testsupport::Quote(content.string()) + " " + testsupport::Quote(out2.string()) +
                                 " 2>&1",
                             &status);
    EXPECT_NE(status, 0);
    // The whole output is compared, so the tool may print its own prefix and that one line, and
    // nothing else.
    EXPECT_EQ(out, "pennacrest-pack: " + expected + "\n");
    EXPECT_FALSE(fs::exists(out2));
    // A missing referenced asset is refused like in other JSON assets.
    fs::remove(content / "Assets/Timeline/Broken.timeline");
    // With the broken file removed, the missing prefab is the fault left to report. Another prefab
    // takes its place below, so the prefab pattern in bundles.json still matches a file.
    fs::remove(content / "Assets/Prefabs/Spark.prefab");
    testsupport::WriteFile(content / "Assets/Prefabs/Other.prefab", R"({"name": "Other"})");
    out = testsupport::Shell(pack + " bundles " + testsupport::Quote(content.string()) + " " + testsupport::Quote(out2.string()) +
                                 " 2>&1",
                             &status);
    EXPECT_NE(out.find("Assets/Timeline/Beacons.timeline: references missing asset Assets/Prefabs/Spark.prefab"),
              std::string::npos)
        << out;
}

// Object paths in the file start with the root's own name, as in "Stage/Lamp". They have to become
// links to objects in the loaded template, and then to the matching objects in a copy.
TEST_F(TimelineFiles, DirectorsInSceneFilesKeepBindingsAndReferencesAsRecords) {
    std::string error;
    Ref<GameObject> t = SceneObjectFile::ParseTemplate(R"({"name": "Stage", "components": [
        {"type": "PlayableDirector", "playOnAwake": false, "extrapolationMode": 1, "initialTime": 0.5,
         "bindings": [{"track": "Lights/Lamp", "object": "Stage/Lamp"}, {"track": "Other"}],
         "references": [{"id": 17, "object": "Stage/Lamp"}]}],
      "children": [{"name": "Lamp"}]})",
                                                       "Stage.prefab", &error);
    ASSERT_TRUE(t) << error;
    auto* d = t->GetComponent<PlayableDirector>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->extrapolationMode, DirectorWrapMode::Loop);
    // A binding without an object is kept as a record with an empty object instead of being
    // dropped, so the list has two entries and the order of the file.
    ASSERT_EQ(d->bindings.size(), 2u);
    EXPECT_EQ(d->bindings[0].object.get(), t->transform()->Find("Lamp")->gameObject());
    EXPECT_FALSE(d->bindings[1].object);
    // Lamp lies inside the copied hierarchy, so both the binding and the reference must point to
    // the copy's Lamp. If they still pointed into the template, a playing copy would switch the
    // template's objects.
    Ref<GameObject> copy = Object::Instantiate(t);
    auto* dc = copy->GetComponent<PlayableDirector>();
    GameObject* copiedLamp = copy->transform()->Find("Lamp")->gameObject();
    EXPECT_EQ(dc->bindings[0].object.get(), copiedLamp) << "retargeted into the copy";
    EXPECT_EQ(dc->references[0].id, 17);
    bool valid = false;
    // Looks the id up through the director as a clip would, which checks that the copied record
    // works and not just that it is present.
    EXPECT_EQ(dc->GetReferenceValue(17, valid), copiedLamp);
    EXPECT_DOUBLE_EQ(dc->initialTime, 0.5);

    // The capture lasts to the end of the test and so covers the failing parse below.
    ScopedLogCapture log;
    EXPECT_FALSE(SceneObjectFile::ParseTemplate(R"({"name": "S", "components": [
        {"type": "PlayableDirector", "bindings": [{"track": 3}]}]})",
                                                "Bad.prefab", &error));
    // Entries in a component's list are counted from 0 here, unlike the clips in timeline errors,
    // which are counted from 1.
    EXPECT_NE(error.find(R"(component "PlayableDirector", member "bindings"[0], field "track": expected a string)"),
              std::string::npos)
        << error;
}

} // namespace

} // namespace timelinetest
