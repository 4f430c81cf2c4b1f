#pragma once
// Settings of the script runtime that scripts can read and write.
#include <functional>
#include <string>
#include <vector>

class LuaConst {
public:
    // Platform folder name; also part of the storage roots.
    static inline std::string osDir = "Android";
    static inline bool useReleaseResource = false;
    static inline bool useReleaseLua = false;
    static inline bool useReleaseConfig = false;

    // The runtime's own settings, set by the host before the scripts start.
    // Folder that holds "Main.lua" and every module it requires.
    static inline std::string luaDir;
    // With useReleaseLua: the folder of the installed (unpacked, hot-updated) scripts, asked
    // for when the scripts start. When it holds "Main.lua" it comes before luaDir, so content
    // updates reach the scripts; otherwise the scripts run from luaDir.
    static inline std::function<std::string()> releaseLuaDir;
    // The binding layer's socket switch: the main state opens "socket.core" and "mime.core"
    // when it is created. Read when the scripts start.
    static inline bool openLuaSocket = true;
    // Arguments for the scripts, given to them as the global table `arg` (arg[1] .. arg[n]).
    static inline std::vector<std::string> scriptArgs;
};
