/*
 * Exercises the general game helpers from C++ and, near the end, through Lua: bone lookup,
 * resource loading, geometry, encrypted files, digests, JSON differences, platform queries, tweens
 * and button listeners. Many of these work on process-wide state such as the encryption key, the
 * resource root, the platform, the input and the tween manager. The fixture therefore restores the
 * key and vector and clears the objects and scenes, while each test puts back whatever else it
 * changes. Files live in a temporary directory belonging to the fixture object. Where possible the
 * expected results come from a second source, such as the openssl command line or a hand-worked
 * value.
 */
#include "core/Callback.h"
#include "core/GameHelper.h"
#include "core/LocaltionType.h"
#include "core/GameHelperUtilityBindings.h"
#include "update/AESUtilBindings.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "script/Bindings.h"
#include "sdk/DefaultJavaSide.h"
#include "sdk/GameHelperPlatform.h"
#include "sdk/SDKInterface.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "update/AESUtil.h"
#include "update/GameHelperFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using engine::GameObject;
using engine::LogLevel;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

class GameHelperUtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The key and vector are static and some tests overwrite them, so they are saved here and
        // put back in TearDown, which GoogleTest also runs after a failed assertion.
        key_ = GameHelperFiles::encryptKey;
        iv_ = GameHelperFiles::encryptIv;
    }
    void TearDown() override {
        GameHelperFiles::encryptKey = key_;
        GameHelperFiles::encryptIv = iv_;
        // Destroys what the test left behind before the scene manager is reset, so the next test
        // starts without its objects.
        engine::Lifecycle::DestroyAll(true);
        engine::SceneManager::Reset();
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Binary mode keeps the bytes exactly as given, which the digest and cipher tests depend on.
    // The parent directory must already exist, since the stream does not create it.
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Must stay above dir_, which is a reference into it: members are initialised in the order of
    // their declaration.
    testsupport::TempDir tmp_{"gamehelper-"};
    const fs::path& dir_ = tmp_.path();
    std::string key_, iv_;
};

} // namespace

// Both lookups fall back to the root they were given when no child matches, so a caller gets null
// only for a null root. The type overload looks for a child with the type's name, while the string
// overload also accepts a path.
TEST_F(GameHelperUtilityTest, GetBoneByTypeAndByName) {
    Ref<GameObject> actor = GameObject::Create("Actor");
    Transform* root = actor->transform();
    Ref<GameObject> chest = GameObject::Create("Point_ChestBuff", root);
    Ref<GameObject> hand = GameObject::Create("Hand", chest->transform());
    Ref<GameObject> bare = GameObject::Create("Bare");
    // One row per outcome: the types that mean the root itself, a child that is found, a named
    // type whose child is absent, a number without a name, and a null root.
    struct Case {
        Transform* root;
        int type;
        Transform* bone;
    } byType[] = {
        {root, 0, root},                        // Hips
        {root, 100, root},                      // Original
        {root, 101, chest->transform()},        // Point_ChestBuff
        {root, 102, root},                      // Point_Head is missing
        {bare->transform(), 101, bare->transform()},
        {root, 150, root},                      // no such value: its digits name no child
        {nullptr, 101, nullptr},
        {nullptr, 0, nullptr},
    };
    for (const Case& c : byType) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(GameHelper::GetBone(c.root, c.type), c.bone);
    }
    EXPECT_EQ(GameHelper::GetBone(root, std::string("Point_ChestBuff/Hand")), hand->transform());
    EXPECT_EQ(GameHelper::GetBone(root, std::string("Nothing")), root);
    EXPECT_EQ(GameHelper::GetBone(nullptr, std::string("Hand")), nullptr);
}

