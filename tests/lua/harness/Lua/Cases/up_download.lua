-- Hot update through UpdateManager, as the scripts run it, from a loopback HTTP server that
-- this case serves itself between frames. A file whose digest matches (lower or upper case)
-- goes in place; one whose digest differs is refused with a "FAILED|" message and the file
-- that was there before stays.
local socket = require("socket")

local function readFile(path)
    local f = io.open(path, "rb")
    if not f then return nil end
    local text = f:read("*a")
    f:close()
    return text
end

local function writeFile(path, text)
    local f = assert(io.open(path, "wb"))
    f:write(text)
    f:close()
end

return function(Test, args)
    local body = string.rep("return { level = 7, name = \"arena\" }\n", 400)
    local server = assert(socket.bind("127.0.0.1", 0))
    server:settimeout(0)
    local _, port = server:getsockname()
    local base = "http://127.0.0.1:" .. port .. "/"

    local function serve()
        while true do
            local client = server:accept()
            if not client then return end
            client:settimeout(5)
            local line = client:receive("*l")
            repeat
                local header = client:receive("*l")
            until not header or header == ""
            if line and line:match("^GET /") then
                client:send("HTTP/1.1 200 OK\r\nContent-Length: " .. #body .. "\r\nConnection: close\r\n\r\n" .. body)
            end
            client:close()
        end
    end

    local root = Application.persistentDataPath .. "/hot/"
    os.execute("mkdir -p '" .. root .. "Lua'")
    local real = GameHelper.GetMD5(body)
    local wrong = GameHelper.GetMD5("another file")
    writeFile(root .. "Lua/Bad.lua", "return 'the version before'")

    local completed, messages = {}, {}
    local um = UpdateManager.GetInstance()
    um:Init(function() end,
        function(text) messages[#messages + 1] = text end,
        function(text) completed[#completed + 1] = text end)
    um:BeginDownload(base .. "Lua/Good.lua", root .. "Lua/Good.lua", "Lua/Good.lua", real, #body)
    um:BeginDownload(base .. "Lua/Upper.lua", root .. "Lua/Upper.lua", "Lua/Upper.lua", real:upper(), #body)
    um:BeginDownload(base .. "Lua/Bad.lua", root .. "Lua/Bad.lua", "Lua/Bad.lua", wrong, #body)

    local gm = GameManager.GetInstance()
    local deadline = os.time() + 20
    local tick
    tick = function()
        serve()
        local reported = #completed + #messages
        if reported < 3 and os.time() < deadline then return end
        gm:RemoveUpdateDelegate(tick)
        table.sort(completed)
        Test.List(completed, { "Lua/Good.lua|" .. real .. "|" .. #body, "Lua/Upper.lua|" .. real:upper() .. "|" .. #body },
            "completion reports")
        Test.List(messages, { "FAILED|Lua/Bad.lua failed its MD5 check: expected " .. wrong .. ", got " .. real },
            "failure messages")
        Test.Eq(readFile(root .. "Lua/Good.lua"), body, "checked file in place")
        Test.Eq(readFile(root .. "Lua/Upper.lua"), body, "upper-case digest accepted")
        Test.Eq(readFile(root .. "Lua/Bad.lua"), "return 'the version before'", "refused file keeps the old one")
        Test.Eq(readFile(root .. "Lua/Bad.lua.part"), nil, "no part file left")
        server:close()
        um:OnFinish()
        Test.Finish()
    end
    gm:AddUpdateDelegate(tick)
end
