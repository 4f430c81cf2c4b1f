-- Must never run: the start scene lacks "UI/Canvas", so the framework does not start the scripts.
function Main()
    print("nocanvas Main ran")
    Application.Quit()
end
