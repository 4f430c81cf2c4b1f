/*
 * Checks the bundle container from both ends, along with the helpers around it: entry name rules,
 * asset globs, and the PNG and WAV codecs. BundleWriter collects assets and raw entries and checks
 * them when it writes; BundleFile checks the header and the presence of its entries on opening,
 * but an entry's data only when that entry is read. Archives that the writer would not produce
 * come from Python or the zip tool. Refusal tests mostly check the reason text too, so a file
 * refused for another cause does not pass.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/assets/BundleBuilder.h"
#include "engine/assets/BundleFile.h"
#include "engine/assets/MediaCodecs.h"
#include "tests/engine/assets/ContentFixture.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace testcontent;

namespace {

class BundleFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir = MakeTempDir("bundlefile"); }
    void TearDown() override { fs::remove_all(dir); }

    // The bundle name and contents are fixed and only the file name varies, so two samples can be
    // compared byte for byte.
    std::string WriteSample(const std::string& file) {
        BundleWriter w("ui/common", {"shared/tex"});
        w.AddAsset({"assets/ui/a.txt", "Assets/UI/a.txt", "TextAsset", "Assets/UI/a.txt", ""}, "hello");
        // This asset owns two entries, the image and its sprite description. The last field names
        // the second one, and both must be in the archive.
        w.AddAsset({"assets/ui/b.png", "Assets/UI/b.png", "Texture2D", "Assets/UI/b.png", "Assets/UI/b.png.sprites.json"},
                   Png(2, 2), R"({"sprites": []})");
        std::string error;
        // EXPECT is used because gtest's ASSERT macros return without a value and so need a void
        // function.
        EXPECT_TRUE(w.Write((dir / file).string(), &error)) << error;
        return (dir / file).string();
    }

    // Python's zipfile writes the hostile archives: a real second zip writer.
    void PythonZip(const fs::path& out, const std::string& entriesPy) {
        std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n" + entriesPy + "\nz.close()\n";
        // The script goes through a file because the entries contain both kinds of quotes, which a
        // shell command line would break.
        WriteFile(dir / "mk.py", script);
        std::string cmd = "python3 '" + (dir / "mk.py").string() + "' '" + out.string() + "'";
        // A failure returns from this helper only; the calling test goes on.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    fs::path dir;
};

TEST_F(BundleFileTest, RoundTripKeepsNameDependenciesAssetsAndBytes) {
    std::string path = WriteSample("b");
    std::string error;
    auto file = BundleFile::OpenFile(path, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->header().name, "ui/common");
    EXPECT_EQ(file->header().dependencies, std::vector<std::string>{"shared/tex"});
    ASSERT_EQ(file->header().assets.size(), 2u);
    EXPECT_EQ(file->header().assets[0].name, "assets/ui/a.txt");
    EXPECT_EQ(file->header().assets[0].type, "TextAsset");
    EXPECT_EQ(file->header().assets[1].meta, "Assets/UI/b.png.sprites.json");
    // A failed read becomes an empty string, so it shows up as a mismatch instead of reading an
    // empty optional.
    EXPECT_EQ(file->ReadEntry("Assets/UI/a.txt", &error).value_or(""), "hello");
    EXPECT_EQ(file->ReadEntry("Assets/UI/b.png.sprites.json", &error).value_or(""), R"({"sprites": []})");
    EXPECT_FALSE(file->ReadEntry("Assets/UI/none.txt", &error));
    EXPECT_FALSE(file->ReadEntry("../bundle.json", &error));
}

TEST_F(BundleFileTest, SameInputWritesSameBytes) {
    std::string a = WriteSample("one");
    std::string b = WriteSample("two");
    EXPECT_EQ(ReadFile(a), ReadFile(b));
    // Two empty files would also be equal, so this makes sure that something was written.
    EXPECT_FALSE(ReadFile(a).empty());
}

TEST_F(BundleFileTest, WriterRefusesUnsafeAndDuplicateEntries) {
    std::string error;
    BundleWriter unsafe("x", {});
    // Only the fourth field, the entry's path in the archive, leaves the root; the asset name
    // itself is fine.
    unsafe.AddAsset({"a", "a", "TextAsset", "../a", ""}, "x");
    EXPECT_FALSE(unsafe.Write((dir / "x").string(), &error));
    EXPECT_NE(error.find("unsafe"), std::string::npos);
    BundleWriter twice("y", {});
    // The writer accepts the second "e" at this point and refuses it in Write, which must leave no
    // file behind.
    twice.AddRawEntry("e", "1");
    twice.AddRawEntry("e", "2");
    EXPECT_FALSE(twice.Write((dir / "y").string(), &error));
    EXPECT_FALSE(fs::exists(dir / "y"));
}

TEST_F(BundleFileTest, DamagedOrForeignFilesAreRefusedWithAReason) {
    std::string good = ReadFile(WriteSample("good"));
    WriteFile(dir / "hello.txt", "plain text");
    // A valid zip archive without bundle.json: it passes the container check and must fail at the
    // header.
    std::string cmd = "cd '" + dir.string() + "' && zip -q -X foreign.zip hello.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Format and version are right and the entry exists, so only the rule on entry names can
    // refuse this archive.
    PythonZip(dir / "escape.zip",
              "z.writestr('bundle.json','{\"format\":\"pennacrest-bundle\",\"version\":1,\"name\":\"e\",\"assets\":"
              "[{\"name\":\"x\",\"type\":\"TextAsset\",\"entry\":\"../../etc/passwd\"}]}')\nz.writestr('../../etc/passwd','x')");
    PythonZip(dir / "version.zip",
              "z.writestr('bundle.json','{\"format\":\"pennacrest-bundle\",\"version\":9,\"name\":\"v\",\"assets\":[]}')");
    // The header lists x.txt but the archive has no such entry, so opening must compare the two.
    PythonZip(dir / "missing.zip",
              "z.writestr('bundle.json','{\"format\":\"pennacrest-bundle\",\"version\":1,\"name\":\"m\",\"assets\":"
              "[{\"name\":\"x\",\"type\":\"TextAsset\",\"entry\":\"x.txt\"}]}')");
    PythonZip(dir / "badjson.zip", "z.writestr('bundle.json','{not json')");

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "empty file"},
        {"random bytes", std::string(300, '\x5a'), "not a bundle file"},
        {"truncated", good.substr(0, good.size() / 2), "not a bundle file"},
        {"foreign zip", ReadFile(dir / "foreign.zip"), "no readable bundle.json"},
        {"entry outside the archive", ReadFile(dir / "escape.zip"), "unsafe entry name: ../../etc/passwd"},
        {"future version", ReadFile(dir / "version.zip"), "unsupported bundle version 9"},
        {"missing entry", ReadFile(dir / "missing.zip"), "missing entry: x.txt"},
        {"malformed header", ReadFile(dir / "badjson.zip"), "malformed bundle header"},
    };
    for (const auto& c : cases) {
        std::string error;
        // Opens from memory, with the case name standing in for a path, so the damaged bytes need
        // no file of their own.
        EXPECT_FALSE(BundleFile::Open(c.bytes, c.what, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(BundleFileTest, CorruptEntryDataFailsItsCrcCheck) {
    BundleWriter w("c", {});
    std::string text(4000, 'a');
    // The fixed seed gives the same letters on each run. With 4000 equal letters the compressed
    // data would be so short that the flipped byte below would lie beyond it.
    std::uint32_t lcg = 12345;  // letters that do not compress away
    for (auto& ch : text) {
        lcg = lcg * 1103515245u + 12345u;
        // Takes the upper bits, because the low bits of such a generator repeat after a short
        // cycle.
        ch = static_cast<char>('a' + (lcg >> 16) % 26);
    }
    w.AddAsset({"t", "t", "TextAsset", "t.txt", ""}, text);
    std::string error;
    ASSERT_TRUE(w.Write((dir / "c").string(), &error));
    std::string bytes = ReadFile(dir / "c");
    // Flip a byte in the middle of t.txt's compressed data (it follows bundle.json's).
    std::size_t at = bytes.find("t.txt");
    ASSERT_NE(at, std::string::npos);
    // Skips the 5 letters of the name and goes 200 bytes on. Random letters need close to 5 bits
    // each, so 4000 of them fill over 2000 bytes and the spot is well inside. XOR with a nonzero
    // value always changes the byte.
    bytes[at + 5 + 200] ^= 0x55;
    auto file = BundleFile::Open(bytes, "c", &error);
    // Opening still succeeds, because the header and the directory are intact; the damage shows
    // only when the entry is read.
    ASSERT_TRUE(file) << error;
    EXPECT_FALSE(file->ReadEntry("t.txt", &error));
    EXPECT_NE(error.find("damaged entry t.txt"), std::string::npos) << error;
}

// The rule works on whole segments between slashes: "." and ".." are refused and so are empty
// ones, as in "a//b" and "a/", while "..." is an ordinary name.
TEST(BundleEntryNames, OnlyRelativeForwardPathsAreSafe) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {{"Assets/UI/a.png", true}, {"a", true},         {"", false},       {"/etc/passwd", false},
                 {"a/../b", false},         {"..", false},       {"./a", false},    {"a\\b", false},
                 {"C:/x", false},           {"a//b", false},     {"a/", false},     {"a/.../b", true}};
    for (const auto& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST(AssetGlobs, StarStaysInAFolderAndDoubleStarCrossesFolders) {
    struct Case {
        const char* pattern;
        const char* path;
        bool match;
    } cases[] = {
        {"Assets/UI/Common/**", "Assets/UI/Common/a.png", true},
        {"Assets/UI/Common/**", "Assets/UI/Common/x/y/a.png", true},
        {"Assets/UI/Common/**", "Assets/UI/CommonX/a.png", false},
        {"Assets/UI/*.png", "Assets/UI/a.png", true},
        {"Assets/UI/*.png", "Assets/UI/x/a.png", false},
        {"Assets/**/*.wav", "Assets/a.wav", true},
        {"Assets/**/*.wav", "Assets/Audio/Sfx/a.wav", true},
        {"Assets/Scenes/Arena.scene", "Assets/Scenes/Arena.scene", true},
        {"Assets/Scenes/Arena.scene", "Assets/Scenes/Arena.scene2", false},
        {"Assets/?.txt", "Assets/a.txt", true},
        {"Assets/?.txt", "Assets/ab.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchAssetGlob(c.pattern, c.path), c.match) << c.pattern << " ~ " << c.path;
}

