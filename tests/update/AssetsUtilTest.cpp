/*
 * Tests the first-start unpacking of packaged content into a per-platform folder, and the view
 * that shows its progress and dialogs. The fixture packs a small content tree with the real packer
 * and points the UpdatePaths hooks at temporary folders. RunDecompress then starts the work and
 * pumps until the finish callback has run. The frame driver, action queue, path hooks, view and
 * resource cache are global, so tests reset what they touch to stay independent. The last tests
 * drive the view directly from C++ and then from a Lua script.
 */
#include "update/AssetsUtil.h"
#include "update/DecompressedUI.h"

#include "core/LuaConst.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"
#include "engine/core/TypeInfo.h"
#include "script/LuaState.h"
#include "update/UpdateBindings.h"
#include "tests/update/UpdateTestUtil.h"
#include "update/UpdatePaths.h"

#include <gtest/gtest.h>

using namespace updatetest;
using engine::LogLevel;
using engine::ScopedLogCapture;

namespace {

class AssetsUtilTest : public ::testing::Test {
protected:
    // Leaves each test with a packed streaming folder and an empty persistent folder, which is the
    // state of a first start.
    void SetUp() override {
        // Frame callbacks and queued actions outlive a test, so leftovers could otherwise run
        // during this one's pumping.
        engine::FrameDriver::Reset();
        MainThreadActionQueue::Clear();
        ResetZip();
        AssetsUtil::_zipFileInfo = nullptr;
        LuaConst::osDir = "Android";
        persistent = dir.path() / "persistent";
        streaming = dir.path() / "StreamingAssets";
        fs::create_directories(persistent);
        // These strings are captured by value, so the path hooks do not refer to the fixture.
        std::string p = persistent.string(), s = streaming.string();
        UpdatePaths::persistentDataPath = [p] { return p; };
        UpdatePaths::streamingURL = [s](const std::string& path) { return "file://" + s + "/" + path; };
        // Captures the fixture so that a test can flip editor midway. TearDown has to clear this
        // hook before the fixture is destroyed.
        UpdatePaths::isEditor = [this] { return editor; };
        // Content packed by our packer, as the demo ships it.
        WriteFile(dir.path() / "content/version.json", "{\"version\":\"1.0.0\"}");
        WriteFile(dir.path() / "content/AssetBundle/ResourceMap.json", "{}");
        WriteFile(dir.path() / "content/Lua/Main.lua", "print('hi')\n");
        // The packer writes the archives and their zip.json into the streaming folder. Source and
        // target are passed with trailing slashes, and dir.str() is joined without a separator, so
        // it must already end in one.
        Zip::ZipAssets(dir.str() + "content/", streaming.string() + "/", "Content");
        packaged = *ZipFileList::FromJson(ReadFile(streaming / "zip.json"));
    }
    void TearDown() override {
        UpdatePaths::persistentDataPath = nullptr;
        UpdatePaths::streamingURL = nullptr;
        UpdatePaths::isEditor = nullptr;
        // The view is a single shared instance, so one left open here would still be open in the
        // next test.
        DecompressedUI::GetInstance()->Close();
        engine::FrameDriver::Reset();
    }
    // "Android" has to match the osDir set in SetUp, since the unpacked files are expected under
    // that name.
    fs::path VersionRoot() const { return persistent / "Android"; }

    // Runs Decompress to its finish (or until `limit` passes without one).
    bool RunDecompress(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        // Reset on each call, because some tests unpack twice and the pump would otherwise stop at
        // once on the earlier finish.
        finished = 0;
        AssetsUtil::Decompress(Callback<>([this] {
            ++finished;
            // Sampled inside the callback, because the list is written soon afterwards and a later
            // look could not show the order.
            installedAtFinish = fs::exists(VersionRoot() / "zip.json");
        }));
        return PumpUntil([this] { return finished > 0; }, limit);
    }

    TempDir dir;
    fs::path persistent, streaming;
    ZipFileList packaged;
    bool editor = false;
    int finished = 0;
    bool installedAtFinish = false;
};

} // namespace

TEST_F(AssetsUtilTest, FirstRunUnpacksThenWritesTheInstalledList) {
    WriteFile(VersionRoot() / "Download/old-update.txt", "from an older build");
    ScopedLogCapture log;
    ASSERT_TRUE(RunDecompress());
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(installedAtFinish);  // the finish runs before the installed copy is written
    // A file that is not in the package must be gone, which shows that the folder is emptied and
    // not merely overwritten.
    EXPECT_FALSE(fs::exists(VersionRoot() / "Download/old-update.txt"));
    EXPECT_EQ(ReadFile(VersionRoot() / "version.json"), "{\"version\":\"1.0.0\"}");
    EXPECT_EQ(ReadFile(VersionRoot() / "Lua/Main.lua"), "print('hi')\n");
    EXPECT_EQ(ReadFile(VersionRoot() / "zip.json"), packaged.ToJson());
    EXPECT_TRUE(log->Contains(LogLevel::Info, "<color=#00ff00>[Unzip]</color>Unzip succeed!"));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "<color=#00ff00>[Unzip]</color>Unzip Finish"));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Decompressing 100%"));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "DecompressedUI:Close"));
    EXPECT_TRUE(AssetsUtil::IsAssetsDecompressed());
    ASSERT_NE(AssetsUtil::_zipFileInfo, nullptr);
    EXPECT_EQ(AssetsUtil::_zipFileInfo->md5, packaged.md5);
}