TEST(LocaltionTypeTest, NamesComeFromTheOneDescription) {
    struct Case {
        int value;
        const char* name;
    };
    // Values without a name come back as their digits. The samples sit inside the gap (50), just
    // past the last named value (108) and below zero (-1).
    for (const Case& c : {Case{0, "Hips"}, Case{100, "Original"}, Case{101, "Point_ChestBuff"},
                          Case{106, "Point_WeaponLaunch_R"}, Case{107, "NumOfHumanBones"}, Case{50, "50"},
                          Case{108, "108"}, Case{-1, "-1"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(LocaltionTypeName(c.value), c.name);
    }
}

TEST_F(GameHelperUtilityTest, LoadGOFromResourceMakesANewInstanceEachTime) {
    // The resource root is global, so the old one is kept and put back at the end of the test.
    const std::string root = engine::Resources::root();
    fs::create_directories(dir_ / "Effects");
    // Describes a parent with one child, so the test can see that the whole tree is instantiated
    // and not just its top object.
    Write(Path("Effects/Spark.json"), R"({"name": "Spark", "children": [{"name": "Glow"}]})");
    engine::Resources::SetRoot(dir_.string());
    Ref<GameObject> a = GameHelper::LoadGOFromResource("Effects/Spark");
    Ref<GameObject> b = GameHelper::LoadGOFromResource("Effects/Spark");
    ASSERT_TRUE(a && b);
    // Two loads of one path must give separate objects, so changing or destroying one leaves the
    // other alone.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name(), "Spark(Clone)");
    EXPECT_FALSE(a->IsTemplate());
    EXPECT_TRUE(a->transform()->Find("Glow"));
    EXPECT_FALSE(GameHelper::LoadGOFromResource("Effects/Missing"));
    // Drops what was loaded from the temporary directory before the old root returns, so nothing
    // cached from there outlives the test.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(root);
}

TEST_F(GameHelperUtilityTest, DestoryAllChildRemovesEveryChildAtOnce) {
    Ref<GameObject> parent = GameObject::Create("Parent");
    std::vector<Ref<GameObject>> kids;
    // The references are kept in a vector so that each child can be asked afterwards whether it is
    // gone.
    for (int i = 0; i < 4; ++i) kids.push_back(GameObject::Create("Kid", parent->transform()));
    GameHelper::DestoryAllChild(parent->transform());
    // No frame runs between the call and this check, so a destruction deferred to the end of a
    // frame would fail here.
    EXPECT_EQ(parent->transform()->childCount(), 0);
    // A reference tests false once its object is destroyed, even though the vector still holds it.
    for (const auto& k : kids) EXPECT_FALSE(k);
    EXPECT_TRUE(parent);
    GameHelper::DestoryAllChild(nullptr);
}

TEST_F(GameHelperUtilityTest, Geometry) {
    auto near = [](float a, float b) { return std::fabs(a - b) < 1e-4f; };
    struct AngleCase {
        float degrees;
        // Angles turn about the y axis from +z towards +x: 0 gives (0, 0, 1), 90 gives (1, 0, 0).
        Vector3 v;
    } angles[] = {{0, {0, 0, 1}}, {90, {1, 0, 0}}, {180, {0, 0, -1}}, {-90, {-1, 0, 0}}};
    for (const AngleCase& c : angles) {
        SCOPED_TRACE(c.degrees);
        const Vector3 v = GameHelper::AngelToVector(c.degrees);
        EXPECT_TRUE(near(v.x, c.v.x) && near(v.y, 0) && near(v.z, c.v.z));
        // The way back yields an unsigned angle, so -90 degrees comes back as 90.
        EXPECT_TRUE(near(GameHelper::VectorToAngle(c.v), std::fabs(c.degrees)));
    }
    struct SignedCase {
        Vector3 a, b;
        // The angle belongs to the direction a - b in the xy plane, measured from left. In the
        // second row (0, 0, 5) - (0, 1, 0) is (0, -1, 5); without z that is straight down, hence
        // -90.
        float degrees;
    } signedCases[] = {
        {{0, 0, 0}, {1, 0, 0}, 0},        // a - b points left
        {{0, 0, 5}, {0, 1, 0}, -90},      // straight down, z ignored: clockwise to the left
        {{0, 1, 0}, {0, 0, 0}, 90},       // straight up: counter-clockwise
        {{1, 0, 0}, {0, 0, 0}, 180},      // right
    };
    for (const SignedCase& c : signedCases) {
        SCOPED_TRACE(c.degrees);
        // Magnitudes are compared first because half a turn may carry either sign; the sign is
        // then checked for the other rows.
        EXPECT_TRUE(near(std::fabs(GameHelper::SignedAngle(c.a, c.b)), std::fabs(c.degrees)));
        if (c.degrees != 180) {
            EXPECT_TRUE(near(GameHelper::SignedAngle(c.a, c.b), c.degrees));
        }
    }
    // The y of 100 must not count: 3 and 4 give a length of 5 and a square of 25.
    EXPECT_FLOAT_EQ(GameHelper::MagnitudeXZ({3, 100, 4}), 5.0f);
    EXPECT_FLOAT_EQ(GameHelper::SqrMagnitudeXZ({3, 100, 4}), 25.0f);

    Ref<GameObject> go = GameObject::Create("Frame");
    go->transform()->SetPosition({10, 0, 0});
    go->transform()->SetLocalScale({2, 2, 2});
    // Goes from world to local space: (14 - 10) / 2 = 2 for x and 2 / 2 = 1 for y, so both the
    // offset and the scale are undone.
    const Vector3 local = GameHelper::MultiplyPoint3x4(go->transform(), {14, 2, 0});
    EXPECT_TRUE(near(local.x, 2) && near(local.y, 1) && near(local.z, 0));
}

TEST_F(GameHelperUtilityTest, FilesReadAndWriteWithAndWithoutTheCipher) {
    const std::string save = Path("save.dat");
    GameHelperFiles::WriteFile(save, "{\"gold\":100,\"名\":\"勇者\"}", true);
    const std::string raw = *GameHelperFiles::ReadFile(save, false);
    // The block length is 16 bytes, so encrypted content is always a multiple of that.
    EXPECT_EQ(raw.size() % 16, 0u);
    EXPECT_EQ(raw.find("gold"), std::string::npos);
    EXPECT_EQ(GameHelperFiles::ReadFile(save, true), "{\"gold\":100,\"名\":\"勇者\"}");
    // The bytes on disk are the standard cipher under the settings' key and vector.
    auto plain = AESUtil::AESDecrypt(AESUtil::ToBytes(raw), GameHelperFiles::encryptKey, GameHelperFiles::encryptIv);
    // Only success matters here; the decrypted text was already compared through ReadFile.
    ASSERT_TRUE(plain);
    // Another key cannot read it, and nothing raises.
    GameHelperFiles::encryptKey = "another key entirely, 32 chars!!";
    // A wrong key may yield nothing or, if the padding happens to look valid, some garbage. The
    // test therefore only demands that the original text does not come back.
    std::optional<std::string> other;
    EXPECT_NO_THROW(other = GameHelperFiles::ReadFile(save, true));
    EXPECT_NE(other, std::optional<std::string>("{\"gold\":100,\"名\":\"勇者\"}"));

    GameHelperFiles::WriteFile(save, "plain", false);
    EXPECT_EQ(GameHelperFiles::ReadFile(save, false), "plain"); // truncated, not appended
    GameHelperFiles::WriteFile(Path("empty.txt"), "", false);
    // An empty file reads as an empty string, which callers can tell from the nullopt of a file
    // that cannot be read.
    EXPECT_EQ(GameHelperFiles::ReadFile(Path("empty.txt"), false), "");
}

// Reading and writing fail differently: a read that cannot be done returns nullopt, whereas a
// write throws, so lost data cannot go unnoticed.
TEST_F(GameHelperUtilityTest, FileFailures) {
    Write(Path("present.txt"), "x");
    struct ExistsCase {
        std::string path;
        // A directory does not count as an existing file, and an empty path is simply absent.
        bool exists;
    } exists[] = {{"", false}, {Path("present.txt"), true}, {Path("absent.txt"), false}, {dir_.string(), false}};
    for (const ExistsCase& c : exists) EXPECT_EQ(GameHelper::IsFileExists(c.path), c.exists) << c.path;

    for (const std::string& path : {std::string(), Path("absent.txt"), Path("no/such/dir/file.txt"), dir_.string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(GameHelperFiles::ReadFile(path, false), std::nullopt);
        EXPECT_EQ(GameHelperFiles::ReadFile(path, true), std::nullopt);
    }
    // Not a whole number of cipher blocks: nothing, not an error.
    EXPECT_EQ(GameHelperFiles::ReadFile(Path("present.txt"), true), std::nullopt);
    // The superuser can read a file whatever its permission bits say, so this case makes sense
    // only for other users.
    if (::geteuid() != 0) {
        Write(Path("locked.txt"), "secret");
        fs::permissions(Path("locked.txt"), fs::perms::none);
        EXPECT_EQ(GameHelperFiles::ReadFile(Path("locked.txt"), false), std::nullopt);
    }
    try {
        GameHelperFiles::WriteFile(Path("no/such/dir/file.txt"), "x", false);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The system's own error text has to be part of the message, because scripts get to see it
        // as well.
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
    EXPECT_THROW(GameHelperFiles::WriteFile("", "x", false), std::runtime_error);
    EXPECT_THROW(GameHelperFiles::WriteFile(dir_.string(), "x", false), std::runtime_error);
}

TEST_F(GameHelperUtilityTest, UserDataStrings) {
    const std::string hex = GameHelperFiles::EncryptUserDataStr("player=勇者;level=7");
    // The text is 7 + 6 + 8 = 21 bytes in UTF-8. Filled up to 32 and written with two digits a
    // byte, it gives 64 characters.
    EXPECT_EQ(hex.size(), 64u); // 23 bytes -> two blocks -> 64 hexadecimal digits
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(GameHelperFiles::DecryptUserDataStr(hex), "player=勇者;level=7");
    // Encrypting an empty string still produces a block, so it survives the round trip. An empty
    // input to the decryption holds no block and gives nullopt, as checked below.
    EXPECT_EQ(GameHelperFiles::DecryptUserDataStr(GameHelperFiles::EncryptUserDataStr("")), "");
    EXPECT_EQ(GameHelperFiles::DecryptUserDataStr("00"), std::nullopt);
    EXPECT_EQ(GameHelperFiles::DecryptUserDataStr(""), std::nullopt);
    // Bad digits are a caller's mistake and raise an error, while well-formed digits that do not
    // decrypt, like the single byte 00, give nullopt.
    EXPECT_THROW(GameHelperFiles::DecryptUserDataStr("zz"), std::invalid_argument);
}

TEST_F(GameHelperUtilityTest, Md5MatchesTheOpensslCommandLine) {
    // The last input is built with an explicit length of 10, since a plain literal would end at
    // its embedded zero byte. The digest has to cover the bytes after it too.
    for (const std::string& input : std::vector<std::string>{"", "abc", "勇者", std::string("nul\0inside", 10)}) {
        SCOPED_TRACE(input);
        Write(Path("md5.in"), input);
        const std::string expected = testsupport::OpensslMd5(Path("md5.in"));
        ASSERT_EQ(expected.size(), 32u);
        EXPECT_EQ(GameHelper::GetMD5(input), expected);
    }
    // The published digest of "abc" anchors the test to a fixed value beside the command-line
    // results.
    EXPECT_EQ(GameHelper::GetMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(GameHelperUtilityTest, Md5OfAStreamDigestsWhatIsLeftInIt) {
    // Larger than one read piece, so the pieces must join up.
    std::string content(150000, '\0');
    // Without the i / 251 term the bytes would repeat every 256 positions. The slow shift makes
    // distant pieces differ, so a piece read twice or in the wrong order changes the digest.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    Write(Path("md5.bin"), content);
    const std::string whole = testsupport::OpensslMd5(Path("md5.bin"));
    ASSERT_EQ(whole.size(), 32u);
    {
        std::ifstream file(Path("md5.bin"), std::ios::binary);
        EXPECT_EQ(GameHelper::GetMD5(file), whole);
    }
    {
        // From the current position on, as a stream handed over after its header was read.
        std::ifstream file(Path("md5.bin"), std::ios::binary);
        file.seekg(100);
        // Both overloads must agree on the same 149900 bytes, which also shows that the stream is
        // not rewound.
        EXPECT_EQ(GameHelper::GetMD5(file), GameHelper::GetMD5(content.substr(100)));
    }
    std::istringstream empty("");
    // A good stream with nothing in it gives the digest of empty input; a stream that has failed
    // or was never opened gives an empty string instead.
    EXPECT_EQ(GameHelper::GetMD5(empty), "d41d8cd98f00b204e9800998ecf8427e");
    std::istringstream broken("abc");
    broken.setstate(std::ios::badbit);
    EXPECT_EQ(GameHelper::GetMD5(broken), "");
    std::ifstream missing(Path("no-such-file.bin"), std::ios::binary);
    EXPECT_EQ(GameHelper::GetMD5(missing), "");
}

TEST_F(GameHelperUtilityTest, JsonParseReportsTheNewMembersThatDiffer) {
    engine::ScopedLogCapture log;
    // The equal member a is left out, b is reduced to its changed part {"c":3}, and d appears
    // because only the new text has it.
    const std::string diff = GameHelper::JsonParse(R"({"a":1,"b":{"c":2}})", R"({"a":1,"b":{"c":3},"d":4})");
    EXPECT_EQ(diff, R"({"b":{"c":3},"d":4})");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Json Dif:" + diff));

    struct Case {
        // A member that only the old text has is reported with the string "null". Objects are
        // compared member by member, arrays only as a whole.
        std::string oldText, newText, diff;
    } cases[] = {
        {R"({"a":1,"gone":true})", R"({"a":1})", R"({"gone":"null"})"},
        {R"({"a":1})", R"({"a":"1"})", R"({"a":"1"})"},           // type changed
        {R"({"a":-1})", R"({"a":2})", R"({"a":2})"},              // integers of either sign are one type
        {R"({"a":[1,2]})", R"({"a":[1, 2]})", R"({})"},           // equal arrays
        {R"({"a":[1,2]})", R"({"a":[2,1]})", R"({"a":[2,1]})"},   // arrays as whole texts
        {R"({"o":{"x":1}})", R"({"o":{ "x":1 }})", R"({})"},      // empty sub-difference left out
        {R"({ "a" : 1 })", R"({"a":1})", R"({})"},                // same value, other spacing
        {R"({"z":1,"y":2})", R"({"y":3,"x":0,"w":9})", R"({"z":"null","y":3,"x":0,"w":9})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldText + " -> " + c.newText);
        const std::string got = GameHelper::JsonParse(c.oldText, c.newText);
        // Parsing and dumping again evens out the layout, and the ordered type keeps the members
        // in sequence, so this table checks content and order but not spacing.
        EXPECT_EQ(nlohmann::ordered_json::parse(got).dump(), c.diff);
    }

    // Emptied so that the message looked for next must come from the following call.
    log->Clear();
    // Identical texts give an empty string, unlike equal values with different spacing, which give
    // {} as in the table above.
    EXPECT_EQ(GameHelper::JsonParse("{\"a\":1}", "{\"a\":1}"), "");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Same"));

    // Either side may be at fault, and valid JSON is not enough: the top level has to be an
    // object, so [1] and 3 are refused too.
    for (auto [o, n] : std::vector<std::pair<std::string, std::string>>{
             {"not json", "{}"}, {"{}", "{\"a\":"}, {"[1]", "{}"}, {"{}", "3"}, {"", "{}"}}) {
        SCOPED_TRACE(o + " / " + n);
        EXPECT_THROW(GameHelper::JsonParse(o, n), std::invalid_argument);
    }
}

// The difference is compact JSON text: one line, no blanks between tokens, members in the order
// of the texts (the old text's members first, then those only the new one has), non-ASCII text
// as it stands, control characters escaped so the text stays on one line.
TEST_F(GameHelperUtilityTest, JsonParseGivesOneLineJsonInMemberOrder) {
    struct Case {
        // The second row shows the order rule inside a nested object: the new text has x before y,
        // but the result follows the old text and gives y first.
        const char *oldText, *newText, *diff;
    } cases[] = {
        {R"({"b":1,"a":1})", R"({ "b" : 2,
                                 "a" : 3 })", R"({"b":2,"a":3})"},
        {R"({"z":{"y":1,"x":2}})", R"({"z":{"x":5,"y":4}})", R"({"z":{"y":4,"x":5}})"},
        {R"({"k":[1,2]})", R"({"k":[ 3,
                               {"q" : 1} ]})", R"({"k":[3,{"q":1}]})"},
        {R"({"gone":1,"kept":1})", R"({"kept":1,"new2":2,"new1":1})", R"({"gone":"null","new2":2,"new1":1})"},
        {R"({"名":"勇者"})", R"({"名":"魔王"})", R"({"名":"魔王"})"},
        {R"({"t":"a"})", "{\"t\":\"line one\\nline two\"}", R"({"t":"line one\nline two"})"},
        {R"({"f":1.5})", R"({"f":2.25})", R"({"f":2.25})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldText) + " -> " + c.newText);
        engine::ScopedLogCapture log;
        const std::string got = GameHelper::JsonParse(c.oldText, c.newText);
        // Compared as raw text without parsing it again, because the exact layout is the subject
        // here.
        EXPECT_EQ(got, c.diff);
        EXPECT_EQ(got.find('\n'), std::string::npos);
        EXPECT_TRUE(log->Contains(LogLevel::Info, std::string("Json Dif:") + c.diff));
    }
}

TEST_F(GameHelperUtilityTest, SmallHelpers) {
    // Each space becomes a no-break space, the two bytes C2 A0 in UTF-8. The literal is split
    // because a hexadecimal escape would otherwise take in the following b or c as further digits.
    EXPECT_EQ(GameHelper::ReplaceSpace("a b  c"), "a\xC2\xA0" "b\xC2\xA0\xC2\xA0" "c");
    EXPECT_EQ(GameHelper::ReplaceSpace("none"), "none");
    EXPECT_TRUE(GameHelper::GetStringList().empty());
    EXPECT_TRUE(GameHelper::GetStrList().empty());
    EXPECT_EQ(GameHelper::GetPlatform(), 1);
    EXPECT_EQ(GameHelper::IsSystem64(), sizeof(void*) == 8);
    EXPECT_FALSE(GameHelper::UseReleaseResource()); // no GameMain
    EXPECT_FALSE(GameHelper::GetDeviceUniqueID().empty());
    // A machine may have no address to report, so only the shape of an existing one is checked:
    // three dots.
    if (auto ip = GameHelper::GetIP()) {
        EXPECT_EQ(std::count(ip->begin(), ip->end(), '.'), 3);
    }

    // Input is global; it is reset first so that no earlier scrolling adds to the 0.5, and again
    // afterwards to see the axis return to zero.
    engine::Input::Reset();
    engine::InputEvent scroll;
    scroll.type = engine::InputEvent::Type::Scroll;
    scroll.scroll = engine::Vector2{0.0f, 0.5f};
    engine::Input::Apply(scroll);
    EXPECT_FLOAT_EQ(GameHelper::GetScrollWheelAxis(), 0.5f);
    engine::Input::Reset();
    EXPECT_FLOAT_EQ(GameHelper::GetScrollWheelAxis(), 0.0f);
}

// In the editor the answer is 2 whatever the engine's own value says. On Android that value passes
// through: not reachable is 0 and carrier data is 1.
TEST_F(GameHelperUtilityTest, NetworkReachabilityIsLocalInTheEditor) {
    const auto platform = engine::Application::platform();
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxEditor);
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    EXPECT_EQ(GameHelper::GetNetworkReachability(), 2);
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    EXPECT_EQ(GameHelper::GetNetworkReachability(), 0);
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(GameHelper::GetNetworkReachability(), 1);
    engine::Application::SetPlatform(platform);
    // Removes the forced value, so later tests do not see it.
    engine::Application::ClearInternetReachability();
}

TEST_F(GameHelperUtilityTest, StopGameLogsAroundTheJavaCall) {
    const auto platform = engine::Application::platform();
    // Both log lines are expected on either platform, but only on Android does the call between
    // them lead to a quit request.
    for (auto p : {engine::RuntimePlatform::LinuxPlayer, engine::RuntimePlatform::Android}) {
        engine::Application::SetPlatform(p);
        // Each pass starts with a fresh Java side, SDK instance and quit flag; a quit left over
        // from an earlier pass would otherwise decide the check below.
        engine::JavaBridge::Clear();
        InstallDefaultJavaSide(dir_.string());
        SDKInterface::ResetInstance();
        engine::Application::ResetQuit();
        engine::ScopedLogCapture log;
        GameHelperPlatform::StopGame();
        EXPECT_TRUE(log->Contains(LogLevel::Info, "android try restart game"));
        EXPECT_TRUE(log->Contains(LogLevel::Info, "android try restart game over"));
        EXPECT_EQ(engine::Application::IsQuitRequested(), p == engine::RuntimePlatform::Android);
    }
    engine::JavaBridge::Clear();
    SDKInterface::ResetInstance();
    engine::Application::ResetQuit();
    engine::Application::SetPlatform(platform);
}

// The script face: the same operations called from Lua in the main state.
TEST_F(GameHelperUtilityTest, ReachableFromScripts) {
    // Written in the order b, a so that the script's expectation of a before b shows sorting and
    // not the order of creation.
    Write(Path("b.json"), "{}");
    Write(Path("a.json"), "{}");
    Write(Path("c.txt"), "");
    // Registration comes before the Lua client is created, so the bindings are in place when its
    // main state is made.
    script::Bindings::Register("gamehelper-utility", &BindGameHelperUtility);
    script::Bindings::Register("aesutil", &BindAESUtil);
    {
        engine::ScopedLogCapture log;
        // With no client there is no Lua state to hold the result, so the call returns nothing and
        // logs a warning, although matching files exist.
        EXPECT_FALSE(GameHelper::GetFiles(dir_.string(), "*.json"));
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can not find luaState to call function"));
    }
    Ref<GameObject> host = GameObject::Create("Lua");
    host->AddComponent<LuaClient>();
    script::LuaState* state = LuaClient::GetMainState();
    ASSERT_TRUE(state);
    const std::string dir = dir_.string();
    // Hands the directory to the script as a global, which keeps the long script below a plain raw
    // string.
    state->DoString("dir = '" + dir + "'");
    // File lists are indexed from 0 here and give nil past the end, while no match at all gives
    // nil for the whole list. The pcall lines check that C++ exceptions arrive as Lua errors with
    // their message. The last line writes the key, which the C++ side then reads back.
    state->DoString(R"(
        local files = GameHelper.GetFiles(dir, "*.json")
        assert(files[0] == dir .. "/a.json", tostring(files[0]))
        assert(files[1] == dir .. "/b.json")
        assert(files[2] == nil)
        assert(GameHelper.GetFiles(dir, "*.png") == nil)
        assert(GameHelper.GetFiles(dir .. "/missing", "*") == nil)
        assert(GameHelper.GetFiles("", "*") == nil)

        GameHelper.WriteFile(dir .. "/save.dat", "hello", true)
        assert(GameHelper.ReadFile(dir .. "/save.dat", true) == "hello")
        assert(GameHelper.ReadFile(dir .. "/nothing", false) == nil)
        local ok, err = pcall(GameHelper.WriteFile, dir .. "/no/dir/x", "x", false)
        assert(not ok and err:find("No such file or directory"), err)
        assert(GameHelper.DecryptUserDataStr(GameHelper.EncryptUserDataStr("abc")) == "abc")
        ok, err = pcall(GameHelper.DecryptUserDataStr, "0g")
        assert(not ok and err:find("not a hexadecimal pair"), err)
        ok, err = pcall(GameHelper.JsonParse, "nope", "{}")
        assert(not ok and err:find("not JSON"), err)
        assert(GameHelper.GetMD5("abc") == "900150983cd24fb0d6963f7d28e17f72")
        assert(LocaltionType.Point_ChestBuff == 101)
        assert(GameHelper.GetPlatform() == 1)
        assert(type(GameHelper.GetStringList()) == "table")
        assert(GameHelper.ReplaceSpace("a b") == "a\194\160b")
        local v = GameHelper.AngelToVector(90)
        assert(math.abs(v.x - 1) < 1e-5 and math.abs(v.z) < 1e-5)
        GameHelper.encryptKey = "0123456789abcdef0123456789abcdef"
    )");
    EXPECT_EQ(GameHelperFiles::encryptKey, "0123456789abcdef0123456789abcdef");
    // The client's object goes before the bindings registered for it are cleared.
    engine::Object::DestroyImmediate(host.get());
    script::Bindings::Clear();
}

// The second number is an amount to add and not a target: starting at 10 with 20 ends at 30.
TEST_F(GameHelperUtilityTest, DONumberCountsFromStartByEnd) {
    // The tween manager is shared, so leftovers of other tests are dropped before any stepping.
    engine::TweenManager::Get().Clear();
    Ref<GameObject> go = GameObject::Create("Score");
    engine::Text* text = go->AddComponent<engine::Text>();
    engine::Tween tween = GameHelper::DONumber(text, 10, 20, 1.0f);
    EXPECT_EQ(text->text(), "10");
    std::vector<int> shown;
    for (int i = 0; i < 10; ++i) {
        // Ten steps of 0.1 make up the full duration of 1 second, so the tween has to be finished
        // after the loop.
        engine::TweenManager::Get().Step(0.1f, 0.1f);
        shown.push_back(std::stoi(text->text()));
    }
    EXPECT_EQ(text->text(), "30");
    EXPECT_FALSE(tween.IsActive());
    // The numbers shown may repeat but must not go backwards, and the first step already has to
    // move past the start value.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(shown.front(), 10);

    // A text destroyed while counting ends the tween.
    tween = GameHelper::DONumber(text, 0, 100, 1.0f);
    engine::Object::DestroyImmediate(go.get());
    // The destroyed text is noticed when the tween is next stepped, and the tween must end there
    // without writing to it.
    engine::TweenManager::Get().Step(0.1f, 0.1f);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(GameHelper::DONumber(nullptr, 0, 1, 1.0f).IsActive());
    engine::TweenManager::Get().Clear();
}

TEST_F(GameHelperUtilityTest, ButtonListeners) {
    Ref<GameObject> root = GameObject::Create("Panel");
    Ref<GameObject> ok = GameObject::Create("OK", GameObject::Create("Footer", root->transform())->transform());
    engine::Button* button = ok->AddComponent<engine::Button>();
    GameObject::Create("Label", root->transform());
    int a = 0, b = 0;
    GameHelper::AddButtonCallback(root->transform(), "Footer/OK", Callback<>([&] { ++a; }));
    // Adding the same kind of callback twice keeps both, so a single click brings a to 2.
    GameHelper::AddButtonCallback(root->transform(), "Footer/OK", Callback<>([&] { ++a; }));
    button->onClick().Invoke();
    EXPECT_EQ(a, 2);
    struct Case {
        // Each row names a different reason for failing: no such path, no root, and a child that
        // has no button. All of them are logged as errors and none throws.
        Transform* root;
        std::string child, error;
    } missing[] = {
        {root->transform(), "Footer/Cancel", "Can not find a child transform named:Footer/Cancel"},
        {nullptr, "Footer/OK", "Can not find a child transform named:Footer/OK"},
        {root->transform(), "Label", "The child transform has no button:Label"},
    };
    for (const Case& c : missing) {
        engine::ScopedLogCapture log;
        GameHelper::AddButtonCallback(c.root, c.child, Callback<>([&] { ++b; }));
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.error)) << c.error;
    }
    // Replaces both earlier listeners with one. After the next click a stays at 2, and b reaching
    // exactly 1 also shows that none of the failed additions above was attached to this button.
    GameHelper::ResetListener(button, Callback<>([&] { ++b; }));
    button->onClick().Invoke();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(button->onClick().GetListenerCount(), 1u);
    GameHelper::ResetListener(nullptr, Callback<>([&] { ++b; }));
}
