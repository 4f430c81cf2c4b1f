/*
 * Checks that JSON text becomes a tree of template objects, that bad text is refused with a
 * message and leaves no object behind, and that a tree written out reads back the same. Tests
 * either parse text directly or write files into a temporary folder and load them, by full path or
 * through Resources, which looks names up under a root and caches what it loads. Holder supplies
 * the members the files set, by the names in its type table. Checks that compare the object count
 * with 0 rely on Frame giving each test a fresh engine.
 */
#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "TestComponents.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/log/Debug.h"
#include "tests/support/TempDir.h"

namespace enginetest {

namespace fs = std::filesystem;

// Adds a temporary folder to Frame for the tests that need real files. The engine is a member of
// the base class, so it outlives tmp_ and dir_, which are destroyed first.
class SceneObjectFiles : public Frame {
protected:
    // Must reach Frame::SetUp: the types that the files name are built by a first StaticType call,
    // and the list behind Calls() is cleared there.
    void SetUp() override {
        Frame::SetUp();
    }
    void TearDown() override { Frame::TearDown(); }
    // Takes a path relative to the temporary folder, creates the folders in between and returns
    // the full path. The stream is a temporary, so it is flushed and closed at the end of its
    // statement, before a test can read the file.
    std::string Write(const std::string& rel, const std::string& text) {
        fs::path p = dir_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p.string();
    }
    testsupport::TempDir tmp_{"pennacrest-sof-"};
    // Has to stay below tmp_: members are initialised in declaration order, and this one refers to
    // what tmp_ returns.
    const fs::path& dir_ = tmp_.path();
};

TEST_F(SceneObjectFiles, FullTreeLoadsAsTemplateWithMembersAndReferences) {
    // The rotation is in x, y, z, w order. 0.7071068 is both the sine and the cosine of 45
    // degrees, half the turn, so this is 90 degrees about y.
    std::string path = Write("Panel.json", R"({
      "name": "Root", "active": true, "layer": 5, "tag": "UI",
      "transform": {"position": [1, 2, 3], "rotation": [0, 0.7071068, 0, 0.7071068], "scale": [2, 2, 2]},
      "components": [{"type": "Holder", "count": 3, "speed": 0.25, "flag": true, "label": "hi",
                      "offset": {"x": 1, "z": 2}, "tint": [1, 0, 0], "target": "Root/Child/Leaf",
                      "anchor": "Root/Child", "group": ["Root", "Root/Child"], "sprite": "Assets/Art/icon.png",
                      "enabled": false}],
      "children": [{"name": "Child", "active": false,
                    "children": [{"name": "Leaf", "components": [{"type": "Counter"}]}]}]
    })");
    Ref<GameObject> t = SceneObjectFile::LoadTemplate(path);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->IsTemplate());
    EXPECT_FALSE(t->scene().IsValid()) << "templates are outside every scene";
    EXPECT_EQ(GameObject::Find("Root"), nullptr);
    EXPECT_EQ(t->layer(), 5);
    EXPECT_EQ(t->tag(), "UI");
    EXPECT_EQ(t->transform()->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(t->transform()->localRotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(t->transform()->localScale(), (Vector3{2, 2, 2}));
    auto* h = t->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->count, 3);
    EXPECT_FLOAT_EQ(h->speed, 0.25f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->label, "hi");
    // The file gives offset without a y, which becomes 0, and tint with three numbers, so its
    // alpha becomes 1.
    EXPECT_EQ(h->offset, (Vector3{1, 0, 2}));
    EXPECT_EQ(h->tint, (Color{1, 0, 0, 1}));
    EXPECT_FALSE(h->enabled());
    // Paths in a file start with the name of the root, while Transform::Find starts below the
    // transform it is called on: "Root/Child/Leaf" there is "Child/Leaf" here.
    EXPECT_EQ(h->target.get(), t->transform()->Find("Child/Leaf")->gameObject());
    // The same form of path serves a Ref<Transform>; the type of the member decides whether the
    // object or its transform is stored.
    EXPECT_EQ(h->anchor.get(), t->transform()->Find("Child"));
    ASSERT_EQ(h->group.size(), 2u);
    EXPECT_EQ(h->group[0].get(), t.get());
    EXPECT_EQ(h->sprite.path, "Assets/Art/icon.png") << "asset paths are kept without a resolver";
    EXPECT_FALSE(t->transform()->Find("Child")->gameObject()->activeSelf());
    EXPECT_EQ(Calls().size(), 0u) << "templates get no lifecycle calls";

    // Instantiating the template brings it to life with the same values.
    Ref<GameObject> live = Object::Instantiate(t);
    // A reference inside the tree has to follow the copy: the clone's target is the clone's own
    // Leaf, not the one in the template.
    EXPECT_EQ(live->GetComponent<Holder>()->target.get(), live->transform()->Find("Child/Leaf")->gameObject());
    EXPECT_EQ(GameObject::Find("Root(Clone)"), live.get());
}

