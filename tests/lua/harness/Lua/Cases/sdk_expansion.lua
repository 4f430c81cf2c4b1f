-- Expansion files on a headless Android run: they live in the packaged content folder, the
-- platform bridge reports that folder as a plain path, and every packaged name containing
-- "main." (an archive named so, and domain.json) is read from there.
return function(Test)
    local packaged = Application.streamingAssetsPath
    Test.Eq(packaged:sub(1, 7), "file://", "the packaged content path is a URL on Android")
    local obb = SDKInterface.GetInstance():GetObbPath()
    Test.Eq(obb, packaged:sub(8), "GetObbPath is the packaged content folder as a plain path")

    local url = PathUtils.ConvertToStreamingURL("domain.json")
    Test.Eq(url, "file://" .. obb .. "/domain.json", "domain.json goes to the expansion-file folder")

    local target = PathUtils.GetPersistentPath("expansion/")
    local done = false
    Zip.GetZipFileInfo(url, function(list)
        Test.Check(list ~= nil, "domain.json reads as an archive list from " .. url)
        if not list then
            done = true
            return
        end
        Test.Eq(#list.zipFiles, 1, "domain.json lists one archive")
        local archive = list.zipFiles[1]
        Test.Eq(archive, "main.expansion.zip", "the listed archive")
        Zip.UnzipStreamingAsset(archive, target, function() end, function(message)
            Test.Eq(message, "Unzip succeed!", "the main. archive unpacks")
            Test.Eq(GameHelper.ReadFile(target .. "Expansion/greeting.txt", false),
                "found in the expansion file\n", "the unpacked file")
            done = true
        end)
    end)

    local frames = 0
    local gm = GameManager.GetInstance()
    local wait
    wait = function()
        frames = frames + 1
        if not done and frames < 20000 then return end
        gm:RemoveUpdateDelegate(wait)
        Test.Check(done, "the expansion files were read (a simulated frame waits only about a millisecond for the unzip worker, so the bound is generous)")
        Test.Finish()
    end
    gm:AddUpdateDelegate(wait)
end
