-- Storage roots, an enciphered save, the file and data helpers and a scene-object pool, as a
-- game's scripts use them in the real program.
-- Args: "android" (the save folder comes from the Java side) or "desktop".

-- An enciphered save written and read back (only the same key reads it), the file helpers,
-- and a pool.
local function Files(Test, save)
    local file = save .. "rs_save.dat"
    local content = '{"gold": 12, "name": "勇者"}'
    GameHelper.WriteFile(file, content, true)
    Test.Eq(GameHelper.ReadFile(file, true), content, "the enciphered save reads back")
    Test.Check(GameHelper.ReadFile(file, false) ~= content, "the save is not stored in the clear")
    local key = GameHelper.encryptKey
    GameHelper.encryptKey = "a different key of the same size!"
    Test.Eq(GameHelper.ReadFile(file, true), nil, "another key does not read the save")
    GameHelper.encryptKey = key
    Test.Eq(GameHelper.DecryptUserDataStr(GameHelper.EncryptUserDataStr("user 7")), "user 7", "user-data strings")
    local ok, err = pcall(GameHelper.DecryptUserDataStr, "zz")
    Test.Check(not ok and tostring(err) ~= "", "text that is not hexadecimal raises: " .. tostring(err))

    -- Files: a missing folder is the file system's error, missing files are nil.
    ok, err = pcall(GameHelper.WriteFile, save .. "no/such/folder/x.txt", "x", false)
    Test.Check(not ok and tostring(err):find("No such file or directory", 1, true) ~= nil,
        "writing into a missing folder raises the file-system error: " .. tostring(err))
    Test.Eq(GameHelper.ReadFile(save .. "missing.txt", false), nil, "a missing file reads as nil")
    Test.Eq(GameHelper.ReadFile("", false), nil, "an empty path reads as nil")
    Test.Eq(GameHelper.IsFileExists(file), true, "IsFileExists")
    GameHelper.WriteFile(save .. "rs_b.txt", "b", false)
    local files = GameHelper.GetFiles(save, "rs_*")
    Test.Check(files ~= nil and files[0] ~= nil and files[1] ~= nil and files[2] == nil,
        "GetFiles keys 0 and 1 for two matches")
    Test.Eq(GameHelper.GetFiles(save .. "no-such-folder", "*"), nil, "GetFiles of a missing folder")
    Test.Eq(GameHelper.GetMD5("abc"), "900150983cd24fb0d6963f7d28e17f72", "GetMD5")

    -- A pooled object: the one released last comes back first.
    local template = GameObject.New("Coin")
    local pools = ObjectPoolManager.GetInstance()
    pools:CreatePool("coins", template)
    local a, b = pools:Get("coins"), pools:Get("coins")
    Test.Check(a ~= nil and b ~= nil and a._go ~= b._go, "two pooled instances")
    pools:Release("coins", a)
    pools:Release("coins", b)
    Test.Check(pools:Get("coins") == b, "the one released last is handed out first")

    Test.Finish()
end

return function(Test, args)
    local android = args[1] == "android"

    local root = PathUtils.versoinRoot
    Test.Check(root:sub(-1) == "/", "the version root ends with /: " .. root)
    Test.Eq(PathUtils.assetBundleRoot, root .. "AssetBundle/", "the bundle root lies in the version root")
    Test.Eq(PathUtils.GetVersionPath("zip.json"), root .. "zip.json", "GetVersionPath")
    Test.Eq(PathUtils.GetAssetBundlePath("ResourceMap.json"), root .. "AssetBundle/ResourceMap.json", "GetAssetBundlePath")
    local save = PathUtils.saveDataPath
    if android then
        Test.Check(save ~= root and save:sub(-#"/Pennacrest/") == "/Pennacrest/",
            "the save folder from PermissionTool.CreateSDCardDir: " .. save)
        Test.Check(PathUtils.ConvertToStreamingURL("domain.json"):sub(1, 7) == "file://",
            "a name containing main. goes to the expansion-file folder")
    else
        Test.Eq(save, root, "off Android the save folder keeps its first value")
    end

    -- Saves are written once the install step has made the folders (off Android the save
    -- folder is the version root, which the unpacking creates). A simulated frame waits only
    -- about a millisecond for the unpacking workers, so on a loaded machine the install takes
    -- many frames: the bound is generous and only stops a run that would never finish.
    local waited = 0
    local gm = GameManager.GetInstance()
    local step
    step = function()
        waited = waited + 1
        if not GameHelper.IsFileExists(root .. "zip.json") and waited < 20000 then return end
        gm:RemoveUpdateDelegate(step)
        print("rs_storage: files after " .. waited .. " frames")
        Files(Test, save)
    end
    gm:AddUpdateDelegate(step)
end

