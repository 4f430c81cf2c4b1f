/*
 * Checks the unpacker and the packer against outside tools: archives made by the zip command or
 * Python's zipfile are unpacked and compared as folder trees, and archives made by the packer are
 * read back with zipfile. Single archives are unpacked on a worker thread while the test thread
 * pumps frames until the end report arrives; the list tests call UnZipFiles and pump the same
 * queue. Counters, archive list and progress total are static in Zip, so the fixture resets them
 * before each of its tests. A second fixture on top of it adds the path hooks a packaged run needs
 * and removes them afterwards.
 */
#include "update/Zip.h"

#include "core/LuaConst.h"
#include "engine/log/Debug.h"
#include "tests/peers/PeerServer.h"
#include "tests/update/UpdateTestUtil.h"
#include "update/UpdatePaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

using namespace updatetest;
using engine::LogLevel;
using engine::ScopedLogCapture;

namespace {

// The bytes are shared and const, so the worker's copy of the pointer keeps them alive without
// copying the archive itself.
Zip::Bytes Load(const fs::path& path) {
    std::string s = ReadFile(path);
    return std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end());
}

// Every regular file under `root`, by relative path, with its content.
std::map<std::string, std::string> Tree(const fs::path& root) {
    // Ordered by path, so two trees compare equal whatever order the folders were walked in.
    // Folders are left out, which means an empty folder has to be checked separately.
    std::map<std::string, std::string> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).generic_string()] = ReadFile(e.path());
    return files;
}

// What one unpacking reported: the text of the end report and the progress values in order of
// arrival. The text stays empty if no end report came.
struct UnzipOutcome {
    std::string result;
    std::vector<float> progress;
};

// Unpacks on a worker as the game does and pumps frames until the end report arrives.
UnzipOutcome UnzipOnWorker(Zip::Bytes bytes, const std::string& target) {
    // Both callbacks hold the outcome by shared pointer, so a progress report delivered late still
    // has somewhere to write; the caller gets a copy.
    auto outcome = std::make_shared<UnzipOutcome>();
    bool ended = false;
    Callback<float> onProgress([outcome](float p) { outcome->progress.push_back(p); });
    Callback<std::string> onEnd([outcome, &ended](const std::string& r) {
        outcome->result = r;
        ended = true;
    });
    // The lambda takes its own copies of the bytes, the target and both callbacks. Joining at once
    // would not do: the reports are seen here only because this thread keeps running queue passes.
    std::thread worker([=] { Zip::UnZip(bytes, target, onProgress, onEnd); });
    // EXPECT and not ASSERT: a fatal assertion cannot be used in a function that returns a value,
    // and the join below must be reached, because destroying a joinable std::thread ends the
    // process.
    EXPECT_TRUE(PumpUntil([&] { return ended; }));
    worker.join();
    return *outcome;
}

// Gives each test its own temp folder and a fresh packer and unpacker state.
class ZipTest : public ::testing::Test {
protected:
    // Actions left in the queue by an earlier test would otherwise run in this test's first pump
    // and call into objects that are gone. Tests that want another cell size or total must set it
    // after this point.
    void SetUp() override {
        MainThreadActionQueue::Clear();
        ResetZip();
    }
    TempDir dir;
};

} // namespace

