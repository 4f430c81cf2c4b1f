-- Calling script functions by dotted name: plain globals, nested tables, results of
-- InvokeLuaFunction, missing tables and functions, and script errors raised to the caller.
return function(Test)
    local got = {}
    Calc = {
        Add = function(a, b) return a + b end,
        Deep = { Echo = function(...) got[#got + 1] = table.concat({ ... }, ",") return ... end },
        Fails = function() error("deliberate failure in Calc.Fails") end,
    }
    function PlainGlobal(x) got[#got + 1] = "plain:" .. tostring(x) end

    GameHelper.CallLuaFunction("PlainGlobal", "p")
    GameHelper.CallLuaFunction("Calc.Deep.Echo", "a")
    GameHelper.CallLuaFunction("Calc.Deep.Echo", "a", "b")
    GameHelper.CallLuaFunction("Calc.Deep.Echo", "a", "b", "c")
    GameHelper.CallLuaFunction("Calc.Deep.Echo", 1, 2, 3, 4)
    Test.List(got, { "plain:p", "a", "a,b", "a,b,c", "1,2,3,4" }, "calls and their arguments")

    Test.Eq(GameHelper.InvokeLuaFunction("Calc.Add", 2, 3), 5, "InvokeLuaFunction with two arguments")
    Test.Eq(GameHelper.InvokeLuaFunction("Calc.Deep.Echo", "first", "second"), "first",
        "InvokeLuaFunction returns the first result")
    Test.Eq(GameHelper.InvokeLuaFunction("Calc.Missing", 1), nil, "missing function gives nil")
    Test.Eq(GameHelper.InvokeLuaFunction("NoSuchTable.Fn", 1), nil, "missing table gives nil")

    -- Skipped after the binding layer's own line; the caller goes on.
    GameHelper.CallLuaFunction("NoSuchTable.Fn", 1)
    GameHelper.CallLuaFunction("Calc.NoSuchFn", 1, 2)
    GameHelper.CallLuaFunction("Calc.Deep.Missing.Far", "x")

    local ok, err = pcall(GameHelper.CallLuaFunction, "Calc.Fails", 1)
    Test.Check(not ok and tostring(err):find("deliberate failure in Calc.Fails", 1, true) ~= nil,
        "a script error reaches the caller: " .. tostring(err))

    -- A name that is not a string is refused with the call named.
    for _, case in ipairs({
        { GameHelper.CallLuaFunction, "CallLuaFunction", nil, "nil" },
        { GameHelper.InvokeLuaFunction, "InvokeLuaFunction", {}, "table" },
        { GameHelper.CallLuaFunction, "CallLuaFunction", true, "boolean" },
    }) do
        local fn, member, arg, got = case[1], case[2], case[3], case[4]
        local okName, errName = pcall(fn, arg)
        local want = "bad argument #1 to 'GameHelper." .. member .. "' (string expected, got " .. got .. ")"
        Test.Check(not okName and tostring(errName):find(want, 1, true) ~= nil,
            member .. "(" .. got .. "): " .. tostring(errName))
    end

    GameHelper.GameGC()
    Test.Finish()
end