TEST_F(SceneObjectFiles, MinimalFileTakesDefaults) {
    // The second argument only names the source in messages; no box.json exists on disk.
    Ref<GameObject> t = SceneObjectFile::ParseTemplate(R"({"name": "Box"})", "box.json");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name(), "Box");
    EXPECT_EQ(t->tag(), "Untagged");
    EXPECT_EQ(t->layer(), 0);
    EXPECT_TRUE(t->activeSelf());
    EXPECT_EQ(t->transform()->localScale(), (Vector3{1, 1, 1}));
    // The file lists no components, so the one counted here comes with the object itself.
    EXPECT_EQ(t->componentCount(), 1u);
}

TEST_F(SceneObjectFiles, BadFilesFailWithTheFileAndTheMemberNamed) {
    struct Case {
        const char* text;
        const char* expected;  // part of the error text
    };
    // Each expected text is searched for inside the message, so a case may leave out the object
    // path. The numbers fail in different ways: 5000000000 is an integer but above 2147483647, the
    // largest 32-bit int, while 1e300 is not taken as an integer at all. The largest float is
    // about 3.4e38, which 4e38 passes.
    const Case cases[] = {
        {R"({"name": "R", "components": [{"type": "Holder", "cuont": 1}]})",
         R"(object "R", component "Holder": unknown member "cuont" of type "Holder")"},
        {R"({"name": "R", "children": [{"name": "K", "components": [{"type": "Imaginary"}]}]})",
         R"(object "R/K", component "Imaginary": unknown component type "Imaginary")"},
        {R"({"name": "R", "components": [{"type": "Holder", "count": "three"}]})",
         R"(component "Holder", member "count": expected an integer)"},
        {R"({"name": "R", "components": [{"type": "Holder", "offset": [1, 2]}]})",
         R"(member "offset": expected Vector3 as an array of 3 numbers)"},
        {R"({"name": "R", "components": [{"type": "Holder", "target": "R/Nowhere"}]})",
         R"(member "target": no object at path "R/Nowhere" in this file)"},
        {R"({"name": "R", "components": [{"type": "Holder", "anchor": "R"}, {"type": "Holder", "scaled": 2}]})",
         R"(member "scaled" of type "Holder" cannot be set from a file)"},
        {R"({"name": "R", "colour": 1})", R"(object "R": unknown key "colour")"},
        {R"({"name": "R", "layer": 40})", R"("layer" must be an integer from 0 to 31)"},
        {R"({"name": "R", "transform": {"position": [0, 0, 0], "pos": 1}})", R"(unknown key "pos")"},
        {R"({"name": "R", "components": [{"type": "Holder",)", "malformed JSON"},
        {R"([1, 2])", "an object must be a JSON object"},
        {R"({"name": "R", "components": [{"type": "Holder", "count": 5000000000}]})",
         R"(member "count": the value 5000000000 is not accepted)"},
        {R"({"name": "R", "components": [{"type": "Holder", "count": 1e300}]})", R"(member "count": expected an integer)"},
        // Beyond a float: it would load as an infinity and write as null.
        {R"({"name": "R", "components": [{"type": "Holder", "speed": 4e38}]})", R"(member "speed": number out of range)"},
        {R"({"name": "R", "components": [{"type": "Holder", "offset": [1, -1e39, 0]}]})",
         R"(member "offset": number out of range)"},
        {R"({"name": "R", "transform": {"position": {"x": 1e300}}})", "number out of range"},
        // Line breaks in quoted names are written out: the error stays one line.
        {R"({"name": "R\n", "colour": 1})", R"(object "R\n": unknown key "colour")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScopedLogCapture log;
        // Taken before the parse because a failure can come late, for example in child K after its
        // parent R has been read. Whatever was created up to then has to be gone afterwards.
        std::size_t before = Lifecycle::ObjectCount();
        std::string error;
        Ref<GameObject> t = SceneObjectFile::ParseTemplate(c.text, "Resources/Bad.json", &error);
        EXPECT_FALSE(t);
        EXPECT_NE(error.find("Failed to load \"Resources/Bad.json\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // The caller's error string and the logged error must carry the same text.
        EXPECT_TRUE(log->Contains(LogLevel::Error, error));
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(Lifecycle::ObjectCount(), before) << "nothing is left behind";
    }
}

TEST_F(SceneObjectFiles, DeepNestingIsRefusedNotAStackOverflow) {
    std::string text;
    // Every level opens an object and an array, so the closing loop adds "]}" just as often. 5000
    // levels are far beyond the limit of 200 and have to end in an ordinary error.
    for (int i = 0; i < 5000; ++i) text += R"({"name": "n", "children": [)";
    text += "{}";
    for (int i = 0; i < 5000; ++i) text += "]}";
    ScopedLogCapture log;
    std::string error;
    EXPECT_FALSE(SceneObjectFile::ParseTemplate(text, "deep.json", &error));
    EXPECT_NE(error.find("objects are nested deeper than 200 levels"), std::string::npos) << error;
    EXPECT_EQ(Lifecycle::ObjectCount(), 0u);
}

TEST_F(SceneObjectFiles, ResourcesRefusePathsThatLeaveTheRoot) {
    // Each would name a real file if it were joined under the root as it stands.
    Write("Inside/C:x.json", R"({"name": "Drive"})");
    Write("Inside/x.json", R"({"name": "X"})");
    Write("Outside.json", R"({"name": "Outside"})");
    Resources::SetRoot((dir_ / "Inside").string());
    // Shows that the root is set and loading works, so that the refusals below are due to the
    // paths themselves.
    ASSERT_TRUE(Resources::Load("x"));
    // The last entry needs its explicit length: the text has 16 characters with a zero byte as the
    // second. Built from the literal alone, the string would end there and be "x", which loads.
    const std::vector<std::string> paths = {"../Outside", "x/../../Outside", "..\\Outside", "C:x", "\\x",
                                            (dir_ / "Outside").string(), std::string("x\0/../../Outside", 16)};
    for (const std::string& path : paths) {
        ScopedLogCapture log;
        EXPECT_FALSE(Resources::Load(path)) << path;
        // A refused path gives one warning, where a file that is found but malformed logs an
        // error.
        EXPECT_EQ(log->Count(LogLevel::Warning), 1u) << path;
    }
    ScopedLogCapture log;
    EXPECT_FALSE(Resources::Load("C:x"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Resources.Load: refusing path \"C:x\" outside the resources folder."));
}

TEST_F(SceneObjectFiles, ResourcesLoadByPathWithoutExtensionAndCache) {
    Write("Update/SplashUI.json", R"({"name": "SplashUI", "children": [{"name": "Logo"}]})");
    Write("Update/Other.prefab", R"({"name": "Other"})");
    Write("Broken.json", R"({"name": )");
    Resources::SetRoot(dir_.string());
    Ref<GameObject> splash = Resources::Load("Update/SplashUI");
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->name(), "SplashUI");
    // Comparing the references shows that the second call returns the same object, not an equal
    // one parsed again.
    EXPECT_EQ(Resources::Load("Update/SplashUI"), splash) << "cached";
    EXPECT_TRUE(Resources::Load("Update/Other"));
    EXPECT_FALSE(Resources::Load("Update/Missing"));
    {
        ScopedLogCapture log;
        EXPECT_FALSE(Resources::Load("Broken"));
        // Counted before the two refused paths below.
        EXPECT_EQ(log->Count(LogLevel::Error), 1u);
        EXPECT_FALSE(Resources::Load("../outside"));
        EXPECT_FALSE(Resources::Load("/etc/passwd"));
    }
    Ref<GameObject> view = Object::Instantiate(splash);
    EXPECT_NE(view->transform()->Find("Logo"), nullptr);
    // Destroying the object from outside leaves the cache with a dead entry. The next Load must
    // notice this and read the file instead of returning an empty reference.
    Object::DestroyImmediate(splash);
    splash = Resources::Load("Update/SplashUI");
    EXPECT_TRUE(splash) << "a destroyed template is read again";

    // Other asset kinds plug into the same registry.
    struct Text : Object {};
    Write("Data/words.txt", "hello");
    int loads = 0;
    // A loader is chosen by extension and gets the full path of the file. The first field of
    // Loaded stays null because this asset is no template; the second hands ownership of the
    // object to Resources.
    Resources::RegisterLoader(".txt", [&](const std::string& file) {
        ++loads;
        auto t = std::make_unique<Text>();
        t->SetName(file);
        return Resources::Loaded{nullptr, std::move(t)};
    });
    // With nullptr as the type, Load returns any kind of object. The form with one argument
    // returns only templates, which is why it comes back empty for the same path further down.
    Ref<Object> text = Resources::Load("Data/words", nullptr);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->name(), (dir_ / "Data/words.txt").string());
    EXPECT_EQ(Resources::Load("Data/words", nullptr), text);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(Resources::Load("Data/words")) << "not a template";
    // Unloading destroys the cached objects, and references still held by callers then read as
    // null.
    Resources::UnloadAll();
    EXPECT_FALSE(text);
    EXPECT_FALSE(splash);
}

TEST_F(SceneObjectFiles, AssetResolverHookResolvesAssetMembers) {
    auto asset = std::make_unique<Object>();
    asset->SetName("icon");
    Ref<Object> assetRef(asset.get());
    std::string seenType;
    // The resolver gets the path from the file and the type name that Holder's table sets with
    // AssetType. An empty reference is its answer for a path it does not know.
    Resources::SetAssetResolver([&](const std::string& path, const std::string& type) -> Ref<Object> {
        seenType = type;
        return path == "Assets/Art/icon.png" ? assetRef : Ref<Object>();
    });
    Ref<GameObject> t = SceneObjectFile::ParseTemplate(
        R"({"name": "R", "components": [{"type": "Holder", "sprite": "Assets/Art/icon.png"}]})", "r.json");
    // The lambda refers to locals of this test, so it is removed as soon as the parse is done.
    Resources::SetAssetResolver(nullptr);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetComponent<Holder>()->sprite.object, assetRef);
    // The path is kept beside the resolved object.
    EXPECT_EQ(t->GetComponent<Holder>()->sprite.path, "Assets/Art/icon.png");
    EXPECT_EQ(seenType, "Sprite");
}

