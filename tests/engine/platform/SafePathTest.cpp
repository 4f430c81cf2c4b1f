/*
 * Runs tables of paths through two checks: one accepts relative paths that stay inside a folder,
 * the other finds ".." segments after splitting at either slash.
 */
#include "engine/platform/SafePath.h"

#include <gtest/gtest.h>

#include <string>

using engine::HasDotDotSegment;
using engine::IsSafeRelativePath;

TEST(SafePath, RelativePathsStayBelowTheFolder) {
    struct Case {
        // A std::string built with an explicit length, because a plain C string would end at the
        // embedded null and hide the rest.
        std::string path;
        bool safe;
    } cases[] = {
        {"a.txt", true},
        {"sub/deep/b.bin", true},
        {"dir/", true},
        {"./a//b", true},
        {"..a/b../...", true},
        {"Lua\\Main.lua", true},
        {"", false},
        {"..", false},
        {"../evil", false},
        {"a/../../evil", false},
        {"a/..", false},
        {"a\\..\\..\\x", false},
        {"/etc/passwd", false},
        {"\\abs", false},
        {"C:/x", false},
        {"c:x", false},
        {std::string("a\0/../../x", 10), false},
        {std::string("ok\0", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeRelativePath(c.path), c.safe) << c.path;
}

// Only a whole segment counts: "a..b" and "..c" are names, while the ".." in "a\\.." is a segment.
TEST(SafePath, DotDotSegmentsCountWithEitherSeparator) {
    struct Case {
        const char* path;
        bool dotdot;
    } cases[] = {
        {"..", true},          {"/..", true},       {"a/../b", true},    {"a\\..", true},
        {"http://h/../x", true}, {"", false},       {"...", false},      {"a..b/..c/d..", false},
        {"http://h/a", false}, {"/abs/ok", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasDotDotSegment(c.path), c.dotdot) << c.path;
}
