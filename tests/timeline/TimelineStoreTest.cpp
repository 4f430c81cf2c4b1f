// The binding store: caption files (split, warnings, bad bytes, names, where they are read
// from) and the run-time binding of a packed cutscene in release mode.
#include "CutsceneTestSupport.h"

#include "core/LuaClient.h"
#include "core/LuaConst.h"
#include "engine/render/Camera.h"
#include "resources/SceneObjectGatherer.h"
#include "engine/platform/Application.h"
#include "tests/resources/ResourceHelperTestSupport.h"
#include "tests/support/TempDir.h"

namespace cutscenetest {
namespace {

namespace fs = std::filesystem;
using Strings = std::map<std::string, std::string>;
using Lines = std::vector<std::string>;

// The text is cut at each '|', and a piece counts only if it has exactly one '='. A bad piece is
// reported unless it is the last one: "broken" in the middle warns, while "tail" at the end does
// not.
TEST(CaptionFileTest, SplitsEntriesAndReportsWhatIsWrong) {
    // strings is a map, so the order of entries in the file does not matter to the comparison;
    // warnings and errors are lists and must match in order and number.
    struct Case {
        const char* what;
        std::string bytes;
        Strings strings;
        Lines warnings;
        Lines errors;
    };
    // In "B02 = World" the key loses its space but the value keeps it, giving " World". Two bad
    // bytes become two replacement characters yet give one warning. A repeated key is an error
    // rather than a warning, and reading goes on to the entries after it.
    const Case cases[] = {
        {"two entries, spaces around the second's '='; nothing after the last '|'", "A01=Hello|B02 = World|",
         {{"A01", "Hello"}, {"B02", " World"}}, {}, {}},
        {"an entry without '=' between good ones", "A=1|broken|B=2", {{"A", "1"}, {"B", "2"}}, {"error text:broken"}, {}},
        {"two '=' is not one key and one value", "A=1=2|B=2", {{"B", "2"}}, {"error text:A=1=2"}, {}},
        {"a bad last entry is skipped silently", "A=1|tail", {{"A", "1"}}, {}, {}},
        {"a byte-order mark is not part of the first key", "\xEF\xBB\xBFK=v|", {{"K", "v"}}, {}, {}},
        {"keys lose Unicode white space, values keep theirs",
         "\xE3\x80\x80K1\xC2\xA0\t= v \n|\nK2\n=x", {{"K1", " v \n"}, {"K2", "x"}}, {}, {}},
        {"broken UTF-8 becomes U+FFFD with one warning", "A=\xFF\xFE|B=ok",
         {{"A", "\xEF\xBF\xBD\xEF\xBF\xBD"}, {"B", "ok"}}, {"caption file cap.txt: invalid UTF-8 replaced by U+FFFD"}, {}},
        {"a repeated key keeps the first and reads on", "A=1|A=2|B=3", {{"A", "1"}, {"B", "3"}}, {},
         {"caption file cap.txt: key \"A\" appears twice; the first is kept"}},
        {"an empty file", "", {}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The bytes are passed in directly; the file name serves the messages.
        CaptionFile f = ParseCGString(k.bytes, "cap.txt");
        EXPECT_EQ(f.strings, k.strings);
        EXPECT_EQ(f.warnings, k.warnings);
        EXPECT_EQ(f.errors, k.errors);
    }
}

// "_p" is removed wherever it stands, not just at the end, so "Map_pier" becomes "Mapier". The
// order matters: "A_p_pB_" first loses both "_p" to give "AB_", then the underscore to give "AB".
// Dropping underscores first would leave the letters p behind.
TEST(CaptionFileTest, BaseNameDropsEveryPSuffixThenEveryUnderscore) {
    const std::pair<const char*, const char*> cases[] = {
        {"ArenaIntro_01_p", "ArenaIntro01"}, {"ArenaIntro_01", "ArenaIntro01"}, {"Intro", "Intro"},
        {"A_p_pB_", "AB"}, {"_p", ""}, {"", ""}, {"Map_pier", "Mapier"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CaptionBaseName(in), out) << in;
}

// Captions from textAssetPath when the game runs from project files, in every cutscene.
TEST_F(CutsceneTest, CaptionsComeFromTheFileNamedAfterTheTimeline) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.path() / "Duel01.txt", "L1=Hi|L2= there|");
    // Both modes must read the same file: the run-time binding has no say in where captions come
    // from.
    for (bool runTime : {false, true}) {
        SCOPED_TRACE(runTime);
        // "Duel_01_p" is cut down to "Duel01", the file written above.
        Cutscene c = Make(OneClip(1.0, "Duel_01_p"), [&](Cutscene& c) {
            c.store->textAssetPath = dir.path().string() + "/";
            c.store->isRunTime = runTime;
            // In run-time mode the director starts disabled and the store has to enable it, which
            // the enabled check below relies on. In the other mode it is on from the beginning.
            c.director->SetEnabled(!runTime);
        });
        EXPECT_EQ(c.store->GetDirector(), c.director);
        EXPECT_EQ(c.store->CaptionPath(), (dir.path() / "Duel01.txt").string());
        EXPECT_EQ(c.store->GetCGString("L2"), " there");
        EXPECT_EQ(c.store->GetCGString("L1"), "Hi");
        EXPECT_EQ(c.store->GetCGString("nope"), "");
        EXPECT_TRUE(c.director->enabled());
        // Destroyed at once, so that the second round does not start beside the first round's
        // cutscene.
        engine::Object::DestroyImmediate(c.root.get());
    }
}

TEST_F(CutsceneTest, MissingOrUnreadableCaptionFilesLeaveNoCaptions) {
    testsupport::TempDir dir;
    // A folder with a caption file's name exists but cannot be read as one. That separates the two
    // outcomes: a missing file is silent, an unreadable one gives a warning with its path.
    fs::create_directories(dir.path() / "Folder.txt");  // there, but not a file to read
    struct Case {
        const char* timeline;
        bool warns;
    };
    for (const Case& k : {Case{"Absent", false}, Case{"Folder", true}}) {
        SCOPED_TRACE(k.timeline);
        // The capture has to be in place before Make, because the captions are read while the
        // cutscene is being made and no frame runs here.
        engine::ScopedLogCapture log;
        Cutscene c = Make(OneClip(1.0, k.timeline), [&](Cutscene& c) { c.store->textAssetPath = dir.path().string() + "/"; });
        EXPECT_TRUE(c.store->cgStringDict.empty());
        EXPECT_EQ(log->Count(engine::LogLevel::Warning), k.warns ? 1u : 0u);
        if (k.warns) {
            EXPECT_TRUE(LogHas(*log, engine::LogLevel::Warning, (dir.path() / "Folder.txt").string()));
        }
        engine::Object::DestroyImmediate(c.root.get());
    }
}

// --- run-time binding of a packed cutscene --------------------------------------------------

const char* kTimeline = R"({"format": "pennacrest-timeline", "version": 1, "tracks": [
  {"type": "ActivationTrack", "name": "BoxTrack", "clips": [{"start": 0, "duration": 4, "asset": {"type": "ActivationPlayableAsset"}}]},
  {"type": "ActivationTrack", "name": "LampTrack", "clips": [{"start": 0, "duration": 4, "asset": {"type": "ActivationPlayableAsset"}}]},
  {"type": "ActivationTrack", "name": "LostTrack", "clips": [{"start": 0, "duration": 4, "asset": {"type": "ActivationPlayableAsset"}}]},
  {"type": "ActivationTrack", "name": "Unmatched", "clips": [{"start": 0, "duration": 4, "asset": {"type": "ActivationPlayableAsset"}}]},
  {"type": "ActivationTrack", "name": "LateTrack", "clips": [{"start": 0, "duration": 4, "asset": {"type": "ActivationPlayableAsset"}}]}]})";