TEST_F(AssetsUtilTest, SameStampSkipsWithoutTouchingTheVersionRoot) {
    ASSERT_TRUE(RunDecompress());
    // Written after the first install, this file survives only if the second run leaves the folder
    // alone.
    WriteFile(VersionRoot() / "Download/hot-update.txt", "downloaded later");
    ScopedLogCapture log;
    ASSERT_TRUE(RunDecompress());
    EXPECT_EQ(ReadFile(VersionRoot() / "Download/hot-update.txt"), "downloaded later");
    EXPECT_FALSE(log->Contains(LogLevel::Info, "DecompressedUI:Close"));
    // rfind with start position 0 matches only at the beginning, so npos means that the message
    // does not start with "zipPath:". The capture began after the first run, whose own messages
    // are therefore not seen.
    for (auto& t : log->Texts(LogLevel::Info)) EXPECT_EQ(t.rfind("zipPath:", 0), std::string::npos) << t;
}

TEST_F(AssetsUtilTest, DifferentOrDamagedInstalledListUnpacksAgain) {
    // The first list is readable but differs from the packaged one, and the second is not valid
    // JSON. Both must lead to a full unpack that removes the marker and restores the packaged
    // list.
    for (std::string installed : {ZipFileList{{"Content1.zip"}, 1, "another build"}.ToJson(), std::string("{broken")}) {
        WriteFile(VersionRoot() / "zip.json", installed);
        WriteFile(VersionRoot() / "marker.txt", "goes away");
        ASSERT_TRUE(RunDecompress());
        EXPECT_FALSE(fs::exists(VersionRoot() / "marker.txt"));
        EXPECT_EQ(ReadFile(VersionRoot() / "zip.json"), packaged.ToJson());
    }
}

TEST_F(AssetsUtilTest, MissingPackagedListStopsStartUp) {
    fs::remove(streaming / "zip.json");
    ScopedLogCapture log;
    // A timeout alone shows only that no finish came within 300 ms, so the logged error below
    // confirms that the missing list was the cause.
    EXPECT_FALSE(RunDecompress(std::chrono::milliseconds(300)));
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(LoggedWithPrefix(*log, LogLevel::Error, "Read " + UpdatePaths::ConvertToStreamingURL("zip.json") + " failed: "));
}

TEST_F(AssetsUtilTest, DecompressedMeansEditorOrVersionFile) {
    editor = true;
    EXPECT_TRUE(AssetsUtil::IsAssetsDecompressed());
    editor = false;
    EXPECT_FALSE(AssetsUtil::IsAssetsDecompressed());
    // The content is just "{}", so the file's presence decides the answer and not a version inside
    // it.
    WriteFile(VersionRoot() / "version.json", "{}");
    EXPECT_TRUE(AssetsUtil::IsAssetsDecompressed());
}

TEST(DecompressedUIText, PercentIsTheFloorOfTheProgress) {
    struct Case {
        // Rounding would show 0.999 as 100% before the work is done. The floor shows 99% and keeps
        // 100% for a progress of 1.
        float progress;
        const char* text;
    } cases[] = {{0.0f, "0%"}, {0.4567f, "45%"}, {0.999f, "99%"}, {1.0f, "100%"}};
    for (const auto& c : cases) EXPECT_EQ(DecompressedUI::ProgressText(c.progress), c.text);
}