TEST_F(SceneObjectFiles, WriteThenReadGivesTheSameTree) {
    Ref<GameObject> root = GameObject::Create("Root");
    Ref<GameObject> kid = GameObject::Create("Kid", root->transform());
    kid->transform()->SetLocalPosition({1, 2, 3});
    kid->SetActive(false);
    kid->SetLayer(4);
    auto* h = root->AddComponent<Holder>();
    h->count = 9;
    h->target = kid;
    h->sprite.path = "Assets/x.png";
    // Writes a live tree, whereas reading gives a template. A reference such as target has to
    // survive as text, since no pointer into the old tree would be valid in the new one.
    std::string text = SceneObjectFile::Write(*root);
    Ref<GameObject> back = SceneObjectFile::ParseTemplate(text, "written.json");
    ASSERT_TRUE(back) << text;
    Transform* bk = back->transform()->Find("Kid");
    ASSERT_NE(bk, nullptr);
    EXPECT_EQ(bk->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_FALSE(bk->gameObject()->activeSelf());
    EXPECT_EQ(bk->gameObject()->layer(), 4);
    auto* bh = back->GetComponent<Holder>();
    ASSERT_NE(bh, nullptr);
    EXPECT_EQ(bh->count, 9);
    // Compared with the Kid that was read back, not with the original kid, which still exists.
    EXPECT_EQ(bh->target.get(), bk->gameObject());
    EXPECT_EQ(bh->sprite.path, "Assets/x.png");
}

} // namespace enginetest

