#include "tests/update/UpdateTestUtil.h"
#include "update/Zip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace updatetest;

// A packing run starts its first archive empty even when an earlier run in the same process
// left bytes counted against its last archive; only ZipAll continues the counters.
TEST(ZipPackingRuns, ASecondZipAssetsRunStartsItsFirstArchiveEmpty) {
    TempDir dir;
    ResetZip();
    Zip::blockCellSize = 10;
    WriteFile(dir.path() / "first/a.bin", std::string(6, 'a'));
    WriteFile(dir.path() / "second/b.bin", std::string(5, 'b'));
    WriteFile(dir.path() / "second/c.bin", std::string(5, 'c'));

    Zip::ZipAssets(dir.str() + "first/", dir.str() + "out1/", "Part");
    ASSERT_EQ(Zip::alreadyUseSize, 6);  // the first run leaves its last archive part full

    struct Case {
        bool fresh;  // ZipAssets (a new run) or ZipAll (a continued one)
        std::vector<std::string> archives;
    } cases[] = {
        // 5 + 5 reaches the 10-byte cell only after c.bin: both files in the first archive.
        {true, {"Part1.zip"}},
        // 6 + 5 passes the cell after b.bin, so c.bin opens the next archive.
        {false, {"Part2.zip", "Part3.zip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fresh ? "ZipAssets" : "ZipAll");
        Zip::curZipBlock = 1;
        Zip::needZipBlock = 1;
        Zip::alreadyUseSize = 6;
        const std::string out = dir.str() + (c.fresh ? "fresh/" : "continued/");
        if (c.fresh)
            Zip::ZipAssets(dir.str() + "second/", out, "Part");
        else
            Zip::ZipAll(dir.str() + "second/", out, "Part");
        auto list = ZipFileList::FromJson(ReadFile(dir.path() / (c.fresh ? "fresh" : "continued") / "zip.json"));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->zipFiles, c.archives);
    }
    ResetZip();
}
