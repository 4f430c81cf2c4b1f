/*
 * Runs the bundle builder on a small content tree and checks the files it writes, its report and
 * its refusals. The tree holds a chain of references that crosses bundles: the scene names a
 * prefab, the prefab a material, the material a texture. A good build gives one file per bundle, a
 * manifest bundle and a resource map, the same bytes each time. A build with a content problem
 * must report it and leave no output folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/assets/BundleBuilder.h"
#include "engine/assets/BundleFile.h"
#include "tests/engine/assets/ContentFixture.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace testcontent;

namespace {

class BundleBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir("builder");
        content = dir / "content";
        WriteFile(content / "Assets/Tex/t.png", Png(2, 2));
        WriteFile(content / "Assets/Tex/t.mat", R"({"shader": "S", "properties": {"_MainTex": {"texture": "Assets/Tex/t.png"}}})");
        WriteFile(content / "Assets/Units/u.prefab", R"({"name": "U", "components": [{"type": "X", "assetPath": "Assets/Tex/t.mat"}]})");
        WriteFile(content / "Assets/Scenes/Main.scene", R"({"name": "Main", "roots": [{"name": "R", "ref": "Assets/Units/u.prefab"}]})");
        WriteFile(content / "Assets/Sfx/a.wav", Wav(1, 8000, 80));
        // No pattern in the config matches this file, so the build succeeds only if folders
        // starting with a dot are skipped. Otherwise it would be reported as not in any bundle.
        WriteFile(content / "Assets/.hidden/skip.txt", "not content");
        Config(R"({"bundles": {"tex": ["Assets/Tex/**"], "units": ["Assets/Units/*.prefab"], "scenes/main": ["Assets/Scenes/**"],
                   "sfx": ["Assets/Sfx/*.wav"]}})");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Config(const std::string& text) { WriteFile(content / "bundles.json", text); }
    // Searches every error for a fragment, since one change to the content can cause several
    // errors in an order the tests don't fix.
    bool HasError(const BundleBuildReport& r, const std::string& part) {
        for (const auto& e : r.errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }

    fs::path dir, content;
};

TEST_F(BundleBuilderTest, FindsReferencesAndWritesBundlesManifestAndMap) {
    auto report = BuildAssetBundles(content.string(), (dir / "out").string());
    ASSERT_TRUE(report.ok) << report.errors.front();
    // The texture, material, prefab, scene and sound; the file in the hidden folder is not
    // counted.
    EXPECT_EQ(report.assetCount, 5u);
    EXPECT_EQ(report.bundleDependencies.at("units"), std::set<std::string>{"tex"});
    // Only direct dependencies are listed: the scene needs "tex" through "units", yet "tex" is not
    // named here.
    EXPECT_EQ(report.bundleDependencies.at("scenes/main"), std::set<std::string>{"units"});
    EXPECT_TRUE(report.bundleDependencies.at("tex").empty());

    std::string error;
    auto units = BundleFile::OpenFile((dir / "out/units").string(), &error);
    ASSERT_TRUE(units) << error;
    EXPECT_EQ(units->header().dependencies, std::vector<std::string>{"tex"});
    ASSERT_EQ(units->header().assets.size(), 1u);
    EXPECT_EQ(units->header().assets[0].name, "assets/units/u.prefab");
    // The type is that of the object a load yields, not the file's extension: a prefab is stored
    // as a GameObject.
    EXPECT_EQ(units->header().assets[0].type, "GameObject");

    auto map = nlohmann::json::parse(ReadFile(dir / "out/ResourceMap.json"));
    std::map<std::string, std::string> rows;
    // Joins bundle and asset name into one string, so each row can be checked with a single
    // comparison.
    for (const auto& r : map["infoList"]) rows[r["resourcePath"]] = r["assetBundleName"].get<std::string>() + "|" + r["resourceName"].get<std::string>();
    EXPECT_EQ(rows.at("Assets/Tex/t.png"), "tex|assets/tex/t.png");
    EXPECT_EQ(rows.at("Main"), "scenes/main|assets/scenes/main.scene") << "a scene is also listed by its name";
    // Five assets plus the extra row that lists the scene by its plain name.
    EXPECT_EQ(rows.size(), 6u);

    // Python's zipfile reads the manifest bundle: the container is a plain zip archive.
    std::string cmd = "python3 -c \"import zipfile,json,sys; z=zipfile.ZipFile(sys.argv[1]); "
                      "m=json.loads(z.read('AssetBundleManifest.json')); sys.exit(0 if len(m['bundles'])==4 else 1)\" '" +
                      (dir / "out/AssetBundle").string() + "'";
    // The script exits with 0 only if the manifest lists four bundles, so a missing python3 also
    // fails the test.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(BundleBuilderTest, SameContentGivesTheSameBytes) {
    ASSERT_TRUE(BuildAssetBundles(content.string(), (dir / "one").string()).ok);
    ASSERT_TRUE(BuildAssetBundles(content.string(), (dir / "two").string()).ok);
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir / "one")) {
        if (!e.is_regular_file()) continue;
        ++files;
        // The relative path keeps subfolders, so "scenes/main" is compared with its twin in the
        // second output.
        auto rel = fs::relative(e.path(), dir / "one");
        EXPECT_EQ(ReadFile(e.path()), ReadFile(dir / "two" / rel)) << rel;
    }
    EXPECT_EQ(files, 6u);  // four bundles, the manifest bundle, the map
}

TEST_F(BundleBuilderTest, ContentProblemsAreAllReportedAndNothingIsWritten) {
    // Each case spoils good content in one way and names a fragment of the error it must cause.
    // For example, "sprite outside" puts a 3 x 3 rect on the 2 x 2 image t.png.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* error;
    } cases[] = {
        {"unmatched asset", [&] { WriteFile(content / "Assets/Loose/x.txt", "x"); }, "Assets/Loose/x.txt: not in any bundle"},
        {"two bundles", [&] { Config(R"({"bundles": {"a": ["Assets/**"], "b": ["Assets/Tex/**"]}})"); }, "matched by more than one bundle"},
        {"missing reference", [&] { WriteFile(content / "Assets/Units/v.prefab", R"({"name": "V", "x": "Assets/None.png"})"); },
         "Assets/Units/v.prefab: references missing asset Assets/None.png"},
        {"upper-case name", [&] { Config(R"({"bundles": {"Tex": ["Assets/**"]}})"); }, "bad bundle name \"Tex\""},
        {"escaping name", [&] { Config(R"({"bundles": {"../x": ["Assets/**"]}})"); }, "bad bundle name \"../x\""},
        {"bad image", [&] { WriteFile(content / "Assets/Tex/bad.png", "nope"); }, "Assets/Tex/bad.png: not a PNG image"},
        {"bad sound", [&] { WriteFile(content / "Assets/Sfx/bad.wav", "RIFF"); }, "Assets/Sfx/bad.wav: not a WAV file"},
        {"sprite outside", [&] { WriteFile(content / "Assets/Tex/t.png.sprites.json", R"({"sprites": [{"name": "s", "rect": [0, 0, 3, 3]}]})"); },
         "rect outside the image"},
        {"unknown type", [&] { WriteFile(content / "Assets/Tex/x.fbx", "x"); }, "Assets/Tex/x.fbx: unknown asset type"},
        {"malformed JSON", [&] { WriteFile(content / "Assets/Units/u.prefab", "{"); }, "Assets/Units/u.prefab: malformed JSON"},
    };
    for (const auto& c : cases) {
        // gtest has already run SetUp once, so the old folder goes first, and gtest's own TearDown
        // removes the last one. The lambdas reach content through the fixture when called, so they
        // write into the new folder although they were created before it existed.
        TearDown();
        SetUp();
        c.change();
        auto report = BuildAssetBundles(content.string(), (dir / "out").string());
        EXPECT_FALSE(report.ok) << c.what;
        // The check for an empty list is needed because this message is also built when the build
        // wrongly reports no error at all.
        EXPECT_TRUE(HasError(report, c.error)) << c.what << ": " << (report.errors.empty() ? "" : report.errors.front());
        EXPECT_FALSE(fs::exists(dir / "out")) << c.what;
    }
}

} // namespace