// Dots count only as a whole path part: "..a/b.." passes, while ".." is refused wherever it
// stands, even in "a/..", which would merely lead back to the target. Backslash and drive-letter
// forms are refused on every host, also where a backslash is an ordinary letter in a file name.
TEST(ZipEntryNames, OnlyNamesInsideTheTargetAreSafe) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.txt", true},          {"sub/deep/b.bin", true}, {"dir/", true},       {"..a/b..", true},
        {"../evil", false},       {"a/../../evil", false},  {"/etc/passwd", false}, {"\\abs", false},
        {"a\\..\\..\\x", false},  {"C:/x", false},          {"..", false},       {"", false},
        {"a/..", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Zip::IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST(ZipFileListJson, RoundTripKeepsMemberOrder) {
    // Brace order is zipFiles, allSize, md5, and the text compared below has the same order. A
    // JSON object that sorts its keys would write allSize first and fail here.
    ZipFileList list{{"Arena1.zip", "Arena2.zip"}, 73400320, "0123456789abcdef0123456789abcdef"};
    EXPECT_EQ(list.ToJson(),
              R"({"zipFiles":["Arena1.zip","Arena2.zip"],"allSize":73400320,"md5":"0123456789abcdef0123456789abcdef"})");
    auto back = ZipFileList::FromJson(list.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->zipFiles, list.zipFiles);
    EXPECT_EQ(back->allSize, list.allSize);
    EXPECT_EQ(back->md5, list.md5);
    // In turn: no text, a root that is not an object, three members of the wrong type, and broken
    // syntax. Each must give no list at all, not a partly filled one.
    for (const char* bad : {"", "[]", "{\"zipFiles\":3}", "{\"allSize\":\"x\"}", "{\"zipFiles\":[1]}", "{oops"})
        EXPECT_FALSE(ZipFileList::FromJson(bad)) << bad;
}

// The byte count must be a whole number that fits 64 signed bits; anything else is refused
// rather than converted.
TEST(ZipFileListJson, AllSizeMustBeAWhole64BitCount) {
    // The number is kept as JSON text because some rows do not fit the C++ type they are tested
    // against; value counts only where ok is true.
    struct Case {
        const char* allSize;
        bool ok;
        std::int64_t value;
    };
    // 9223372036854775807 is 2^63 - 1, the largest value accepted, and the next whole number is
    // the first one refused. 18446744073709551615 fits 64 unsigned bits, so a plain cast would
    // turn it into -1 instead of failing. Negative whole numbers are accepted.
    const Case cases[] = {
        {"0", true, 0},
        {"9223372036854775807", true, INT64_MAX},
        {"-5", true, -5},
        {"9223372036854775808", false, 0},
        {"18446744073709551615", false, 0},
        {"1e300", false, 0},
        {"1.5", false, 0},
        {"-1e19", false, 0},
    };
    for (const Case& c : cases) {
        // The md5 member is left out, and the accepted rows show that a list still parses without
        // it.
        auto list = ZipFileList::FromJson(std::string(R"({"zipFiles":[],"allSize":)") + c.allSize + "}");
        EXPECT_EQ(list.has_value(), c.ok) << c.allSize;
        if (list) {
            EXPECT_EQ(list->allSize, c.value) << c.allSize;
        }
    }
}

// Covers both storage methods, nested folders, names outside ASCII, an empty file and empty
// folders in one archive.
TEST_F(ZipTest, UnpacksInfoZipArchiveExactly) {
    fs::path src = dir.path() / "src";
    WriteFile(src / "a.txt", "hello archive\n");
    WriteFile(src / "sub/deep/b.bin", peers::Pattern(200000));
    WriteFile(src / "sub/stored.dat", peers::Pattern(5000, 3));
    WriteFile(src / "名前/ファイル.txt", "utf-8 names\n");
    WriteFile(src / "empty.txt", "");
    fs::create_directories(src / "emptydir/inner");
    int status = 0;
    // -n .dat stores those entries; the rest are deflated; -r adds directory entries.
    Shell("cd " + Quote(src.string()) + " && LANG=C.UTF-8 zip -q -r -n .dat ../in.zip . 2>&1", &status);
    ASSERT_EQ(status, 0);
    // Makes sure the archive really holds both stored and deflated entries; otherwise the test
    // could pass with one of the two paths never run.
    std::string listing = Shell("unzip -v " + Quote((dir.path() / "in.zip").string()));
    ASSERT_NE(listing.find("Stored"), std::string::npos);
    ASSERT_NE(listing.find("Defl"), std::string::npos);

    std::string target = (dir.path() / "out").string() + "/";
    auto outcome = UnzipOnWorker(Load(dir.path() / "in.zip"), target);
    EXPECT_EQ(outcome.result, "Unzip succeed!");
    EXPECT_EQ(Tree(dir.path() / "out"), Tree(src));
    // Tree sees regular files only, so the empty folder needs its own check.
    EXPECT_TRUE(fs::is_directory(dir.path() / "out/emptydir/inner"));
    // The five are a.txt, b.bin, stored.dat, the file with the Japanese name and empty.txt: a file
    // of no bytes reports too.
    EXPECT_EQ(outcome.progress.size(), 5u);  // one report per file, none for folders
}

TEST_F(ZipTest, ProgressIsTheShareOfTheListTotal) {
    fs::path src = dir.path() / "src";
    WriteFile(src / "one.bin", std::string(1000, 'x'));
    WriteFile(src / "two.bin", std::string(3000, 'y'));
    // The files are named one by one so that one.bin is the first entry; the expected values below
    // depend on that order.
    Shell("cd " + Quote(src.string()) + " && zip -q -r ../in.zip one.bin two.bin");
    {
        // Set before the worker starts, and under Zip's own lock. The reports add up the bytes
        // unpacked so far: 1000 / 8000 = 0.125, then (1000 + 3000) / 8000 = 0.5, so the bar stops
        // half way when this archive is done.
        std::lock_guard lock(Zip::unzipLocker);
        Zip::decompressAllSize = 8000;  // as if a second archive of 4000 bytes followed
    }
    auto outcome = UnzipOnWorker(Load(dir.path() / "in.zip"), dir.str() + "out/");
    ASSERT_EQ(outcome.progress.size(), 2u);
    EXPECT_FLOAT_EQ(outcome.progress[0], 1000.0f / 8000.0f);
    EXPECT_FLOAT_EQ(outcome.progress[1], 4000.0f / 8000.0f);
}

// One refused entry must make the whole result a failure, yet must not keep the good entries
// before and after it from being written.
TEST_F(ZipTest, TraversalAndLinkEntriesAreRefusedTheRestUnpacked) {
    std::string archive = (dir.path() / "evil.zip").string();
    // Python's zipfile writes the names exactly as given; one entry is a symbolic link.
    std::string py = R"(
import sys, zipfile, stat
z = zipfile.ZipFile(sys.argv[1], 'w')
z.writestr('ok.txt', 'fine')
z.writestr('../evil.txt', 'outside')
z.writestr('a/../../evil2.txt', 'outside')
z.writestr('/abs.txt', 'absolute')
link = zipfile.ZipInfo('link')
link.create_system = 3
link.external_attr = (stat.S_IFLNK | 0o777) << 16
z.writestr(link, '/etc')
z.writestr('later/ok2.txt', 'fine too')
z.close()
)";
    WriteFile(dir.path() / "make.py", py);
    int status = 0;
    Shell("python3 " + Quote((dir.path() / "make.py").string()) + " " + Quote(archive), &status);
    ASSERT_EQ(status, 0);
    // The target lies one level down inside the temp folder, so an entry that climbed out with
    // ".." would land in box, where the checks below can look for it.
    fs::path out = dir.path() / "box/out";
    ScopedLogCapture log;
    auto outcome = UnzipOnWorker(Load(archive), out.string() + "/");
    EXPECT_EQ(outcome.result.rfind("Unzip exception :", 0), 0u) << outcome.result;
    EXPECT_NE(outcome.result.find("../evil.txt"), std::string::npos);
    EXPECT_EQ(ReadFile(out / "ok.txt"), "fine");
    // This entry comes last in the archive, after all the refused ones, so its presence shows that
    // unpacking went on.
    EXPECT_EQ(ReadFile(out / "later/ok2.txt"), "fine too");
    EXPECT_FALSE(fs::exists(dir.path() / "box/evil.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "box/evil2.txt"));
    EXPECT_FALSE(fs::exists(out / "abs.txt"));
    // symlink_status looks at the link itself and does not follow it, so a link is found whatever
    // it points to.
    EXPECT_FALSE(fs::exists(fs::symlink_status(out / "link")));
    for (const char* name : {"../evil.txt", "a/../../evil2.txt", "/abs.txt"})
        EXPECT_TRUE(log->Contains(LogLevel::Error, std::string("Unzip refused entry outside the target folder: ") + name));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Unzip refused symbolic link entry: link"));
}

// The entry data/x.txt has a harmless name, so a check of names alone would let it through. Only
// looking at what already stands on disk shows that data leads out of the target.
TEST_F(ZipTest, ExistingLinkInTheTargetIsNotFollowed) {
    fs::path outside = dir.path() / "outside";
    fs::create_directories(outside);
    fs::path out = dir.path() / "out";
    fs::create_directories(out);
    fs::create_directory_symlink(outside, out / "data");
    WriteFile(dir.path() / "src/data/x.txt", "x");
    Shell("cd " + Quote((dir.path() / "src").string()) + " && zip -q -r ../in.zip data");
    auto outcome = UnzipOnWorker(Load(dir.path() / "in.zip"), out.string() + "/");
    EXPECT_EQ(outcome.result.rfind("Unzip exception :", 0), 0u);
    EXPECT_FALSE(fs::exists(outside / "x.txt"));
}

TEST_F(ZipTest, TruncatedAndCorruptArchivesReportFailure) {
    fs::path src = dir.path() / "src";
    WriteFile(src / "first.txt", std::string(4000, 'a'));
    WriteFile(src / "second.bin", peers::Pattern(100000));
    WriteFile(src / "third.txt", std::string(4000, 'c'));
    // The order on the command line puts second.bin between the two text files, so the damage
    // below has a sound entry on either side.
    Shell("cd " + Quote(src.string()) + " && zip -q ../in.zip first.txt second.bin third.txt");
    std::string good = ReadFile(dir.path() / "in.zip");

    // Cut in half: no central directory, nothing can be read.
    auto half = std::make_shared<const std::vector<std::uint8_t>>(good.begin(), good.begin() + good.size() / 2);
    auto truncated = UnzipOnWorker(half, dir.str() + "t/");
    EXPECT_EQ(truncated.result.rfind("Unzip exception :", 0), 0u) << truncated.result;

    // Garbage in the middle of second.bin's data: the sound entries still arrive.
    std::string bad = good;
    // The first mention of the name is in the entry's local header, as the central directory
    // stands at the end of the archive. Counting 200 bytes from there passes the rest of the
    // header and lands in the compressed data.
    std::size_t at = bad.find("second.bin") + 200;
    // XOR with a value other than zero changes every one of the 64 bytes, whatever they held
    // before.
    for (std::size_t i = 0; i < 64; ++i) bad[at + i] = static_cast<char>(bad[at + i] ^ 0x5a);
    auto corrupt = UnzipOnWorker(std::make_shared<const std::vector<std::uint8_t>>(bad.begin(), bad.end()), dir.str() + "c/");
    EXPECT_EQ(corrupt.result.rfind("Unzip exception :", 0), 0u) << corrupt.result;
    EXPECT_EQ(ReadFile(dir.path() / "c/first.txt"), std::string(4000, 'a'));
    EXPECT_EQ(ReadFile(dir.path() / "c/third.txt"), std::string(4000, 'c'));
    // A file whose data proves bad must not be left under its final name, where it could be taken
    // for a complete one.
    EXPECT_FALSE(fs::exists(dir.path() / "c/second.bin"));

    // No bytes at all is a failure too, not an archive with nothing in it.
    auto empty = UnzipOnWorker(std::make_shared<const std::vector<std::uint8_t>>(), dir.str() + "e/");
    EXPECT_EQ(empty.result.rfind("Unzip exception :", 0), 0u);
}

namespace {

// What Python's zipfile sees in an archive: names, sizes, methods, stamps, UTF-8 flags.
nlohmann::json Inspect(const fs::path& archive) {
    // Each row is name, unpacked size, method, date and time, UTF-8 flag, and the tests use these
    // positions as e[0] to e[4]. testzip reads every entry and checks its CRC; if one is bad the
    // assertion stops the script before it prints, and parsing the output throws.
    std::string py = "import json,sys,zipfile\n"
                     "z=zipfile.ZipFile(sys.argv[1])\n"
                     "assert z.testzip() is None\n"
                     "print(json.dumps([[i.filename,i.file_size,i.compress_type,list(i.date_time),i.flag_bits&0x800]"
                     " for i in z.infolist()]))\n";
    return nlohmann::json::parse(Shell("python3 -c " + Quote(py) + " " + Quote(archive.string())));
}

} // namespace

TEST_F(ZipTest, PackerWritesDeflatedStampedUtf8Entries) {
    fs::path src = dir.path() / "content";
    WriteFile(src / "AssetBundle/ResourceMap.json", "{\"map\":1}");
    WriteFile(src / "version.json", "{\"v\":3}");
    WriteFile(src / "Data/角色.txt", peers::Pattern(9000));
    std::string target = dir.str() + "StreamingAssets/";
    // Left-over archives directly in the target folder are deleted by a new run, but those in its
    // subfolders stay.
    WriteFile(dir.path() / "StreamingAssets/old7.zip", "stale");
    WriteFile(dir.path() / "StreamingAssets/keep/old.zip", "not directly in the folder");
    std::time_t before = std::time(nullptr);
    Zip::ZipAssets(src.string() + "/", target, "Arena");

    EXPECT_FALSE(fs::exists(dir.path() / "StreamingAssets/old7.zip"));
    EXPECT_TRUE(fs::exists(dir.path() / "StreamingAssets/keep/old.zip"));
    auto list = ZipFileList::FromJson(ReadFile(dir.path() / "StreamingAssets/zip.json"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->zipFiles, std::vector<std::string>{"Arena1.zip"});
    // Counts the bytes before compression: {"map":1} is 9, {"v":3} is 7, and the pattern file is
    // 9000.
    EXPECT_EQ(list->allSize, 9 + 7 + 9000);
    EXPECT_EQ(list->md5.size(), 32u);
    EXPECT_EQ(list->md5.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The static list is emptied once the run has written it, so zip.json is the place to read the
    // result from.
    EXPECT_TRUE(Zip::zipList.zipFiles.empty());

    auto entries = Inspect(dir.path() / "StreamingAssets/Arena1.zip");
    ASSERT_EQ(entries.size(), 3u);
    std::tm local{};
    // The entries are stamped in local time. tm_year counts from 1900 and tm_mon from 0, hence the
    // additions below.
    localtime_r(&before, &local);
    std::map<std::string, std::int64_t> sizes;
    for (auto& e : entries) {
        sizes[e[0].get<std::string>()] = e[1].get<std::int64_t>();
        EXPECT_EQ(e[2].get<int>(), 8) << e[0];  // deflate
        auto stamp = e[3];
        EXPECT_EQ(stamp[0].get<int>(), local.tm_year + 1900);
        EXPECT_EQ(stamp[1].get<int>(), local.tm_mon + 1);
        EXPECT_EQ(stamp[2].get<int>(), local.tm_mday);
        // Compared as seconds of the day with some slack, since zip stamps have a step of two
        // seconds and packing takes time itself.
        EXPECT_NEAR(stamp[3].get<int>() * 3600 + stamp[4].get<int>() * 60 + stamp[5].get<int>(),
                    local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 5);
    }
    // Collected in a map, so this does not depend on the order of the entries.
    EXPECT_EQ(sizes, (std::map<std::string, std::int64_t>{
                         {"AssetBundle/ResourceMap.json", 9}, {"Data/角色.txt", 9000}, {"version.json", 7}}));
    for (auto& e : entries) {
        if (e[0].get<std::string>() == "Data/角色.txt") {
            // Bit 0x800 marks the name as UTF-8; without it other tools may read these letters in
            // an old code page. It is asked for only where the name is not plain ASCII.
            EXPECT_NE(e[4].get<int>(), 0);
        }
    }

    // Our own unpacker restores the folder exactly.
    auto outcome = UnzipOnWorker(Load(dir.path() / "StreamingAssets/Arena1.zip"), dir.str() + "installed/");
    EXPECT_EQ(outcome.result, "Unzip succeed!");
    EXPECT_EQ(Tree(dir.path() / "installed"), Tree(src));
}

// The default cell is 31457280 bytes, exactly 30 MiB. The third file brings the sum to 10 + 10 +
// 10 = 30 and still goes into the first archive; the fourth opens the next, and the seventh is
// left alone in the last.
TEST_F(ZipTest, SeventyMebibytesCutIntoThirtyThirtyTen) {
    fs::path src = dir.path() / "big";
    const std::int64_t tenMiB = 10 * 1024 * 1024;
    for (char c = 'a'; c < 'a' + 7; ++c) WriteFile(src / (std::string("f") + c + ".bin"), std::string(tenMiB, c));
    Zip::ZipAssets(src.string() + "/", dir.str() + "out/", "Big");
    auto list = ZipFileList::FromJson(ReadFile(dir.path() / "out/zip.json"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->zipFiles, (std::vector<std::string>{"Big1.zip", "Big2.zip", "Big3.zip"}));
    EXPECT_EQ(list->allSize, 7 * tenMiB);
    const std::vector<std::vector<std::string>> expected = {
        {"fa.bin", "fb.bin", "fc.bin"}, {"fd.bin", "fe.bin", "ff.bin"}, {"fg.bin"}};
    for (std::size_t i = 0; i < 3; ++i) {
        auto entries = Inspect(dir.path() / "out" / list->zipFiles[i]);
        std::vector<std::string> names;
        std::int64_t total = 0;
        for (auto& e : entries) {
            names.push_back(e[0]);
            total += e[1].get<std::int64_t>();
        }
        // Compared as lists, so the files must also be packed in name order.
        EXPECT_EQ(names, expected[i]);
        EXPECT_EQ(total, static_cast<std::int64_t>(expected[i].size()) * tenMiB);
    }
}

// The first run uses Part1.zip. ZipAll leaves the counters as they are and so begins at Part2.zip,
// although the first archive held a single byte. Its list names only the archive of its own run.
TEST_F(ZipTest, ZipAllContinuesTheNumberingOfAnEarlierRun) {
    WriteFile(dir.path() / "one/a.txt", "a");
    WriteFile(dir.path() / "two/b.txt", "b");
    Zip::ZipAssets(dir.str() + "one/", dir.str() + "out1/", "Part");
    Zip::ZipAll(dir.str() + "two/", dir.str() + "out2/", "Part");
    auto list = ZipFileList::FromJson(ReadFile(dir.path() / "out2/zip.json"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->zipFiles, std::vector<std::string>{"Part2.zip"});
    auto entries = Inspect(dir.path() / "out2/Part2.zip");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0][0], "b.txt");
}

// ---------------------------------------------------------------- the packaged run

namespace {

// Lays out a packaged game in the temp folder: archives are read through a file URL from
// StreamingAssets and unpacked below the persistent folder.
class UnZipFilesTest : public ZipTest {
protected:
    void SetUp() override {
        // The base must run first, as it clears the queue and the Zip state.
        ZipTest::SetUp();
        fs::create_directories(dir.path() / "persistent");
        fs::create_directories(dir.path() / "StreamingAssets");
        std::string persistent = (dir.path() / "persistent").string();
        std::string streaming = (dir.path() / "StreamingAssets").string();
        UpdatePaths::persistentDataPath = [persistent] { return persistent; };
        UpdatePaths::streamingURL = [streaming](const std::string& p) { return "file://" + streaming + "/" + p; };
        // Becomes the subfolder of the persistent path that files are unpacked into, which is why
        // the tests look in persistent/Android.
        LuaConst::osDir = "Android";
    }
    // The hooks are static and hold the paths of this test's temp folder, so they must not outlive
    // it.
    void TearDown() override {
        UpdatePaths::persistentDataPath = nullptr;
        UpdatePaths::streamingURL = nullptr;
    }
    // Makes archive `name` in StreamingAssets holding the files given.
    void MakeArchive(const std::string& name, const std::map<std::string, std::string>& files) {
        // Each archive gets a source folder of its own; with a shared one, the files of an earlier
        // archive would be packed again.
        fs::path src = dir.path() / ("src-" + name);
        for (auto& [path, content] : files) WriteFile(src / path, content);
        Shell("cd " + Quote(src.string()) + " && zip -q -r " + Quote((dir.path() / "StreamingAssets" / name).string()) + " .");
    }
};

} // namespace

TEST_F(UnZipFilesTest, AtMostTwoInFlightAndOneFinishAfterEveryReport) {
    MakeArchive("A1.zip", {{"a/1.txt", "one"}});
    MakeArchive("A2.zip", {{"b/2.txt", "two"}});
    MakeArchive("A3.zip", {{"c/3.txt", "three"}});
    // The total of 11 is 3 + 3 + 5 bytes for "one", "two" and "three". The missing archive adds
    // nothing to it, so the bar can still end at exactly 1.
    auto list = std::make_shared<ZipFileList>(ZipFileList{{"A1.zip", "A2.zip", "Missing.zip", "A3.zip"}, 11, "x"});
    ScopedLogCapture log;
    std::vector<std::string> finished;
    std::vector<float> progress;
    Zip::UnZipFiles(list, Callback<float>([&](float p) { progress.push_back(p); }),
                    Callback<std::string>([&](const std::string& m) { finished.push_back(m); }));
    ASSERT_TRUE(PumpUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, std::vector<std::string>{"Unzip Finish"});
    // Extra passes give a wrongly queued second finish report the chance to show up.
    for (int i = 0; i < 5; ++i) MainThreadActionQueue::Process();
    EXPECT_EQ(finished.size(), 1u);

    fs::path root = dir.path() / "persistent/Android";
    EXPECT_EQ(ReadFile(root / "a/1.txt"), "one");
    EXPECT_EQ(ReadFile(root / "b/2.txt"), "two");
    EXPECT_EQ(ReadFile(root / "c/3.txt"), "three");
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));  // two workers, one rising bar
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);

    // The order of starts and reports: two start, then each report lets one more start.
    std::vector<std::string> events;
    // The log gives the order: a text with "zipPath:" marks a start, and one with the coloured tag
    // marks an archive's report. Reports are noted without a name, because either of two running
    // workers may end first.
    for (auto& record : log->Records()) {
        const std::string& text = record.text;
        if (text.rfind("zipPath:", 0) == 0) events.push_back("start " + fs::path(text).filename().string());
        if (text.rfind("<color=#00ff00>[Unzip]</color>", 0) == 0) events.push_back("report");
    }
    // Four starts and four reports; the missing archive has both, so it frees its place for A3.zip
    // like the others.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0], "start A1.zip");
    EXPECT_EQ(events[1], "start A2.zip");
    EXPECT_EQ(events[2], "report");
    EXPECT_EQ(events[3], "start Missing.zip");
    EXPECT_EQ(events[4], "report");
    EXPECT_EQ(events[5], "start A3.zip");
    std::string missingUrl = "file://" + (dir.path() / "StreamingAssets").string() + "/Missing.zip";
    EXPECT_TRUE(log->Contains(LogLevel::Error, "<color=#00ff00>[Unzip]</color>zip : " + missingUrl + " not found !"));
    // The missing archive is logged as one error and does not stop the run or change the finish
    // text.
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "UnzipStreamingAsset-zipLength:0"));
}

