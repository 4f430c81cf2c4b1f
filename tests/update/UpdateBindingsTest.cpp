/*
 * Drives the update code from Lua scripts and checks texture digests and uploads. The scripts
 * start work that finishes later, and their callbacks store results in Lua globals, which the C++
 * side polls through Global while pumping the main-thread queue. Path hooks, the query string and
 * the manager's callbacks outlive a single test, so the tests that set them put them back before
 * they end.
 */
#include "update/UpdateBindings.h"

#include "engine/assets/Texture2D.h"
#include "engine/log/Debug.h"
#include "engine/platform/Hash.h"
#include "script/Binding.h"
#include "script/LuaState.h"
#include "tests/update/UpdateTestUtil.h"
#include "update/HttpRequest.h"
#include "update/UpdateManager.h"
#include "update/UpdatePaths.h"
#include "update/Zip.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace updatetest;
using engine::LogLevel;
using engine::ScopedLogCapture;

namespace {

// Reads a global the script set.
std::string Global(script::LuaState& s, const char* name) {
    // An unset global reads as "<nil>", which the waits use to tell that a callback has not run
    // yet. lua_tostring also turns numbers into text, so 10 compares as "10". The text is copied
    // into v before the pop, as Lua may free it afterwards, and the pop keeps the stack level over
    // repeated polling.
    lua_getglobal(s.L(), name);
    std::string v = lua_isnil(s.L(), -1) ? "<nil>" : lua_tostring(s.L(), -1);
    lua_pop(s.L(), 1);
    return v;
}

} // namespace

TEST(UpdateBindings, ScriptsPackListAndUnpackThroughZip) {
    MainThreadActionQueue::Clear();
    TempDir dir;
    WriteFile(dir.path() / "content/version.json", "{}");
    WriteFile(dir.path() / "content/Lua/A.lua", "return 1");
    std::string persistent = (dir.path() / "persistent").string(), streaming = (dir.path() / "out").string();
    UpdatePaths::persistentDataPath = [persistent] { return persistent; };
    UpdatePaths::streamingURL = [streaming](const std::string& p) { return "file://" + streaming + "/" + p; };
    ResetZip();

    script::LuaState s;
    BindUpdate(s.L());
    // dir.str() is joined without a slash, so it must end in one; the script likewise appends
    // zip.json straight to out.
    lua_pushstring(s.L(), (dir.str() + "content/").c_str());
    lua_setglobal(s.L(), "content");
    lua_pushstring(s.L(), (dir.str() + "out/").c_str());
    lua_setglobal(s.L(), "out");
    // The list is read from the zip.json in out, so ZipAssets must have written it by the time it
    // returns. Unpacking starts inside the list callback because it needs the list, and finished
    // comes at the end of that chain, which makes it the global to wait for.
    s.DoString(R"(
        Zip.ZipAssets(content, out, "S")
        Zip.GetZipFileInfo("file://" .. out .. "zip.json", function(list)
            files = #list.zipFiles
            first = list.zipFiles[1]
            size = list.allSize
            Zip.UnZipFiles(list, function(p) last = p end, function(m) finished = m end)
        end)
        start = NotiConst.START_DOWNLOAD .. "," .. NotiConst.UPDATE_PROGRESS
        level = Zip.zipLevel
    )");
    ASSERT_TRUE(PumpUntil([&] { return Global(s, "finished") != "<nil>"; }));
    EXPECT_EQ(Global(s, "files"), "1");
    EXPECT_EQ(Global(s, "first"), "S1.zip");
    // The sum of the two packed files before compression: {} has 2 bytes and return 1 has 8.
    EXPECT_EQ(Global(s, "size"), "10");
    EXPECT_EQ(Global(s, "last"), "1");
    EXPECT_EQ(Global(s, "finished"), "Unzip Finish");
    EXPECT_EQ(Global(s, "start"), "StartDownload,UpdateProgress");
    EXPECT_EQ(Global(s, "level"), "3");
    EXPECT_EQ(ReadFile(dir.path() / "persistent/Android/Lua/A.lua"), "return 1");
    // The hooks name folders that go away with dir, so later tests must not find them still set.
    UpdatePaths::persistentDataPath = nullptr;
    UpdatePaths::streamingURL = nullptr;
}

