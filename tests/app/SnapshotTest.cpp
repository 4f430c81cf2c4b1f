// `pennacrest run --snapshot`: the real program on a small game folder, its PNG read back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>
#include <string>

#include "engine/assets/MediaCodecs.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = PENNACREST_BINARY_DIR "/bin/pennacrest";

// A start scene with one screen canvas holding a red 30 x 40 box at (10, 20) from the
// lower-left corner, and two scene objects to mark.
constexpr const char* kScene = R"({"name": "Main", "roots": [
  {"name": "Ground", "transform": {"position": [-5, 0, -5]}},
  {"name": "UI", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Box", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                             "anchoredPosition": [10, 20], "sizeDelta": [30, 40]},
     "components": [{"type": "Image", "color": [1, 0, 0, 1]}]}
  ]}
]})";

struct Outcome {
    // Stays -1 when the program did not end by a normal exit.
    int code = -1;
    std::string out, err;
};

class Snapshot : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so a missing program gives one
        // clear message.
        ASSERT_TRUE(fs::exists(kProgram)) << kProgram << " is not built";
        tmp.Write("game/Scenes/Main.scene", kScene);
    }

    Outcome Run(const std::string& extra) {
        const fs::path out = tmp.path() / "stdout.txt", err = tmp.path() / "stderr.txt";
        // Paths are quoted here, but extra goes into the shell line as it is, so callers must
        // quote file names themselves. Three frames and a 120x90 screen are fixed for each run;
        // the pixel positions and stage counts below depend on them.
        const std::string command = testsupport::Quote(kProgram) + " run " + testsupport::Quote((tmp.path() / "game").string()) +
                                    " --frames 3 --screen 120x90 --data " + testsupport::Quote((tmp.path() / "data").string()) +
                                    " " + extra + " >" + testsupport::Quote(out.string()) + " 2>" +
                                    testsupport::Quote(err.string());
        int status = 0;
        testsupport::Shell(command, &status);
        Outcome o;
        // Shell hands back a wait status, which has to be decoded before it can be compared with
        // an exit code.
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.out = Read(out);
        o.err = Read(err);
        return o;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    testsupport::TempDir tmp{"pennacrest-snapshot-"};
};

TEST_F(Snapshot, WritesTheFinalFrameAsAPngOfTheScreen) {
    const std::string file = (tmp.path() / "frame.png").string();
    const Outcome o = Run("--fail-on-error --snapshot " + testsupport::Quote(file));
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("pennacrest: snapshot written to " + file + " (120x90)"), std::string::npos) << o.out;

    std::string error;
    auto png = engine::DecodePng(Read(file), &error);
    ASSERT_TRUE(png) << error;
    ASSERT_EQ(png->width, 120);
    ASSERT_EQ(png->height, 90);
    auto at = [&](int x, int yFromBottom) {
        // PNG rows run from the top while the scene measures from the bottom, so the row is
        // flipped. For (10, 20) the row is 90 - 1 - 20 = 69 and the index (69 * 120 + 10) * 4 =
        // 33160, the red byte of that pixel.
        const std::size_t i = (static_cast<std::size_t>(png->height - 1 - yFromBottom) * png->width + x) * 4;
        return std::to_string(png->rgba[i]) + "," + std::to_string(png->rgba[i + 1]) + "," +
               std::to_string(png->rgba[i + 2]) + "," + std::to_string(png->rgba[i + 3]);
    };
    // The box covers x 10 to 39 and y 20 to 59, as 10 + 30 and 20 + 40 are the first positions
    // outside. These two are its opposite corner pixels, so a shift or wrong size in either
    // direction shows.
    EXPECT_EQ(at(10, 20), "255,0,0,255");
    EXPECT_EQ(at(39, 59), "255,0,0,255");
    // Just outside the box, and the lone scene object's marker in the middle of the upper band
    // (the top 45% of the picture: y 49.5 to 90), where the top view goes.
    EXPECT_NE(at(40, 59), "255,0,0,255");
    // (100, 80) serves as plain background. The marker at (60, 69), about halfway up the band,
    // must differ from it, while (60, 45) lies below the band and must match.
    EXPECT_NE(at(60, 69), at(100, 80));
    EXPECT_EQ(at(60, 45), at(100, 80));
}

TEST_F(Snapshot, StageTimesAndTheOrderAreReported) {
    const std::string file = (tmp.path() / "frame.png").string();
    const Outcome o = Run("--stage-times --log-level debug --snapshot " + testsupport::Quote(file));
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("[debug] pennacrest: frame stages: fixed step: FixedUpdate, FixedStepChain; frame: Update, "
                         "Tweens, StepTasks, SceneManager, LateUpdate, Destroy, audio, SkillGizmos, Snapshot\n"),
              std::string::npos)
        << o.out;
    // 3 frames of 1/60 s: two fixed steps of 0.02 s.
    const std::string table = "pennacrest: stage times over 3 frames (mean per run)\n";
    const auto at = o.out.find(table);
    ASSERT_NE(at, std::string::npos) << o.out;
    std::vector<std::string> rows;
    std::istringstream lines(o.out.substr(at + table.size()));
    // The table's rows are indented by two spaces, so the first line without that indent ends it
    // and later output is not parsed.
    for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;) {
        // "  fixed  FixedUpdate  0.0012 ms  x 2": kind, name and runs; the cost is the machine's.
        std::istringstream words(line);
        std::string kind, name, ms, unit, times, runs;
        // Extraction skips any run of blanks, so column widths do not matter, but a stage name
        // with a space in it would shift the fields after it.
        words >> kind >> name >> ms >> unit >> times >> runs;
        EXPECT_EQ(unit, "ms") << line;
        EXPECT_GE(std::stod(ms), 0.0) << line;
        rows.push_back(kind + " " + name + " x" + runs);
    }
    // The three frames make 0.05 s, which holds two whole steps of 0.02 s with 0.01 s left over.
    // Fixed stages therefore run twice and frame stages three times, in the order of the announced
    // list.
    EXPECT_EQ(rows, (std::vector<std::string>{"fixed FixedUpdate x2", "fixed FixedStepChain x2", "frame Update x3",
                                              "frame Tweens x3", "frame StepTasks x3", "frame SceneManager x3",
                                              "frame LateUpdate x3", "frame Destroy x3", "frame audio x3",
                                              "frame SkillGizmos x3", "frame Snapshot x3"}));
    // find gives the largest possible position when the message is absent, so this also fails if
    // no snapshot was reported.
    EXPECT_LT(o.out.find("snapshot written"), at) << "the picture comes from the final frame, before the table";
}

TEST_F(Snapshot, UnwritableFileIsAWarningUnlessErrorsFailTheRun) {
    // The folders do not exist, so the file cannot be opened. The same failure is run twice: by
    // default it is a warning with exit code 0, and with --fail-on-error it is logged as an error
    // with exit code 1.
    const std::string file = (tmp.path() / "no" / "such" / "folder" / "frame.png").string();
    Outcome o = Run("--snapshot " + testsupport::Quote(file));
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.err.find("[warning] pennacrest: cannot write the snapshot " + file), std::string::npos) << o.err;

    o = Run("--fail-on-error --snapshot " + testsupport::Quote(file));
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_NE(o.err.find("[error] pennacrest: cannot write the snapshot " + file), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
