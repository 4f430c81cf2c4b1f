-- Harness game for the script-level tests: arg[1] names the case in Cases/, the rest are its
-- arguments. Each case checks through Test and ends the run with Test.Finish.
local Test = require("Test")

function Main()
    local name = arg[1]
    if not name then
        Debug.LogError("harness: no case named (pennacrest run harness -- CASE ...)")
        Application.Quit()
        return
    end
    local case = require("Cases." .. name)
    local caseArgs = {}
    for i = 2, #arg do caseArgs[#caseArgs + 1] = arg[i] end
    Test.name = name
    case(Test, caseArgs)
end
