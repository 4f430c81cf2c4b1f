-- SetResolution. Args: the real screen width and height, then the expected render width and
-- height and 1 when matched to height, 0 when matched to width.
return function(Test, args)
    local w, h = tonumber(args[1]), tonumber(args[2])
    local ew, eh, match = tonumber(args[3]), tonumber(args[4]), tonumber(args[5])
    Test.Eq(GameManager.screenWidth, ew, "GameManager.screenWidth")
    Test.Eq(GameManager.screenHeight, eh, "GameManager.screenHeight")
    Test.Eq(GameManager.matchWidthOrHeight, match, "GameManager.matchWidthOrHeight")
    local scale = match == 1 and 1334 / h or 750 / w
    Test.Near(GameManager.cameraScale, scale, 1e-6, "GameManager.cameraScale")
    Test.Eq(Screen.width, ew, "render width asked of the engine")
    Test.Eq(Screen.height, eh, "render height asked of the engine")

    Test.Finish()
end