// Records: box; lamp under box/Hand; an asset that does not load; its would-be child; a
// parent path that does not exist; box again; the main character (no script state here);
// one more after the duplicate.
const char* kCutscene = R"({"name": "Intro", "components": [
  {"type": "PlayableDirector", "enabled": false, "playableAsset": "Assets/Timeline/Intro_01_p.timeline", "extrapolationMode": 2},
  {"type": "TimelineStore", "isRunTime": true,
   "timelineObjects": [
     {"hashKey": "box", "assetsPath": "Assets/Props/Box.prefab", "position": [1, 2, 3], "scale": [2, 2, 2]},
     {"hashKey": "lamp", "assetsPath": "Assets/Props/Lamp.prefab", "parentHash": "box", "parentPath": "Hand", "position": [0, 1, 0]},
     {"hashKey": "lost", "assetsPath": "Props/Nothing.prefab"},
     {"hashKey": "orphan", "assetsPath": "Assets/Props/Lamp.prefab", "parentHash": "lost"},
     {"hashKey": "astray", "assetsPath": "Assets/Props/Lamp.prefab", "parentHash": "box", "parentPath": "NoSuch"},
     {"hashKey": "box", "assetsPath": "Assets/Props/Lamp.prefab"},
     {"hashKey": "hero", "replaceType": 1},
     {"hashKey": "late", "assetsPath": "Assets/Props/Box.prefab"}],
   "trackBindings": [{"bindingName": "BoxTrack", "assetsHash": "box"}, {"bindingName": "LampTrack", "assetsHash": "lamp"},
                     {"bindingName": "LostTrack", "assetsHash": "lost"}, {"bindingName": "LateTrack", "assetsHash": "late"},
                     {"bindingName": "LateTrack", "assetsHash": "box"}],
   "assetBindings": [{"proID": 7, "assetsHash": "box", "vType": 2}, {"proID": 8, "assetsHash": "lamp", "vType": 1},
                     {"proID": 9, "assetsHash": "lost", "vType": 2}, {"proID": 10, "assetsHash": "box", "vType": 0}]},
  {"type": "TimelineController"}]})";

