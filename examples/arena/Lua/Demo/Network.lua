-- Act: the game server connection. Connects to the demo server, echoes a message, asks for a
-- burst of pushed messages and checks their order, then asks the server to close and reports
-- the cause the framework gave. The server's address comes from the script arguments
-- ("--server=HOST:PORT", as ./run.sh passes it), else 127.0.0.1:47100.
local Net = { title = "Server" }

local OP_ECHO, OP_PUSH, OP_CLOSE = 1, 2, 3
local PUSH_COUNT, PUSH_SIZE = 10, 16
local GIVE_UP_SECONDS = 5

local function serverAddress()
    for _, a in ipairs(arg or {}) do
        local host, port = string.match(a, "^%-%-server=([^:]+):(%d+)$")
        if host then return host, tonumber(port) end
    end
    return "127.0.0.1", 47100
end

local function u32(n)
    return string.char(math.floor(n / 16777216) % 256, math.floor(n / 65536) % 256, math.floor(n / 256) % 256, n % 256)
end

local function readU32(s)
    local a, b, c, d = string.byte(s, 1, 4)
    return ((a * 256 + b) * 256 + c) * 256 + d
end

local causes = { [0] = "Initiative", "ConnTimeout", "ConnException", "Exception", "RecvError" }

-- In simulated time frames run as fast as they can while the server answers in real time:
-- wait a millisecond per frame while an answer is due, so the exchange fits in the run.
local okSocket, socket = pcall(require, "socket.core")
local function pace()
    if okSocket and socket.sleep then socket.sleep(0.001) end
end

function Net.Run(report, done)
    local host, port = serverAddress()
    local key = host .. ":" .. port
    local nm = NetworkManager.GetInstance()
    local started = Time.realtimeSinceStartup
    local sentAt, pushed, inOrder, finished = nil, 0, true, false
    local roundTrip
    local watchdog

    local function finish(outcome)
        if finished then return end
        finished = true
        GameManager.GetInstance():RemoveUpdateDelegate(watchdog)
        -- Forget the connection; its own Initiative report comes at once and is ignored below.
        nm:Disconnect(host, port)
        if roundTrip then
            done(string.format("echo %.2f ms, %d pushes %s; %s", roundTrip, pushed, inOrder and "in order" or "OUT OF ORDER",
                outcome))
        else
            done(string.format("no echo from %s; %s", key, outcome))
        end
    end

    watchdog = function()
        pace()
        if Time.realtimeSinceStartup - started > GIVE_UP_SECONDS then
            report("no answer from %s within %d s; giving up", key, GIVE_UP_SECONDS)
            finish("gave up")
        end
    end
    GameManager.GetInstance():AddUpdateDelegate(watchdog)

    Network = Network or {}
    function Network.OnConnected(h, p)
        report("connected to %s:%d at frame %d", h, p, Time.frameCount)
        sentAt = Time.realtimeSinceStartup
        nm:SendMessage(key, OP_ECHO, "hello from the arena")
    end

    function Network.OnReceivedMessage(op, body)
        if op == OP_ECHO then
            roundTrip = (Time.realtimeSinceStartup - sentAt) * 1000
            report("echo: op %d, %d bytes \"%s\", round trip %.2f ms", op, #body, body, roundTrip)
            nm:SendMessage(key, OP_PUSH, u32(PUSH_COUNT) .. string.char(0, PUSH_SIZE))
        elseif op == OP_PUSH then
            if readU32(body) ~= pushed or #body ~= PUSH_SIZE then inOrder = false end
            pushed = pushed + 1
            if pushed == PUSH_COUNT then
                report("push: %d messages of %d bytes, %s; %d left in the queue", pushed, PUSH_SIZE,
                    inOrder and "in order" or "OUT OF ORDER", nm:GetQueueCount())
                nm:SendMessage(key, OP_CLOSE, "")
            end
        end
    end

    function Network.OnDisconnect(h, p, cause, text)
        if finished then return end
        report("disconnected from %s:%d: DisType %d (%s), \"%s\"", h, p, cause, causes[cause] or "?", text)
        if cause == DisType.ConnException then
            report("is the demo server running? ./run.sh starts it (pennacrest-demo-server --port %d)", port)
        end
        finish(string.format("disconnect: %s", causes[cause] or "?"))
    end

    function Network.OnInternetChanged()
        report("reachability changed: %d", NetworkManager.lastNetwokrReachability)
    end

    report("connecting to %s", key)
    nm:SendConnect(host, port)
end

return Net
