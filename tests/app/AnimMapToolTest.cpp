// pennacrest-pack animmap as a program: a 3-vertex two-bone unit template with its clip and
// mesh files baked into a raw half-float map and its clip list; a template without a legacy
// player or a skinned renderer is refused with the baker's line and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/Texture2D.h"
#include "tests/support/Files.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program through the shell. Both paths are quoted because they may contain spaces,
// and error output is joined to normal output so that the returned text has the tool's messages as
// well. The raw exit status goes to the caller.
std::string AnimMap(const fs::path& templ, const fs::path& out, int* status) {
    const std::string pack = PENNACREST_BINARY_DIR "/bin/pennacrest-pack";
    return testsupport::Shell(pack + " animmap " + testsupport::Quote(templ.string()) + " " +
                                  testsupport::Quote(out.string()) + " 2>&1",
                              status);
}

// Binary mode keeps the bytes of the map unchanged on all platforms. A file that cannot be opened
// reads as an empty string, which the parsing in the test then rejects.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(AnimMapTool, AUnitTemplateBakesIntoAMapAndItsClipList) {
    testsupport::TempDir tmp("pennacrest-animmap-");
    const fs::path content = tmp.path() / "content";
    // B1 rises 0 -> 2 over the one-second clip at 4 frames a second.
    testsupport::WriteFile(content / "Assets/Anim/grunt_walk.anim", R"({"length": 1, "frameRate": 4, "legacy": true,
        "curves": [{"path": "B1", "property": "localPosition.y", "curve": {"keys": [
          {"time": 0, "value": 0, "inTangent": 2, "outTangent": 2}, {"time": 1, "value": 2, "inTangent": 2, "outTangent": 2}]}}]})");
    // The first vertex follows bone 0, the second bone 1, and the third is split evenly between
    // them. With identity bind poses and bone 0 at rest, the third vertex has to rise half as far
    // as the second.
    testsupport::WriteFile(content / "Assets/Meshes/grunt.mesh", R"({"vertices": [[0, 0, 0], [1, 0, 0], [0.5, 0, 0]],
        "boneWeights": [{"boneIndex0": 0, "weight0": 1}, {"boneIndex0": 1, "weight0": 1},
                        {"boneIndex0": 0, "weight0": 0.5, "boneIndex1": 1, "weight1": 0.5}],
        "bindposes": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]]})");
    // The order of the bones list gives meaning to the bone indices in the mesh: index 0 is B0 and
    // index 1 is B1, the one the clip moves.
    testsupport::WriteFile(content / "Assets/Units/Grunt.prefab", R"({"name": "Grunt",
        "components": [{"type": "Animation", "playAutomatically": false, "animations": ["Assets/Anim/grunt_walk.anim"]}],
        "children": [{"name": "B0"}, {"name": "B1"},
          {"name": "Skin", "components": [{"type": "SkinnedMeshRenderer", "sharedMesh": "Assets/Meshes/grunt.mesh",
            "bones": ["Grunt/B0", "Grunt/B1"]}]}]})");
    int status = 0;
    const fs::path out = tmp.path() / "out";
    const std::string said = AnimMap(content / "Assets/Units/Grunt.prefab", out, &status);
    ASSERT_EQ(status, 0) << said;
    const std::string raw = ReadText(out / "Grunt_animMap.rawtex");
    std::string error;
    auto map = engine::Texture2D::ParseRaw(raw, "Grunt_animMap.rawtex", error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->format(), engine::TextureFormat::RGBAHalf);
    // Vertices run along x and frames along y. Three vertices leave one column over in a width of
    // 4, and one second at 4 frames a second gives 4 rows.
    EXPECT_EQ(map->width(), 4);
    EXPECT_EQ(map->height(), 4);
    // The curve's tangents of 2 match its slope, so the rise is a straight line. Rows are sampled
    // at 0, 0.25, 0.5 and 0.75, and the clip's end is not among them. In row 3, B1 is at 1.5, so
    // the second vertex has height 1.5 and the third 0.75. The wider tolerance allows for half
    // floats, whose spacing is about 0.001 between 1 and 2.
    for (int row = 0; row < 4; ++row) {
        const float t = row * 0.25f;  // by hand: v1 = (1, 2t, 0), v2 = (0.5, t, 0)
        EXPECT_NEAR(map->GetPixel(0, row).g, 0.0f, 1e-3) << row;
        EXPECT_NEAR(map->GetPixel(1, row).r, 1.0f, 1e-3) << row;
        EXPECT_NEAR(map->GetPixel(1, row).g, 2 * t, 2e-3) << row;
        EXPECT_NEAR(map->GetPixel(2, row).g, t, 2e-3) << row;
        EXPECT_EQ(map->GetPixel(2, row).a, 1.0f) << row;
    }
    const nlohmann::json list = nlohmann::json::parse(ReadText(out / "Grunt_animData.json"));
    ASSERT_EQ(list["animDataList"].size(), 1u);
    // The clip is listed without the part of the file name before the underscore, so grunt_walk
    // becomes walk.
    EXPECT_EQ(list["animDataList"][0]["name"], "walk");
    EXPECT_EQ(list["animDataList"][0]["startFrame"], 0);
    // The start frame and count address rows of the map, so they have to agree with its height of
    // 4.
    EXPECT_EQ(list["animDataList"][0]["frameCount"], 4);
    EXPECT_EQ(list["animDataList"][0]["animLen"], 1.0);
}

TEST(AnimMapTool, ATemplateWithoutAPlayerOrSkinIsRefusedAndNothingWritten) {
    testsupport::TempDir tmp("pennacrest-animmap-");
    const fs::path content = tmp.path() / "content";
    testsupport::WriteFile(content / "Assets/Units/Bare.prefab", R"({"name": "Bare"})");
    int status = 0;
    const fs::path out = tmp.path() / "out";
    const std::string said = AnimMap(content / "Assets/Units/Bare.prefab", out, &status);
    // The status has the form used by POSIX wait calls, with the exit code in the second byte, so
    // exit code 1 reads as 256.
    EXPECT_EQ(status, 1 << 8) << said;
    EXPECT_NE(said.find("anim or smr is null!!"), std::string::npos) << said;
    // Even the output folder must be absent, which shows that the template is checked before
    // anything is created.
    EXPECT_FALSE(fs::exists(out));
}