TEST(MediaCodecs, PngRoundTripAndRefusals) {
    std::string png = Png(3, 2, 10, 20, 30);
    std::string error;
    auto image = DecodePng(png, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    // 3 x 2 pixels with 4 bytes each, in the order red, green, blue, alpha, so index 2 below is
    // blue.
    ASSERT_EQ(image->rgba.size(), 24u);
    EXPECT_EQ(image->rgba[0], 10);
    EXPECT_EQ(image->rgba[2], 30);
    EXPECT_FALSE(DecodePng("not a png", &error));
    // The last 20 bytes hold the 12-byte end chunk and the tail of the chunk before it, so the
    // image is cut short inside its chunks.
    EXPECT_FALSE(DecodePng(png.substr(0, png.size() - 20), &error));
}

TEST(MediaCodecs, WavGivesChannelsFrequencyAndLength) {
    std::string error;
    auto info = ParseWav(Wav(2, 22050, 44100), &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->frequency, 22050);
    // Samples are counted per channel: 44100, not 88200 for the two channels together. Divided by
    // 22050 Hz that gives the 2 seconds below.
    EXPECT_EQ(info->samples, 44100);
    EXPECT_FLOAT_EQ(info->length(), 2.0f);
    std::string wav = Wav(1, 8000, 100);
    // 100 mono frames of 2 bytes are 200 data bytes. After the cut 190 remain while the header
    // still states 200, which must be refused, not shortened.
    EXPECT_FALSE(ParseWav(wav.substr(0, wav.size() - 10), &error));
    EXPECT_NE(error.find("truncated"), std::string::npos);
    EXPECT_FALSE(ParseWav("RIFF\0\0\0\0WAVE", &error));
}

} // namespace