TEST_F(UnZipFilesTest, EmptyListFinishesAtOnce) {
    std::vector<std::string> finished;
    // Nothing is pumped here, so the finish report must have been made before the call returns.
    // The progress callback is left empty.
    Zip::UnZipFiles(std::make_shared<ZipFileList>(), {}, Callback<std::string>([&](const std::string& m) {
                        finished.push_back(m);
                    }));
    EXPECT_EQ(finished, std::vector<std::string>{"Unzip Finish"});
}

TEST_F(UnZipFilesTest, GetZipFileInfoReadsTheListOrReportsNull) {
    WriteFile(dir.path() / "StreamingAssets/zip.json", ZipFileList{{"A1.zip"}, 5, "abc"}.ToJson());
    WriteFile(dir.path() / "StreamingAssets/broken.json", "{not json");
    ScopedLogCapture log;
    // An empty error text means that no log check is made for the row.
    struct Case {
        std::string url;
        bool found;
        std::string error;
    } cases[] = {
        {UpdatePaths::ConvertToStreamingURL("zip.json"), true, ""},
        {UpdatePaths::ConvertToStreamingURL("none.json"), false, "Read " + UpdatePaths::ConvertToStreamingURL("none.json") + " failed: "},
        {UpdatePaths::ConvertToStreamingURL("broken.json"), false, "Read " + UpdatePaths::ConvertToStreamingURL("broken.json") + " failed: "},
        {"relative/zip.json", false, "relative/zip.json not exists"},
    };
    for (const auto& c : cases) {
        bool called = false;
        Zip::ZipFileListPtr got;
        Zip::GetZipFileInfo(c.url, Callback<Zip::ZipFileListPtr>([&](Zip::ZipFileListPtr l) {
                                called = true;
                                got = l;
                            }));
        // The callback must come in every case, also on failure, with a null list; a caller
        // waiting for it would otherwise hang.
        ASSERT_TRUE(PumpUntil([&] { return called; })) << c.url;
        EXPECT_EQ(got != nullptr, c.found) << c.url;
        if (c.found) {
            EXPECT_EQ(got->zipFiles, std::vector<std::string>{"A1.zip"});
        }
        if (!c.error.empty()) {
            bool logged = false;
            // Only the start is compared, because the reason after it varies. The log is shared by
            // all rows, but each expected text holds its own URL.
            for (auto& t : log->Texts(LogLevel::Error)) logged |= t.rfind(c.error, 0) == 0;
            EXPECT_TRUE(logged) << c.error;
        }
    }
}
