// The whole road inside a booted game: GameManager.Start runs NetworkManager.Init, the scripts
// connect to the demo server and get their hooks on the main thread through the Lua client,
// and the quit sequence runs NetworkManager.OnDestory.
#include "network/Asio.h" // first: see there
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/demo-server/DemoServer.h"
#include "app/framework/GameHost.h"
#include "engine/log/Debug.h"
#include "network/NetworkManager.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const char* kMain = R"LUA(
local host, port = string.match(arg[1], "^(.+):(%d+)$")
port = tonumber(port)
local key = host .. ":" .. port
local nm = NetworkManager.GetInstance()
local events, pushed = {}, 0

Network = {}
function Network.OnConnected(h, p)
    events[#events + 1] = "connected " .. h .. ":" .. p
    nm:SendMessage(key, 1, "a\0b")
end
function Network.OnReceivedMessage(op, body)
    if op == 1 then
        events[#events + 1] = "echo " .. #body .. " " .. tostring(body == "a\0b")
        nm:SendMessage(key, 2, string.char(0, 0, 0, 3, 0, 4))
    elseif op == 2 then
        pushed = pushed + 1
        events[#events + 1] = "push " .. string.byte(body, 4)
        if pushed == 3 then nm:SendMessage(key, 3, "") end
    end
end
function Network.OnDisconnect(h, p, cause, text)
    events[#events + 1] = "disconnect " .. cause .. " " .. text
    if cause == DisType.RecvError then
        local f = assert(io.open(arg[2], "w"))
        f:write(table.concat(events, "|"))
        f:close()
        Application.Quit()
    end
end

function Main()
    nm:SendConnect(host, port)
end
)LUA";

TEST(GameConnection, ScriptsConnectRoundTripAndSeeTheServerClose) {
    demoserver::DemoServer server;
    server.Start();

    testsupport::TempDir folder("pennacrest-net-");
    const fs::path& game = folder.path();
    fs::create_directories(game / "Lua");
    fs::path arena = fs::path(PENNACREST_SOURCE_DIR) / "examples" / "arena";
    fs::copy(arena / "Scenes", game / "Scenes", fs::copy_options::recursive);
    fs::copy(arena / "Resources", game / "Resources", fs::copy_options::recursive);
    std::ofstream(game / "Lua" / "Main.lua") << kMain;

    HostOptions options;
    options.gameDir = game.string();
    options.dataDir = (game / "data").string();
    options.realtime = true;
    options.editor = true; // scripts start after 0.05 s, without unpacking packaged content
    options.seconds = 20;
    fs::path seen = game / "seen.txt";
    options.scriptArgs = {"127.0.0.1:" + std::to_string(server.port()), seen.string()};

    // The host installs its own log sinks, so the scripts write what they saw to a file.
    int code = RunGame(options);
    std::string events;
    std::getline(std::ifstream(seen), events);
    fs::remove_all(game);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(engine::Debug::ErrorCount(), 0u);
    std::string key = "127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(events, "connected " + key + "|echo 3 true|push 0|push 1|push 2|disconnect 4 RecvError:bytesRead < 1");
    // The quit sequence's OnDestory forgot the closed connection.
    EXPECT_TRUE(NetworkManager::GetInstance()->socketDic.empty());
}

} // namespace
