-- Application.Quit(code) ends the run early and becomes the program's exit code.
-- Args: the exit code.
return function(Test, args)
    local code = tonumber(args[1])
    print(string.format("quitting at frame %d with %d", Time.frameCount, code))
    Application.Quit(code)
end