// Cutscenes loaded from packed bundles through the helper. WriteContent supplies the project files
// and the bundle list; the tests then load a prefab and look at what the store made and bound.
class PackedCutsceneTest : public bundletest::BundleTest {
protected:
    void WriteContent(const fs::path& content) override {
        // The prefabs below name TimelineStore and TimelineController as component types, so these
        // are registered before a prefab is loaded.
        RegisterTimelineFrameworkTypes();
        using testsupport::WriteFile;
        // Hand sits 5 units away from Box, so a lamp placed under it has different local and world
        // positions, and the test can tell that the record's position is local.
        WriteFile(content / "Assets/Props/Box.prefab", R"({"name": "Box", "children": [{"name": "Hand", "transform": {"position": [0, 0, 5]}}]})");
        WriteFile(content / "Assets/Props/Lamp.prefab", R"({"name": "Lamp"})");
        WriteFile(content / "Assets/Timeline/Intro_01_p.timeline", kTimeline);
        WriteFile(content / "Assets/Cutscenes/Intro.prefab", kCutscene);
        WriteFile(content / "Assets/Timeline/Gone.timeline", kTimeline);
        WriteFile(content / "Assets/Cutscenes/Lost.prefab", R"({"name": "Lost", "components": [
            {"type": "PlayableDirector", "playableAsset": "Assets/Timeline/Gone.timeline"}, {"type": "TimelineStore"},
            {"type": "TimelineController"}]})");
        // Gone.timeline has a bundle to itself so that a test can delete it and leave the cutscene
        // prefabs and the Intro timeline loadable.
        WriteFile(content / "bundles.json", R"({"bundles": {"props": ["Assets/Props/*.prefab"],
            "cutscenes": ["Assets/Cutscenes/*.prefab", "Assets/Timeline/Intro_01_p.timeline"],
            "gone": ["Assets/Timeline/Gone.timeline"]}})");
    }
    // The director must have a timeline; the lookup goes straight through it.
    engine::TrackAsset* Track(engine::PlayableDirector* d, const char* name) { return d->timeline()->FindTrack(name); }
};

// No frame runs before the first checks: objects, parents, bindings and the enabled director must
// all be there when LoadSceneObject returns.
TEST_F(PackedCutsceneTest, CreatesParentsAndBindsThenEnablesTheDirector) {
    engine::ScopedLogCapture log;
    Ref<GameObject> root(helper->LoadSceneObject("Assets/Cutscenes/Intro.prefab"));
    ASSERT_TRUE(root);
    auto* store = root->GetComponent<TimelineStore>();
    auto* d = root->GetComponent<engine::PlayableDirector>();
    ASSERT_TRUE(store && d && d->timeline());
    EXPECT_TRUE(d->enabled());
    EXPECT_EQ(d->state(), engine::PlayState::Playing);

    // This refers to the map inside the store, so it must not be used once the root is destroyed.
    auto& made = store->runtimeOjbects;
    Lines keys;
    // The keys are collected before the lookups by key below, since looking up an absent key in a
    // map would add it. Eight records leave five objects: lost has no asset, hero has no script to
    // make it, and the second box is refused.
    for (const auto& [k, r] : made) keys.push_back(k);
    EXPECT_EQ(keys, (Lines{"astray", "box", "lamp", "late", "orphan"}));
    GameObject* box = made["box"].obj.get();
    GameObject* lamp = made["lamp"].obj.get();
    ASSERT_TRUE(box && lamp);
    EXPECT_EQ(box->name(), "Box(Clone)");  // the first record of the key, not the lamp
    EXPECT_EQ(box->transform()->parent(), nullptr);
    EXPECT_EQ(box->transform()->localPosition(), engine::Vector3(1, 2, 3));
    EXPECT_EQ(box->transform()->localScale(), engine::Vector3(2, 2, 2));
    EXPECT_EQ(lamp->transform()->parent(), box->transform()->Find("Hand"));
    EXPECT_EQ(lamp->transform()->localPosition(), engine::Vector3(0, 1, 0));
    // A parent that was never made, or a path missing below the parent, does not cost the object
    // itself: both stay in the scene without a parent.
    EXPECT_EQ(made["orphan"].obj->transform()->parent(), nullptr);
    EXPECT_EQ(made["astray"].obj->transform()->parent(), nullptr);

    // Tracks: the first entry of a name wins; an unmatched track stays unbound, silently.
    EXPECT_EQ(d->GetGenericBinding(Track(d, "BoxTrack")), box);
    EXPECT_EQ(d->GetGenericBinding(Track(d, "LampTrack")), lamp);
    // LateTrack has two entries, late and then box; the object of the first one is bound.
    EXPECT_EQ(d->GetGenericBinding(Track(d, "LateTrack")), made["late"].obj.get());
    EXPECT_EQ(d->GetGenericBinding(Track(d, "LostTrack")), nullptr);
    EXPECT_EQ(d->GetGenericBinding(Track(d, "Unmatched")), nullptr);
    bool valid = false;
    // The record's vType picks what is bound: 2 gives the object's transform and 1 the object
    // itself.
    EXPECT_EQ(d->GetReferenceValue(7, valid), box->transform());
    EXPECT_EQ(d->GetReferenceValue(8, valid), lamp);
    // Id 9 names the object that did not load and id 10 has vType 0; neither may leave a valid
    // reference.
    d->GetReferenceValue(9, valid);
    EXPECT_FALSE(valid);
    d->GetReferenceValue(10, valid);
    EXPECT_FALSE(valid);

    auto warnings = log->Texts(engine::LogLevel::Warning);
    // Exactly one, from LostTrack, whose entry names an object that was not made. The track
    // Unmatched has no entry at all and adds no warning.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "SetBindings:Invalid track bindingInfo"), 1);
    EXPECT_TRUE(LogHas(*log, engine::LogLevel::Warning, "CreateCGOjbect"));  // no script state to ask
    EXPECT_TRUE(LogHas(*log, engine::LogLevel::Error, "cutscene Intro(Clone) (Intro_01_p): object key \"box\" appears twice"));

    // The duplicate's object went at once; the rest go with the root.
    std::vector<Ref<GameObject>> all;
    // The handles are copied out now because the store and its map go with the root; they read as
    // empty once their objects are destroyed.
    for (auto& [k, r] : made) all.push_back(r.obj);
    Frame();
    int lamps = 0;
    // Just the scene's root objects are walked, so the lamp under box/Hand is not counted. A
    // surviving duplicate has no parent and would raise the count to three.
    for (GameObject* go : engine::SceneManager::GetActiveScene().GetRootGameObjects()) lamps += go->name() == "Lamp(Clone)";
    EXPECT_EQ(lamps, 2);  // orphan and astray; the duplicate is gone
    engine::Object::Destroy(root.get());
    Frame();
    EXPECT_FALSE(root);
    Frame();  // what the store's end destroys goes at the end of the next frame
    for (const auto& o : all) EXPECT_FALSE(o);
}

// The main character comes from the scripts' CreateCGOjbect("MainRole"); the cutscene places
// it and takes it with everything else it made.
TEST_F(PackedCutsceneTest, TheMainCharacterComesFromTheScriptsAndGoesWithTheCutscene) {
    Ref<GameObject> host = GameObject::Create("Lua");
    {
        engine::ScopedLogCapture quiet;  // no Main.lua in this game: the client says so
        host->AddComponent<LuaClient>();
    }
    script::LuaState* lua = LuaClient::GetMainState();
    ASSERT_TRUE(lua);
    // The script's function stands in for the game's own: it notes what it is asked for and
    // returns a new object with a name the test can recognise.
    lua->DoString(R"(
        asked = {}
        function CreateCGOjbect(kind)
            asked[#asked + 1] = kind
            return GameObject.New("ScriptHero")
        end
    )");
    // A new capture begins after the script setup, so the check for a CreateCGOjbect warning sees
    // the cutscene's messages alone.
    engine::ScopedLogCapture log;
    Ref<GameObject> cut(helper->LoadSceneObject("Assets/Cutscenes/Intro.prefab"));
    ASSERT_TRUE(cut);
    auto* store = cut->GetComponent<TimelineStore>();
    // Checked before the lookup by key, which would otherwise add an empty record and hide the
    // failure.
    ASSERT_TRUE(store->runtimeOjbects.count("hero"));
    Ref<GameObject> hero = store->runtimeOjbects["hero"].obj;
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->name(), "ScriptHero");
    EXPECT_FALSE(LogHas(*log, engine::LogLevel::Warning, "CreateCGOjbect"));
    // One call for the whole cutscene: of its eight records, hero alone has replaceType 1.
    lua->DoString("result = #asked .. ' ' .. tostring(asked[1])");
    lua_getglobal(lua->L(), "result");
    EXPECT_STREQ(lua_tostring(lua->L(), -1), "1 MainRole");
    lua_pop(lua->L(), 1);
    engine::Object::Destroy(cut.get());
    Frame();
    // The root goes in the first frame, and what its store destroys on the way out goes in the
    // second.
    Frame();
    EXPECT_FALSE(hero);
}

TEST_F(PackedCutsceneTest, ObjectFinderFindsByNameThenByItsType) {
    Ref<GameObject> box = GameObject::Create("Box");
    GameObject::Create("Hand", box->transform());
    Ref<GameObject> hut = GameObject::Create("Hut");
    Ref<GameObject> dir = GameObject::Create("Registry");
    // The gatherer is added while its object is inactive, so it wakes with both lists filled. The
    // lists pair by index: hutKey stands for the hut.
    dir->SetActive(false);
    auto* gatherer = dir->AddComponent<SceneObjectGatherer>();
    gatherer->names = {"hutKey"};
    gatherer->gos = {hut};
    dir->SetActive(true);
    using T = ObjectBindType;
    struct Case {
        T type;
        const char* name;
        std::string expected;  // name of what is found, "" for nothing
    };
    // A SceneObject is found by its registered key and not by its scene name, so "hutKey" gives
    // the hut and "Hut" gives nothing. MainCamera does not fall back on the name: Box exists, yet
    // without a camera the result is empty. Create takes the name as an asset path and returns a
    // new clone.
    const Case cases[] = {
        {T::None, "Box", "Box"},           {T::Children, "Box/Hand", "Hand"}, {T::MainRole, "Box", "Box"},
        {T::Npc, "Nobody", ""},            {T::SceneObject, "hutKey", "Hut"}, {T::SceneObject, "Hut", ""},
        {T::MainCamera, "Box", ""},        {T::Create, "Assets/Props/Lamp.prefab", "Lamp(Clone)"},
        {T::Create, "Props/Nothing.prefab", ""},
    };
    engine::ScopedLogCapture quiet;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(engine::EnumName(k.type)) + " " + k.name);
        ObjectFinder f{k.type, k.name};
        GameObject* got = f.Find();
        // Nothing found is turned into an empty string, so that it can be compared with the table
        // without reading a null pointer.
        EXPECT_EQ(got ? got->name() : std::string(), k.expected);
    }
    Ref<GameObject> cam = GameObject::Create("Eye");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    // The same finder gave nothing in the table; with a tagged camera in the scene it returns that
    // camera's object, although the name still says Box.
    EXPECT_EQ((ObjectFinder{ObjectBindType::MainCamera, "Box"}.Find()), cam.get());
}

// A cutscene whose timeline cannot be read has no asset: it ends on its first frame and
// tells the scripts as any other end does.
TEST_F(PackedCutsceneTest, ACutsceneWithoutItsTimelineEndsOnItsFirstFrame) {
    // Deleted after packing and before loading: the cutscene prefab still loads from its own
    // bundle, and its timeline reference comes out null.
    fs::remove(BundlePath("gone"));
    engine::ScopedLogCapture log;
    Ref<GameObject> cut(helper->LoadSceneObject("Assets/Cutscenes/Lost.prefab"));
    ASSERT_TRUE(cut);
    auto* ctl = cut->GetComponent<TimelineController>();
    auto* d = cut->GetComponent<engine::PlayableDirector>();
    ASSERT_TRUE(ctl && d);
    EXPECT_EQ(d->timeline(), nullptr);
    EXPECT_TRUE(log->Contains("LoadMainAssetBundle:asset name cutscenes lost depen asset bundle gone"));
    int finished = 0;
    // Setting the callback after loading is early enough, because the end comes with the first
    // frame and not during the load.
    ctl->finishCall = engine::Callback<>([&finished] { ++finished; });
    Frame();
    EXPECT_FALSE(cut);
    EXPECT_EQ(finished, 1);
}

// Packaged runs read captions from the persistent root, platform folder first.
TEST_F(PackedCutsceneTest, ReleaseCaptionsComeFromThePersistentRoot) {
    const fs::path persist = root / "persist";
    // Set before the prefab is loaded, since the store reads its captions while the cutscene is
    // being built.
    engine::Application::SetPersistentDataPath(persist.string());
    // The timeline Intro_01_p gives the name Intro01. The file starts with a byte-order mark, so
    // finding T1 also shows that the mark was dropped from the first key on this path.
    testsupport::WriteFile(persist / LuaConst::osDir / "Data/CGString/Intro01.txt", "\xEF\xBB\xBFT1=Ready|");
    engine::ScopedLogCapture quiet;
    Ref<GameObject> cut(helper->LoadSceneObject("Assets/Cutscenes/Intro.prefab"));
    ASSERT_TRUE(cut);
    auto* store = cut->GetComponent<TimelineStore>();
    // The Intro prefab sets no textAssetPath; this switch is what sends the store to the
    // persistent root.
    EXPECT_TRUE(TimelineStore::UseReleaseResource());
    EXPECT_EQ(store->GetCGString("T1"), "Ready");
}

}  // namespace
}  // namespace cutscenetest
