-- The server connection's script face in a booted game, with no server: a refused connect is
-- reported on a later frame as ConnException, the game's own disconnect at once as Initiative,
-- a send on an unknown key only warns, and the message types and causes are as scripts know them.
-- Args: host, a port nothing listens on.
return function(Test, args)
    local host, port = args[1], tonumber(args[2])
    local key = host .. ":" .. port
    local nm = NetworkManager.GetInstance()
    local reports = {}
    local returned = false

    Network = Network or {}
    function Network.OnConnected(h, p) reports[#reports + 1] = "connected " .. h .. ":" .. p end
    function Network.OnReceivedMessage(op) reports[#reports + 1] = "message " .. op end
    function Network.OnDisconnect(h, p, cause, text)
        reports[#reports + 1] = string.format("%s %s:%d %d %s", returned and "later" or "at once", h, p, cause, text)
    end

    Test.Eq(DisType.Initiative, 0, "DisType.Initiative")
    Test.Eq(DisType.ConnException, 2, "DisType.ConnException")
    Test.Eq(DisType.RecvError, 4, "DisType.RecvError")
    local m = Network.ProtoMessage.New(258, "a\0b")
    Test.Eq(m.op, 258, "ProtoMessage op")
    Test.Eq(m.data, "a\0b", "ProtoMessage data keeps every byte")
    Test.Eq(m:IsShapeMessage(), false, "ProtoMessage is not a shape message")

    nm:SendMessage("nowhere:1", 1, "x")
    nm:SendConnect(host, port)
    returned = true

    local started = Time.realtimeSinceStartup
    local gm = GameManager.GetInstance()
    local wait
    wait = function()
        if #reports == 0 and Time.realtimeSinceStartup - started < 10 then return end
        gm:RemoveUpdateDelegate(wait)
        Test.List(reports, { "later " .. key .. " 2 ConnException:Conn Failed" }, "refused connect")
        Test.Eq(nm:GetQueueCount(), 0, "nothing queued")
        -- The closed connection stays known until Disconnect, which reports before it returns.
        returned = false
        nm:Disconnect(host, port)
        returned = true
        Test.Eq(reports[2], "at once " .. key .. " 0 Initiative:Initiative Disconnect.", "disconnect by the game")
        Test.Finish()
    end
    gm:AddUpdateDelegate(wait)
end
