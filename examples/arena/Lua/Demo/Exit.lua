-- Last act: asks the application to quit; the quit sequence then reaches LuaGame.OnApplicationQuit.
local Exit = { title = "Exit" }

function Exit.Run(report, done)
    report("all acts done at frame %d; quitting", Time.frameCount)
    done()
end

return Exit
