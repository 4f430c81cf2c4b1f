// The content tool as a build script runs it: the real pennacrest-pack binary on real folders,
// its archives read back by Python's zipfile.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/MediaCodecs.h"
#include "skills/SkillData.h"
#include "tests/engine/nav/NavTestLevel.h"

namespace fs = std::filesystem;

namespace {

// The macro must expand to a string literal, because the path is formed by joining adjacent
// literals at compile time.
const std::string kPack = PENNACREST_BINARY_DIR "/bin/pennacrest-pack";

// Wraps the text in single quotes, inside which the shell expands nothing. A single quote cannot
// be escaped there, so each one closes the quoting, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Reads raw bytes, so comparisons are exact. A file that cannot be opened gives an empty string,
// the same as an empty file.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first, since opening a stream does not. The temporary stream is
// closed at the end of the statement, so the bytes are on disk before the tool is started.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Outcome {
    // Stays -1 unless the command ended by a normal exit, so it cannot be mistaken for a real exit
    // code.
    int code = -1;
    std::string out, err;
};

class PackTool : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers in the name keep tests that run at the same time in separate
        // processes out of each other's folders.
        root = fs::temp_directory_path() / ("pennacrest-pack-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(root);
        ASSERT_TRUE(fs::exists(kPack)) << kPack << " is not built";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw, so a folder that cannot be removed does not fail
        // the test. TearDown also runs when the assertion in SetUp fails.
        fs::remove_all(root, ec);
    }

    // Runs a command line (already quoted), capturing both streams.
    Outcome Shell(const std::string& command) {
        const fs::path out = root / "stdout.txt", err = root / "stderr.txt";
        // The redirections go after the command, and both capture files are overwritten by each
        // call, which is why they are read back before returning. std::system gives a wait status,
        // not an exit code: on Linux a tool that exits with 2 yields 512, which WEXITSTATUS turns
        // back into 2.
        int status = std::system((command + " >" + Quote(out.string()) + " 2>" + Quote(err.string())).c_str());
        Outcome r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }
    // Quotes each argument on its own, so paths with spaces reach the tool as one argument. An
    // empty list runs the tool with no arguments at all, which the usage test relies on.
    Outcome Pack(const std::vector<std::string>& args) {
        std::string command = Quote(kPack);
        for (const auto& a : args) command += " " + Quote(a);
        return Shell(command);
    }

    // A content folder of four assets in three bundles; a prefab refers to the texture.
    fs::path WriteContent() {
        const fs::path content = root / "content";
        // 4 x 4 pixels with four channel bytes each: 64 bytes, all 200.
        std::vector<std::uint8_t> px(4 * 4 * 4, 200);
        WriteFile(content / "Assets/UI/icon.png", engine::EncodePng(4, 4, px));
        WriteFile(content / "Assets/UI/Button.prefab",
                  R"({"name": "Button", "components": [{"type": "Image", "sprite": "Assets/UI/icon.png"}]})");
        WriteFile(content / "Assets/Data/names.txt", "a:Archer\nb:Bowman\n");
        WriteFile(content / "Assets/Data/levels.json", R"({"levels": [1, 2, 3]})");
        // The patterns split the assets so that each has one bundle: icon.png goes to ui/common,
        // Button.prefab to ui/prefabs, and both files under Assets/Data to data/tables. Tests that
        // add a file elsewhere get an asset without a bundle.
        WriteFile(content / "bundles.json",
                  R"({"bundles": {"ui/common": ["Assets/UI/*.png"], "ui/prefabs": ["Assets/UI/*.prefab"],
                      "data/tables": ["Assets/Data/**"]}})");
        return content;
    }

    // Every file under `dir` by relative path, with its bytes.
    static std::map<std::string, std::string> Tree(const fs::path& dir) {
        // A sorted map makes two trees comparable whatever order the directory is walked in.
        // Folders are not recorded, so an empty one goes unnoticed.
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) files[fs::relative(e.path(), dir).generic_string()] = ReadFile(e.path());
        return files;
    }

    fs::path root;
};

TEST_F(PackTool, BundlesTwiceGiveTheSameBytes) {
    const fs::path content = WriteContent();
    Outcome first = Pack({"bundles", content.string(), (root / "out1").string()});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("3 bundles, 4 assets"), std::string::npos) << first.out;
    Outcome second = Pack({"bundles", content.string(), (root / "out2").string()});
    ASSERT_EQ(second.code, 0) << second.err;

    const auto one = Tree(root / "out1"), two = Tree(root / "out2");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : one) names.push_back(name);
    // Names come out in byte order, capitals before small letters. Besides one file per bundle,
    // the build writes AssetBundle and ResourceMap.json.
    EXPECT_EQ(names, (std::vector<std::string>{"AssetBundle", "ResourceMap.json", "data/tables", "ui/common", "ui/prefabs"}));
    EXPECT_EQ(one, two);

    // Building again into the same folder leaves unchanged files untouched, time stamps included.
    const auto stamp = fs::last_write_time(root / "out1/ui/common");
    Outcome again = Pack({"bundles", content.string(), (root / "out1").string()});
    ASSERT_EQ(again.code, 0) << again.err;
    // Comparing the whole tree also catches extra files left behind by the second build.
    EXPECT_EQ(Tree(root / "out1"), one);
    EXPECT_EQ(fs::last_write_time(root / "out1/ui/common"), stamp);
}

TEST_F(PackTool, UnmatchedAssetIsAnErrorAndWritesNothing) {
    const fs::path content = WriteContent();
    WriteFile(content / "Assets/Audio/stray.txt", "no bundle takes me");
    Outcome r = Pack({"bundles", content.string(), (root / "out").string()});
    // Problems in the content exit with 1; wrong arguments exit with 2, as the usage test checks.
    EXPECT_EQ(r.code, 1);
    // One line naming the asset by its resource path.
    EXPECT_EQ(r.err, "pennacrest-pack: Assets/Audio/stray.txt: not in any bundle of bundles.json\n");
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(!fs::exists(root / "out") || fs::is_empty(root / "out"));
}

// The archives as Python's zipfile sees them: "archive<TAB>entry<TAB>size" lines, after a CRC check.
constexpr const char* kListScript = R"(import sys, zipfile
for path in sys.argv[1:]:
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad is not None:
            sys.exit("bad CRC in " + bad)
        for info in z.infolist():
            print(path.rsplit("/", 1)[-1] + "\t" + info.filename + "\t" + str(info.file_size))
)";

TEST_F(PackTool, ZipPacksAFolderThatPythonReads) {
    const fs::path src = root / "src";
    // Covers a file in the root, nested folders, a name and text outside ASCII, and an empty file.
    // Sizes are bytes, not characters: the sum is 33 + 3000 + 14 + 0 = 3047, which zip.json must
    // report as allSize.
    std::map<std::string, std::string> files = {
        {"version.json", R"({"version": "1.0.0", "files": {}})"},
        {"AssetBundle/ui/common", std::string(3000, 'x')},
        {"Data/角色.txt", "名字:弓手\n"},
        {"Data/empty.txt", ""},
    };
    for (const auto& [name, bytes] : files) WriteFile(src / name, bytes);
    Outcome r = Pack({"zip", src.string(), (root / "out").string(), "Game"});
    ASSERT_EQ(r.code, 0) << r.err;

    const fs::path script = root / "list.py";
    WriteFile(script, kListScript);
    Outcome listing = Shell("python3 " + Quote(script.string()) + " " + Quote((root / "out/Game1.zip").string()));
    ASSERT_EQ(listing.code, 0) << listing.err;
    std::map<std::string, std::string> seen;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        // The first tab ends the archive name and the last one starts the size; everything between
        // is the entry name. For "Game1.zip<TAB>Data/empty.txt<TAB>0" a is 9 and b is 24, so the
        // name is the 14 characters from 10. Equal positions mean the line has fewer than two
        // tabs.
        std::size_t a = line.find('\t'), b = line.rfind('\t');
        ASSERT_NE(a, b) << line;
        EXPECT_EQ(line.substr(0, a), "Game1.zip");
        seen[line.substr(a + 1, b - a - 1)] = line.substr(b + 1);
    }
    std::map<std::string, std::string> expected;
    std::size_t total = 0;
    for (const auto& [name, bytes] : files) {
        expected[name] = std::to_string(bytes.size());
        total += bytes.size();
    }
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(fs::exists(root / "out/Game2.zip"));

    const std::string list = ReadFile(root / "out/zip.json");
    // rfind with position 0 can match only at the start, so this is a prefix test. It stops before
    // the md5 value, which is not checked.
    EXPECT_EQ(list.rfind(R"({"zipFiles":["Game1.zip"],"allSize":)" + std::to_string(total) + R"(,"md5":")", 0), 0u) << list;
}

TEST_F(PackTool, ZipCutsArchivesAtTheBlockSize) {
    const fs::path src = root / "src";
    // 600 KiB is 614400 bytes, so one file stays below the limit of 1048576 and two, at 1228800,
    // pass it. The third file therefore lands in Part2.zip.
    const std::string block(600 * 1024, 'b');
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) WriteFile(src / name, block);
    Outcome r = Pack({"zip", "--block-mib", "1", src.string(), (root / "out").string(), "Part"});
    ASSERT_EQ(r.code, 0) << r.err;

    const fs::path script = root / "list.py";
    WriteFile(script, kListScript);
    Outcome listing = Shell("python3 " + Quote(script.string()) + " " + Quote((root / "out/Part1.zip").string()) + " " +
                        Quote((root / "out/Part2.zip").string()));
    ASSERT_EQ(listing.code, 0) << listing.err;
    // The file that reaches 1 MiB still goes into the first archive; the next opens the second.
    std::map<std::string, int> perArchive;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        perArchive[line.substr(0, line.find('\t'))]++;
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), std::to_string(block.size())) << line;
    }
    EXPECT_EQ(perArchive, (std::map<std::string, int>{{"Part1.zip", 2}, {"Part2.zip", 1}}));
    EXPECT_FALSE(fs::exists(root / "out/Part3.zip"));
}

TEST_F(PackTool, BadArgumentsExitWithUsage) {
    const fs::path content = WriteContent();
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Walks through the ways a call can be malformed: no subcommand, an unknown one, an unknown
    // option, missing positions, a missing source folder and refused option values. Whatever the
    // subcommand, the same usage text must follow the specific message.
    const Case cases[] = {
        {{}, "a subcommand is required (one of: animmap, bundles, navmesh, skills, zip)"},
        {{"frobnicate"}, "unknown subcommand \"frobnicate\" (the subcommands are: animmap, bundles, navmesh, skills, zip)"},
        {{"--frobnicate"}, "unknown option \"--frobnicate\" (the subcommands are: animmap, bundles, navmesh, skills, zip)"},
        {{"bundles"}, "CONTENT_DIR is required"},
        {{"bundles", content.string()}, "OUT_DIR is required"},
        {{"bundles", (root / "missing").string(), (root / "out").string()}, "Directory does not exist"},
        {{"zip", content.string(), (root / "out").string()}, "NAME is required"},
        {{"zip", "--block-mib", "0", content.string(), (root / "out").string(), "N"}, "--block-mib"},
        {{"zip", "--level", "9", content.string(), (root / "out").string(), "N"}, "pennacrest-pack: "},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        // Names the arguments in the output of any check that fails in this round of the loop.
        SCOPED_TRACE(shown);
        Outcome r = Pack(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: pennacrest-pack bundles CONTENT_DIR OUT_DIR"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // One check after the loop covers all cases, since nothing in between would remove a folder
    // that one of them had created.
    EXPECT_FALSE(fs::exists(root / "out"));

    // An output folder inside the source would pack its own archives.
    Outcome inside = Pack({"zip", content.string(), (content / "out").string(), "N"});
    EXPECT_EQ(inside.code, 2);
    EXPECT_NE(inside.err.find("OUT_DIR must not lie inside SRC_DIR"), std::string::npos) << inside.err;
    EXPECT_FALSE(fs::exists(content / "out"));
}

} // namespace

TEST_F(PackTool, NavMeshBakesTheLevelOrReportsEveryErrorAndWritesNothing) {
    fs::create_directories(root / "level");
    // Unlike WriteFile this does not create folders, so the level folder has to exist beforehand.
    auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
    write(root / "level/level.obj", navtest::LevelObj());
    write(root / "level/areas.json", navtest::kAreas);
    const fs::path out = root / "level/Arena.navmesh";
    Outcome ok = Pack({"navmesh", (root / "level/level.obj").string(), out.string(), "--areas",
                       (root / "level/areas.json").string()});
    ASSERT_EQ(ok.code, 0) << ok.err;
    std::ifstream in(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> errors;
    // Bakes the same level in this process, giving the bytes that the tool's file is compared
    // with.
    auto same = navtest::Bake(errors);
    ASSERT_TRUE(same);
    EXPECT_EQ(bytes, same->Serialize()) << "the tool and the library bake the same bytes";
    // Baked again from the same input: the file and its time stamp stay, for the build's sake.
    const auto stamp = fs::last_write_time(out) - std::chrono::hours(1);
    // Moving the time back an hour makes a rewrite show up even where file times are coarse, as
    // the new stamp would be far from this one.
    fs::last_write_time(out, stamp);
    Outcome again = Pack({"navmesh", (root / "level/level.obj").string(), out.string(), "--areas",
                          (root / "level/areas.json").string()});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find("unchanged"), std::string::npos) << again.out;
    EXPECT_EQ(fs::last_write_time(out), stamp);

    // The unknown statement is on the fifth line, hence bad.obj:5. The settings hold two more
    // errors, an unknown area and a tile size of 3 where 8 is the least. All three must be
    // reported by a single run, so the tool may not stop at the first.
    write(root / "level/bad.obj", "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\nwhat 1\n");
    write(root / "level/bad.json", R"({"groups": {"W*": "Stone"}, "tileSize": 3})");
    const fs::path none = root / "level/None.navmesh";
    Outcome bad = Pack({"navmesh", (root / "level/bad.obj").string(), none.string(), "--areas",
                        (root / "level/bad.json").string()});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("bad.obj:5: unknown statement \"what\""), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("bad.json: groups.W*: unknown area \"Stone\""), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("bad.json: tileSize: must be a whole number from 8 to 255"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(none));
    EXPECT_FALSE(fs::exists(none.string() + ".tmp"));
}

namespace {

// Readable skill sources (children and components inline) become the stored files the game
// reads, with the same relative names; a bad source is reported and written nowhere.
TEST_F(PackTool, SkillsTurnReadableSourcesIntoStoredFiles) {
    const fs::path src = root / "skills";
    WriteFile(src / "Hero/slash.json", R"({"name": "slash", "maxLifeTime": 1.2, "defines": [
        {"eType": 0, "sourceBoneName": "Point_Head", "delay": 0.1,
         "components": [{"eoType": 2, "assetPath": "Assets/Effects/Spark.prefab", "maxLifeTime": 0.5},
                        {"eoType": 16, "audioName": "sfx/hit"}],
         "children": [{"eType": 8, "bornType": 0, "eventType": 3, "time": 0.4}]}]})");
    WriteFile(src / "bad.json", R"({"defines": [{"eType": 6, "components": []}]})");
    Outcome r = Pack({"skills", src.string(), (root / "out").string()});
    // One refused source makes the whole run exit with 1, yet the good source is still written, as
    // the counts and the stored file show.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("bad.json: defines[0].components: only element kinds carry components"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 written, 0 unchanged, 1 refused"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(root / "out/bad.json"));
    const std::string stored = ReadFile(root / "out/Hero/slash.json");
    std::string error;
    auto data = SkillData::Parse(stored, error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->maxLifeTime, 1.2);
    ASSERT_EQ(data->defines.size(), 1u);
    // static_cast checks nothing at run time. These casts hold only while the source keeps its
    // numbers: eType 0 for EffectDefine, eoType 2 for SCDataEffect and eType 8 for EventDefine.
    // The size assertions come first because indexing past the end would be undefined.
    auto& bind = static_cast<EffectDefine&>(*data->defines[0]);
    EXPECT_EQ(bind.sourceBoneName, "Point_Head");
    ASSERT_EQ(bind.compontentDatas.size(), 2u);
    EXPECT_EQ(static_cast<SCDataEffect&>(*bind.compontentDatas[0]).maxLifeTime, 0.5);
    ASSERT_EQ(bind.subDefine.size(), 1u);
    EXPECT_EQ(static_cast<EventDefine&>(*bind.subDefine[0]).eventType, SkillEventType::BakeMesh);
    EXPECT_EQ(data->ToText(), stored);  // the stored form reads back to the same bytes
    // Again: unchanged files keep their time stamps.
    fs::remove(src / "bad.json");
    const auto stamp = fs::last_write_time(root / "out/Hero/slash.json");
    Outcome again = Pack({"skills", src.string(), (root / "out").string()});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find("0 written, 1 unchanged"), std::string::npos) << again.out;
    EXPECT_EQ(fs::last_write_time(root / "out/Hero/slash.json"), stamp);
}

}  // namespace
