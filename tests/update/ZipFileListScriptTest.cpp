#include "script/LuaState.h"
#include "update/UpdateBindings.h"
#include "update/Zip.h"

#include <gtest/gtest.h>

#include <string>

// Scripts name the archive list as Zip's nested record; the global name is the same table.
TEST(ZipFileListScript, BoundUnderItsNestedNameWithTheGlobalAsAlias) {
    script::LuaState s;
    BindUpdate(s.L());
    struct Case {
        const char* expression;
        const char* value;
    } cases[] = {
        {"type(Zip.ZipFileList)", "table"},
        {"tostring(rawequal(Zip.ZipFileList, ZipFileList))", "true"},
        {"type(Zip.ZipFileList.New)", "function"},
        {"(function() local l = Zip.ZipFileList.New(); l.zipFiles = {'A1.zip'}; l.allSize = 7; l.md5 = 'm'; "
         "return l:ToJson() end)()",
         R"({"zipFiles":["A1.zip"],"allSize":7,"md5":"m"})"},
        {"type(Zip.UnzipStreamingAsset)", "function"},  // Zip's own members are still there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        ASSERT_NO_THROW(s.DoString(std::string("__v = ") + c.expression));
        lua_getglobal(s.L(), "__v");
        EXPECT_STREQ(lua_tostring(s.L(), -1), c.value);
        lua_pop(s.L(), 1);
    }
}