TEST_F(AssetsUtilTest, ViewOpensUnderTheCanvasFromTheBuiltInResource) {
    DecompressedUI* view = DecompressedUI::GetInstance();
    {
        ScopedLogCapture log;
        // Open needs a Canvas object first and the view resource second. The steps below supply
        // them one at a time, so each missing piece gives its own error.
        EXPECT_FALSE(view->Open());
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Can not find Canvas Object"));
    }
    engine::Ref<engine::GameObject> canvas = engine::GameObject::Create("Canvas");
    // No Resources folder exists yet, so the lookup fails on the missing view and no longer on the
    // canvas.
    engine::Resources::SetRoot((dir.path() / "Resources").string());
    {
        ScopedLogCapture log;
        EXPECT_FALSE(view->Open());
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Can not find DecompressedUI Resource"));
        EXPECT_FALSE(view->isOpen);
    }
    // The view the demo ships, with the interface types it names.
    engine::RegisterCoreTypes();
    engine::RegisterUITypes();
    fs::create_directories(dir.path() / "Resources/Update");
    fs::copy_file(fs::path(PENNACREST_SOURCE_DIR) / "examples/arena/Resources/Update/DecompressedUI.json",
                  dir.path() / "Resources/Update/DecompressedUI.json");
    // The folder has gained a file since the failed attempt, so the cache is dropped before the
    // view is requested again.
    engine::Resources::UnloadAll();
    ASSERT_TRUE(view->Open());
    EXPECT_TRUE(view->isOpen);
    ASSERT_TRUE(view->_go);
    EXPECT_EQ(view->_go->transform()->parent(), canvas->transform());
    ASSERT_TRUE(view->barPanel);
    EXPECT_EQ(view->barPanel->name(), "BarBg");
    ASSERT_TRUE(view->bar);
    ASSERT_TRUE(view->barProgressText);
    view->UpdateProgress(0.4567f);
    // The bar keeps the exact fraction while the text beside it shows the floored percentage.
    EXPECT_FLOAT_EQ(view->bar->fillAmount(), 0.4567f);
    EXPECT_EQ(view->barProgressText->text(), "45%");

    int sure = 0, cancel = 0;
    view->ShowWindow("OK", "Later", "Unpacking needs 80 MB", Callback<>([&] { ++sure; }), Callback<>([&] { ++cancel; }));
    ASSERT_TRUE(view->windowGO);
    EXPECT_TRUE(view->windowGO->activeInHierarchy());
    auto text = [&](const char* path) {
        return view->windowGO->transform()->Find(path)->gameObject()->GetComponent<engine::Text>()->text();
    };
    EXPECT_EQ(text("bg/Text"), "Unpacking needs 80 MB");
    EXPECT_EQ(text("bg/Button_sure/Text"), "OK");
    EXPECT_EQ(text("bg/Button_cancel/Text"), "Later");
    auto* sureButton = view->windowGO->transform()->Find("bg/Button_sure")->gameObject()->GetComponent<engine::Button>();
    ASSERT_NE(sureButton, nullptr);
    // A second ShowWindow replaces the listeners instead of adding to them.
    view->ShowWindow("OK", "Later", "again", Callback<>([&] { sure += 10; }), Callback<>([&] { ++cancel; }));
    sureButton->Press();
    // Exactly 10 means that only the second listener ran. Had the first remained attached, the sum
    // would be 11.
    EXPECT_EQ(sure, 10);
    EXPECT_EQ(cancel, 0);

    ScopedLogCapture log;
    view->Close();
    EXPECT_FALSE(view->isOpen);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "DecompressedUI:Close"));
    // The cache is global and its root lies in this test's temporary folder, so nothing loaded
    // from there should carry over.
    engine::Resources::UnloadAll();
}

TEST_F(AssetsUtilTest, ScriptsOpenTheViewAndShowItsDialog) {
    engine::Ref<engine::GameObject> canvas = engine::GameObject::Create("Canvas");
    engine::RegisterCoreTypes();
    engine::RegisterUITypes();
    fs::create_directories(dir.path() / "Resources/Update");
    fs::copy_file(fs::path(PENNACREST_SOURCE_DIR) / "examples/arena/Resources/Update/DecompressedUI.json",
                  dir.path() / "Resources/Update/DecompressedUI.json");
    engine::Resources::SetRoot((dir.path() / "Resources").string());
    engine::Resources::UnloadAll();
    script::LuaState s;
    BindUpdate(s.L());
    // opened and answer are globals so that C++ can read them after the chunk has ended. answer
    // stays nil until a button is pressed.
    s.DoString(R"(
        local view = DecompressedUI.GetInstance()
        opened = view:Open()
        view:UpdateProgress(0.5)
        view:ShowWindow("Retry", "Quit", "Not enough space", function() answer = "sure" end,
                        function() answer = "cancel" end)
    )");
    lua_getglobal(s.L(), "opened");
    EXPECT_TRUE(lua_toboolean(s.L(), -1));
    lua_pop(s.L(), 1);
    DecompressedUI* view = DecompressedUI::GetInstance();
    ASSERT_TRUE(view->windowGO);
    EXPECT_EQ(view->_go->transform()->parent(), canvas->transform());
    EXPECT_EQ(view->barProgressText->text(), "50%");
    auto* text = view->windowGO->transform()->Find("bg/Text")->gameObject()->GetComponent<engine::Text>();
    EXPECT_EQ(text->text(), "Not enough space");
    view->windowGO->transform()->Find("bg/Button_cancel")->gameObject()->GetComponent<engine::Button>()->Press();
    lua_getglobal(s.L(), "answer");
    // If the callback never ran, lua_tostring gives a null pointer, which EXPECT_STREQ reports as
    // a mismatch instead of crashing.
    EXPECT_STREQ(lua_tostring(s.L(), -1), "cancel");
    lua_pop(s.L(), 1);
    // The buttons hold the script's functions: they go with the view, before the state does.
    view->Close();
    engine::Resources::UnloadAll();
}