TEST(UpdateBindings, ScriptsDownloadThroughUpdateManagerAndPost) {
    ASSERT_TRUE(Peer().ok());
    MainThreadActionQueue::Clear();
    TempDir dir;
    script::LuaState s;
    BindUpdate(s.L());
    lua_pushstring(s.L(), Peer().Url("/").c_str());
    lua_setglobal(s.L(), "server");
    lua_pushstring(s.L(), dir.str().c_str());
    lua_setglobal(s.L(), "root");
    // The callbacks store into different globals, so the test can tell which report arrived. The
    // manager's methods are called with a colon to pass the instance, while the HttpRequest
    // functions take no self.
    s.DoString(R"(
        local um = UpdateManager.GetInstance()
        um:Init(function(p) progress = p end, function(m) message = m end, function(c) complete = c end)
        um:BeginDownload(server .. "size/3000", root .. "Data/x.bin", "Data/x.bin", "abc", 3000)
        HttpRequest.PostAsync(server .. "form", "a=1", function(t) answer = t end)
        HttpRequest.queryString = "?x"
        query = HttpRequest.queryString
    )");
    // The download and the post run independently and may finish in either order.
    ASSERT_TRUE(PumpUntil([&] { return Global(s, "complete") != "<nil>" && Global(s, "answer") != "<nil>"; }));
    EXPECT_EQ(Global(s, "complete"), "Data/x.bin|abc|3000");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Global(s, "progress").rfind("Data/x.bin|", 0), 0u);
    EXPECT_EQ(Global(s, "answer"), "query=a=1;ctype=application/x-www-form-urlencoded;body=0");
    EXPECT_EQ(Global(s, "query"), "?x");
    UpdateManager::GetInstance()->OnFinish();
    // The scripts' callbacks go before the state does.
    UpdateManager::GetInstance()->onProgressCallback.Clear();
    UpdateManager::GetInstance()->onMessageCallback.Clear();
    UpdateManager::GetInstance()->onSingleCompleteCallback.Clear();
    // A static value, which later tests would otherwise inherit as ?x.
    HttpRequest::queryString = "?";
}

TEST(HttpRequestTexture, DigestIsThePngsAndUploadSendsIt) {
    ASSERT_TRUE(Peer().ok());
    MainThreadActionQueue::Clear();
    engine::Texture2D texture(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) texture.SetPixel(x, y, engine::Color(x / 4.0f, y / 3.0f, 0.5f, 1.0f));
    std::string png = texture.EncodeToPNG();
    ASSERT_FALSE(png.empty());
    // The function is given only the texture and encodes it itself, so this equality also needs
    // two encodings of the same pixels to give identical bytes.
    std::string md5 = HttpRequest::GetTextureMD5(&texture);
    EXPECT_EQ(md5, engine::Md5Hex(png));
    // The digest agrees with the openssl command line on the same bytes.
    TempDir dir;
    WriteFile(dir.path() / "t.png", png);
    EXPECT_EQ(testsupport::OpensslMd5((dir.path() / "t.png").string()), md5);
    EXPECT_TRUE(HttpRequest::VerifyMd5Hash(&texture, md5));
    std::string upper = md5;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(HttpRequest::VerifyMd5Hash(&texture, upper));
    {
        ScopedLogCapture log;
        EXPECT_EQ(HttpRequest::GetTextureMD5(nullptr), "");
        // nullptr selects the texture overload, because a pointer conversion ranks above building
        // a std::string. The digest of a null texture is "", yet comparing it with "" must still
        // be false.
        EXPECT_FALSE(HttpRequest::VerifyMd5Hash(nullptr, ""));
        EXPECT_TRUE(LoggedWithPrefix(*log, LogLevel::Info, "GetTextureMD5 Exception:"));
    }

    std::string answered;
    // The callback parameter follows the name here, ahead of the signing values, whereas
    // PostPicture takes it last.
    HttpRequest::HttpUploadFile(Peer().Url("/upload"), "avatar/", "u42", "param-42", "AK", "P", "S", "CB",
                                [&](const std::string& p) { answered = p; }, &texture);
    ASSERT_TRUE(PumpUntil([&] { return !answered.empty(); }));
    EXPECT_EQ(answered, "param-42");
    std::string body = Shell("curl -s " + Peer().Url("/last-upload"));
    EXPECT_NE(body.find("name=\"key\"\r\n\r\navatar/u42.png\r\n"), std::string::npos);
    // Searching for header, PNG and closing boundary as one run shows that the image is unchanged
    // and is the last part.
    EXPECT_NE(body.find("filename=\"Test\"\r\nContent-Type: image/png\r\n\r\n" + png + "\r\n--484747489484--\r\n"),
              std::string::npos);
}