namespace enginetest {

// Damaged files (bytes changed, cut short) never crash and never leave objects behind.
// PENNACREST_SOAK=N runs N rounds instead of a few hundred.
TEST_F(SceneObjectFiles, DamagedFilesFailCleanly) {
    const std::string good = R"({"name": "Root", "layer": 3, "tag": "UI",
      "transform": {"position": [1, 2, 3], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
      "components": [{"type": "Holder", "count": 3, "offset": [1, 2, 3], "tint": [1, 0, 0, 1],
                      "target": "Root/Kid", "group": ["Root", "Root/Kid"], "sprite": "Assets/a.png"}],
      "children": [{"name": "Kid", "active": false, "components": [{"type": "Counter"}]}]})";
    int rounds = 400;
    // atoi gives 0 for text that is not a number. At least one round is run, because with none the
    // final check would compare 0 < 0 and fail.
    if (const char* soak = std::getenv("PENNACREST_SOAK")) rounds = std::max(1, std::atoi(soak));
    // The fixed seed repeats the same damage on every run. Plain remainders are used because the
    // results of the standard distributions differ between libraries, while those of mt19937 do
    // not.
    std::mt19937 rng(12345);
    // JSON punctuation, digits and letters from the text above, so that a replaced byte often
    // leaves something nearly valid that gets past the first characters.
    const std::string alphabet = "{}[]\",:0123456789.-eE truenfalsRootKid/";
    int loaded = 0;
    ScopedLogCapture log;  // keeps the expected errors off the console
    for (int round = 0; round < rounds; ++round) {
        std::string text = good;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // Needs a text that is not empty, since a remainder by 0 is undefined. The check at
            // the end of the loop body ensures this for the next edit.
            std::size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0: text[at] = alphabet[rng() % alphabet.size()]; break;
                // Removes 1 to 8 bytes; erase stops at the end of the text if fewer are left.
                case 1: text.erase(at, 1 + rng() % 8); break;
                case 2: text.resize(at); break;
            }
            // A cut at position 0, or an erase of all that is left, ends up here.
            if (text.empty()) text = "{";
        }
        Ref<GameObject> t = SceneObjectFile::ParseTemplate(text, "damaged.json");
        // Loading is no failure: changing the layer from 3 to 4, say, leaves a valid file. Such a
        // tree has to be destroyed before the count below can be 0.
        if (t) {
            ++loaded;
            Object::DestroyImmediate(t);
        }
        // Stops at the first leak and prints the damaged text, which can then be parsed on its
        // own.
        ASSERT_EQ(Lifecycle::ObjectCount(), 0u) << text;
    }
    EXPECT_LT(loaded, rounds) << "most damage is detected";
}

} // namespace enginetest
